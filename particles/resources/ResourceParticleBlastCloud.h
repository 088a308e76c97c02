// The blast clouds a bug raises ("BlastCloud_Resource" for every one) and the drifting clouds
// that fill a box in a level (each names its own). A blast cloud has three parts, each with its
// own render type: one debris particle, one "fingers" particle and "Num" cloud particles.
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"

class ResourceParticleBlastCloud : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleBlastCloud)
public:
    static constexpr const char* kObjectName = "BlastCloud_Resource";

    // One part of the cloud: "ParticleType", "Colour", the rectangle, "Size".
    struct Part {
        uint32_t colour = 0xFFFFFFFFu;
        float minU = 0.0f;
        float maxU = 1.0f;
        float minV = 0.0f;
        float maxV = 1.0f;
        float size = 1.0f;
    };

    ResourceParticleBlastCloud();

    // "Debris", "Fingers", "Cloud" (which adds "Num").
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_DebrisType;
    ParticleTypeRef m_FingersType;
    ParticleTypeRef m_CloudType;
    Part m_Debris;
    Part m_Fingers;
    Part m_Cloud;
    int32_t m_CloudNum = 16;
};

class ResourceParticleCloud : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleCloud)
public:
    ResourceParticleCloud();

    // "ParticleType", "ParticlePhysics", "Size", "MinTexCoord", "MaxTexCoord", "Colour".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_ParticleType;
    float m_BrownianFactor = 0.01f;
    float m_Size = 1.0f;
    float m_SizeVariant = 0.01f;
    float m_DriftSpeed = 1.0f;
    float m_MinU = 0.0f;
    float m_MinV = 0.0f;
    float m_MaxU = 1.0f;
    float m_MaxV = 1.0f;
    uint32_t m_Colour = 0xFFFFAA00u;
};
