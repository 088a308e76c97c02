// ParticleSystemActor: a particle system placed in the world. It keeps its live particles and its
// world box, registers with the particle manager of its render scene when it is activated and
// removes itself when it is deactivated or destroyed; the manager collects its particles into
// the list of its render target each time it draws the scene.
#pragma once

#include <cstdint>
#include <vector>

#include "particles/systems/Particle.h"
#include "particles/systems/ParticleRenderTarget.h"
#include "platform/math/MathTypes.h"
#include "render/scene/RenParticles.h"

class ParticleManager;

class ParticleSystemActor : public RenParticleSystem {
public:
    ParticleSystemActor() = default;
    // Leaves its particle manager.
    virtual ~ParticleSystemActor();
    ParticleSystemActor(const ParticleSystemActor&) = delete;
    ParticleSystemActor& operator=(const ParticleSystemActor&) = delete;

    // Into the manager's set (leaving another manager it was in).
    void RegisterWithParticleManager(ParticleManager& manager);
    // Out of its manager's set.
    void Deactivate();
    ParticleManager* GetParticleManager() const { return m_Manager; }

    // The list a particle of this system goes to: 0 the screen, 1 the screen drawn additively
    // (destination blend ONE), 2 the distortion target, 4 the glow target.
    static int ListOf(eParticleRenderTargets target, const ParticleType* type);

    // ---- RenParticleSystem
    void GetWorldBox(float minimum[3], float maximum[3]) const override;
    void CollectParticles(ParticleBucket* lists, int32_t zero) override;

    Vec3 m_BoxMinimum, m_BoxMaximum;
    eParticleRenderTargets m_RenderTarget = PARTICLERENDERTARGET_SCREEN;
    bool m_Visible = true;
    std::vector<Particle> m_Particles;

private:
    ParticleManager* m_Manager = nullptr;
};
