#include "particles/systems/ParticleSystemActor.h"

#include <algorithm>

#include "particles/systems/ParticleType.h"
#include "render/scene/ParticleManager.h"
#include "world/WorldObjectContext.h"

ParticleSystemActor::ParticleSystemActor() {
    SetProcessGroup(kProcessGroup);
}

ParticleSystemActor::~ParticleSystemActor() {
    UnregisterFromParticleManager();
}

void ParticleSystemActor::RegisterWithParticleManager() {
    if (WorldObjectContext* context = GetContext())
        RegisterWithParticleManager(context->GetRenderScene().GetParticleManager());
}

void ParticleSystemActor::RegisterWithParticleManager(ParticleManager& manager) {
    if (m_Manager == &manager) return;
    UnregisterFromParticleManager();
    m_Manager = &manager;
    manager.Register(this);
}

void ParticleSystemActor::UnregisterFromParticleManager() {
    if (!m_Manager) return;
    m_Manager->Remove(this);
    m_Manager = nullptr;
}

void ParticleSystemActor::OnParticleManagerGone(ParticleManager* manager) {
    if (m_Manager == manager) m_Manager = nullptr;
}

void ParticleSystemActor::UpdateBounds() {
    GetWorldBox().Set(m_BoxMinimum, m_BoxMaximum);
}

void ParticleSystemActor::PostProcess() {
    // Live glow or distortion particles ask the frame for their pass.
    if (!m_Particles.empty() && m_Visible) {
        if (m_RenderTarget == PARTICLERENDERTARGET_GLOW) ParticleGlowPassWanted = true;
        if (m_RenderTarget == PARTICLERENDERTARGET_DISTORT) ParticleDistortPassWanted = true;
    }
    const AABoundingBox& box = GetWorldBox();
    // Re-placing looks the zone up in the tree: only when the box moved, or the system is in no
    // zone yet.
    if (GetContext() && box.GetMin() == m_BoxMinimum && box.GetMax() == m_BoxMaximum) return;
    UpdateContext();
}

int ParticleSystemActor::ListOf(eParticleRenderTargets target, const ParticleType* type) {
    switch (target) {
        case PARTICLERENDERTARGET_GLOW:
            return 4;
        case PARTICLERENDERTARGET_DISTORT:
            return 2;
        default:
            return ParticleType::ListFor(0, type);
    }
}

void ParticleSystemActor::GetWorldBox(float minimum[3], float maximum[3]) const {
    // The corners the world box is made from: the same once the frame's work is done, and
    // already right for a system drawn in a scene of no zone.
    minimum[0] = m_BoxMinimum.x, minimum[1] = m_BoxMinimum.y, minimum[2] = m_BoxMinimum.z;
    maximum[0] = m_BoxMaximum.x, maximum[1] = m_BoxMaximum.y, maximum[2] = m_BoxMaximum.z;
}

void ParticleSystemActor::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (!m_Visible) return;
    for (Particle& particle : m_Particles)
        lists[ListOf(m_RenderTarget, particle.m_Type)].push_back(&particle);
}

void ParticleSystemActor::CollectSecondPassParticles(ParticleBucket& /*list*/, int32_t /*flag*/) {}
