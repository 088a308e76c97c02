/*
 * Ties the resource's look and motion fields to named properties and copies them both ways, with
 * the type reference handled apart from the bound values.
 */
#include "particles/resources/ResourceParticleAnimatedOABB.h"

ResourceParticleAnimatedOABB::ResourceParticleAnimatedOABB() : ParticleResource("ResourceParticleAnimatedOABB") {}

// The variables made here are the ones the read and write below work on, so a field left out of
// this list is neither read nor saved.
void ResourceParticleAnimatedOABB::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    Float(set, "Min_U", &m_MinU);
    Float(set, "Min_V", &m_MinV);
    Float(set, "Max_U", &m_MaxU);
    Float(set, "Max_V", &m_MaxV);
    Colour(set, "StartColour", &m_StartColour);
    Colour(set, "EndColour", &m_EndColour);
    Float(set, "StartSize", &m_StartSize);
    Float(set, "EndSize", &m_EndSize);
    Float(set, "Rate", &m_Rate);
    Float(set, "Random", &m_Random);
    Float(set, "Life", &m_Life);
    Float(set, "Gravity", &m_Gravity);
    Float(set, "Drag", &m_Drag);
    Float(set, "FireDamageFactor", &m_FireDamageFactor);
    Float(set, "DontDrawProcessDist", &m_DontDrawProcessDist);
}

void ResourceParticleAnimatedOABB::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    // StoreAll fills the bound fields only; the type reference needs the separate ReadType, and
    // MarkRead comes last, once both are in place.
    set->StoreAll();
    ReadType(set, m_ParticleType);
    MarkRead();
}

void ResourceParticleAnimatedOABB::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
}
