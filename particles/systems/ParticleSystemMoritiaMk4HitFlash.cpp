/*
 * Shows a two-billboard flash that runs on session game time. Start fixes the time span, the sizes
 * and the texture rectangles once; Process then derives the colours and the spray's size from the
 * elapsed fraction alone, and the collecting methods hand out pointers to the two member
 * particles. When the span is over Process queues the system's deletion, so a holder must not keep
 * its pointer beyond that.
 */
#include "particles/systems/ParticleSystemMoritiaMk4HitFlash.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Builder.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticleMoritiaMk4HitFlash.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"
#include "resources/ResourcePtr.h"

PQ_REGISTER_BUILDER(ParticleSystemMoritiaMk4HitFlash, 0);

namespace {

constexpr int kMoritiaMk4HitFlashParticleProcessGroup = 2;

ResourcePtr<ResourceParticleMoritiaMk4HitFlash>& MoritiaMk4HitFlashSharedResource() {
    static ResourcePtr<ResourceParticleMoritiaMk4HitFlash> resource{
        std::string(ResourceParticleMoritiaMk4HitFlash::kDefaultName)};
    return resource;
}

// One draw serves both axes: bit 0 decides U and bit 1 decides V. A draw of 1 keeps U in order and
// swaps V.
void MoritiaMk4HitFlashMirror(ParticleMoving& particle, const ResourceParticleMoritiaMk4HitFlash::Rectangle& t) {
    const uint32_t flip = ParticleRandomR250();
    particle.m_U0 = (flip & 1u) ? t.minU : t.maxU;
    particle.m_U1 = (flip & 1u) ? t.maxU : t.minU;
    particle.m_V0 = (flip & 2u) ? t.minV : t.maxV;
    particle.m_V1 = (flip & 2u) ? t.maxV : t.minV;
}

uint32_t MoritiaMk4HitFlashWhiteFaded(float fade) {
    // Clamped before the cast so the alpha fits its byte: a fade of 0.25 gives 63.75, cut to 63,
    // hence 0x3FFFFFFF.
    const float a = std::clamp(255.0f * fade, 0.0f, 255.0f);
    return (uint32_t(a) << 24) | 0x00FFFFFFu;
}

bool MoritiaMk4HitFlashFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

ParticleSystemMoritiaMk4HitFlash::ParticleSystemMoritiaMk4HitFlash() {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kMoritiaMk4HitFlashParticleProcessGroup);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
    m_Flash.m_User = m_Spray.m_User = this;
}

void ParticleSystemMoritiaMk4HitFlash::Start(const Vec3& position, float size) {
    m_StartTime = GameTime::GetSessionGameTime();
    if (!MoritiaMk4HitFlashFinite(position) || !std::isfinite(size)) {
        // An empty span makes the next Process skip the fade and go straight to the deletion.
        m_EndTime = m_StartTime;
        return;
    }
    ++s_Starts;
    m_EndTime = m_StartTime + kLife;
    // The box is set once, for the fully grown spray: size 0.5 gives 2, so the box reaches 1 to
    // each side.
    m_SpraySize = 4.0f * size;
    const Vec3 half{m_SpraySize * 0.5f, m_SpraySize * 0.5f, m_SpraySize * 0.5f};
    m_BoxMinimum = position - half;
    m_BoxMaximum = position + half;
    SetPosition(position);

    ResourceParticleMoritiaMk4HitFlash* resource = MoritiaMk4HitFlashSharedResource().Get();
    ParticleType* type = nullptr;
    if (resource) {
        type = LoadedRenderTypeOf(resource->m_ParticleType);
        MoritiaMk4HitFlashMirror(m_Flash, resource->m_Flash);
        MoritiaMk4HitFlashMirror(m_Spray, resource->m_Spray);
    }
    m_Flash.m_Width = m_Flash.m_Height = size;
    m_Spray.m_Width = m_Spray.m_Height = 0.0f;
    m_Flash.m_Colour = m_Spray.m_Colour = 0xFFFFFFFFu;
    for (ParticleMoving* particle : {&m_Flash, &m_Spray}) {
        particle->m_Type = type;
        particle->m_User = this;
        particle->m_RenderList = ListOf(m_RenderTarget, type);
    }
}

void ParticleSystemMoritiaMk4HitFlash::SetPosition(const Vec3& position) {
    m_Flash.m_Position = m_Spray.m_Position = position;
    UpdateContext();
}

void ParticleSystemMoritiaMk4HitFlash::Process() {
    const double now = GameTime::GetSessionGameTime();
    if (now < m_EndTime) {
        const float f = float((now - m_StartTime) / (m_EndTime - m_StartTime));
        // Halfway, f is 0.5: the flash is down to 0.25 (alpha 63) while the spray still has 0.75
        // (alpha 191) and half its full width.
        m_Flash.m_Colour = MoritiaMk4HitFlashWhiteFaded((1.0f - f) * (1.0f - f));
        m_Spray.m_Colour = MoritiaMk4HitFlashWhiteFaded(1.0f - f * f);
        m_Spray.m_Width = m_Spray.m_Height = f * m_SpraySize;
        return;
    }
    // Process can run again before the queued event is handled; the flag keeps a second deletion
    // from being queued.
    if (m_Ending) return;
    m_Ending = true;
    new EventDeleteAbstract(this, 0.0);
}

void ParticleSystemMoritiaMk4HitFlash::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    // Start gives both particles the same type, so testing the flash covers the spray.
    if (!m_Visible || !m_Flash.m_Type) return;
    lists[m_Flash.m_RenderList].push_back(&m_Flash);
    lists[m_Spray.m_RenderList].push_back(&m_Spray);
}

void ParticleSystemMoritiaMk4HitFlash::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    if (!m_Flash.m_Type) return;
    list.push_back(&m_Flash);
    list.push_back(&m_Spray);
}
