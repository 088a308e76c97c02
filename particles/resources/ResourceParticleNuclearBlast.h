// The two resources of a staged explosion (ParticleSystemNuclearBlast). Each stage of a blast
// takes its tuning from a ResourceParticleNuclearBlast; the whole blast takes its timing from one
// ResourceParticleNuclearBlastControl. Both are found by name: the weapons and creatures that
// explode name a control and up to ten stages ("..._Control", "..._p1" to "..._pN").
//
// They hold what placing, starting and ending a blast reads: a stage's switch, its start delay,
// its particle life, how long a still source emits, whether it pre-populates and fades up, its
// kick-up offset and its render list; the control's pre-population time, fade-up and slow-down
// windows and its kick-up box. They hold no curves, forces or damage for a stage's particles.
#pragma once

#include <string>

#include "platform/math/MathTypes.h"
#include "resources/ResourceObject.h"

class ResourceParticleNuclearBlast : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleNuclearBlast)
public:
    static constexpr const char* kDefaultName = "NuclearBlastResource";

    ResourceParticleNuclearBlast();

    // "ParticleType", "Active", "RenTarget screen", "RenTarget distort", "RenTarget blur",
    // "RenTarget glow", "StartDelay", "PopulateThisPhase", "FadeupThisPhase",
    // "KickupAABB_Offset", "KickupAABB_OffsetInc", "LifeTime", "Moving", "NotMovingLife",
    // "Kickup Rate".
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
