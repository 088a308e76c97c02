/*
 * Binds the settings of a smoke trail to its fields and copies them in on a read and out on a
 * write, with the render target and particle type handled by name after the bound fields.
 */
#include "particles/resources/ResourceParticleSmokeTrail.h"

#include "core/PQVariableEnum.h"

namespace {

const char* const kRenderTarget = "Render_Target";

}  // namespace

ResourceParticleSmokeTrail::ResourceParticleSmokeTrail() : ParticleResource("SmokeTrail_Resource") {}

void ResourceParticleSmokeTrail::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    // The variable starts from the field's present value, 0 for the screen in a new resource, but
    // is not bound to it. A change to m_RenderTarget therefore reaches the variable only through
    // WriteVariables.
    set->Add(new PQVariableEnum<eParticleRenderTargets>(kRenderTarget, eParticleRenderTargets(m_RenderTarget)));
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
    Float(set, "ConstantRotation", &m_ConstantRotation);
    Float(set, "RandomRotation", &m_RandomRotation);
    Float(set, "FadeUpTime", &m_FadeUpTime);
}

void ResourceParticleSmokeTrail::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    // The enum is stored as its integer index, and the field is left alone if the variable is
    // missing.
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>(kRenderTarget))
        m_RenderTarget = int32_t(target->Get());
    MarkRead();
}

void ResourceParticleSmokeTrail::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    // FetchAll does not cover this unbound variable, so the index is cast back to the enum and set
    // by hand.
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>(kRenderTarget))
        target->SetValue(eParticleRenderTargets(m_RenderTarget));
    WriteType(set, m_ParticleType);
}
