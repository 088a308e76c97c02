#include "particles/resources/ResourceParticleFlare.h"

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "particles/BoundVariables.h"


using bound_variables::BoundFloat;

ResourceParticleFlare::ResourceParticleFlare() {
    m_KeyName = InternedName("ResourceParticleFlare");
    SetPackageByName("Global_Material");
    SetName("Flare_Resource");
}

void ResourceParticleFlare::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(BoundFloat("BurnTime0", &m_BurnTime0));
    set->Add(BoundFloat("BurnTime1", &m_BurnTime1));
    set->Add(BoundFloat("BurnTime2", &m_BurnTime2));
    set->Add(BoundFloat("BurnTime3", &m_BurnTime3));
}

void ResourceParticleFlare::ReadVariables() {
    ResourceObject::ReadVariables();
    GetVariableSet()->Store();
    m_bPropertiesRead = true;
}

void ResourceParticleFlare::WriteVariables() {
    ResourceObject::WriteVariables();
    GetVariableSet()->Fetch();
}
