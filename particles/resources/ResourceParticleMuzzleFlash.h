// ResourceParticleMuzzleFlash: the tuning of the rifles' animated flash: the flash's own type,
// time per animation frame and light (as the billboard flash has them), then the shape of the
// four petals that open forward from the muzzle and of the two side flames along the barrel (in
// units of "Size"), the forward shifts for the two kinds of weapon, and the number of frames.
// The shape values have no defaults worth the name: every resource script gives them. A new
// object holds 0 for each and 1 frame, so an unfilled flash is a point that stops at once.
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"

class ResourceParticleMuzzleFlash : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleMuzzleFlash)
public:
    static constexpr const char* kDefaultName = "MuzzleFlash_Resource_Mk4";

    ResourceParticleMuzzleFlash();

    // The seven of the billboard flash, then "PetalFwdScale", "PetalFwdScaleVariance",
    // "MuzzleFlash1Hgt", "MuzzleFlash1Len", "MuzzleFlash2Hgt", "MuzzleFlash2Len",
    // "MuzzleFlash1Variance", "MuzzleFlash2Variance", "TypeAZAdjust1", "TypeAZAdjust2",
    // "TypeBZAdjust1", "TypeBZAdjust2", "Size", "NumAnims", "StartAnimIfDelayed",
    // "StartAnimDelayTime".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_ParticleType;
    float m_MinU = 0.0f, m_MinV = 0.0f, m_MaxU = 1.0f, m_MaxV = 1.0f;
    float m_Time = 0.1f;
    float m_LightRange = 5.0f;
    uint32_t m_LightAmbient = 0xFFFFFFFFu;
    uint32_t m_LightDiffuse = 0u;
    uint32_t m_LightSpecular = 0u;
    float m_PetalFwdScale = 0.0f;
    float m_PetalFwdScaleVariance = 0.0f;
    float m_MuzzleFlash1Hgt = 0.0f;
    float m_MuzzleFlash1Len = 0.0f;
    float m_MuzzleFlash2Hgt = 0.0f;
    float m_MuzzleFlash2Len = 0.0f;
    float m_MuzzleFlash1Variance = 0.0f;
    float m_MuzzleFlash2Variance = 0.0f;
    float m_TypeAZAdjust1 = 0.0f;
    float m_TypeAZAdjust2 = 0.0f;
    float m_TypeBZAdjust1 = 0.0f;
    float m_TypeBZAdjust2 = 0.0f;  // kept with the data; the flash does not shift by it
    float m_Size = 0.0f;
    int32_t m_NumAnims = 1;
    int32_t m_StartAnimIfDelayed = 0;   // kept with the data
    double m_StartAnimDelayTime = 0.0;  // kept with the data
};
