// ResourceParticleGeneric: the tuning of the general-purpose emitter (ParticleSystemGeneric):
// what its particles look like (render type, texture rectangle and random mirroring, colour and
// size over their life), how they are launched (count, speeds along and across the launch
// direction, the launch scale's effects), how they move (gravity, drag, life), the streaks
// ("trails") drawn behind them and whether those bounce off the world, the decals a particle
// may leave where its predicted flight meets the world, the pass they are drawn in, how long a
// running emitter emits, its start delay and the distance beyond which it freezes.
//
// The materials name these in their hit effects, so a new one moves into the material package.
#pragma once

#include <cstdint>
#include <vector>

#include "particles/resources/ParticleResource.h"
#include "particles/systems/ParticleRenderTarget.h"

class ResourceDecal;

class ResourceParticleGeneric : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleGeneric)
public:
    // A colour kept as its four channels, each 0 to 255.
    struct Channels {
        int32_t red = 255, green = 255, blue = 255, alpha = 255;
        uint32_t Packed() const;
        static Channels Of(uint32_t argb);
    };

    // In the package "Global_Material"; the decal chance starts at 1 (a resource written before
    // its first read writes 100), the property at 0 (a text without it reads as no chance).
    ResourceParticleGeneric();

    // "ParticleType", "TrailParticleType", "Render_Target", "EffectLifeTime", "StartDelay", the
    // sets "TextureInfo", "LaunchInfo", "MovementInfo", "ScalingInfo", "TrailInfo", then
    // "DecalChance", "ResourceDecals" and "DontDrawProcessDist".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // Nothing to load: the properties are the data. A weapon holds its hit effects from start-up,
    // before the package that declares them is read, so holding one counts as loaded at once.
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // A decal for one launched particle, or null: none from an empty list; otherwise one draw
    // against the chance and one to pick the entry (which may be null). The draws come from the
    // particles' own generator.
    ResourceDecal* PickDecal() const;

    // The pass the particles and trails are drawn in; a value outside the three is the screen.
    eParticleRenderTargets GetRenderTarget() const;
    // The render types of the particles and the trails, or none.
    ParticleType* GetParticleRenderType() const;
    ParticleType* GetTrailRenderType() const;

    ParticleTypeRef m_ParticleType;
    ParticleTypeRef m_TrailParticleType;
    bool m_Particle2DActive = true;
    float m_MinU = 0.0f, m_MinV = 0.0f, m_MaxU = 1.0f, m_MaxV = 1.0f;
    bool m_RandomFlipX = true, m_RandomFlipY = true;
    Channels m_ColourStart;
    Channels m_ColourEnd{255, 255, 255, 0};
    Channels m_TrailColourStart;
    Channels m_TrailColourEnd{255, 255, 255, 0};
    int32_t m_LaunchNum = 1;
    float m_SizeStart = 0.1f;
    float m_SizeEnd = 1.0f;
    float m_LifeMin = 1.0f;
    float m_LifeMax = 1.0f;
    float m_VelNormalMin = 1.0f, m_VelNormalMax = 1.0f;
    float m_VelSpreadMin = 1.0f, m_VelSpreadMax = 1.0f;
    float m_Gravity = 1.0f;
    float m_Drag = 1.0f;
    bool m_ScaleNumber = false, m_ScaleSize = false, m_ScaleLife = false, m_ScaleVel = false;
    // The trails: no defaults of their own, so a new resource starts them at zero.
    bool m_TrailActive = false;
    int32_t m_NumBounces = 0;  // 0 passes through the world; any other value bounces
    float m_LenScale = 0.0f, m_WidScale = 0.0f, m_VelScale = 0.0f, m_SizeTimeScale = 0.0f;
    float m_TrailMinU = 0.0f, m_TrailMinV = 0.0f, m_TrailMaxU = 0.0f, m_TrailMaxV = 0.0f;
    bool m_TrailRandomFlipX = false, m_TrailRandomFlipY = false;  // kept; trails never mirror
    float m_EffectLifeTime = -1.0f;  // seconds a running emitter emits; exactly -1 for ever
    float m_StartDelay = 0.0f;
    float m_DontDrawProcessDist = 100.0f;
    int32_t m_RenderTarget = PARTICLERENDERTARGET_SCREEN;
    float m_DecalChance = 1.0f;  // a fraction; "DecalChance" is in percent
    // Rebuilt from "ResourceDecals" on every read; no counts held, an entry may be null.
    std::vector<ResourceDecal*> m_Decals;
};
