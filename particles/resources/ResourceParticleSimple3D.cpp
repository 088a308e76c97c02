/*
 * Binds the settings of a simple quad effect to its fields and copies them in on a read and out on
 * a write. The particle type and the render target take their own step in both directions, after
 * the pass over the bound fields.
 */
#include "particles/resources/ResourceParticleSimple3D.h"

#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"

namespace {

const char* const kSimple3DParticleType = "ParticleType";
const char* const kSimple3DRenderTarget = "Render_Target";

}  // namespace

ResourceParticleSimple3D::ResourceParticleSimple3D() : ParticleResource("Simple3DResource") {}

void ResourceParticleSimple3D::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    // DeclareType has just added this variable; giving it a name here is what makes a script
    // without a "ParticleType" end up with "ParticleType_Blend".
    if (auto* type = set->FindAs<PQVariableAbstractRef>(kSimple3DParticleType)) type->FromString(kDefaultTypeName, true);
    // The enum variable is given a starting value but no field address, so ReadVariables and
    // WriteVariables each find it by name and copy m_RenderTarget themselves.
    set->Add(new PQVariableEnum<eParticleRenderTargets>(kSimple3DRenderTarget, PARTICLERENDERTARGET_SCREEN));
    Float(set, "LineWidScale", &m_LineWidthScale);
    Float(set, "LineLenScale", &m_LineLengthScale);
    Float(set, "UVRandomSpeed", &m_UVRandomSpeed);
    Bool(set, "FadeUsingArc", &m_FadeUsingArc);
    Float(set, "QuadRotZAngInc", &m_QuadRotZAngInc);
    Bool(set, "AlignToScreen", &m_AlignToScreen);
    Bool(set, "AlignToScreenAtPos", &m_AlignToScreenAtPos);
    Bool(set, "OneMatrixForAllQuads", &m_OneMatrixForAllQuads);
    Colour(set, "Colour", &m_Colour);
    PQVariableSet* tex = Nested(set, "TexCoord");
    Float(tex, "Min_U", &m_MinU);
    Float(tex, "Max_U", &m_MaxU);
    Float(tex, "Min_V", &m_MinV);
    Float(tex, "Max_V", &m_MaxV);
    Float(set, "StartSize", &m_StartSize);
    Float(set, "EndSize", &m_EndSize);
    Float(set, "LifeTime", &m_LifeTime);
    Float(set, "Gravity", &m_Gravity);
    Float(set, "Drag", &m_Drag);
    PQVariableSet* wind = Nested(set, "Wind");
    Float(wind, "x", &m_WindX);
    Float(wind, "y", &m_WindY);
    Float(wind, "z", &m_WindZ);
    Float(set, "Diffusion", &m_Diffusion);
    Float(set, "LODFactor", &m_LODFactor);
    // The nested set keeps the light's "Colour" apart from the quads' own "Colour" in the top set.
    PQVariableSet* light = Nested(set, "Light");
    Bool(light, "On", &m_LightOn);
    Float(light, "Multiplier", &m_LightMultiplier);
    Float(light, "Range", &m_LightRange);
    Colour(light, "Colour", &m_LightColour);
    Colour(light, "AmbientColour", &m_LightAmbientColour);
}

void ResourceParticleSimple3D::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    // If the variable is not found, m_RenderTarget keeps its earlier value.
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>(kSimple3DRenderTarget))
        m_RenderTarget = target->Get();
    MarkRead();
}

void ResourceParticleSimple3D::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>(kSimple3DRenderTarget))
        target->Set(eParticleRenderTargets(m_RenderTarget));
    WriteType(set, m_ParticleType);
}

eParticleRenderTargets ResourceParticleSimple3D::GetRenderTarget() const {
    // The field is a plain integer and can hold a number that is no pass. It is mapped only on the
    // way out, so the stored number is still written back unchanged.
    return PassOf(m_RenderTarget);
}
