// ResourceParticleExplosion: the tuning of a flip-book explosion and of the bombers' napalm: the
// frame sheet's render type and grid ("Flame_Start_Size" frames per row and column, rounded),
// the sprite's width as a multiple of its height, the length of the whole animation, the napalm
// smoke's render type, rectangle, sizes and life, the explosion sound, and the distance beyond
// which a system showing it neither updates nor draws. The colours and the sound are kept with
// the data; no system reads them.
#pragma once

#include <cstdint>

#include "audio/ResourceSound.h"
#include "particles/resources/ParticleResource.h"

class ResourceParticleExplosion : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleExplosion)
public:
    static constexpr const char* kDefaultSound = "SndExplosion_1";
    // The frames per row and per column, and the most a sheet may have.
    static constexpr int32_t kMostFramesPerRow = 32;

    // Its sound named "SndExplosion_1" (taken once a sound of that name exists).
    ResourceParticleExplosion();
    // The sound goes first, then the two render types.
    ~ResourceParticleExplosion() override;

    // "Flame_ParticleType", "Smoke_ParticleType", "SoundEffect", the set "Flame"
    // ("Flame_Start_Colour", "Flame_End_Colour", "Flame_Min_U", "Flame_Max_U", "Flame_Min_V",
    // "Flame_Max_V", "Flame_Start_Size", "Flame_End_Size", "Flame_Life"), the set "Smoke"
    // ("Smoke_Min_U", "Smoke_Max_U", "Smoke_Min_V", "Smoke_Max_V", "Smoke_Start_Size",
    // "Smoke_End_Size", "Smoke_Life") and "DontDrawProcessDist".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // n = "Flame_Start_Size" + 0.5 truncated, kept within 0 to 32 (a value that is not a number
    // gives 0).
    int32_t GetFramesPerRow() const;

    ParticleTypeRef m_FlameType;
    ParticleTypeRef m_SmokeType;
    ResourcePtr<ResourceSound> m_Sound;
    uint32_t m_FlameStartColour = 0xFFFFFF00u;
    uint32_t m_FlameEndColour = 0xFFFF0000u;
    float m_FlameMinU = 0.0f, m_FlameMaxU = 1.0f, m_FlameMinV = 0.0f, m_FlameMaxV = 1.0f;
    float m_SmokeMinU = 0.0f, m_SmokeMaxU = 1.0f, m_SmokeMinV = 0.0f, m_SmokeMaxV = 1.0f;
    float m_FlameStartSize = 1.0f;
    float m_FlameEndSize = 1.0f;
    float m_SmokeStartSize = 1.0f;
    float m_SmokeEndSize = 1.0f;
    float m_FlameLife = 1.0f;
    float m_SmokeLife = 1.0f;
    float m_DontDrawProcessDist = 200.0f;
};
