/*
 * Maps the electric fence's tuning between a variable set and the fields of the resource. The
 * numbers are bound to their fields when declared, so StoreAll and FetchAll move them in the two
 * directions. The render target and the particle type are not bound, and the reading and the
 * writing each copy them in a step of their own.
 */
#include "particles/resources/ResourceParticleElectricFence.h"

#include "core/PQVariableEnum.h"

namespace {

const char* const kElectricFenceRenderTarget = "Render_Target";

}  // namespace

ResourceParticleElectricFence::ResourceParticleElectricFence()
    : ParticleResource("ElectricFence_Resource") {}

void ResourceParticleElectricFence::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    // Its starting value matches the default of m_RenderTarget, so a set no text has touched reads
    // back as the screen.
    set->Add(new PQVariableEnum<eParticleRenderTargets>(kElectricFenceRenderTarget, PARTICLERENDERTARGET_SCREEN));
    // The four texture bounds go in a nested set, so their names must be sought under "TexCoord".
    PQVariableSet* tex = Nested(set, "TexCoord");
    Float(tex, "Min_u", &m_MinU);
    Float(tex, "Min_v", &m_MinV);
    Float(tex, "Max_u", &m_MaxU);
    Float(tex, "Max_v", &m_MaxV);
    Float(set, "Length", &m_Length);
    Float(set, "Size", &m_Size);
    Float(set, "Speed", &m_Speed);
    Float(set, "SparksPerSec", &m_SparksPerSec);
    Float(set, "StartRandomizer", &m_StartRandomizer);
    Float(set, "EndRandomizer", &m_EndRandomizer);
    Float(set, "ArcsPerSpark", &m_ArcsPerSpark);
    Float(set, "SectionsPerArc", &m_SectionsPerArc);
    Float(set, "SectionsVariance", &m_SectionsVariance);
    Float(set, "ArcLife", &m_ArcLife);
    Float(set, "TextureAlignAtPostPcent", &m_TextureAlignAtPostPcent);
    Float(set, "TextureAlignAtEndPcent", &m_TextureAlignAtEndPcent);
    Float(set, "UVRandomSpeed", &m_UVRandomSpeed);
    Float(set, "PosRandomSpeed", &m_PosRandomSpeed);
    Float(set, "LightRangePost", &m_LightRangePost);
    Float(set, "LightRangeEffect", &m_LightRangeEffect);
}

void ResourceParticleElectricFence::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    // If the member is missing or of another type, the target keeps its present value.
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>(kElectricFenceRenderTarget))
        m_RenderTarget = target->Get();
    ReadType(set, m_ParticleType);
    MarkRead();
}

void ResourceParticleElectricFence::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    // The counterpart of the lookup in ReadVariables; an unbound member added later needs a line
    // in both methods.
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>(kElectricFenceRenderTarget))
        target->SetValue(m_RenderTarget);
    WriteType(set, m_ParticleType);
}
