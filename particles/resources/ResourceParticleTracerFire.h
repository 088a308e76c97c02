// ResourceParticleTracerFire: the look and pace of a gun's tracers: each streak "Length" long and
// "Size" wide (half-width), flying "Speed" units a second in "Colour", never more than
// "NumPerSecond" of them a second, drawn with one texture rectangle that is never mirrored.
// Weapons name theirs ("MoritiaTracerFire_Resource_carbineMk2", ...); the resource scripts give
// all five values, a new object holds 0 for the numbers (no tracer fires) and opaque white.
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"

class ResourceParticleTracerFire : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleTracerFire)
public:
    static constexpr const char* kDefaultName = "MoritiaTracerFire_Resource_Mk4";

    ResourceParticleTracerFire();

    // "ParticleType", "TexCoord" ("Min_u", "Min_v", "Max_u", "Max_v"), "Length", "Size",
    // "Speed", "NumPerSecond", "Colour".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_ParticleType;
    uint32_t m_Colour = 0xFFFFFFFFu;
    float m_Speed = 0.0f;
    float m_Length = 0.0f;
    float m_Size = 0.0f;
    float m_NumPerSecond = 0.0f;
    float m_MinU = 0.0f, m_MinV = 0.0f, m_MaxU = 1.0f, m_MaxV = 1.0f;
};
