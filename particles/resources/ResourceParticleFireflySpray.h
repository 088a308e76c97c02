// ResourceParticleFireflySpray: the tuning of a bug's spray of burning liquid. Drops leave the
// nozzle ("Liquid"), fly under gravity and drag, land and lie on the floor ageing "TimeFactor"
// times slower ("Floor"), and shed flames ("Flame") that rise, fade and now and then deal blast,
// heat and corrosive damage around themselves ("Damage"); heat-haze particles may follow the
// drops in the distortion pass ("Distortion").
//
// A negative damage value stands for its tuning value, looked up each time it is asked for, so
// it follows the difficulty: the delay tuning value 560, the three strengths 561, the hot spot
// 562 and the fall-off 563.
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"

class ResourceParticleFireflySpray : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleFireflySpray)
public:
    static constexpr const char* kFireflyName = "FireflySpray_Resource";
    static constexpr const char* kBabyPlasmaName = "BabyPlasmaSpray_Resource";
    // The tuning values a negative damage value stands for.
    static constexpr int kTuningDelay = 560;
    static constexpr int kTuningStrength = 561;
    static constexpr int kTuningHotspot = 562;
    static constexpr int kTuningFalloff = 563;

    ResourceParticleFireflySpray();

    // Sets "Liquid", "Flame", "Floor", "Damage" and "Distortion", each member bound to its field;
    // the two "ParticleType" members live in "Liquid" and "Flame".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The damage values as a spray uses them: negative ones replaced by their tuning values.
    float GetDamageDelay() const;
    float GetStrengthBlast() const;
    float GetStrengthHeat() const;
    float GetStrengthCorrosive() const;
    float GetHotspot() const;
    float GetFalloff() const;

    struct Kind {
        float minU = 0.0f, maxU = 1.0f, minV = 0.0f, maxV = 1.0f;
        float launchRate = 0.0f;
        float life = 1.0f;
        float gravity = 1.0f;
        float drag = 1.0f;
        float startSize = 0.0f, endSize = 0.0f;
        uint32_t startColour = 0xFFFFFFFFu, endColour = 0xFFFFFFFFu;
    };

    ParticleTypeRef m_LiquidType;
    ParticleTypeRef m_FlameType;
    Kind m_Liquid{0.0f, 1.0f, 0.0f, 1.0f, 100.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0x00FFFFFFu, 0xFFFFFFFFu};
    float m_LaunchVel = 10.0f;
    float m_LaunchRand = 1.0f;
    Kind m_Flame{0.0f, 1.0f, 0.0f, 1.0f, 10.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0x00FFFFFFu};
    float m_TimeFactor = 10.0f;
    float m_Spread = 1.0f;
    float m_DamageDelay = -1.0f;
    float m_StrengthBlast = -1.0f;
    float m_StrengthHeat = -1.0f;
    float m_StrengthCorrosive = -1.0f;
    float m_Hotspot = -1.0f;
    float m_Falloff = -1.0f;
    bool m_DistortionOn = false;
    uint32_t m_DistortionStartColour = 0x00181800u;
    float m_DistortionLifeScale = 0.5f;
    float m_DistortionSizeScale = 2.0f;
    float m_DistortionKickupPcent = 10.0f;
};
