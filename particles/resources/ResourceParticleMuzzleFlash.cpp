/*
 * Declares the animated flash's texture, light, shape and animation values and ties each to its
 * field. StoreAll then fills the fields on a read and FetchAll collects them on a write, leaving
 * just the render type to be handled by name.
 */
#include "particles/resources/ResourceParticleMuzzleFlash.h"

ResourceParticleMuzzleFlash::ResourceParticleMuzzleFlash() : ParticleResource("MuzzleFlash_Resource") {}

void ResourceParticleMuzzleFlash::DeclareVariables() {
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
    Float(set, "PetalFwdScale", &m_PetalFwdScale);
    Float(set, "PetalFwdScaleVariance", &m_PetalFwdScaleVariance);
    Float(set, "MuzzleFlash1Hgt", &m_MuzzleFlash1Hgt);
    Float(set, "MuzzleFlash1Len", &m_MuzzleFlash1Len);
    Float(set, "MuzzleFlash2Hgt", &m_MuzzleFlash2Hgt);
    Float(set, "MuzzleFlash2Len", &m_MuzzleFlash2Len);
    Float(set, "MuzzleFlash1Variance", &m_MuzzleFlash1Variance);
    Float(set, "MuzzleFlash2Variance", &m_MuzzleFlash2Variance);
    Float(set, "TypeAZAdjust1", &m_TypeAZAdjust1);
    Float(set, "TypeAZAdjust2", &m_TypeAZAdjust2);
    Float(set, "TypeBZAdjust1", &m_TypeBZAdjust1);
    Float(set, "TypeBZAdjust2", &m_TypeBZAdjust2);
    Float(set, "Size", &m_Size);
    Int(set, "NumAnims", &m_NumAnims);
    Int(set, "StartAnimIfDelayed", &m_StartAnimIfDelayed);
    // The one double here, so it is built and bound step by step where the others use a helper.
    // Without the Bind, StoreAll and FetchAll would have no field to move it to or from, and the
    // declared value would be all it ever took from the object.
    auto* delay = new PQVariableDouble("StartAnimDelayTime", m_StartAnimDelayTime);
    delay->Bind(&m_StartAnimDelayTime);
    set->Add(delay);
}

void ResourceParticleMuzzleFlash::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    MarkRead();
}

void ResourceParticleMuzzleFlash::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
}
