/*
 * Drops a row of fire bursts from one system, restarting the inherited flip-book at every launch
 * while the smoke of earlier launches lives on in m_Smoke. Launch does the one-off work: flame,
 * sound, heat blast and new smoke. Process then ages the smoke after the base has handled the
 * flame. The inherited m_EndTime ties it together: Start pulls it back to the new flame, and
 * ExtendTo raises it again for launches still due and for smoke still in the air. SetSizeAndDamage
 * comes before Launch, which reads its values.
 */
#include "particles/systems/ParticleSystemAnimatedNapalm.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleType.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ParticleSystemAnimatedNapalm, 1);

namespace {

const char* const kParticleSize = "m_fParticleSize";
const char* const kInner = "m_fDamageRad1";
const char* const kOuter = "m_fDamageRad2";
const char* const kValue = "m_fDamageVal";

float Finite(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

// Spreads a draw from 0 to 1 over -1 to 1: 0.75 becomes 0.5.
float Signed() {
    return 2.0f * (ParticleRandomUnit() - 0.5f);
}

}  // namespace

ParticleSystemAnimatedNapalm::ParticleSystemAnimatedNapalm() {
    m_SmokeTemplate.m_User = this;
    m_SmokeTemplate.m_Colour = 0;
    m_SmokeTemplate.m_Time = 0.0f;
    // The resource may not be there yet; Launch fills in these same fields again before it makes
    // any smoke.
    if (const ResourceParticleExplosion* resource = GetResource()) {
        m_SmokeTemplate.m_Type = RenderTypeOf(resource->m_SmokeType);
        m_SmokeTemplate.m_Width = m_SmokeTemplate.m_Height = resource->m_SmokeStartSize;
    }
    m_BombSound.SetByName(kSound);
}

// A value that is not finite becomes 0. Launch deals a blast only when both the heat and the outer
// radius are above 0, so zeros there give a flame without damage.
void ParticleSystemAnimatedNapalm::SetSizeAndDamage(float particleSize, float damageValue, float innerRadius,
                                                    float outerRadius) {
    m_fParticleSize = Finite(particleSize);
    m_fDamageVal = Finite(damageValue);
    m_fDamageRad1 = Finite(innerRadius);
    m_fDamageRad2 = Finite(outerRadius);
}

// Only ever moves the end later. An infinite time is refused, as the system would then never end.
void ParticleSystemAnimatedNapalm::ExtendTo(double time) {
    if (std::isfinite(time)) m_EndTime = std::max(m_EndTime, time);
}

void ParticleSystemAnimatedNapalm::Launch(const Vec3& position, float sizeFactor) {
    const float s = Finite(sizeFactor);
    const float size = s * m_fParticleSize;
    // A new flame replaces the last one; the launches still due keep the line alive.
    const double due = m_EndTime;
    Vec3 at = position;
    Start(at, size, true, false);
    ExtendTo(due);
    // The count starts at 0, so launches 0, 4, 8 and so on are heard; a missing sound does not
    // stop the count.
    if (m_LaunchCount % 4 == 0)
        if (ResourceSound* sound = m_BombSound.Get())
            if (AudioPlayable* playable = sound->CreatePlayable()) {
                if (AudioPlayable3DExtended* placed = playable->GetInterface3D()) placed->SetPosition(at);
                AudioPlayableManager::Instance().Play(playable, play_flags::kPlayReleased, nullptr, 0);
            }
    ++m_LaunchCount;
    if (m_fDamageRad2 > 0.0f && m_fDamageVal > 0.0f) {
        // The ray drops by the flame's size from a point up to 1 aside in x and z. If it meets
        // terrain, the blast and the smoke move to the contact; otherwise both stay at the launch
        // point.
        const float a = Signed();
        const float b = Signed();
        Collider ray;
        ray.m_Query.m_TypeMask = COLTYPE_TERRAIN;
        const Vec3 from{at.x + a, at.y, at.z + b};
        ray.m_Query.Set(from, {from.x, from.y - size, from.z}, 0.0f, 1.0f, 1.0f, 1.0f);
        if (WorldQueryManager::Instance().Collide(ray, nullptr)) at = ray.m_Query.m_Contact;
        DamageInfo damage(at, {0, 1, 0}, at, nullptr, 1.0f);
        // Heat and both radii shrink with the launch: a factor of 0.5 on a heat of 40 deals 20.
        damage.m_Intensity[DAMAGETYPE_HEAT] = s * m_fDamageVal;
        ColliderBlast blast(damage, s * m_fDamageRad1, s * m_fDamageRad2, nullptr, true, true);
        WorldQueryManager::Instance().Collide(blast, nullptr);
    }
    const ResourceParticleExplosion* resource = GetResource();
    if (!resource) return;
    m_SmokeTemplate.m_Type = RenderTypeOf(resource->m_SmokeType);
    m_SmokeTemplate.m_Width = m_SmokeTemplate.m_Height = resource->m_SmokeStartSize;
    m_SmokeTemplate.m_Position = at;
    // The count goes with the square of launch size over final puff size: factor 1, size 10 and
    // end size 5 give c = 2 and 32 puffs. An end size of 0 gives no finite number, hence no smoke.
    const float c = s / resource->m_SmokeEndSize * m_fParticleSize;
    const float wanted = 8.0f * c * c;
    // A count that is no number, or more than a launch may send up, is kept within bounds.
    size_t count = std::isfinite(wanted) && wanted > 0.0f
                       ? size_t(std::min(wanted, float(kMostSmokePerLaunch)))
                       : 0;
    // The inner min keeps the unsigned subtraction from wrapping. With 4000 puffs alive, at most
    // 96 more are added.
    count = std::min(count, kMostSmoke - std::min(kMostSmoke, m_Smoke.size()));
    const float r = Finite(s / resource->m_SmokeLife * m_fParticleSize * 0.5f);
    for (size_t i = 0; i < count; ++i) {
        // Named draws fix which one feeds which axis: the first goes to z, the last to x.
        const float f1 = ParticleRandomUnit();
        const float f2 = ParticleRandomUnit();
        const float f3 = ParticleRandomUnit();
        ParticleMoving& smoke = m_Smoke.emplace_back(m_SmokeTemplate);
        smoke.m_Velocity = {(f3 - 0.5f) * r, f2 * r, (f1 - 0.5f) * r};
        // Two bits of one draw mirror the puff's texture in u and v, giving four looks.
        const uint32_t bits = ParticleRandomR250();
        smoke.m_U0 = bits & 1u ? resource->m_SmokeMinU : resource->m_SmokeMaxU;
        smoke.m_U1 = bits & 1u ? resource->m_SmokeMaxU : resource->m_SmokeMinU;
        smoke.m_V0 = bits & 2u ? resource->m_SmokeMinV : resource->m_SmokeMaxV;
        smoke.m_V1 = bits & 2u ? resource->m_SmokeMaxV : resource->m_SmokeMinV;
    }
    // Smoke may outlast the flame, so the system must live until this puff is gone.
    ExtendTo(GameTime::GetSessionGameTime() + double(resource->m_SmokeLife));
}

void ParticleSystemAnimatedNapalm::Process() {
    ParticleSystemAnimated::Process();
    const ResourceParticleExplosion* resource = GetResource();
    const float dt = float(GameTime::GetSessionStep());
    const float life = resource ? resource->m_SmokeLife : 0.0f;
    for (size_t i = 0; i < m_Smoke.size();) {
        ParticleMoving& smoke = m_Smoke[i];
        // Without a resource the life is 0 and t is 1, so every puff is removed before the
        // resource is used below.
        const float t = life > 0.0f ? (smoke.m_Time + dt) / life : 1.0f;
        if (!(t < 1.0f)) {
            // The last puff fills the gap and i stays put, so the one moved in is still updated
            // this frame. The order of the puffs is not kept.
            smoke = m_Smoke.back();
            m_Smoke.pop_back();
            continue;
        }
        smoke.m_Time += dt;
        // The puff slows as it ages: it moves at 4 times its velocity at t = 0, at exactly its
        // velocity at t = 0.5, and comes to rest at t = 1.
        const float rise = 4.0f * (1.0f - t) * (1.0f - t) * dt;
        smoke.m_Position = smoke.m_Position + smoke.m_Velocity * rise;
        smoke.m_Width = smoke.m_Height = (1.0f - t) * resource->m_SmokeStartSize + t * resource->m_SmokeEndSize;
        const float t2 = t * t;
        // Alpha rises from 0, peaks near t = 0.71 and falls back to 0; at t = 0.5 the factor is
        // 0.75, an alpha byte of 191.
        const double alpha = double(4.0f * (t2 - t2 * t2)) * 4278190080.0;
        smoke.m_Colour = (uint32_t(std::clamp(alpha, 0.0, 4278190080.0)) & 0xFF000000u) | 0x00FFFFFFu;
        GrowBounds(smoke.m_Position);
        ++i;
    }
}

void ParticleSystemAnimatedNapalm::CollectParticles(ParticleBucket* lists, int32_t pass) {
    ParticleSystemAnimated::CollectParticles(lists, pass);
    // The distance flag holds back only the flame here; the smoke depends on m_Visible alone.
    if (!m_Visible) return;
    const int list = ParticleType::ListFor(m_SmokeTemplate.m_RenderList, m_SmokeTemplate.m_Type);
    for (ParticleMoving& smoke : m_Smoke) lists[list].push_back(&smoke);
}

void ParticleSystemAnimatedNapalm::CollectSecondPassParticles(ParticleBucket& list, int32_t flag) {
    ParticleSystemAnimated::CollectSecondPassParticles(list, flag);
    for (ParticleMoving& smoke : m_Smoke) list.push_back(&smoke);
}

// ---- Properties ------------------------------------------------------------------------------------

void ParticleSystemAnimatedNapalm::DeclareVariables() {
    ParticleSystemAnimated::DeclareVariables();
    // This class's kQuickSaveGroup hides the base's, so the two groups stand side by side under
    // different names. Smoke in the air and the launch count are not saved.
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableFloat(kParticleSize, m_fParticleSize));
    group->Add(new PQVariableFloat(kInner, m_fDamageRad1));
    group->Add(new PQVariableFloat(kOuter, m_fDamageRad2));
    group->Add(new PQVariableFloat(kValue, m_fDamageVal));
    group->SetLocked(kVariableValueLocked);
    GetVariableSet()->Add(group);
}

void ParticleSystemAnimatedNapalm::ReadVariables() {
    ParticleSystemAnimated::ReadVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup);
    const auto read = [group](const char* name, float& field) {
        if (auto* v = FindMember<PQVariableFloat>(group, name); v && std::isfinite(v->Get())) field = v->Get();
    };
    read(kParticleSize, m_fParticleSize);
    read(kInner, m_fDamageRad1);
    read(kOuter, m_fDamageRad2);
    read(kValue, m_fDamageVal);
}

void ParticleSystemAnimatedNapalm::WriteVariables() {
    ParticleSystemAnimated::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    PQVariableSet* group = FindMember<PQVariableSet>(GetVariableSet(), kQuickSaveGroup);
    if (!group) return;
    group->SetLocked(0);
    const auto write = [group](const char* name, float field) {
        if (auto* v = FindMember<PQVariableFloat>(group, name)) v->SetValue(field);
    };
    write(kParticleSize, m_fParticleSize);
    write(kInner, m_fDamageRad1);
    write(kOuter, m_fDamageRad2);
    write(kValue, m_fDamageVal);
    group->SetLocked(kVariableValueLocked);
}
