// AIBugHopper: the plain flying bug. Fighting in a flyer zone it picks a target and flies over
// it, striking with its body at the middle of the leg; fighting along its waypoints it makes
// attack runs at a target beside the middle of the path segment (approach, strike,
// follow-through) and returns to the path. A strike is a short line along the body tested
// against the target alone, dealing a hard pierce.
//
// Properties: the flyer's; the group "QUICKSAVE_AIBugHopper" (fight phase, fly-over, the cached
// aim point, strike ready), locked, in quick saves only, never for a dummy.
#pragma once

#include <cstdint>

#include "ai/bugs/AIBugFlyerBase.h"

class AIBugHopper : public AIBugFlyerBase {
    PQ_DECLARE_CLASS(AIBugHopper)
public:
    static constexpr const char* kModelName = "AIModel_Hopper";
    static constexpr const char* kDeadModelName = "AIModel_HopperDead";
    static constexpr const char* kRocketTargetsName = "RocketTargetInfo_Hopper";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIBugHopper";
    // Phases of an attack run along a path.
    enum eFightPhase : int { PHASE_APPROACH = 0, PHASE_PRE_STRIKE = 1, PHASE_STRIKE = 2, PHASE_RETURN = 3 };
    enum Tuning : int {
        TUNE_RANGE_MIN = 808, TUNE_RANGE_MAX = 809, TUNE_CONE = 810, TUNE_CHANCE = 811, TUNE_SIGHT_FACTOR = 812,
        TUNE_STRIKE = 813, TUNE_SCREECH = 814,
    };
    // The aim point follows its target at most this fast (units a second).
    static constexpr float kAimFollowSpeed = 6.0f;

    // Still, on the class's live model; its box (-4, -2, -2)..(4, 2, 2).
    AIBugHopper();
    ~AIBugHopper() override;

    bool IsA(eAITypeID type) const override;
    AIEntity* Clone() override;
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void BuildCollidables() override;
    float GetSightRangeFactor() override;
    ResourceMaterial* GetDamageMaterial() override;

    bool ProcessFightFrame() override;
    bool PlanFightLeg() override;
    Vec3 ComputeSteerTarget() override;
    void FightThink() override;

    int GetFightPhase() const { return m_FightPhase; }
    void SetFightPhase(int phase) { m_FightPhase = phase; }
    bool IsFlyOverTarget() const { return m_flyOverTarget; }
    const Vec3& GetCachedTargetPosition() const { return m_cacheAITargetPos; }
    void SetCachedTargetPosition(const Vec3& at) { m_cacheAITargetPos = at; }
    bool IsStrikeReady() const { return m_bStrikeReady; }
    void SetStrikeReady(bool ready) { m_bStrikeReady = ready; }
    // The strike line along the matrix's forward axis against the target; whether it hit.
    bool StrikeTest(const Matrix44& matrix);

    // Where the aim point moves in a frame of `step` seconds toward the target's point.
    static Vec3 FollowAim(const Vec3& cached, const Vec3& target, double step);
    // The score of a strike of `length` for a flight of `flightTime` (before the draw's factor):
    // r - r^2 with r the flight time over half the length, none (0) unless 0 < r < 1.
    static float StrikeFit(float flightTime, float length);

    static const char* GetAnimName(int anim);
    static ResourceObjectAnimationSet* GetAnimSet(int anim);
    static int GetClassUserCount();
    static uint64_t GetKillCount();

private:
    BugKindData* GetKindData() const override;
    void Spot();
    void FlyOverLeg();
    void AttackRun();
    void Approach(int startPhase, const Vec3& w, const Vec3& v);
    void StrikeLeg(const Vec3& w);
    void ReturnToPath();
    // Whether the leg, bent by the offset, runs clear of the world from now to its end.
    bool BentPathClear(const Vec3& offset);

    int m_FightPhase = PHASE_APPROACH;
    bool m_flyOverTarget = false;
    Vec3 m_cacheAITargetPos{0, 0, 0};
    bool m_bStrikeReady = false;
};
