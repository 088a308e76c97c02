#include "particles/resources/ResourceParticleMoritiaMk4Vent.h"

#include "core/Builder.h"
#include "particles/BoundVariables.h"


using bound_variables::BoundBool;
using bound_variables::BoundFloat;

ResourceParticleMoritiaMk4Vent::ResourceParticleMoritiaMk4Vent() { m_KeyName = InternedName(kDefaultName); }

void ResourceParticleMoritiaMk4Vent::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(BoundBool("DrawVentGraphic", &m_DrawVentGraphic));
    set->Add(BoundFloat("Time", &m_Time));
    set->Add(BoundFloat("Size", &m_Size));
    set->Add(BoundFloat("Random", &m_Random));
    auto* cloud = new PQVariableSet("CloudData");
    set->Add(cloud);
    cloud->Add(BoundFloat("Rate", &m_CloudRate));
    cloud->Add(BoundFloat("Life", &m_CloudLife));
    cloud->Add(BoundFloat("Size", &m_CloudSize));
    cloud->Add(BoundFloat("Velx", &m_CloudVelocity.x));
    cloud->Add(BoundFloat("Vely", &m_CloudVelocity.y));
    cloud->Add(BoundFloat("Velz", &m_CloudVelocity.z));
    cloud->Add(BoundFloat("Random", &m_CloudRandom));
}

void ResourceParticleMoritiaMk4Vent::ReadVariables() {
    ResourceObject::ReadVariables();
    GetVariableSet()->Store();
    m_bPropertiesRead = true;
}

void ResourceParticleMoritiaMk4Vent::WriteVariables() {
    ResourceObject::WriteVariables();
    GetVariableSet()->Fetch();
}
