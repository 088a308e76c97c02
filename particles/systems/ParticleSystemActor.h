// ParticleSystemActor: the base of every particle system. A system is a world object placed by
// a matrix, processed in the particle group (2) from its construction, and filed in the particle
// manager of the render scene of whichever zone it lies in: entering a zone registers it there,
// leaving the zone or dying takes it out. A system outside every zone is still processed but
// never collected, so never drawn.
//
// Systems grow the two box corners around their visible particles as they simulate; after each
// frame's work the corners become the world box and the object is re-placed in the zone tree,
// which moves it between the zones' managers as its particles move.
#pragma once

#include <cstdint>
#include <vector>

#include "game/objects/Processable.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleRenderTarget.h"
#include "platform/math/MathTypes.h"
#include "render/scene/RenParticles.h"
#include "world/WorldObjectMatrix.h"

class ParticleManager;
class ParticleType;

class ParticleSystemActor : public WorldObjectMatrix, public Processable, public RenParticleSystem {
    PQ_DECLARE_CLASS(ParticleSystemActor)
public:
    static constexpr int kProcessGroup = 2;

    // Active in the particle group.
    ParticleSystemActor();
    // Leaves the manager it is in.
    ~ParticleSystemActor() override;

    void DeclareVariables() override { GameObject::DeclareVariables(); }

    // ---- Zones: entering one registers with its scene's manager, leaving takes it out again
    void OnEnterContext() override { RegisterWithParticleManager(); }
    void OnLeaveContext() override { UnregisterFromParticleManager(); }
    // Into the manager of the zone the system is in (nothing outside every zone).
    void RegisterWithParticleManager();
    void UnregisterFromParticleManager();
    // Into a manager of no zone (a scene drawn on its own), leaving the one it was in.
    void RegisterWithParticleManager(ParticleManager& manager);
    void Deactivate() { UnregisterFromParticleManager(); }
    ParticleManager* GetParticleManager() const { return m_Manager; }

    // The box corners become the world box.
    void UpdateBounds() override;
    // After the frame's work: the world box follows the corners and the zone follows the box.
    void PostProcess() override;
    // Empties the corners at a point, then grows them by each point given.
    void ResetBounds(const Vec3& point) { m_BoxMinimum = m_BoxMaximum = point; }
    // Inline: every live particle of every system passes here each frame. The same picks as
    // std::min and std::max.
    void GrowBounds(const Vec3& point) { GrowBox(m_BoxMinimum, m_BoxMaximum, point); }
    // The same picks on any pair of corners (a loop may grow a copy held in locals).
    static void GrowBox(Vec3& minimum, Vec3& maximum, const Vec3& point) {
        minimum = {point.x < minimum.x ? point.x : minimum.x, point.y < minimum.y ? point.y : minimum.y,
                   point.z < minimum.z ? point.z : minimum.z};
        maximum = {maximum.x < point.x ? point.x : maximum.x, maximum.y < point.y ? point.y : maximum.y,
                   maximum.z < point.z ? point.z : maximum.z};
    }

    const Matrix44& GetMatrix() const override { return m_Matrix; }
    Matrix44& GetMatrix() override { return m_Matrix; }

    // The list a particle of this system goes to: the render target picks 4 (glow) or 2
    // (distortion); on the screen the particle's type picks 0 or 1 (destination blend ONE).
    static int ListOf(eParticleRenderTargets target, const ParticleType* type);

    // ---- RenParticleSystem
    using WorldObject::GetWorldBox;
    void GetWorldBox(float minimum[3], float maximum[3]) const override;
    // The particles kept in m_Particles, each to the list of its type and the render target.
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    // No second pass unless a system has one.
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;
    void OnParticleManagerGone(ParticleManager* manager) override;

    Vec3 m_BoxMinimum, m_BoxMaximum;
    eParticleRenderTargets m_RenderTarget = PARTICLERENDERTARGET_SCREEN;
    std::vector<Particle> m_Particles;
    bool m_Visible = true;

private:
    ParticleManager* m_Manager = nullptr;
    Matrix44 m_Matrix;
};
