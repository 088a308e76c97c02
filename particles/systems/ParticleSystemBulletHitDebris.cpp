/*
 * Throws a pool of chips from one template and runs them all on a single clock. Start draws each
 * chip's velocity and one life for the whole group; Process turns the elapsed share of that life
 * into one colour and one size for all, while each chip keeps its own motion. The resource is
 * looked up again in every frame rather than copied, so a change to it reaches chips already
 * flying. When the life is over, one delete event is queued.
 */
#include "particles/systems/ParticleSystemBulletHitDebris.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Builder.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticleBulletHit.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"
#include "resources/ResourcePtr.h"

PQ_REGISTER_BUILDER(ParticleSystemBulletHitDebris, 0);

namespace {

constexpr int kBulletHitDebrisParticleProcessGroup = 2;
constexpr float kGravityScale = 10.0f;

ResourcePtr<ResourceParticleBulletHitDebris>& BulletHitDebrisSharedResource() {
    static ResourcePtr<ResourceParticleBulletHitDebris> resource{
        std::string(ResourceParticleBulletHitDebris::kObjectName)};
    return resource;
}

bool BulletHitDebrisFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A missing resource gives a null type, which the collect methods take as nothing to draw.
ParticleType* BulletHitDebrisTypeOf(ResourceParticleBulletHitDebris* resource) {
    if (!resource) return nullptr;
    ParticleType* type = LoadedRenderTypeOf(resource->m_ParticleType);
    return type;
}

}  // namespace

ParticleSystemBulletHitDebris::ParticleSystemBulletHitDebris() {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kBulletHitDebrisParticleProcessGroup);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
    m_Template.m_User = this;
    m_Template.m_Type = BulletHitDebrisTypeOf(BulletHitDebrisSharedResource().Get());
    m_Template.m_RenderList = ListOf(m_RenderTarget, m_Template.m_Type);
}

uint32_t ParticleSystemBulletHitDebris::Blend(uint32_t start, uint32_t end, float h) {
    uint32_t colour = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const float s = float((start >> shift) & 0xFFu), e = float((end >> shift) & 0xFFu);
        const float value = std::clamp((1.0f - h) * s + h * e, 0.0f, 255.0f);
        colour |= (uint32_t(value) & 0xFFu) << shift;
    }
    return colour;
}

void ParticleSystemBulletHitDebris::Start(const Vec3& position, const Vec3* direction) {
    // Both times are set before any early return, so a start that throws nothing has no life and
    // ends at its next frame.
    m_StartTime = m_EndTime = GameTime::GetSessionGameTime();
    ResourceParticleBulletHitDebris* resource = BulletHitDebrisSharedResource().Get();
    if (!resource || !BulletHitDebrisFinite(position) || (direction && !BulletHitDebrisFinite(*direction))) return;
    ++s_Starts;
    // Taken again although the constructor did so, to match the resource as it stands at this
    // start.
    m_Template.m_Type = BulletHitDebrisTypeOf(resource);
    m_Template.m_RenderList = ListOf(m_RenderTarget, m_Template.m_Type);
    m_Template.m_Position = position;
    m_Template.m_Colour = resource->GetStartColour();
    m_Template.m_Width = m_Template.m_Height = resource->m_SizeStart;
    const int32_t n = std::min(resource->m_LaunchNum, kMaxLaunch);
    for (int32_t k = 0; k < n; ++k) {
        const float r1 = 0.5f - ParticleRandomUnit();
        const float r2 = 0.5f - ParticleRandomUnit();
        const float r3 = 0.5f - ParticleRandomUnit();
        // Dividing by the length leaves only the way of the draw, so u alone sets the speed. For x
        // = 0.3, y = 0.4, z = 0 the length is 0.5; with u = 0.5 and a variance of 4, w is 4 and
        // the velocity (1.2, 1.6, 0) has speed 2, half the variance.
        const float length = std::sqrt(r3 * r3 + r2 * r2 + r1 * r1);
        const float u = ParticleRandomUnit();
        // A draw at the cube's very centre has no way to go: it gives no random speed.
        const float w = length > 0.0f ? u / length * resource->m_VelVariance : 0.0f;
        Vec3 velocity{r3 * w, r2 * w, r1 * w};
        if (direction) velocity += *direction * resource->m_LaunchVel;
        m_Template.m_Velocity = velocity;
        const uint32_t flip = ParticleRandomR250();
        m_Template.m_U0 = (flip & 1u) ? resource->m_MinU : resource->m_MaxU;
        m_Template.m_U1 = (flip & 1u) ? resource->m_MaxU : resource->m_MinU;
        m_Template.m_V0 = (flip & 2u) ? resource->m_MinV : resource->m_MaxV;
        m_Template.m_V1 = (flip & 2u) ? resource->m_MaxV : resource->m_MinV;
        m_Chips.Add(m_Template);
    }
    // One draw for the whole group: lives of 1 to 3 with a draw of 0.25 give 1.5 s. A negative or
    // non-finite result becomes 0 below, which ends the system at its next frame.
    const double life = double(resource->m_MinLife) +
                        double(ParticleRandomUnit()) * double(resource->m_MaxLife - resource->m_MinLife);
    m_EndTime = m_StartTime + (std::isfinite(life) ? std::max(life, 0.0) : 0.0);
    ResetBounds(position);
}

void ParticleSystemBulletHitDebris::Process() {
    const double now = GameTime::GetSessionGameTime();
    // Comes before the resource lookup, so the system still ends on time if the resource has gone.
    // Past this test the end lies after the start, provided the clock has not run back, so the
    // division for h is sound.
    if (!(now < m_EndTime)) {
        if (!m_Ending) {
            m_Ending = true;
            new EventDeleteAbstract(this, 0.0);
        }
        return;
    }
    const ResourceParticleBulletHitDebris* resource = BulletHitDebrisSharedResource().Get();
    // Without the resource the chips hang still with their last look until the end time.
    if (!resource) return;
    const float dt = float(GameTime::GetSessionStep());
    const float h = float((now - m_StartTime) / (m_EndTime - m_StartTime));
    const uint32_t colour = Blend(resource->GetStartColour(), resource->GetEndColour(), h);
    const float size = resource->m_SizeStart + (resource->m_SizeEnd - resource->m_SizeStart) * h;
    bool first = true;
    for (size_t i = m_Chips.GetFirstLive(), end = m_Chips.GetSize(); i < end; ++i) {
        ParticleMoving& chip = m_Chips[i];
        chip.m_Colour = colour;
        chip.m_Width = chip.m_Height = size;
        chip.m_Velocity.y -= dt * resource->m_Gravity * kGravityScale;
        chip.m_Position += chip.m_Velocity * dt;
        // The box is rebuilt around the chips' centres each frame; with no chips it stays as Start
        // left it.
        if (first) {
            ResetBounds(chip.m_Position);
            first = false;
        } else {
            GrowBounds(chip.m_Position);
        }
    }
    UpdateContext();
}

void ParticleSystemBulletHitDebris::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (!m_Visible || !m_Template.m_Type) return;
    // The chips are copies of the template, so its list holds for all of them and is looked up
    // once.
    ParticleBucket& list = lists[m_Template.m_RenderList];
    for (size_t i = m_Chips.GetFirstLive(); i < m_Chips.GetSize(); ++i) list.push_back(&m_Chips[i]);
}

void ParticleSystemBulletHitDebris::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    if (!m_Template.m_Type) return;
    for (size_t i = m_Chips.GetFirstLive(); i < m_Chips.GetSize(); ++i) list.push_back(&m_Chips[i]);
}
