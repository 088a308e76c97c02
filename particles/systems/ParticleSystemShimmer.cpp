/*
 * Leaves a trail of particles behind a followed matrix, spaced by distance travelled rather than
 * by time. Process feeds the session clock to Step, which first drops new particles along the path
 * since the last drop, then ages and moves the live ones, and queues deletion when that is asked
 * for and none are left. EmitBurst adds particles at one point and shares m_LastDropPoint with
 * Step. Both fill in m_Template and add it to m_Particles, so Reinitialise must have set its type
 * and list first.
 */
#include "particles/systems/ParticleSystemShimmer.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ParticleResource.h"
#include "particles/systems/DustSteps.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"
#include "world/Atmospherics.h"

PQ_REGISTER_BUILDER(ParticleSystemShimmer, 0);

namespace {

float ShimmerCentred() { return 0.5f - ParticleRandomUnit(); }

bool ShimmerFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Byte by byte in place: trunc((1 - u) x start) + trunc(u x end), masked to the byte.
uint32_t ShimmerBlend(uint32_t start, uint32_t end, float u) {
    // Each channel is scaled where it sits in the word, and the mask drops what spills into lower
    // bytes. For the low byte, 200 to 100 at u = 0.25 gives 150 + 25 = 175. The clamp keeps the
    // conversion to uint32_t in range.
    uint32_t result = 0;
    for (uint32_t mask : {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu}) {
        const double sum = std::trunc(double(1.0f - u) * double(start & mask)) + std::trunc(double(u) * double(end & mask));
        result |= uint32_t(std::clamp(sum, 0.0, 4294967295.0)) & mask;
    }
    return result;
}

// A component of the change limited to the size of the same component of d.
float Limited(float change, float d) { return change * change > d * d ? d : change; }

}  // namespace

ParticleSystemShimmer::ParticleSystemShimmer() {
    static ResourcePtr<ResourceParticleShimmer> byDefault(ResourceParticleShimmer::kDefaultName);
    m_Resource.Set(byDefault.Get());
    GetWorldBox().Set({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    ResetBounds({-1.0f, -1.0f, -1.0f});
    GrowBounds({1.0f, 1.0f, 1.0f});
    Reinitialise();
}

ParticleSystemShimmer::ParticleSystemShimmer(ResourceParticleShimmer* resource) : ParticleSystemShimmer() {
    SetResource(resource);
}

ParticleSystemShimmer::~ParticleSystemShimmer() = default;

void ParticleSystemShimmer::SetResource(ResourceParticleShimmer* resource) {
    m_Resource.Set(resource);
    Reinitialise();
}

void ParticleSystemShimmer::Reinitialise() {
    m_Template = ParticleMoving();
    const ResourceParticleShimmer* resource = GetResource();
    m_Template.m_Type = resource ? RenderTypeOf(resource->m_ParticleType) : nullptr;
    m_Template.m_RenderList = ListOf(PARTICLERENDERTARGET_SCREEN, m_Template.m_Type);
    m_Template.m_User = this;
    m_Template.m_Time = 0.0f;
}

Vec3 ParticleSystemShimmer::GetPosition() const {
    const AABoundingBox& box = GetWorldBox();
    return (box.GetMin() + box.GetMax()) * 0.5f;
}

void ParticleSystemShimmer::SetPosition(const Vec3& point) {
    // A point that is not finite is ignored and the old box stays; otherwise the box keeps its
    // size and the bounds follow it.
    if (!ShimmerFinite(point)) return;
    AABoundingBox& box = GetWorldBox();
    box.SetCentreSize(point, box.GetMax() - box.GetMin());
    ResetBounds(box.GetMin());
    GrowBounds(box.GetMax());
}

bool ParticleSystemShimmer::FollowedPoint(Vec3& point) const {
    if (!m_FollowMatrix) return false;
    point = Vec3TransformCoord(m_Offset, *m_FollowMatrix);
    return ShimmerFinite(point);
}

void ParticleSystemShimmer::EmitBurst(int count) {
    const ResourceParticleShimmer* resource = GetResource();
    // The followed point goes straight into m_LastDropPoint, so Step measures its next spacing
    // from the burst.
    if (!resource || !FollowedPoint(m_LastDropPoint)) return;
    m_Template.m_Position = m_LastDropPoint;
    m_Template.m_Velocity = {0.0f, 0.0f, 0.0f};
    m_Template.m_Time = 0.0f;
    for (int i = 0, n = std::clamp(count, 0, kMaxDropsPerFrame); i < n; ++i) {
        DustFlipPicture(m_Template, resource->m_MinU, resource->m_MaxU, resource->m_MinV, resource->m_MaxV);
        m_Particles.Add(m_Template);
    }
}

void ParticleSystemShimmer::Process() {
    const GameTime* clock = GameTime::GetSessionClock();
    Step(GameTime::GetSessionGameTime(), clock ? float(clock->GetStep()) : 0.0f);
}

void ParticleSystemShimmer::Step(double now, float dt) {
    const ResourceParticleShimmer* resource = GetResource();
    if (!resource) return;
    Vec3 P;
    // With nothing to follow nothing is dropped; the particles dropped live out their lives.
    if (m_Emitting && FollowedPoint(P)) {
        // More than a second between the last drop and the start of this frame means the trail was
        // broken off: it restarts at P instead of filling the whole gap with particles.
        if (now - double(dt) - 1.0 > m_LastDropTime) {
            m_LastDropTime = now;
            m_LastDropPoint = P;
        } else if (resource->m_Rate > 0.0f) {
            const Vec3 delta = P - m_LastDropPoint;
            const double elapsed = now - m_LastDropTime;
            float distance = Vec3Length(delta);
            if (distance > 0.0f && elapsed > 0.0) {
                const Vec3 velocity = delta * float(1.0 / elapsed);
                float spacing = 1.0f / resource->m_Rate;
                // Caps the work of a long jump: the spacing becomes a thousandth of the distance,
                // and the loop's own count still bounds it.
                if (distance / spacing > float(kMaxDropsPerFrame)) spacing = distance * 0.001f;
                const Vec3 step = delta * (spacing / distance);
                const double timeStep = elapsed * double(spacing / distance);
                // At rate 4 the spacing is 0.25; a move of 1.1 drops four particles and leaves
                // 0.1. That rest carries over, because m_LastDropPoint and m_LastDropTime advance
                // to the last drop and not to P and now.
                for (int drops = 0; distance > spacing && drops < kMaxDropsPerFrame; ++drops) {
                    distance -= spacing;
                    m_LastDropTime += timeStep;
                    m_LastDropPoint += step;
                    const float o1 = ShimmerCentred(), o2 = ShimmerCentred(), o3 = ShimmerCentred();
                    m_Template.m_Position = m_LastDropPoint;
                    m_Template.m_Velocity = velocity + Vec3{o3, o2, o1} * resource->m_Random;
                    // Particles dropped within one frame get different ages, the earliest the
                    // oldest, as if each had been dropped at its own moment on the path.
                    m_Template.m_Time = float(now - m_LastDropTime);
                    DustFlipPicture(m_Template, resource->m_MinU, resource->m_MaxU, resource->m_MinV, resource->m_MaxV);
                    m_Particles.Add(m_Template);
                }
            }
        }
    }

    const Atmospherics* air = Atmospherics::Existing();
    const float life = resource->m_Life;
    bool first = true;
    for (size_t i = m_Particles.GetFirstLive(); i < m_Particles.GetSize(); ++i) {
        ParticleMoving& p = m_Particles[i];
        p.m_Time += dt;
        // A life of zero or less counts as already over, which avoids the division.
        const float u = life > 0.0f ? p.m_Time / life : 1.0f;
        if (!(u < 1.0f)) {
            m_Particles.Kill(i);
            continue;
        }
        p.m_Width = p.m_Height = (1.0f - u) * resource->m_StartSize + u * resource->m_EndSize;
        const Vec3 wind = air ? air->SampleWindAtHeight(p.m_Position, ParticleRandomGenerator()) : Vec3{0.0f, 0.0f, 0.0f};
        const Vec3 d = wind - p.m_Velocity;
        // Drag grows with the square of the speed relative to the wind. Limited stops it
        // overshooting: for d = 4 along x and m_Drag x dt = 0.5 the change would be 8, is cut to
        // 4, and the particle just matches the wind.
        const Vec3 change = d * (Vec3Length(d) * resource->m_Drag * dt);
        p.m_Velocity += Vec3{Limited(change.x, d.x), Limited(change.y, d.y), Limited(change.z, d.z)};
        p.m_Velocity.y -= resource->m_Gravity * dt * 10.0f;
        p.m_Position += p.m_Velocity * dt;
        p.m_Colour = ShimmerBlend(resource->m_StartColour, resource->m_EndColour, u);
        // With no particle live the bounds stay as they were.
        if (first) {
            ResetBounds(p.m_Position);
            first = false;
        } else {
            GrowBounds(p.m_Position);
        }
    }
    // The flag keeps the event from being queued twice, as Step may run again before the deletion
    // is carried out.
    if (m_Particles.GetLiveCount() == 0 && m_DeleteWhenEmpty && !m_DeletionQueued && IsListed()) {
        m_DeletionQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
    UpdateContext();
}

void ParticleSystemShimmer::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    for (size_t i = m_Particles.GetFirstLive(); i < m_Particles.GetSize(); ++i)
        lists[m_Template.m_RenderList].push_back(&m_Particles[i]);
}

void ParticleSystemShimmer::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (size_t i = m_Particles.GetFirstLive(); i < m_Particles.GetSize(); ++i) list.push_back(&m_Particles[i]);
}
