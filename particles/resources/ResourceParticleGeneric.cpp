#include "particles/resources/ResourceParticleGeneric.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "particles/BoundVariables.h"


namespace {

using bound_variables::Bound;

}  // namespace

ResourceParticleGeneric::ResourceParticleGeneric() {
    m_KeyName = InternedName("ResourceParticleGeneric");
    SetPackageByName("Global_Material");
    SetName("ParticleGeneric_Resource");
}

void ResourceParticleGeneric::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef("ParticleType"));
    set->Add(Bound(new PQVariableFloat("EffectLifeTime"), &m_EffectLifeTime));
    set->Add(Bound(new PQVariableFloat("StartDelay"), &m_StartDelay));
    auto* launch = new PQVariableSet("LaunchInfo");
    set->Add(launch);
    launch->Add(Bound(new PQVariableInt("LaunchNum"), &m_LaunchNum));
    launch->Add(Bound(new PQVariableFloat("Size_Start"), &m_SizeStart));
    auto* movement = new PQVariableSet("MovementInfo");
    set->Add(movement);
    movement->Add(Bound(new PQVariableFloat("Life_Min"), &m_LifeMin));
    movement->Add(Bound(new PQVariableFloat("Life_Max"), &m_LifeMax));
    WriteVariables();
}

void ResourceParticleGeneric::ReadVariables() {
    ResourceObject::ReadVariables();
    GetVariableSet()->Store();
    if (auto* type = GetVariableSet()->FindAs<PQVariableAbstractRef>("ParticleType")) m_ParticleTypeName = type->ToString();
    m_bPropertiesRead = true;
}

void ResourceParticleGeneric::WriteVariables() {
    ResourceObject::WriteVariables();
    GetVariableSet()->Fetch();
}
