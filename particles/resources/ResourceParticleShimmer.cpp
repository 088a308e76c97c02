/*
 * Binds the settings of a shimmer trail to its fields and moves values between the two, with
 * StoreAll filling the fields on a read and FetchAll filling the variables on a write.
 */
#include "particles/resources/ResourceParticleShimmer.h"

ResourceParticleShimmer::ResourceParticleShimmer() : ParticleResource("SmokeTrail_Resource") {}

void ResourceParticleShimmer::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    PQVariableSet* tex = Nested(set, "TexCoord");
    Float(tex, "Min_u", &m_MinU);
    Float(tex, "Min_v", &m_MinV);
    Float(tex, "Max_u", &m_MaxU);
    Float(tex, "Max_v", &m_MaxV);
    Colour(set, "StartColour", &m_StartColour);
    Colour(set, "EndColour", &m_EndColour);
    Float(set, "StartSize", &m_StartSize);
    Float(set, "EndSize", &m_EndSize);
    Float(set, "Rate", &m_Rate);
    Float(set, "Life", &m_Life);
    Float(set, "Drag", &m_Drag);
    Float(set, "Gravity", &m_Gravity);
    Float(set, "Random", &m_Random);
}

void ResourceParticleShimmer::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    // The particle type is a reference, not a plain bound field, so it is read separately from the
    // top set, where DeclareType put it. WriteVariables mirrors this with WriteType.
    ReadType(set, m_ParticleType);
    MarkRead();
}

void ResourceParticleShimmer::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
}
