#include "particles/resources/ResourceParticleDustRing.h"

#include <algorithm>

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "particles/BoundVariables.h"


namespace {

using bound_variables::BoundFloat;

const char* const kParticleType = "ParticleType";
const char* const kStartColour = "StartColour";
const char* const kEndColour = "EndColour";

}  // namespace

ResourceParticleDustRing::ResourceParticleDustRing() {
    m_KeyName = InternedName("DustRingResource");
}

int32_t ResourceParticleDustRing::GetPuffCount() const {
    return std::clamp(m_Count, int32_t(0), kMostPuffs);
}

void ResourceParticleDustRing::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kParticleType));
    set->Add(new PQVariableColour(kStartColour, PQColour(m_StartColour)));
    set->Add(new PQVariableColour(kEndColour, PQColour(m_EndColour)));
    auto* count = new PQVariableInt("Count", m_Count);
    count->Bind(&m_Count);
    set->Add(count);
    set->Add(BoundFloat("StartRadius", &m_StartRadius));
    set->Add(BoundFloat("EndRadius", &m_EndRadius));
    set->Add(BoundFloat("Life", &m_Life));
}

void ResourceParticleDustRing::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->Store();
    if (auto* type = set->FindAs<PQVariableAbstractRef>(kParticleType)) m_ParticleTypeName = type->ToString();
    if (auto* v = set->FindAs<PQVariableColour>(kStartColour)) m_StartColour = uint32_t(v->Get());
    if (auto* v = set->FindAs<PQVariableColour>(kEndColour)) m_EndColour = uint32_t(v->Get());
    m_bPropertiesRead = true;
}

void ResourceParticleDustRing::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    if (auto* v = set->FindAs<PQVariableColour>(kStartColour)) v->SetValue(PQColour(m_StartColour));
    if (auto* v = set->FindAs<PQVariableColour>(kEndColour)) v->SetValue(PQColour(m_EndColour));
}
