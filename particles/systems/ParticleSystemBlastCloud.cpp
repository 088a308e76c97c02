/*
 * Plays one blast: a debris sprite, a finger sprite and a cloud of puffs that spread and fade
 * together, with one sound. The constructor ties the three kinds to their render types and lists,
 * and nothing is shown until Start places the blast, sets its end time and fills the puffs.
 * Process then works out every size, offset and colour from the fraction of the life time that has
 * passed, and queues the deletion at the end. The collect methods pass pointers to these particles
 * to the renderer's lists.
 */
#include "particles/systems/ParticleSystemBlastCloud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/Builder.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemBlastCloud, 0);

namespace {

constexpr int kBlastCloudParticleProcessGroup = 2;
// The game time the shower is queued for: reached at once in any session past its first second.
constexpr double kBlastCloudSoundStart = 1.0;

// Built on the first call and not during static initialisation; later calls return the same
// reference.
ResourcePtr<ResourceParticleBlastCloud>& BlastCloudSharedResource() {
    static ResourcePtr<ResourceParticleBlastCloud> resource{std::string(ResourceParticleBlastCloud::kObjectName)};
    return resource;
}

ResourcePtr<ResourceSound>& SharedSound() {
    static ResourcePtr<ResourceSound> sound{std::string(ParticleSystemBlastCloud::kSoundName)};
    return sound;
}

ParticleType* TypeOf(const ParticleTypeRef& reference) {
    ParticleType* type = LoadedRenderTypeOf(reference);
    return type;
}

// One draw gives four orientations: bit 0 swaps the U pair and bit 1 the V pair, so puffs with the
// same image look different.
void Mirror(ParticleMoving& particle, const ResourceParticleBlastCloud::Part& part) {
    const uint32_t flip = ParticleRandomR250();
    particle.m_U0 = (flip & 1u) ? part.minU : part.maxU;
    particle.m_U1 = (flip & 1u) ? part.maxU : part.minU;
    particle.m_V0 = (flip & 2u) ? part.minV : part.maxV;
    particle.m_V1 = (flip & 2u) ? part.maxV : part.minV;
}

// The colour with its alpha byte scaled by k, its red, green and blue kept.
uint32_t Faded(uint32_t colour, float k) {
    // The alpha is scaled in place in the top byte, and the mask drops what spills below it:
    // 0xFF000000 at 0.5 becomes 0x7F800000, then 0x7F000000. The clamp keeps the product within 32
    // bits.
    const double alpha = double(colour & 0xFF000000u) * std::clamp(double(k), 0.0, 1.0);
    return (uint32_t(alpha) & 0xFF000000u) | (colour & 0x00FFFFFFu);
}

}  // namespace

ParticleSystemBlastCloud::ParticleSystemBlastCloud() : m_Resource(BlastCloudSharedResource()) {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kBlastCloudParticleProcessGroup);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
    const ResourceParticleBlastCloud* resource = m_Resource.Get();
    const ParticleTypeRef* types[3] = {nullptr, nullptr, nullptr};
    if (resource) {
        types[0] = &resource->m_DebrisType;
        types[1] = &resource->m_FingersType;
        types[2] = &resource->m_CloudType;
    }
    // Without a resource the types stay null and the collect methods skip those particles. What is
    // set on the cloud template here reaches each puff, because Start copies the template.
    ParticleMoving* particles[3] = {&m_Debris, &m_Fingers, &m_CloudTemplate};
    for (int i = 0; i < 3; ++i) {
        particles[i]->m_User = this;
        particles[i]->m_Type = types[i] ? TypeOf(*types[i]) : nullptr;
        particles[i]->m_RenderList = ListOf(m_RenderTarget, particles[i]->m_Type);
        particles[i]->m_Time = 0.0f;
    }
}

void ParticleSystemBlastCloud::Start(float x, float y, float z, float radius) {
    // Both times are set before the checks, so a refused start has no life time and the next
    // Process queues the deletion.
    m_StartTime = m_EndTime = GameTime::GetSessionGameTime();
    const ResourceParticleBlastCloud* resource = m_Resource.Get();
    if (!resource || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(radius)) return;
    ++s_Starts;
    m_Shown = true;
    m_Position = {x, y, z};
    m_Radius = radius;
    m_BoxMinimum = m_Position - Vec3{radius, radius, radius};
    m_BoxMaximum = m_Position + Vec3{radius, radius, radius};
    UpdateContext();
    // Half a second per unit of radius: a radius of 4 lasts 2 seconds. A radius of zero or less
    // ends at once, which also keeps Process from dividing by zero.
    m_EndTime = m_StartTime + 0.5 * std::max(double(radius), 0.0);

    for (auto [particle, part] : {std::pair{&m_Debris, &resource->m_Debris}, std::pair{&m_Fingers, &resource->m_Fingers}}) {
        particle->m_Position = m_Position;
        particle->m_Colour = part->colour;
        particle->m_Width = particle->m_Height = 0.0f;
        Mirror(*particle, *part);
    }
    m_CloudTemplate.m_Position = m_Position;
    m_CloudTemplate.m_Colour = resource->m_Cloud.colour;
    m_CloudTemplate.m_Width = m_CloudTemplate.m_Height = 0.0f;
    const float h = radius * resource->m_Cloud.size;
    const int32_t n = std::min(resource->m_CloudNum, kMaxPuffs);
    for (int32_t i = 0; i < n; ++i) {
        const float a = (0.5f - ParticleRandomUnit()) * 2.0f;
        const float b = (0.5f - ParticleRandomUnit()) * 2.0f;
        const float q = std::sqrt(a * a + b * b);
        // One minus a product of two draws favours the rim: draws of 0.5 and 0.5 give 0.75.
        const float c = 1.0f - ParticleRandomUnit();
        const float far = 1.0f - c * (1.0f - ParticleRandomUnit());
        // A draw at the square's centre has no way to go: the puff stays on the axis.
        const float spread = q > 0.0f ? far * (radius - h) / q : 0.0f;
        // Holds the whole offset the puff will cover, not a speed. With radius 10 and cloud size
        // 0.3, h is 3, so a far of 0.75 ends 5.25 from the axis; the rise is at most about h / 2.
        m_CloudTemplate.m_Velocity = {b * spread, h * ParticleRandomUnit() * 0.5f, a * spread};
        Mirror(m_CloudTemplate, resource->m_Cloud);
        m_Puffs.push_back(m_CloudTemplate);
    }

    if (ResourceSound* sound = SharedSound().Get()) {
        if (AudioPlayable* playable = sound->CreatePlayable()) {
            if (AudioPlayable3DExtended* placed = playable->GetInterface3D()) placed->SetPosition(m_Position);
            // Handed back to its sound when it ends: the system may be gone long before.
            AudioPlayableManager::Instance().PlayDelayed(playable, play_flags::kPlayReleased, kBlastCloudSoundStart, nullptr, 0);
        }
    }
}

void ParticleSystemBlastCloud::Process() {
    const double now = GameTime::GetSessionGameTime();
    if (!(now < m_EndTime)) {
        // Process may run again before the queued event deletes the system; the flag keeps it to
        // one event.
        if (!m_Ending) {
            m_Ending = true;
            new EventDeleteAbstract(this, 0.0);
        }
        return;
    }
    const ResourceParticleBlastCloud* resource = m_Resource.Get();
    if (!resource) return;
    const float d = float((now - m_StartTime) / (m_EndTime - m_StartTime));
    // Fast at first, then slowing: halfway through the life time, e is already 0.75.
    const float e = 1.0f - (1.0f - d) * (1.0f - d);
    const float twice = 2.0f * m_Radius;

    const float s = e * twice * resource->m_Debris.size;
    m_Debris.m_Width = m_Debris.m_Height = s;
    // The debris is lifted by half its size at d = 0.4, is back at the centre at 0.8 and ends
    // 0.625 of its size below it.
    m_Debris.m_Position = {m_Position.x, m_Position.y + 2.5f * s * (d - 1.25f * d * d), m_Position.z};
    // The fourth power holds the debris opaque longer than the rest: at d = 0.5 it keeps about
    // 0.94 of its alpha, the fingers and puffs 0.75.
    m_Debris.m_Colour = Faded(resource->m_Debris.colour, 1.0f - d * d * d * d);

    const float width = twice * resource->m_Fingers.size;
    m_Fingers.m_Width = width;
    // The fingers have their full width from the first step; only their height shrinks, down to
    // half.
    m_Fingers.m_Height = width * (1.0f - 0.5f * d * d);
    m_Fingers.m_Colour = Faded(resource->m_Fingers.colour, 1.0f - d * d);

    const float puffSize = m_Radius * resource->m_Cloud.size * e;
    const uint32_t puffColour = Faded(resource->m_Cloud.colour, 1.0f - d * d);
    for (ParticleMoving& puff : m_Puffs) {
        // Computed afresh from the centre and not added up step by step, so the path doesn't
        // depend on the frame rate.
        puff.m_Position = m_Position + puff.m_Velocity * e;
        puff.m_Width = puff.m_Height = puffSize;
        puff.m_Colour = puffColour;
    }
}

void ParticleSystemBlastCloud::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (!m_Visible || !m_Shown) return;
    // The lists receive addresses of members and of elements of m_Puffs, so the vector must not
    // grow while they are in use.
    if (m_Debris.m_Type) lists[m_Debris.m_RenderList].push_back(&m_Debris);
    if (m_Fingers.m_Type) lists[m_Fingers.m_RenderList].push_back(&m_Fingers);
    // The template itself is not drawn; its type and list stand for all the puffs, which are
    // copies of it.
    if (m_CloudTemplate.m_Type)
        for (ParticleMoving& puff : m_Puffs) lists[m_CloudTemplate.m_RenderList].push_back(&puff);
}

// Here everything goes into the one list given, whatever render list each particle has.
void ParticleSystemBlastCloud::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    if (!m_Shown) return;
    if (m_Debris.m_Type) list.push_back(&m_Debris);
    if (m_Fingers.m_Type) list.push_back(&m_Fingers);
    if (m_CloudTemplate.m_Type)
        for (ParticleMoving& puff : m_Puffs) list.push_back(&puff);
}
