// The blood of a hit soldier. ResourceParticleBloodSpurt tunes the spurt every hit starts
// ("BloodSpurt_Resource_Human"): a fast "Spurt" along the hit and a slower "Spray" around it,
// drawn with one type and one texture rectangle. ResourceParticleBlood holds the rectangles of a
// blood blob and of blood spray; scripts may declare it, nothing draws from it.
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"

// A texture rectangle: left, top, right, bottom.
struct ParticleTexRect {
    float minU = 0.0f;
    float minV = 0.0f;
    float maxU = 1.0f;
    float maxV = 1.0f;
};

class ResourceParticleBlood : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleBlood)
public:
    ResourceParticleBlood();

    // "ParticleType", "Blood_Blob_TexCoord", "Blood_Spray_TexCoord".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_ParticleType;
    ParticleTexRect m_Blob;
    ParticleTexRect m_Spray;
};

class ResourceParticleBloodSpurt : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleBloodSpurt)
public:
    static constexpr const char* kObjectName = "BloodSpurt_Resource_Human";

    // One kind of particle of a spurt.
    struct Kind {
        uint32_t colour = 0xFFFFFFFFu;
        int32_t launchNum = 10;
        float startSize = 0.1f;
        float endSize = 0.1f;
        float life = 1.0f;
        float launchVel = 10.0f;
        float random = 1.0f;
        float gravity = 1.0f;
    };

    ResourceParticleBloodSpurt();

    // "ParticleType", "TextureInfo", then "Spurt" and "Spray" of the same members.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_ParticleType;
    ParticleTexRect m_Texture;
    Kind m_Spurt;
    Kind m_Spray{0xFFFFFFFFu, 10, 0.1f, 0.1f, 1.0f, 1.0f, 1.0f, 1.0f};
};
