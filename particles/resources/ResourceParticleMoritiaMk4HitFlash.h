// ResourceParticleMoritiaMk4HitFlash: the look of the flash a Mk4 round makes where it strikes a
// creature: the render type of its quads and two texture rectangles, one for the flash itself
// and one for the spray around it. The debug systems draw their dots with its render type.
#pragma once

#include "particles/resources/ParticleResource.h"

class ResourceParticleMoritiaMk4HitFlash : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleMoritiaMk4HitFlash)
public:
    static constexpr const char* kDefaultName = "MoritiaMk4HitFlash_Resource";

    // Both rectangles (0, 0) to (1, 1); no render type.
    ResourceParticleMoritiaMk4HitFlash();

    // "ParticleType" and the sets "FlashTexCoord" and "SprayTexCoord", each with "Min_u",
    // "Min_v", "Max_u" and "Max_v".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // Its holders take it from start-up, before its script is read: holding it counts as loaded.
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // A texture rectangle: left u, top v, right u, bottom v.
    struct Rectangle {
        float minU = 0.0f, minV = 0.0f, maxU = 1.0f, maxV = 1.0f;
    };

    ParticleTypeRef m_ParticleType;
    Rectangle m_Flash;
    Rectangle m_Spray;
};
