/*
 * Builds the variable sets through which two cloud resources are read and written: a blast cloud
 * with one nested set for each of its parts, and a drifting cloud with its settings grouped in
 * small sets. DeclareVariables hands the helpers the addresses of the fields, so it has to run
 * before ReadVariables and WriteVariables, which work on the sets it made. The particle types get
 * a step of their own: ReadType after StoreAll, WriteType after FetchAll.
 */
#include "particles/resources/ResourceParticleBlastCloud.h"

namespace {

// The order matters: one index picks the name here, the Part in DeclareVariables and the type in
// the other two methods, so 1 means "Fingers", m_Fingers and m_FingersType. A new part goes into
// all four arrays and raises the loop bounds of 3.
const char* const kParts[] = {"Debris", "Fingers", "Cloud"};

}  // namespace

ResourceParticleBlastCloud::ResourceParticleBlastCloud() : ParticleResource("BlastCloud_Resource") {}

void ResourceParticleBlastCloud::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    Part* parts[] = {&m_Debris, &m_Fingers, &m_Cloud};
    for (int i = 0; i < 3; ++i) {
        PQVariableSet* nested = Nested(set, kParts[i]);
        Part& part = *parts[i];
        DeclareType(nested);
        Colour(nested, "Colour", &part.colour);
        Float(nested, "Min_U", &part.minU);
        Float(nested, "Max_U", &part.maxU);
        Float(nested, "Min_V", &part.minV);
        Float(nested, "Max_V", &part.maxV);
        Float(nested, "Size", &part.size);
        // Index 2 is "Cloud", the one part with a particle count.
        if (i == 2) Int(nested, "Num", &m_CloudNum);
    }
}

void ResourceParticleBlastCloud::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ParticleTypeRef* types[] = {&m_DebrisType, &m_FingersType, &m_CloudType};
    for (int i = 0; i < 3; ++i) ReadType(Member(set, kParts[i]), *types[i]);
    MarkRead();
}

void ResourceParticleBlastCloud::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    const ParticleTypeRef* types[] = {&m_DebrisType, &m_FingersType, &m_CloudType};
    for (int i = 0; i < 3; ++i) WriteType(Member(set, kParts[i]), *types[i]);
}

ResourceParticleCloud::ResourceParticleCloud() : ParticleResource("CloudResource") {}

void ResourceParticleCloud::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    PQVariableSet* physics = Nested(set, "ParticlePhysics");
    Float(physics, "BrownianFactor", &m_BrownianFactor);
    Float(physics, "DriftSpeed", &m_DriftSpeed);
    PQVariableSet* size = Nested(set, "Size");
    Float(size, "Size", &m_Size);
    Float(size, "SizeVariant", &m_SizeVariant);
    // Both corners use the names "u" and "v"; the enclosing set tells them apart.
    PQVariableSet* low = Nested(set, "MinTexCoord");
    Float(low, "u", &m_MinU);
    Float(low, "v", &m_MinV);
    PQVariableSet* high = Nested(set, "MaxTexCoord");
    Float(high, "u", &m_MaxU);
    Float(high, "v", &m_MaxV);
    Colour(set, "Colour", &m_Colour);
}

void ResourceParticleCloud::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    MarkRead();
}

void ResourceParticleCloud::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
}
