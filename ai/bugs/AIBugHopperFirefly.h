// AIBugHopperFirefly: the fire-breathing flying bug. Each one has one attack, its "AttackType":
// a fire spray from its head that runs while it flies its fighting legs, or fireballs spat from
// its jaw at a target ahead of it and below. It never strikes with its body. Dying, it bursts
// into flames and an explosion goes off where it is, then it dies as every flyer does, with its
// own forces.
//
// Properties: the flyer's, "AttackType", and the group "QUICKSAVE_AIBugHopperFireFly" (fireball
// requested and its time, the spray, its sound playing, the spray's end), in quick saves only.
//
// The fire-spurt sound stops with the spray, when the firefly leaves the fight and when it
// dies: left playing, a looping spurt went on over a body that lay still.
#pragma once

#include <cstdint>

#include "ai/bugs/AIBugFlyerBase.h"
#include "core/LivePointer.h"
#include "core/PQEnumTable.h"
#include "particles/systems/ParticleSystemFireflySpray.h"


enum eAIFireflyAttackType : int32_t {
    AIFIREFLY_FIRESPRAY = 0,
    AIFIREFLY_FIREBALL = 1,
};
PQ_ENUM_TABLE(eAIFireflyAttackType);

class AIBugHopperFirefly : public AIBugFlyerBase {
    PQ_DECLARE_CLASS(AIBugHopperFirefly)
public:
    static constexpr const char* kModelName = "AIModel_Firefly";
    static constexpr const char* kDeadModelName = "AIModel_FireflyDead";
    static constexpr const char* kRocketTargetsName = "RocketTargetInfo_HopperFirefly";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIBugHopperFireFly";
    static constexpr const char* kSprayResourceName = "FireflySpray_Resource";
    // The fire sets, after the flyer table.
    enum eFireAnim : int { ANIM_FIRE_SPRAY = ANIM_TABLE_SIZE, ANIM_FIREBALL_SPIT, ANIM_FIRE_BURST, ANIM_FIRE_COUNT };
    enum Tuning : int {
        TUNE_HEAT = 852, TUNE_NON_PLAYER = 853, TUNE_FIRE_THRESHOLD = 854, TUNE_RANGE_MIN = 860,
        TUNE_RANGE_MAX = 861, TUNE_CONE = 862, TUNE_CHANCE = 863, TUNE_SIGHT_FACTOR = 864,
        TUNE_INNER_RADIUS = 866, TUNE_OUTER_RADIUS = 867, TUNE_FORCE_HEAT = 868, TUNE_FORCE_CORROSIVE = 869,
        TUNE_FORCE_BLAST = 870,
    };
    // The firing window at the fireball time, in the bug's frame.
    static constexpr float kMaxElevationDown = 1.0471976f;  // 60 degrees below
    static constexpr float kMaxAzimuth = 0.7853982f;        // 45 degrees aside

    AIBugHopperFirefly();
    ~AIBugHopperFirefly() override;

    bool IsA(eAITypeID type) const override;
    AIEntity* Clone() override;
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void BuildCollidables() override;
    float GetSightRangeFactor() override;
    ResourceMaterial* GetDamageMaterial() override;

    float GetHeatStrength() override;
    float GetFireResistanceThreshold() override;
    float GetAttackForceBlast() override;
    float GetAttackForceHeat() override;
    float GetAttackForceCorrosive() override;
    float GetAttackForceInnerRadius() override;
    float GetAttackForceOuterRadius() override;
    float GetNonPlayerDamageFactor() override;

    bool ProcessFightFrame() override;
    bool PlanFightLeg() override;
    Vec3 ComputeSteerTarget() override;

    eAIFireflyAttackType GetAttackType() const { return m_AttackType; }
    void SetAttackType(eAIFireflyAttackType type) { m_AttackType = type; }
    bool IsFireballRequested() const { return m_reqFireBall; }
    double GetFireballTime() const { return m_desFireTime; }
    double GetSprayEndTime() const { return m_sprayEndTime; }
    bool IsPlayingSprayAudio() const { return m_bPlayingSprayAudio; }
    ParticleSystemFireflySpray* GetSpray() const { return m_pSpray.Get(); }
    AudioPlayable* GetSpraySound() const { return m_pSpraySound; }
    const Matrix44& GetSprayMatrix() const { return m_SprayMatrix; }

    // How many sprays cover a path leg of `legTime` (each `length` long); none for a spray of no
    // length, which would never end.
    static int PathSprayCount(double legTime, float length);
    // Whether a target at the point (in the bug's frame) lies in the firing window.
    static bool InFiringWindow(const Vec3& local);
    // The first fire set's first variant and its length; none for a missing set or a variant of
    // no length.
    AIAnimation* FireVariant(int anim, float& length) const;
    // The fireball planned for the leg (its animation queued), from the leg's start or after
    // the current animation.
    void PlanFireball(bool fromLegStart);
    void LaunchFireball();

    static const char* GetAnimName(int anim);
    static ResourceObjectAnimationSet* GetAnimSet(int anim);
    static int GetClassUserCount();
    static uint64_t GetKillCount();

private:
    BugKindData* GetKindData() const override;
    void Spot();
    void PathSpray();
    void ZoneSpray();
    void StartSpraySound();
    // The spray stops now and its sound with it.
    void StopSpray();
    void StopSpraySound();

    AudioPlayable* m_pSpraySound = nullptr;
    bool m_bPlayingSprayAudio = false;
    double m_sprayEndTime = -1.0;
    eAIFireflyAttackType m_AttackType = AIFIREFLY_FIRESPRAY;
    bool m_reqFireBall = false;
    double m_desFireTime = 0.0;
    LivePointer<ParticleSystemFireflySpray> m_pSpray;
    Matrix44 m_SprayMatrix;
};
