#include "particles/resources/ResourceParticleDust.h"

#include "core/PQVariableEnum.h"

namespace {

const char* const kParticleType = "ParticleType";
const char* const kRenderTarget = "Render_Target";

}  // namespace

ResourceParticleDust::ResourceParticleDust() : ParticleResource("DustCloudResource") {}

void ResourceParticleDust::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    if (auto* type = set->FindAs<PQVariableAbstractRef>(kParticleType)) type->FromString(kDefaultTypeName, true);
    set->Add(new PQVariableEnum<eParticleRenderTargets>(kRenderTarget, PARTICLERENDERTARGET_SCREEN));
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
    Float(set, "DontDrawProcessDist", &m_DontDrawProcessDist);
}

void ResourceParticleDust::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>(kRenderTarget))
        m_RenderTarget = target->Get();
    MarkRead();
}

void ResourceParticleDust::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
    if (auto* target = set->FindAs<PQVariableEnum<eParticleRenderTargets>>(kRenderTarget))
        target->Set(eParticleRenderTargets(m_RenderTarget));
}

eParticleRenderTargets ResourceParticleDust::GetRenderTarget() const {
    switch (m_RenderTarget) {
        case PARTICLERENDERTARGET_GLOW: return PARTICLERENDERTARGET_GLOW;
        case PARTICLERENDERTARGET_DISTORT: return PARTICLERENDERTARGET_DISTORT;
        default: return PARTICLERENDERTARGET_SCREEN;
    }
}
