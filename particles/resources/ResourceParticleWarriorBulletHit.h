// ResourceParticleWarriorBulletHit: the look of a shot striking an armoured bug: the render type
// of the hit's particles and the texture rectangles of its three particles, the shell piece,
// the blood blob and the blood spray. The two decal references are kept empty: no property
// sets them and the hit takes its splats elsewhere.
#pragma once

#include "particles/resources/ParticleResource.h"
#include "render/effects/ResourceDecal.h"

class ResourceParticleWarriorBulletHit : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleWarriorBulletHit)
public:
    static constexpr const char* kDefaultName = "WarriorBulletHit_Resource";

    // Three rectangles (0, 0) to (1, 1); no render type.
    ResourceParticleWarriorBulletHit();
    // The two decals go first, then the render type.
    ~ResourceParticleWarriorBulletHit() override;

    // "ParticleType" and the sets "Shell_Piece_TexCoord", "Blood_Blob_TexCoord" and
    // "Blood_Spray_TexCoord", each with "Min_u", "Min_v", "Max_u" and "Max_v".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // The hit's systems take it from start-up, before its script is read: holding it counts as
    // loaded.
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // A texture rectangle: left u, top v, right u, bottom v.
    struct Rectangle {
        float minU = 0.0f, minV = 0.0f, maxU = 1.0f, maxV = 1.0f;
    };

    ParticleTypeRef m_ParticleType;
    ResourcePtr<ResourceDecal> m_Decal1;
    ResourcePtr<ResourceDecal> m_Decal2;
    Rectangle m_ShellPiece;
    Rectangle m_BloodBlob;
    Rectangle m_BloodSpray;
};
