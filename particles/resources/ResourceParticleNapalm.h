// ResourceParticleNapalm: the tuning of a level's napalm blobs (ParticleSystemNapalm): the flame
// and smoke render types, the flame's colour from start to end (red, green and blue), the two
// texture rectangles, the flame and smoke sizes at the start and end of their phases and the
// length of each phase. "Flame_End_Size" is also the unit a launch's size is measured in.
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"

class ResourceParticleNapalm : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleNapalm)
public:
    static constexpr const char* kDefaultName = "Napalm_Resource";

    ResourceParticleNapalm();
    ~ResourceParticleNapalm() override;

    // "Flame_ParticleType", "Smoke_ParticleType", the set "Flame" ("Flame_Start_Colour",
    // "Flame_End_Colour", "Flame_Min_U", "Flame_Max_U", "Flame_Min_V", "Flame_Max_V",
    // "Flame_Start_Size", "Flame_End_Size", "Flame_Life") and the set "Smoke" ("Smoke_Min_U",
    // "Smoke_Max_U", "Smoke_Min_V", "Smoke_Max_V", "Smoke_Start_Size", "Smoke_End_Size",
    // "Smoke_Life"). A re-read re-points only a type whose name changed.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_FlameType;
    ParticleTypeRef m_SmokeType;
    uint32_t m_FlameStartColour = 0xFFFFFF00u;
    uint32_t m_FlameEndColour = 0xFFFF0000u;
    float m_FlameMinU = 0.0f, m_FlameMaxU = 1.0f, m_FlameMinV = 0.0f, m_FlameMaxV = 1.0f;
    float m_FlameStartSize = 1.0f;
    float m_FlameEndSize = 1.0f;
    float m_FlameLife = 4.0f;
    float m_SmokeMinU = 0.0f, m_SmokeMaxU = 1.0f, m_SmokeMinV = 0.0f, m_SmokeMaxV = 1.0f;
    float m_SmokeStartSize = 1.0f;
    float m_SmokeEndSize = 1.0f;
    float m_SmokeLife = 2.0f;
};
