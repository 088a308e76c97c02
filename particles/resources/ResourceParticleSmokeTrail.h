// ResourceParticleSmokeTrail: the look and motion of a smoke trail's puffs: spacing along the
// path ("Rate" puffs per unit at scale 1), life, sizes and colours over life, drag towards the
// wind, gravity, jitter, spin and fade-up. Missiles, grenades and flares name theirs.
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"
#include "particles/systems/ParticleRenderTarget.h"

class ResourceParticleSmokeTrail : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleSmokeTrail)
public:
    static constexpr const char* kDefaultName = "SmokeTrail_Resource";

    ResourceParticleSmokeTrail();

    // "ParticleType", "Render_Target", "TexCoord" ("Min_u", "Min_v", "Max_u", "Max_v"),
    // "StartColour", "EndColour", "StartSize", "EndSize", "Rate", "Life", "Drag", "Gravity",
    // "Random", "ConstantRotation", "RandomRotation", "FadeUpTime".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_ParticleType;
    // "Render_Target" as its index: 0 screen, 1 glow, 2 distortion.
    int32_t m_RenderTarget = 0;
    float m_MinU = 0.0f, m_MinV = 0.0f, m_MaxU = 1.0f, m_MaxV = 1.0f;
    uint32_t m_StartColour = 0xFFFFFFFFu;
    uint32_t m_EndColour = 0x00FFFFFFu;
    float m_StartSize = 1.0f;
    float m_EndSize = 1.0f;
    float m_Rate = 10.0f;
    float m_Life = 1.0f;
    float m_Drag = 1.0f;
    float m_Gravity = 0.0f;
    float m_Random = 1.0f;
    float m_ConstantRotation = 0.0f;
    float m_RandomRotation = 0.0f;
    float m_FadeUpTime = 0.0f;
};
