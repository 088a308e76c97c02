/*
 * Simulates a jittering graphic and a pool of short-lived puffs, both placed in the frame of an
 * attached matrix. Start records the span, clamps what the resource asks for and appends puffs
 * copied from a template; Process then ages the puffs, places them through the current matrix and
 * drops the spent ones. The graphic runs on the span of the latest Start, while each puff carries
 * its own age, so the two end independently. Process switches the system off when both are done,
 * and Start switches it on again.
 */
#include "particles/systems/ParticleSystemMoritiaMk4Vent.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "core/Geometry.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"
#include "render/scene/ParticleManager.h"

PQ_REGISTER_BUILDER(ParticleSystemMoritiaMk4Vent, 0);

uint64_t ParticleSystemMoritiaMk4Vent::s_TotalStarts = 0;

namespace {

constexpr int kMoritiaMk4VentParticleProcessGroup = 2;
// How far up the graphic stands over the vent, as a part of its height.
constexpr float kGraphicLift = 0.12860082f;

// The alpha byte of the colour scaled by the fade, the colour's red, green and blue kept.
uint32_t MoritiaMk4VentFaded(uint32_t colour, float fade) {
    // The alpha is scaled while still in the top byte, and the mask then cuts what falls below it:
    // 0xFF000000 at a fade of 0.5 becomes 0x7F800000, kept as 0x7F000000.
    const double alpha = double(colour & 0xFF000000u) * std::clamp(double(fade), 0.0, 1.0);
    return (uint32_t(alpha) & 0xFF000000u) | (colour & 0x00FFFFFFu);
}

void MoritiaMk4VentMirror(ParticleMoving& particle, const ResourceParticleMoritiaMk4Vent::Rectangle& t) {
    const uint32_t flip = ParticleRandomR250();
    particle.m_U0 = (flip & 1u) ? t.minU : t.maxU;
    particle.m_U1 = (flip & 1u) ? t.maxU : t.minU;
    particle.m_V0 = (flip & 2u) ? t.minV : t.maxV;
    particle.m_V1 = (flip & 2u) ? t.maxV : t.minV;
}

}  // namespace

ParticleSystemMoritiaMk4Vent::ParticleSystemMoritiaMk4Vent() {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kMoritiaMk4VentParticleProcessGroup);
    m_Resource.SetByName(ResourceParticleMoritiaMk4Vent::kDefaultName);
    BindVentResource();
}

ParticleSystemMoritiaMk4Vent::ParticleSystemMoritiaMk4Vent(const ResourcePtr<ResourceParticleMoritiaMk4Vent>& resource)
    : m_Resource(resource) {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kMoritiaMk4VentParticleProcessGroup);
    BindVentResource();
}

// Needs m_Resource set first, so both constructors call it last. A resource that asks for neither
// glow nor distortion, or no resource at all, ends up on the screen target.
void ParticleSystemMoritiaMk4Vent::BindVentResource() {
    const ResourceParticleMoritiaMk4Vent* resource = m_Resource.Get();
    ParticleType* type = resource ? RenderTypeOf(resource->m_ParticleType) : nullptr;
    m_Glow = m_Distort = false;
    m_RenderTarget = PARTICLERENDERTARGET_SCREEN;
    if (resource && resource->m_RenderTarget == PARTICLERENDERTARGET_GLOW) {
        m_Glow = true;
        m_RenderTarget = PARTICLERENDERTARGET_GLOW;
    } else if (resource && resource->m_RenderTarget == PARTICLERENDERTARGET_DISTORT) {
        m_Distort = true;
        m_RenderTarget = PARTICLERENDERTARGET_DISTORT;
    }
    for (ParticleMoving* particle : {&m_VentGraphic, &m_CloudTemplate}) {
        *particle = ParticleMoving();
        // These fields must follow the assignment above, which resets the whole particle.
        particle->m_User = this;
        particle->m_Type = type;
        particle->m_RenderList = ListOf(m_RenderTarget, type);
        particle->m_Width = particle->m_Height = 0.0f;
        particle->m_Colour = 0;
    }
    // Just the graphic gets its rectangle here; each puff gets a mirrored one of its own in Start.
    if (resource) {
        m_VentGraphic.m_U0 = resource->m_Texture.minU;
        m_VentGraphic.m_V0 = resource->m_Texture.minV;
        m_VentGraphic.m_U1 = resource->m_Texture.maxU;
        m_VentGraphic.m_V1 = resource->m_Texture.maxV;
    }
    m_CloudTemplate.m_Time = 0.0f;
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
}

void ParticleSystemMoritiaMk4Vent::SetAttachment(const Matrix44* matrix, const Vec3& offset) {
    m_Attachment = matrix;
    m_Offset = offset;
}

Vec3 ParticleSystemMoritiaMk4Vent::Carried(const Vec3& local) const {
    if (!m_Attachment) return local;
    Vec3 at;
    TransformPoint(local, *m_Attachment, at);
    return at;
}

Vec3 ParticleSystemMoritiaMk4Vent::GetVentPosition() const { return Carried(m_Offset); }

void ParticleSystemMoritiaMk4Vent::Start(float scale) {
    const ResourceParticleMoritiaMk4Vent* resource = m_Resource.Get();
    const float time = resource ? resource->m_Time : 1.0f;
    const float rate = resource ? resource->m_CloudRate : 10.0f;
    // The finite test comes first because a NaN would make the later comparisons meaningless; a
    // scale of -2 becomes 0.
    const float s = std::isfinite(scale) ? std::max(0.0f, scale) : 0.0f;
    Vent vent;
    vent.position = GetVentPosition();
    vent.scale = s;
    vent.time = GameTime::GetSessionGameTime();
    // A scale of 0.5 with a time of 2 vents for 1 second; a negative product gives an empty span.
    const double span = std::isfinite(time) ? std::max(0.0, double(s) * double(time)) : 0.0;
    vent.endTime = vent.time + span;
    const float puffs = std::isfinite(rate) ? rate * s : 0.0f;
    // The float is clamped before the cast, since converting a value beyond int32_t's range is
    // undefined. A rate of 10 at scale 0.75 gives 7.5, cut to 7 puffs.
    vent.puffs = std::clamp(int32_t(std::clamp(puffs, 0.0f, float(kMaxPuffsPerStart))), int32_t(0), kMaxPuffsPerStart);
    // Recorded before any puff is made, so its count is the one asked for, even where the limit on
    // live puffs then cuts it short.
    m_Last = vent;
    ++m_StartCount;
    ++s_TotalStarts;

    m_StartTime = vent.time;
    m_Scale = s;
    m_EndTime = vent.endTime;
    if (resource) {
        const float spread = resource->m_CloudRandom;
        const Vec3& drift = resource->m_CloudVelocity;
        for (int32_t i = 0; i < vent.puffs && m_Clouds.size() < kMaxPuffs; ++i) {
            MoritiaMk4VentMirror(m_CloudTemplate, resource->m_CloudTexture);
            // Drawn as separate variables in x, y, z order. With a spread of 2, a draw of 0.25
            // adds 0.5 to that axis and a draw of 0.5 adds nothing.
            const float rx = ParticleRandomUnit(), ry = ParticleRandomUnit(), rz = ParticleRandomUnit();
            m_CloudTemplate.m_Velocity = {drift.x + (0.5f - rx) * spread, drift.y + (0.5f - ry) * spread,
                                          drift.z + (0.5f - rz) * spread};
            m_CloudTemplate.m_Time = 0.0f;
            // The copy has no size or colour yet; the next Process gives it those and its
            // position.
            m_Clouds.push_back(m_CloudTemplate);
        }
    }
    SetActive(true);
}

void ParticleSystemMoritiaMk4Vent::Process() {
    const ResourceParticleMoritiaMk4Vent* resource = m_Resource.Get();
    const double now = GameTime::GetSessionGameTime();
    const float dt = float(GameTime::GetSessionStep());
    if (resource && now < m_EndTime) {
        const float f = float((now - m_StartTime) / (m_EndTime - m_StartTime));
        // The jitter is centred on the resource's size: a draw of 0.75 with m_Random 0.4 gives 1.1
        // times m_Size. Width and height take separate draws.
        const float w = ((ParticleRandomUnit() - 0.5f) * resource->m_Random + 1.0f) * resource->m_Size;
        const float h = ((ParticleRandomUnit() - 0.5f) * resource->m_Random + 1.0f) * resource->m_Size;
        // The shift by half the width and the lift are made in the attachment's frame, before the
        // matrix is applied, so they turn with it.
        const Vec3 p = Carried({m_Offset.x - w * 0.5f, m_Offset.y, m_Offset.z + kGraphicLift * h});
        const Vec3 half = Vec3{resource->m_Size, resource->m_Size, resource->m_Size} * 0.5f;
        m_BoxMinimum = p - half;
        m_BoxMaximum = p + half;
        m_VentGraphic.m_Position = p;
        m_VentGraphic.m_Width = w;
        m_VentGraphic.m_Height = h;
        m_VentGraphic.m_Colour = MoritiaMk4VentFaded(0xFFFFFFFFu, 1.0f - f * f);
    } else {
        m_VentGraphic.m_Width = m_VentGraphic.m_Height = 0.0f;
        m_VentGraphic.m_Colour = 0;
    }

    if (resource) {
        const float life = resource->m_CloudLife;
        // Live puffs are moved down over spent ones in place, keeping their order. With A, B, C
        // and B spent, C is copied to slot 1 and the list cut to 2.
        size_t kept = 0;
        for (size_t i = 0; i < m_Clouds.size(); ++i) {
            ParticleMoving& cloud = m_Clouds[i];
            cloud.m_Time += dt;
            if (!(cloud.m_Time < life)) continue;  // spent (a life of no number spends it too)
            const float s = cloud.m_Time / life;
            const float u = 1.0f - s;
            // Eases out with the fourth power: at half its life a puff has t = 1 - 0.0625 =
            // 0.9375, so it has nearly reached its full drift.
            const float t = 1.0f - u * u * u * u;
            const float size = resource->m_ChangeCloudSize ? resource->m_CloudSize * t : resource->m_CloudSize;
            cloud.m_Width = cloud.m_Height = size;
            cloud.m_Colour = MoritiaMk4VentFaded(resource->m_Colour, 1.0f - s * s);
            // The velocity acts as the whole displacement over the life, not a speed per second.
            // The current matrix carries it, so puffs already out still move with the attachment.
            cloud.m_Position = Carried(m_Offset + cloud.m_Velocity * t);
            if (kept != i) m_Clouds[kept] = cloud;
            ++kept;
        }
        m_Clouds.resize(kept);
    } else {
        // Without a resource the puffs cannot age, so they are dropped, which lets the test at the
        // end switch the system off once the span is over.
        m_Clouds.clear();
    }
    if (!m_Clouds.empty()) {
        if (m_Glow) ParticleGlowPassWanted = true;
        if (m_Distort) ParticleDistortPassWanted = true;
    }
    UpdateContext();
    // Tested after the spent puffs are gone, so the system stops in the same frame as its last
    // puff.
    if (!(now < m_EndTime) && m_Clouds.empty()) SetActive(false);
}

void ParticleSystemMoritiaMk4Vent::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (!IsActive() || !m_Attachment || !m_Visible) return;
    const ResourceParticleMoritiaMk4Vent* resource = m_Resource.Get();
    if (resource && resource->m_DrawVentGraphic) lists[m_VentGraphic.m_RenderList].push_back(&m_VentGraphic);
    // The lists receive pointers into m_Clouds, which hold until Start or Process next changes
    // that vector.
    for (ParticleMoving& cloud : m_Clouds) lists[m_CloudTemplate.m_RenderList].push_back(&cloud);
}

void ParticleSystemMoritiaMk4Vent::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    if (!IsActive() || !m_Attachment) return;
    list.push_back(&m_VentGraphic);
    for (ParticleMoving& cloud : m_Clouds) list.push_back(&cloud);
}
