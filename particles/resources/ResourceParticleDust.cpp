#include "particles/resources/ResourceParticleDust.h"

#include "core/PQVariableEnum.h"

namespace {

const char* const kParticleType = "ParticleType";

}  // namespace

ResourceParticleDust::ResourceParticleDust() : ParticleResource("DustCloudResource") {}

void ResourceParticleDust::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    if (auto* type = set->FindAs<PQVariableAbstractRef>(kParticleType)) type->FromString(kDefaultTypeName, true);
    DeclarePass(set);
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
    ReadPass(set, m_RenderTarget);
    MarkRead();
}

void ResourceParticleDust::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
    WritePass(set, m_RenderTarget);
}

eParticleRenderTargets ResourceParticleDust::GetRenderTarget() const {
    return PassOf(m_RenderTarget);
}
