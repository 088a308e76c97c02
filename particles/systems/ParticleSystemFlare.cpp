#include "particles/systems/ParticleSystemFlare.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "particles/BoundVariables.h"

PQ_REGISTER_BUILDER(ParticleSystemFlare, 0);

namespace {

const char* const kResource = "FlareParticleResource";
const char* const kPosition = "Position";
const char* const kTime = "Time";

}  // namespace

ParticleSystemFlare::ParticleSystemFlare() {
    SetStorageClass(STORAGE_INSTANCE);
    m_Resource.SetByName(kResourceName);
}

void ParticleSystemFlare::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kResource));
    auto* position = new PQVariableSet(kPosition);
    position->Add(new PQVariableFloat("PosX", m_Position.x));
    position->Add(new PQVariableFloat("PosY", m_Position.y));
    position->Add(new PQVariableFloat("PosZ", m_Position.z));
    set->Add(position);
    set->Add(new PQVariableFloat(kTime, m_Time));
}

void ParticleSystemFlare::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kResource))
        if (auto* resource = v->GetTargetAs<ResourceParticleFlare>()) m_Resource.Set(resource);
    if (auto* position = FindMember<PQVariableSet>(set, kPosition)) {
        if (auto* v = FindMember<PQVariableFloat>(position, "PosX")) m_Position.x = v->Get();
        if (auto* v = FindMember<PQVariableFloat>(position, "PosY")) m_Position.y = v->Get();
        if (auto* v = FindMember<PQVariableFloat>(position, "PosZ")) m_Position.z = v->Get();
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kTime)) m_Time = v->Get();
}

void ParticleSystemFlare::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kResource)) v->Set(m_Resource.Get(), true);
    if (auto* position = FindMember<PQVariableSet>(set, kPosition)) {
        if (auto* v = FindMember<PQVariableFloat>(position, "PosX")) v->SetValue(m_Position.x);
        if (auto* v = FindMember<PQVariableFloat>(position, "PosY")) v->SetValue(m_Position.y);
        if (auto* v = FindMember<PQVariableFloat>(position, "PosZ")) v->SetValue(m_Position.z);
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kTime)) v->SetValue(m_Time);
}

void ParticleSystemFlare::Process() {
    m_Time += float(GameTime::GetSessionStep());
    if (m_Followed) m_Position = {m_Followed->m[3][0], m_Followed->m[3][1], m_Followed->m[3][2]};
}

bool ParticleSystemFlare::IsFinished() const {
    const ResourceParticleFlare* resource = m_Resource.Get();
    const float duration = resource ? resource->GetDuration() : kDefaultDuration;
    return m_Time > duration && m_Particles.empty();
}
