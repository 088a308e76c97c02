/*
 * Declares, reads and writes the settings of ground dust. The particle type and the render pass go
 * through their own helpers after StoreAll or FetchAll, while the other fields are reached through
 * the addresses given in DeclareVariables.
 */
#include "particles/resources/ResourceParticleDust.h"

#include "core/PQVariableEnum.h"

namespace {

const char* const kDustParticleType = "ParticleType";

}  // namespace

ResourceParticleDust::ResourceParticleDust() : ParticleResource("DustCloudResource") {}

void ResourceParticleDust::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    // The default name goes in after DeclareType, which has to add the variable first, and before
    // ReadVariables takes the type from it.
    if (auto* type = set->FindAs<PQVariableAbstractRef>(kDustParticleType)) type->FromString(kDefaultTypeName, true);
    DeclarePass(set);
    DeclareDustLook(set, *this);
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

// Converts on each call and leaves the field alone, so WriteVariables passes on the number as it
// was read, even one outside the known passes.
eParticleRenderTargets ResourceParticleDust::GetRenderTarget() const {
    return PassOf(m_RenderTarget);
}
