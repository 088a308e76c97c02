// The two resources of a staged explosion (ParticleSystemNuclearBlast). Each stage of a blast
// takes its tuning from a ResourceParticleNuclearBlast; the whole blast takes its timing from one
// ResourceParticleNuclearBlastControl. Both are found by name: the weapons and creatures that
// explode name a control and up to ten stages ("..._Control", "..._p1" to "..._pN").
//
// A stage's resource holds the whole of its particles' tuning: the render type and list, the
// texture rectangle, life, the colour and size envelope over five keys, the motion (standard or
// with the wind), the two launch kinds of its kick-up emission, the four timed forces, rotation,
// texture animation and the damage its particles deal. The control holds the pre-population
// time, the fade-up and slow-down windows and the kick-up box.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "particles/resources/ParticleResource.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourceObject.h"

class ResourceParticleNuclearBlast : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleNuclearBlast)
public:
    static constexpr const char* kDefaultName = "NuclearBlastResource";

    ResourceParticleNuclearBlast();

    // One timed force: active on particles whose age lies strictly between the two times.
    struct Force {
        float startTime = 1000.0f, endTime = 1000.0f;
        float startVel = 0.0f, endVel = 0.0f;  // the first force's strength over its window
        bool withDir = false, againstDir = false;
        Vec3 dir{0, 0, 0};
    };
    // The five keys of the envelope: attack, decay, sustain, release, final.
    enum { KEY_ATTACK, KEY_DECAY, KEY_SUSTAIN, KEY_RELEASE, KEY_FINAL, KEY_COUNT };

    // "ParticleType", "Active", "RenTarget screen", "RenTarget distort", "RenTarget blur",
    // "RenTarget glow", "StartDelay", "PopulateThisPhase", "FadeupThisPhase",
    // "KickupAABB_Offset", "KickupAABB_OffsetInc", "TexCoord", "LifeTime", "ProcessType", the
    // sets "Attack", "Decay", "Sustain", "Release", "Final", "Gravity", "GravityAlongNormal",
    // "Drag", "Diffusion", "EndDiffusion", "KickupTypes" ("DustEx", "Generic"), "Kickup Rate",
    // "Kickup Velocity", "Kickup VelScale", "Kickup Variance", "Moving", "NotMovingLife",
    // "LockToBoneTime", "Force 1" to "Force 4", "Rotation", "Animation", "Damage". The
    // "Generic" speeds are declared at 0, 0, 1, 1: a script that leaves them out gets those.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // The render list of the stage's particles: glow 4, else distortion 2, else blur 3, else 0.
    int GetRenderList() const;
    const std::string& GetParticleTypeName() const { return m_ParticleTypeName; }

    bool m_Active = true;
    bool m_RenTargetScreen = true;
    bool m_RenTargetDistort = false;
    bool m_RenTargetBlur = false;
    bool m_RenTargetGlow = false;
    float m_StartDelay = 0.0f;
    bool m_PopulateThisPhase = true;
    bool m_FadeupThisPhase = true;
    Vec3 m_KickupOffset{0, 0, 0};
    Vec3 m_KickupOffsetInc{0, 0, 0};
    float m_LifeTime = 4.0f;
    bool m_Moving = false;
    float m_NotMovingLife = 10.0f;
    float m_KickupRate = 50.0f;

    ParticleTypeRef m_ParticleType;
    float m_MinU = 0.0f, m_MaxU = 1.0f, m_MinV = 0.0f, m_MaxV = 1.0f;
    int32_t m_ProcessType = 0;
    std::array<uint32_t, KEY_COUNT> m_KeyColour{0xFFFFFFFFu, 0x00000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::array<float, KEY_COUNT> m_KeySize{1, 1, 1, 1, 1};
    std::array<float, KEY_COUNT> m_KeyPos{0, 1, 0, 0, 0};
    float m_Gravity = 0.0f;
    bool m_GravityAlongNormal = false;
    float m_Drag = 1.0f;
    float m_Diffusion = 0.0f;
    float m_EndDiffusion = 0.0f;
    bool m_DustExActive = true;
    bool m_GenericActive = false;
    bool m_ApplyBoneMatToNormal = false;
    Vec3 m_GenericNormal{0, 1, 0};
    float m_VelNormMin = 3.0f, m_VelNormMax = 5.0f;
    float m_VelSpreadMin = 3.0f, m_VelSpreadMax = 5.0f;
    Vec3 m_KickupVelocity{0, 4, 0};
    float m_KickupVelScale = 1.0f;
    float m_KickupVariance = 0.0f;
    float m_LockToBoneTime = 0.0f;
    std::array<Force, 4> m_Forces{};
    float m_RotStartSpeed = 0.0f, m_RotFinalSpeed = 0.0f, m_RotFinalTime = 0.0f;
    bool m_AnimationOn = false;
    float m_NumWid = 0.0f, m_NumHgt = 0.0f, m_AnimationTime = 0.0f;
    float m_DamageDelay = -1.0f;
    float m_StrengthSonic = -1.0f;
    float m_BlastHotspot = -1.0f;
    float m_BlastFalloff = -1.0f;

private:
    std::string m_ParticleTypeName;
};

class ResourceParticleNuclearBlastControl : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleNuclearBlastControl)
public:
    static constexpr const char* kDefaultName = "NuclearBlastResourceControl";

    ResourceParticleNuclearBlastControl();

    // "AutoPopulateTime", "FadeupStartTime", "FadeupEndTime", "SlowStartTime", "SlowEndTime",
    // "SlowMinScale", "KickupAABB" ("Min", "Max").
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    float m_AutoPopulateTime = 0.0f;
    float m_FadeupStartTime = 0.0f;
    float m_FadeupEndTime = 0.0f;
    float m_SlowStartTime = 1000000.0f;
    float m_SlowEndTime = 1000000.0f;
    float m_SlowMinScale = 1.0f;
    Vec3 m_KickupMin{-1, 0, -1};
    Vec3 m_KickupMax{1, 0, 1};
};
