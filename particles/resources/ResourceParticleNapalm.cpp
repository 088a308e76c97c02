/*
 * Holds two render type references, flame and smoke, beside the plain flame and smoke values.
 * StoreAll and FetchAll move the plain values, and each reference is then read or written under
 * its own property name.
 */
#include "particles/resources/ResourceParticleNapalm.h"

#include "core/PQVariableAbstractRef.h"

namespace {

const char* const kNapalmFlameType = "Flame_ParticleType";
const char* const kNapalmSmokeType = "Smoke_ParticleType";

}  // namespace

ResourceParticleNapalm::ResourceParticleNapalm() : ParticleResource("Napalm_Resource") {}

// Both references are let go by hand. A further type would need a line here as well as in the
// declare, read and write.
ResourceParticleNapalm::~ResourceParticleNapalm() {
    m_FlameType.Release();
    m_SmokeType.Release();
}

void ResourceParticleNapalm::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kNapalmFlameType));
    set->Add(new PQVariableAbstractRef(kNapalmSmokeType));
    // Takes the whole object, since the values of both sets live in its fields.
    DeclareFlameAndSmoke(set, *this);
}

void ResourceParticleNapalm::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadReference(set, kNapalmFlameType, m_FlameType);
    ReadReference(set, kNapalmSmokeType, m_SmokeType);
    MarkRead();
}

void ResourceParticleNapalm::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteReference(set, kNapalmFlameType, m_FlameType);
    WriteReference(set, kNapalmSmokeType, m_SmokeType);
}
