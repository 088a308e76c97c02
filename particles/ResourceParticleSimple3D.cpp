/*
 * Describes the look and lifetime of quads through eight float and bool properties bound to
 * fields. Store moves the values that were read into the fields and Fetch brings the fields back
 * for writing, so neither method has to name a property.
 */
#include "particles/ResourceParticleSimple3D.h"

#include "core/Builder.h"
#include "particles/BoundVariables.h"

PQ_REGISTER_BUILDER(ResourceParticleSimple3D, 1);

using bound_variables::BoundBool;
using bound_variables::BoundFloat;

ResourceParticleSimple3D::ResourceParticleSimple3D() { m_KeyName = InternedName("Simple3DResource"); }

void ResourceParticleSimple3D::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // Each variable is bound to its field's address, so a property added here is read and written
    // without further code.
    set->Add(BoundFloat("LineWidScale", &m_LineWidthScale));
    set->Add(BoundFloat("LineLenScale", &m_LineLengthScale));
    set->Add(BoundFloat("UVRandomSpeed", &m_UVRandomSpeed));
    set->Add(BoundBool("FadeUsingArc", &m_FadeUsingArc));
    set->Add(BoundBool("AlignToScreen", &m_AlignToScreen));
    set->Add(BoundFloat("StartSize", &m_StartSize));
    set->Add(BoundFloat("EndSize", &m_EndSize));
    set->Add(BoundFloat("LifeTime", &m_LifeTime));
}

void ResourceParticleSimple3D::ReadVariables() {
    ResourceObject::ReadVariables();
    GetVariableSet()->Store();
    m_bPropertiesRead = true;
}

void ResourceParticleSimple3D::WriteVariables() {
    ResourceObject::WriteVariables();
    GetVariableSet()->Fetch();
}
