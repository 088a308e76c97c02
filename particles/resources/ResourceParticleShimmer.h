// ResourceParticleShimmer: the look and motion of a shimmer's trail: spacing along the path
// ("Rate" particles per unit), life, sizes and colours over life, drag toward the wind, gravity
// and the jitter given at birth.
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"

class ResourceParticleShimmer : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleShimmer)
public:
    // The resource a shimmer takes unless it is given another.
    static constexpr const char* kDefaultName = "Shimmer_Resource";

    // Its key is the smoke trail's: the two are one kind of trail.
    ResourceParticleShimmer();

    // "ParticleType", "TexCoord" ("Min_u", "Min_v", "Max_u", "Max_v"), "StartColour",
    // "EndColour", "StartSize", "EndSize", "Rate", "Life", "Drag", "Gravity", "Random".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_ParticleType;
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
};
