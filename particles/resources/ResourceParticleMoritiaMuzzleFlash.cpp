/*
 * Ties the billboard flash's texture rectangle, time, light range and three light colours to
 * properties, so one StoreAll or FetchAll moves them all.
 */
#include "particles/resources/ResourceParticleMoritiaMuzzleFlash.h"

ResourceParticleMoritiaMuzzleFlash::ResourceParticleMoritiaMuzzleFlash()
    : ParticleResource("MoritiaMuzzleFlash_Resource") {}

void ResourceParticleMoritiaMuzzleFlash::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    PQVariableSet* tex = Nested(set, "TexCoord");
    Float(tex, "Min_u", &m_MinU);
    Float(tex, "Min_v", &m_MinV);
    Float(tex, "Max_u", &m_MaxU);
    Float(tex, "Max_v", &m_MaxV);
    Float(set, "Time", &m_Time);
    Float(set, "LightRange", &m_LightRange);
    Colour(set, "LightAmbient", &m_LightAmbient);
    Colour(set, "LightDiffuse", &m_LightDiffuse);
    Colour(set, "LightSpecular", &m_LightSpecular);
}

void ResourceParticleMoritiaMuzzleFlash::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    // Comes before ReadType, which handles the one property not tied to a plain field.
    // WriteVariables keeps the same order with FetchAll and WriteType, so a new number or colour
    // needs a line in DeclareVariables alone.
    set->StoreAll();
    ReadType(set, m_ParticleType);
    MarkRead();
}

void ResourceParticleMoritiaMuzzleFlash::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
}
