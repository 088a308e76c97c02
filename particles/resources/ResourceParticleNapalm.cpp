#include "particles/resources/ResourceParticleNapalm.h"

#include "core/PQVariableAbstractRef.h"

namespace {

const char* const kFlameType = "Flame_ParticleType";
const char* const kSmokeType = "Smoke_ParticleType";

}  // namespace

ResourceParticleNapalm::ResourceParticleNapalm() : ParticleResource("Napalm_Resource") {}

ResourceParticleNapalm::~ResourceParticleNapalm() {
    m_FlameType.Release();
    m_SmokeType.Release();
}

void ResourceParticleNapalm::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kFlameType));
    set->Add(new PQVariableAbstractRef(kSmokeType));
    DeclareFlameAndSmoke(set, *this);
}

void ResourceParticleNapalm::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadReference(set, kFlameType, m_FlameType);
    ReadReference(set, kSmokeType, m_SmokeType);
    MarkRead();
}

void ResourceParticleNapalm::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteReference(set, kFlameType, m_FlameType);
    WriteReference(set, kSmokeType, m_SmokeType);
}
