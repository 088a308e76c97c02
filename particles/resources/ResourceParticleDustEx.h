// ResourceParticleDustEx: the settings of a short burst placed at a point, usually on a bug's
// bone (a fire ball, embers, a spurt of ichor, a launch puff): the particles' render type and
// pass, colour and texture rectangle, how they grow, fade and are pulled along the burst's
// normal, how many a second leave the emitter and how fast and widely spread, whether the burst
// rides a moving emitter or stops after a while, how much of a life it fills in when placed, how
// long its particles keep to the bone, and four constant forces. The bug and missile classes ask
// for theirs by name.
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"
#include "particles/systems/ParticleRenderTarget.h"
#include "platform/math/MathTypes.h"

class ResourceParticleDustEx : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleDustEx)
public:
    ResourceParticleDustEx();

    // "ParticleType", "Render_Target", "Colour", "TexCoord" ("Min_U", "Max_U", "Min_V",
    // "Max_V"), "StartSize", "EndSize", "LifeTime", "Gravity", "GravityAlongNormal", "Drag",
    // "Diffusion", "EndDiffusion", "Kickup Rate", "Kickup Velocity" ("x", "y", "z"),
    // "Kickup Variance", "Moving", "NotMovingLife", "StartPopulatedPcent", "LockToBoneTime",
    // "Force 1" to "Force 4" (each "x", "y", "z").
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The pass the particles are drawn in; a value outside the three draws on the screen.
    eParticleRenderTargets GetRenderTarget() const;
    // The four forces act as one constant acceleration.
    Vec3 GetForce() const;

    ParticleTypeRef m_ParticleType;
    int32_t m_RenderTarget = PARTICLERENDERTARGET_SCREEN;
    uint32_t m_Colour = 0xFFFFFFFFu;
    float m_MinU = 0.0f;
    float m_MaxU = 1.0f;
    float m_MinV = 0.0f;
    float m_MaxV = 1.0f;
    float m_StartSize = 0.25f;
    float m_EndSize = 4.0f;
    float m_LifeTime = 4.0f;
    float m_Gravity = 0.01f;
    bool m_GravityAlongNormal = false;
    float m_Drag = 1.0f;  // kept with the data; no burst reads it
    float m_Diffusion = 0.0f;
    float m_EndDiffusion = 0.0f;
    float m_KickupRate = 0.0f;
    Vec3 m_KickupVelocity{0, 0, 0};
    float m_KickupVariance = 0.0f;
    bool m_Moving = true;
    float m_NotMovingLife = 0.0f;
    float m_StartPopulatedPcent = 0.0f;
    float m_LockToBoneTime = 0.0f;
    Vec3 m_Force[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
};
