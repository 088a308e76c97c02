/*
 * Binds the numbers, texture rectangle and colour of a tracer to named properties, and moves the
 * render type separately on each read and write.
 */
#include "particles/resources/ResourceParticleTracerFire.h"

ResourceParticleTracerFire::ResourceParticleTracerFire() : ParticleResource("TracerFire_Resource") {}

void ResourceParticleTracerFire::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    // Only the rectangle is nested; the type, the other numbers and the colour sit at the top
    // level.
    PQVariableSet* tex = Nested(set, "TexCoord");
    Float(tex, "Min_u", &m_MinU);
    Float(tex, "Min_v", &m_MinV);
    Float(tex, "Max_u", &m_MaxU);
    Float(tex, "Max_v", &m_MaxV);
    Float(set, "Length", &m_Length);
    Float(set, "Size", &m_Size);
    Float(set, "Speed", &m_Speed);
    Float(set, "NumPerSecond", &m_NumPerSecond);
    Colour(set, "Colour", &m_Colour);
}

void ResourceParticleTracerFire::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    // The type has no bound field, so StoreAll does not cover it.
    ReadType(set, m_ParticleType);
    MarkRead();
}

void ResourceParticleTracerFire::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
}
