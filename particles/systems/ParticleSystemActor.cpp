#include "particles/systems/ParticleSystemActor.h"

#include "particles/systems/ParticleType.h"
#include "render/scene/ParticleManager.h"

namespace {
constexpr uint32_t kBlendOne = 2;
}

ParticleSystemActor::~ParticleSystemActor() { Deactivate(); }

void ParticleSystemActor::RegisterWithParticleManager(ParticleManager& manager) {
    if (m_Manager != &manager) Deactivate();
    m_Manager = &manager;
    manager.Register(this);
}

void ParticleSystemActor::Deactivate() {
    if (!m_Manager) return;
    m_Manager->Remove(this);
    m_Manager = nullptr;
}

int ParticleSystemActor::ListOf(eParticleRenderTargets target, const ParticleType* type) {
    switch (target) {
        case PARTICLERENDERTARGET_GLOW:
            return 4;
        case PARTICLERENDERTARGET_DISTORT:
            return 2;
        default:
            return type && type->m_DestBlend == kBlendOne ? 1 : 0;
    }
}

void ParticleSystemActor::GetWorldBox(float minimum[3], float maximum[3]) const {
    minimum[0] = m_BoxMinimum.x, minimum[1] = m_BoxMinimum.y, minimum[2] = m_BoxMinimum.z;
    maximum[0] = m_BoxMaximum.x, maximum[1] = m_BoxMaximum.y, maximum[2] = m_BoxMaximum.z;
}

void ParticleSystemActor::CollectParticles(ParticleBucket* lists, int32_t /*zero*/) {
    if (!m_Visible) return;
    for (Particle& particle : m_Particles) lists[ListOf(m_RenderTarget, particle.m_Type)].push_back(&particle);
}
