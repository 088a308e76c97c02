// ResourceParticleAnimatedOABB: the particles the oriented boxes of a model give off (fire,
// smoke, sparks), at a rate by box volume, drifting with the wind; a damage factor above 0 lets
// the effect burn the player who touches the boxes. The systems ask for
// "AnimatedOABB_Fire_Resource", "AnimatedOABB_Smoke_Resource" and "AnimatedOABB_Electric_Resource".
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"

class ResourceParticleAnimatedOABB : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleAnimatedOABB)
public:
    ResourceParticleAnimatedOABB();

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_ParticleType;
    float m_MinU = 0.0f;
    float m_MaxU = 1.0f;
    float m_MinV = 0.0f;
    float m_MaxV = 1.0f;
    uint32_t m_StartColour = 0xFFFFFFFFu;
    uint32_t m_EndColour = 0x00FFFFFFu;
    float m_StartSize = 0.0f;
    float m_EndSize = 1.0f;
    float m_Rate = 10.0f;
    float m_Random = 1.0f;
    float m_Life = 1.0f;
    float m_Gravity = 0.0f;
    float m_Drag = 0.0f;
    float m_FireDamageFactor = 0.0f;
    float m_DontDrawProcessDist = 200.0f;
};
