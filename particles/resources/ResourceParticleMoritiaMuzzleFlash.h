// ResourceParticleMoritiaMuzzleFlash: the tuning of a billboard muzzle flash with a dynamic light:
// how long one flash lasts ("Time"), the light's range at the flash's start (falling to nothing
// over "Time") and its three colours. The shotgun flash reads its type and time, the single
// billboard flash also the light.
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"

class ResourceParticleMoritiaMuzzleFlash : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleMoritiaMuzzleFlash)
public:
    static constexpr const char* kShotgunName = "MoritiaMuzzleFlash_Resource_Shotgun";
    static constexpr const char* kMk4Name = "MoritiaMuzzleFlash_Resource_Mk4";

    ResourceParticleMoritiaMuzzleFlash();

    // "ParticleType", "TexCoord" ("Min_u", "Min_v", "Max_u", "Max_v"), "Time", "LightRange",
    // "LightAmbient", "LightDiffuse", "LightSpecular".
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
};
