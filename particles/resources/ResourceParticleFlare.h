// ResourceParticleFlare: the tuning of a burning flare (ParticleSystemFlare): its flame and smoke
// particles (render types, texture rectangles, sizes at birth and death, lives and rates), the
// four times of its own clock at which it starts to light, burns at full strength, starts to die
// down and goes out, and its flickering light (height above the flare, range, brightness,
// shadows and colours).
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"

class ResourceParticleFlare : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleFlare)
public:
    // Named "Flare_Resource" unless a script names it, in the package "Global_Material".
    ResourceParticleFlare();

    // "Flare" (its type, rectangle, sizes, life and rate), "Smoke" (the same), "BurnTime0" to
    // "BurnTime3", "Light" ("LightPos", "LightRangeMin", "LightRangeMax", "LightMultiplier",
    // "LightShadow", "LightAmbient", "LightDiffuse", "LightSpecular").
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // How long the flare burns: its last burn time.
    float GetDuration() const { return m_BurnTime3; }

    ParticleTypeRef m_FlareType;
    ParticleTypeRef m_SmokeType;
    float m_FlareMinU = 0.0f, m_FlareMaxU = 1.0f, m_FlareMinV = 0.0f, m_FlareMaxV = 1.0f;
    float m_SmokeMinU = 0.0f, m_SmokeMaxU = 1.0f, m_SmokeMinV = 0.0f, m_SmokeMaxV = 1.0f;
    float m_FlareSize0 = 0.0f, m_FlareSize1 = 1.0f;
    float m_SmokeSize0 = 0.0f, m_SmokeSize1 = 1.0f;
    float m_FlareLife = 1.0f, m_SmokeLife = 0.0f;
    float m_FlareRate = 10.0f, m_SmokeRate = 10.0f;
    float m_BurnTime0 = 1.0f;  // seconds of the flare's clock: the ramp-up starts
    float m_BurnTime1 = 2.0f;  // full strength
    float m_BurnTime2 = 4.0f;  // the ramp-down starts
    float m_BurnTime3 = 5.0f;  // out
    float m_LightPos = 1.0f;
    float m_LightRangeMin = 10.0f, m_LightRangeMax = 20.0f;
    float m_LightMultiplier = 1.0f;
    bool m_LightShadow = true;
    uint32_t m_LightAmbient = 0xFFFFFFFFu, m_LightDiffuse = 0xFFFFFFFFu, m_LightSpecular = 0xFFFFFFFFu;
};
