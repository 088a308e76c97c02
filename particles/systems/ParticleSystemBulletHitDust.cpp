/*
 * Sets out a fixed row of puffs along a direction, then only grows and fades them; they do not
 * move after Start. Start fixes the time span, box, places and texture corners, and Process
 * derives size and alpha from the elapsed share of that span. Once the span is over Process queues
 * one delete event. Puffs are handed out for drawing only after a successful Start.
 */
#include "particles/systems/ParticleSystemBulletHitDust.h"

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

PQ_REGISTER_BUILDER(ParticleSystemBulletHitDust, 0);

namespace {

constexpr int kParticleProcessGroup = 2;

ResourcePtr<ResourceParticleBulletHitDust>& SharedResource() {
    static ResourcePtr<ResourceParticleBulletHitDust> resource{std::string(ResourceParticleBulletHitDust::kObjectName)};
    return resource;
}

bool BulletHitDustFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

ParticleType* BulletHitDustTypeOf(ResourceParticleBulletHitDust* resource) {
    if (!resource) return nullptr;
    ParticleType* type = LoadedRenderTypeOf(resource->m_ParticleType);
    return type;
}

}  // namespace

ParticleSystemBulletHitDust::ParticleSystemBulletHitDust() {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kParticleProcessGroup);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
    for (ParticleMoving& puff : m_Puffs) puff.m_User = this;
}

// Puts every puff on the same point, which wipes out their spread. Start therefore calls it before
// placing them one by one.
void ParticleSystemBulletHitDust::SetPosition(const Vec3& position) {
    for (ParticleMoving& puff : m_Puffs) puff.m_Position = position;
    UpdateContext();
}

void ParticleSystemBulletHitDust::Start(const Vec3& position, const Vec3& direction, float size, float duration) {
    m_StartTime = GameTime::GetSessionGameTime();
    // An early return leaves start and end equal and m_Shown unset, so nothing is drawn and the
    // next frame queues the deletion.
    m_EndTime = m_StartTime;
    ResourceParticleBulletHitDust* resource = SharedResource().Get();
    if (!resource || !BulletHitDustFinite(position) || !BulletHitDustFinite(direction) || !std::isfinite(size) || !std::isfinite(duration))
        return;
    ++s_Starts;
    m_Shown = true;
    m_EndTime = m_StartTime + std::max(double(duration), 0.0);
    SetPosition(position);
    m_Size = size;
    const Vec3 half{size * 0.5f, size * 0.5f, size * 0.5f};
    m_BoxMinimum = position - half;
    m_BoxMaximum = position + half;
    UpdateContext();
    ParticleType* type = BulletHitDustTypeOf(resource);
    // A quarter of the direction's length, applied to draws within half a unit, shifts a puff by
    // at most an eighth of that length on each axis. For a length of 4 the first puff sits 1 along
    // the way and the next 2, each shaken by up to 0.5 per axis.
    const float shake = std::sqrt(Vec3Dot(direction, direction)) * 0.25f;
    for (int i = 0; i < kPuffs; ++i) {
        ParticleMoving& puff = m_Puffs[i];
        const float along = float(i + 1) * 0.25f;
        const float r1 = 0.5f - ParticleRandomUnit();
        const float r2 = 0.5f - ParticleRandomUnit();
        const float r3 = 0.5f - ParticleRandomUnit();
        puff.m_Position = position + direction * along + Vec3{r3, r2, r1} * shake;
        const uint32_t flip = ParticleRandomR250();
        puff.m_U0 = (flip & 1u) ? resource->m_MinU : resource->m_MaxU;
        puff.m_U1 = (flip & 1u) ? resource->m_MaxU : resource->m_MinU;
        puff.m_V0 = (flip & 2u) ? resource->m_MinV : resource->m_MaxV;
        puff.m_V1 = (flip & 2u) ? resource->m_MaxV : resource->m_MinV;
        puff.m_User = this;
        puff.m_Type = type;
        // Matches what Process gives at d = 0, so the size does not jump at the first frame; it
        // reaches the full size at d = 1.
        puff.m_Width = puff.m_Height = size * 0.5f;
        puff.m_Colour = 0xFFFFFFFFu;
        // Types whose destination blend is BLEND_ONE go to list 1, all others and a null type to
        // list 0.
        puff.m_RenderList = type && type->m_DestBlend == BLEND_ONE ? 1 : 0;
    }
}

void ParticleSystemBulletHitDust::Process() {
    const double now = GameTime::GetSessionGameTime();
    if (!(now < m_EndTime)) {
        if (!m_Ending) {
            m_Ending = true;
            new EventDeleteAbstract(this, 0.0);
        }
        return;
    }
    const float d = float((now - m_StartTime) / (m_EndTime - m_StartTime));
    const float s = (d + 1.0f) * 0.5f * m_Size;
    for (int i = 0; i < kPuffs; ++i) {
        // Puffs farther along fade sooner: for i = 0 alpha reaches zero at d = 1, for i = 1 at
        // about 0.894, the root of 1 / 1.25. The floor at 0 matters because a negative float must
        // not be converted to an unsigned number.
        const float g = std::max(1.0f - d * d * (1.0f + 0.25f * float(i)), 0.0f);
        m_Puffs[i].m_Colour = (uint32_t(std::min(255.0f * g, 255.0f)) << 24) | 0x00FFFFFFu;
        m_Puffs[i].m_Width = m_Puffs[i].m_Height = s;
    }
}

void ParticleSystemBulletHitDust::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    // Start gives all puffs the same type, so testing the first one is enough.
    if (!m_Visible || !m_Shown || !m_Puffs[0].m_Type) return;
    for (ParticleMoving& puff : m_Puffs) lists[puff.m_RenderList].push_back(&puff);
}

void ParticleSystemBulletHitDust::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    if (!m_Shown || !m_Puffs[0].m_Type) return;
    for (ParticleMoving& puff : m_Puffs) list.push_back(&puff);
}
