// ResourceParticleDust: the dust a moving bug kicks up from the ground and the dust a placed
// emitter raises in its box: the motes' render type and pass, colour, texture rectangle, how they
// grow, fade, fall, drift with the wind and spread, how much faster they live at a coarser level
// of detail, and the distance beyond which a system with motes freezes. Materials name one for
// the ground under a bug; a dust system without one asks for "Warrior_Dust_Resource".
#pragma once

#include "particles/resources/ParticleResource.h"
#include "particles/systems/ParticleRenderTarget.h"

class ResourceParticleDust : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleDust)
public:
    static constexpr const char* kDefaultName = "Warrior_Dust_Resource";
    // The render type a text that names none is bound to.
    static constexpr const char* kDefaultTypeName = "ParticleType_Blend";

    ResourceParticleDust();

    // "ParticleType" (given the default type's name), "Render_Target", "Colour", "TexCoord"
    // ("Min_U", "Max_U", "Min_V", "Max_V"), "StartSize", "EndSize", "LifeTime", "Gravity",
    // "Drag", "Wind" ("x", "y", "z"), "Diffusion", "LODFactor", "DontDrawProcessDist".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The pass the motes are drawn in; a value outside the three draws on the screen.
    eParticleRenderTargets GetRenderTarget() const;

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
    float m_Drag = 1.0f;
    float m_WindX = 0.0f;  // the wind is kept with the data; the motes drift with the atmosphere's
    float m_WindY = 0.0f;
    float m_WindZ = 0.0f;
    float m_Diffusion = 0.1f;
    float m_LODFactor = 1.125f;
    float m_DontDrawProcessDist = 100.0f;
};
