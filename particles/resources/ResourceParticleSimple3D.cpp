#include "particles/resources/ResourceParticleSimple3D.h"

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "particles/BoundVariables.h"


using bound_variables::BoundBool;
using bound_variables::BoundFloat;

namespace {
const char* const kColour = "Colour";
}  // namespace

ResourceParticleSimple3D::ResourceParticleSimple3D() { m_KeyName = InternedName("Simple3DResource"); }

void ResourceParticleSimple3D::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(BoundFloat("LineWidScale", &m_LineWidthScale));
    set->Add(BoundFloat("LineLenScale", &m_LineLengthScale));
    set->Add(BoundFloat("UVRandomSpeed", &m_UVRandomSpeed));
    set->Add(BoundBool("FadeUsingArc", &m_FadeUsingArc));
    set->Add(BoundFloat("QuadRotZAngInc", &m_QuadRotZAngInc));
    set->Add(BoundBool("AlignToScreen", &m_AlignToScreen));
    set->Add(BoundBool("OneMatrixForAllQuads", &m_OneMatrixForAllQuads));
    set->Add(new PQVariableColour(kColour, PQColour(m_Colour)));
    set->Add(BoundFloat("StartSize", &m_StartSize));
    set->Add(BoundFloat("EndSize", &m_EndSize));
    set->Add(BoundFloat("LifeTime", &m_LifeTime));
}

void ResourceParticleSimple3D::ReadVariables() {
    ResourceObject::ReadVariables();
    GetVariableSet()->Store();
    // The colour is kept as a number, not as the colour variable's own type.
    if (auto* colour = GetVariableSet()->FindAs<PQVariableColour>(kColour)) m_Colour = uint32_t(colour->Get());
    m_bPropertiesRead = true;
}

void ResourceParticleSimple3D::WriteVariables() {
    ResourceObject::WriteVariables();
    GetVariableSet()->Fetch();
    if (auto* colour = GetVariableSet()->FindAs<PQVariableColour>(kColour)) colour->SetValue(PQColour(m_Colour));
}
