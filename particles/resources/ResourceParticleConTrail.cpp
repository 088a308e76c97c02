/*
 * Ties the settings of a contrail to named variables and moves them between the variable set and
 * the fields. The corners of the texture rectangle sit in a nested "TexCoord" set, while the rest
 * is declared on the top set. Only the particle type is handled by name of its own in reading and
 * writing, after the set as a whole has been stored or fetched.
 */
#include "particles/resources/ResourceParticleConTrail.h"

ResourceParticleConTrail::ResourceParticleConTrail() : ParticleResource("ConTrail_Resource") {}

void ResourceParticleConTrail::DeclareVariables() {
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
    Float(set, "Rate", &m_Rate);
    Float(set, "Life", &m_Life);
    Float(set, "StartWidth", &m_StartWidth);
    Float(set, "EndWidth", &m_EndWidth);
    Float(set, "Gravity", &m_Gravity);
    Float(set, "Random", &m_Random);
    Float(set, "MinVisibleSpeed", &m_MinVisibleSpeed);
    Float(set, "MaxVisibleSpeed", &m_MaxVisibleSpeed);
}

void ResourceParticleConTrail::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    MarkRead();
}

void ResourceParticleConTrail::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
}
