// ResourceParticleTankerSpray: the tuning of a two-part spray, a liquid jet ("Liquid") and the
// flame it sheds ("Flame"), each with its own render type, rectangle, launch, life, motion,
// sizes and colours, and the spread of the part that reaches the floor ("Floor"). Scripts may
// declare it and it reads and writes every property; no effect of the game reads it.
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"

class ResourceParticleTankerSpray : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleTankerSpray)
public:
    // Liquid transparent to opaque, flame opaque to transparent and rising (gravity -1).
    ResourceParticleTankerSpray();
    // The flame's type goes first, then the liquid's.
    ~ResourceParticleTankerSpray() override;

    // The sets "Liquid", "Flame" and "Floor"; a "ParticleType" in each of the first two.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_LiquidType;
    ParticleTypeRef m_FlameType;

    float m_LiquidMinU = 0.0f, m_LiquidMaxU = 1.0f, m_LiquidMinV = 0.0f, m_LiquidMaxV = 1.0f;
    float m_LiquidLaunchRate = 100.0f;
    float m_LiquidLaunchVel = 10.0f;
    float m_LiquidLaunchRand = 1.0f;
    float m_LiquidLife = 1.0f;
    float m_LiquidGravity = 1.0f;
    float m_LiquidDrag = 1.0f;
    float m_LiquidStartSize = 1.0f;
    float m_LiquidEndSize = 0.0f;
    uint32_t m_LiquidStartColour = 0x00FFFFFFu;
    uint32_t m_LiquidEndColour = 0xFFFFFFFFu;

    float m_FlameMinU = 0.0f, m_FlameMaxU = 1.0f, m_FlameMinV = 0.0f, m_FlameMaxV = 1.0f;
    float m_FlameLaunchRate = 10.0f;
    float m_FlameLife = 1.0f;
    float m_FlameGravity = -1.0f;
    float m_FlameDrag = 1.0f;
    float m_FlameStartSize = 0.0f;
    float m_FlameEndSize = 1.0f;
    uint32_t m_FlameStartColour = 0xFFFFFFFFu;
    uint32_t m_FlameEndColour = 0x00FFFFFFu;

    float m_FloorTimeFactor = 10.0f;
    float m_FloorSpread = 1.0f;
};
