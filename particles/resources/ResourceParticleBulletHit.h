// The two effects of a bullet striking a surface, one resource each for every instance:
// ResourceParticleBulletHitDebris the chips thrown off ("BulletHitDebris_Resource"),
// ResourceParticleBulletHitDust the puff of dust ("BulletHitDust_Resource").
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"

class ResourceParticleBulletHitDebris : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleBulletHitDebris)
public:
    static constexpr const char* kObjectName = "BulletHitDebris_Resource";

    ResourceParticleBulletHitDebris();

    // "ParticleType", "TextureInfo" (the rectangle and the two colours), "LaunchInfo". The two
    // colours have no field of their own: they are read into four byte-sized components each
    // and packed back on writing.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The colours packed as 0xAARRGGBB from their components.
    uint32_t GetStartColour() const { return Pack(m_StartR, m_StartG, m_StartB, m_StartA); }
    uint32_t GetEndColour() const { return Pack(m_EndR, m_EndG, m_EndB, m_EndA); }
    // Unsigned all the way: an alpha of 128 or more is the top bit, not an overflow.
    static uint32_t Pack(int32_t r, int32_t g, int32_t b, int32_t a) {
        return uint32_t(b & 0xFF) + uint32_t(g & 0xFF) * 256u + uint32_t(r & 0xFF) * 65536u +
               uint32_t(a & 0xFF) * 16777216u;
    }

    ParticleTypeRef m_ParticleType;
    float m_MinU = 0.0f;
    float m_MinV = 0.0f;
    float m_MaxU = 1.0f;
    float m_MaxV = 1.0f;
    float m_SizeStart = 0.1f;
    float m_SizeEnd = 0.1f;
    float m_MinLife = 1.0f;
    float m_MaxLife = 1.0f;
    float m_LaunchVel = 10.0f;
    float m_VelVariance = 10.0f;
    float m_Gravity = 1.0f;
    int32_t m_LaunchNum = 1;
    int32_t m_StartR = 255, m_StartG = 255, m_StartB = 255, m_StartA = 255;
    int32_t m_EndR = 255, m_EndG = 255, m_EndB = 255, m_EndA = 255;
};

class ResourceParticleBulletHitDust : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleBulletHitDust)
public:
    static constexpr const char* kObjectName = "BulletHitDust_Resource";

    ResourceParticleBulletHitDust();

    // "ParticleType", "TexCoord" (the rectangle).
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_ParticleType;
    float m_MinU = 0.0f;
    float m_MinV = 0.0f;
    float m_MaxU = 1.0f;
    float m_MaxV = 1.0f;
};
