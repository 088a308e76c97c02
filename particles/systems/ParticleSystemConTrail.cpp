#include "particles/systems/ParticleSystemConTrail.h"

#include <algorithm>
#include <cmath>

#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemConTrail);

namespace {

constexpr int kParticleProcessGroup = 2;
const char* const kResource = "m_rpParticleResource";
const char* const kScale = "m_Scale";
const char* const kLaunch = "m_bLaunch";
const char* const kAutoDelete = "m_bAutoDelete";
const char* const kLastPartTime = "m_LastPartTime";
const char* const kLastLaunchPos = "m_LastLaunchPos";

// The jitter's draws come from the game's generator, as they always have: the campaign's
// recorded fights were played with them in the sequence.
float Unit() {
    return float(double(RandomR250()) * (1.0 / 4294967296.0));
}

}  // namespace

ParticleSystemConTrail::ParticleSystemConTrail() {
    Init();
    m_Resource.SetByName(ResourceParticleConTrail::kDefaultName);
}

ParticleSystemConTrail::ParticleSystemConTrail(const ResourcePtr<ResourceParticleConTrail>& resource) {
    Init();
    if (resource.Get())
        m_Resource.Set(resource.Get());
    else
        m_Resource.SetByName(resource.GetKeptName());
}

void ParticleSystemConTrail::Init() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kParticleProcessGroup);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
}

Vec3 ParticleSystemConTrail::GetNozzlePoint() const {
    if (!m_Attached) return m_LastLaunchPoint;
    Vec3 at;
    TransformPoint(m_Offset, *m_Attached, at);
    return at;
}

void ParticleSystemConTrail::Process() {
    const double now = GameTime::GetSessionGameTime();
    const float dt = float(GameTime::GetSessionStep());
    const ResourceParticleConTrail* resource = m_Resource.Get();
    const bool tuned = resource != nullptr;
    if (m_bLaunch && m_Attached && tuned) {
        if (now - dt - 1.0 > m_LastPuffTime) {
            m_LastPuffTime = now;
            m_LastLaunchPoint = GetNozzlePoint();
        } else {
            const Vec3 d = GetNozzlePoint() - m_LastLaunchPoint;
            const double span = now - m_LastPuffTime;
            float length = Vec3Length(d);
            const bool visible = span > 0.0 && double(length) / span > double(resource->m_MinVisibleSpeed);
            // A rate of 0 (or less) lays nothing.
            if (length > 0.0f && resource->m_Rate > 0.0f) {
                float spacing = m_Scale / resource->m_Rate;
                if (!(spacing > 0.0f) || length / spacing > float(kMostPuffsPerFrame)) spacing = length * 0.001f;
                const Vec3 step = d * (spacing / length);
                const double timeStep = span * double(spacing / length);
                while (length > spacing) {
                    if (m_Puffs.size() > kPuffLimit) m_Puffs.pop_front();
                    length -= spacing;
                    m_LastPuffTime += timeStep;
                    m_LastLaunchPoint = m_LastLaunchPoint + step;
                    const float u1 = Unit(), u2 = Unit(), u3 = Unit();
                    const Vec3 jitter = Vec3{0.5f - u3, 0.5f - u2, 0.5f - u1} * resource->m_Random;
                    if (!visible) continue;
                    // Points start still: the vapour hangs where the craft left it.
                    m_Puffs.push_back(Puff{m_LastLaunchPoint, jitter, float(now - m_LastPuffTime)});
                }
            }
        }
    }
    // Ageing and motion: no drag, gravity only.
    const float life = tuned ? resource->m_Life * m_Scale : 0.0f;
    const float drag = 0.0f;
    const float gravity = tuned ? resource->m_Gravity : 0.0f;
    bool first = true;
    for (auto it = m_Puffs.begin(); it != m_Puffs.end();) {
        Puff& puff = *it;
        puff.age += dt;
        if (!(puff.age < life)) {
            it = m_Puffs.erase(it);
            continue;
        }
        const Vec3 e = -puff.velocity;
        Vec3 a = e * (Vec3Length(e) * drag * dt);
        if (a.x * a.x > e.x * e.x) a.x = e.x;
        if (a.y * a.y > e.y * e.y) a.y = e.y;
        if (a.z * a.z > e.z * e.z) a.z = e.z;
        Vec3 v = puff.velocity + a;
        v.y -= gravity * dt * 10.0f;
        puff.position = puff.position + (puff.velocity + v) * (0.5f * dt);
        puff.velocity = v;
        if (first) {
            m_BoxMinimum = m_BoxMaximum = puff.position;
            first = false;
        } else {
            m_BoxMinimum = {std::min(m_BoxMinimum.x, puff.position.x), std::min(m_BoxMinimum.y, puff.position.y),
                            std::min(m_BoxMinimum.z, puff.position.z)};
            m_BoxMaximum = {std::max(m_BoxMaximum.x, puff.position.x), std::max(m_BoxMaximum.y, puff.position.y),
                            std::max(m_BoxMaximum.z, puff.position.z)};
        }
        ++it;
    }
    if (m_Puffs.empty() && m_bAutoDelete && !m_DeleteQueued) {
        m_DeleteQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
}

// ---- Quick save ------------------------------------------------------------------------------------

void ParticleSystemConTrail::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableAbstractRef(kResource));
    group->Add(new PQVariableFloat(kScale, m_Scale));
    group->Add(new PQVariableBool(kLaunch, m_bLaunch));
    group->Add(new PQVariableBool(kAutoDelete, m_bAutoDelete));
    group->Add(new PQVariableFloat(kLastPartTime, float(m_LastPuffTime)));
    auto* launch = new PQVariableSetVector3(kLastLaunchPos);
    launch->SetValue(m_LastLaunchPoint);
    group->Add(launch);
    set->Add(group);
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void ParticleSystemConTrail::ReadVariables() {
    GameObject::ReadVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup);
    if (!group) return;
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kResource); v && !v->ToString().empty())
        m_Resource.SetByName(v->ToString());
    if (auto* v = FindMember<PQVariableFloat>(group, kScale); v && std::isfinite(v->Get())) m_Scale = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kLaunch)) m_bLaunch = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kAutoDelete)) m_bAutoDelete = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(group, kLastPartTime)) m_LastPuffTime = v->Get();
    if (auto* v = FindMember<PQVariableSetVector3>(group, kLastLaunchPos)) m_LastLaunchPoint = v->GetValue();
}

void ParticleSystemConTrail::WriteVariables() {
    GameObject::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kResource)) {
        if (ResourceObject* held = m_Resource.GetResource())
            v->Set(held, true);
        else
            v->FromString(m_Resource.GetKeptName(), true);
    }
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kScale)) v->SetValue(m_Scale);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kLaunch)) v->SetValue(m_bLaunch);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kAutoDelete)) v->SetValue(m_bAutoDelete);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kLastPartTime)) v->SetValue(float(m_LastPuffTime));
    if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kLastLaunchPos)) v->SetValue(m_LastLaunchPoint);
    m_QuickSave->SetLocked(kVariableValueLocked);
}
