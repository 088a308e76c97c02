/*
 * Launches dust outwards over the ground from a point its owner supplies, and moves, grows and
 * fades it until its life ends. Start does the launching and Process the ageing; they share the
 * pool and the tuning, while m_SpawnTime records how far launching has got. Start has to be called
 * regularly, because a gap of a second or more is skipped, not filled.
 */
#include "particles/systems/ParticleSystemDustRing.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "game/objects/GameTime.h"
#include "particles/systems/DustSteps.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemDustRing);

namespace {

constexpr int kDustRingParticleProcessGroup = 2;

// Created on the first call and shared by the rings constructed afterwards.
ResourcePtr<ResourceParticleDustRing>& DustRingDefaultResource() {
    static ResourcePtr<ResourceParticleDustRing> resource(ResourceParticleDustRing::kDefaultName);
    return resource;
}

}  // namespace

// Replaces values that are not finite, so that a bad resource cannot spread NaN into positions and
// sizes. A bad rate reads 0, which launches nothing, whereas a null resource keeps the struct's
// default rate of 16.
ParticleSystemDustRing::Tuning ParticleSystemDustRing::TuningFrom(const ResourceParticleDustRing* resource) {
    Tuning tuning;
    if (!resource) return tuning;
    const auto finite = [](float value, float otherwise) { return std::isfinite(value) ? value : otherwise; };
    // A life that is no positive number would divide by nothing in the ageing.
    tuning.life = resource->m_Life > 0.0f && std::isfinite(resource->m_Life) ? resource->m_Life : 1.0f;
    tuning.rate = finite(resource->m_Rate, 0.0f);
    tuning.velUp = finite(resource->m_VelUp, 0.0f);
    tuning.velOut = finite(resource->m_VelOut, 0.0f);
    tuning.size = finite(resource->m_Size, 0.0f);
    tuning.colour = resource->m_Colour;
    tuning.minU = finite(resource->m_MinU, 0.0f);
    tuning.minV = finite(resource->m_MinV, 0.0f);
    tuning.maxU = finite(resource->m_MaxU, 1.0f);
    tuning.maxV = finite(resource->m_MaxV, 1.0f);
    return tuning;
}

ParticleSystemDustRing::ParticleSystemDustRing() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kDustRingParticleProcessGroup);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
    m_Template.m_User = this;
    m_Template.m_Width = m_Template.m_Height = 0.0f;
    m_Template.m_Colour = 0;
    m_Template.m_Time = 0.0f;
    SetResource(DustRingDefaultResource().Get());
}

// Setting the resource already held returns early, so values given through SetTuning survive it. A
// null resource keeps the current tuning.
void ParticleSystemDustRing::SetResource(ResourceParticleDustRing* resource) {
    if (resource == m_Resource.Get()) return;
    m_Resource.Set(resource);
    if (resource) m_Tuning = TuningFrom(resource);
}

void ParticleSystemDustRing::Start(const Vec3& centre, const Vec3& normal, float size) {
    const double now = GameTime::GetSessionGameTime();
    m_Size = size;
    m_Centre = centre;
    // Written as a negated test so that a NaN size also ends here. Moving the spawn time up to now
    // means the time without dust is not launched later in one go.
    if (!(size > 0.0f)) {
        m_SpawnTime = now;
        return;
    }
    // The owner has not called for a second or more (or never): catch up without launching.
    if (now - 1.0 >= m_SpawnTime) {
        m_SpawnTime = now;
        return;
    }
    const double rate = double(size) * double(m_Tuning.rate);
    // An infinite rate would make the interval 0, and the loop below would never reach the
    // present.
    if (!(rate > 0.0) || !std::isfinite(rate)) {
        m_SpawnTime = now;
        return;
    }
    m_Template.m_Position = centre;
    const double interval = 1.0 / rate;
    // At size 2 and rate 16 the interval is 1/32 second, so a gap of 0.1 seconds launches three
    // particles and leaves 0.00625 seconds for the next call.
    while (m_SpawnTime + interval < now) {
        // Advances before the draw, so a particle skipped further down still uses up its slot and
        // the loop moves on.
        m_SpawnTime += interval;
        Vec3 radial{0, 0, 0};
        float length = 0.0f;
        for (int draw = 0; draw < kRadialDraws && !(length > 0.0f); ++draw) {
            const Vec3 d{ParticleRandomUnit() - 0.5f, ParticleRandomUnit() - 0.5f, ParticleRandomUnit() - 0.5f};
            // Removes the part along the normal, which must be of unit length for this to leave a
            // direction in the ground plane. With normal (0,1,0), the draw (0.3,0.2,-0.4) leaves
            // (0.3,0,-0.4).
            radial = d - normal * Vec3Dot(d, normal);
            length = Vec3Length(radial);
        }
        if (!(length > 0.0f) || !std::isfinite(length)) continue;
        // Dividing by the length gives the same outward speed whatever the draw: for (0.3,0,-0.4),
        // of length 0.5, a velOut of 10 gives (6,0,-8).
        m_Template.m_Velocity = radial * (m_Tuning.velOut / length) + normal * m_Tuning.velUp;
        DustFlipPicture(m_Template, m_Tuning.minU, m_Tuning.maxU, m_Tuning.minV, m_Tuning.maxV);
        m_Template.m_Time = 0.0f;
        m_Particles.Add(m_Template);
    }
}

void ParticleSystemDustRing::Process() {
    const float step = float(GameTime::GetSessionStep());
    const uint32_t rgb = m_Tuning.colour & 0x00FFFFFFu;
    const float alpha = float(m_Tuning.colour >> 24);
    const auto age = [step](const ParticleMoving& p) { return p.m_Time + step; };
    // The alpha factor 4t(1-t) is 0 at both ends of the life: an alpha of 200 gives 150 at a
    // quarter of it. The clamp matters if t passes 1, as converting a negative float to unsigned
    // is undefined. The slowing halves the distance covered, so the default 9.333333 over 1.5
    // seconds carries a particle about 7 units.
    DustAgeParticles(*this, m_Particles, m_Tuning.life, age, [&](ParticleMoving& p, float /*age*/, float t) {
        p.m_Width = p.m_Height = DustGrowth(t) * m_Tuning.size;
        // Fades in and out again, brightest half-way.
        p.m_Colour = (uint32_t(std::max(alpha * 4.0f * t * (1.0f - t), 0.0f)) << 24) | rgb;
        // Slowing linearly to rest at the end of its life; the stored velocity is kept.
        p.m_Position += p.m_Velocity * (step * (1.0f - t));
    });
    // An empty pool returns the bounds to the constructor's unit box, before UpdateContext is
    // called.
    if (m_Particles.GetLiveCount() == 0) {
        m_BoxMinimum = {-1, -1, -1};
        m_BoxMaximum = {1, 1, 1};
    }
    UpdateContext();
}

// Hands out pointers into the pool, so the lists refer to the live records themselves.
void ParticleSystemDustRing::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (!m_Visible) return;
    for (size_t i = m_Particles.GetFirstLive(); i < m_Particles.GetSize(); ++i) {
        ParticleMoving& p = m_Particles[i];
        lists[p.m_RenderList].push_back(&p);
    }
}

// Takes the live range without testing m_Visible.
void ParticleSystemDustRing::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (size_t i = m_Particles.GetFirstLive(); i < m_Particles.GetSize(); ++i) list.push_back(&m_Particles[i]);
}
