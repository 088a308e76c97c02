// AIBugBlaster: a small hopping bug. It never walks: every move is one timed jump from key 0 to
// key 1 of its two-key matrix, planned by its jump planner, with the hop animations blended by
// the jump's height. Fighting, it closes in on its target (spitting fireballs in mid-hop when it
// faces the target from near enough), hops about near it, turns by small hops, hops on the spot
// to spit, and strikes with a leg at close range. In mid-move it leans towards upright.
//
// Properties: the entity's and "UseExtraJump" (the planner may also use the extra jump
// heights); the group "QUICKSAVE_AIBugBlaster", locked, written and read only in quick saves.
//
// Class data: the live and dead models, the rocket targets, the mouth (child 0) and the two
// striking legs (children 1 and 2), nine animation sets found by name. A set the model lacks
// starts no move: the bug idles in place.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "ai/AIFuzzyTargetting.h"
#include "ai/AITwoStateMatrix.h"
#include "ai/bugs/AIBug.h"
#include "platform/math/MathTypes.h"
#include "world/DamageInfo.h"

class AIAnimation;
class AIJumpPlanner;
class AvoidanceVolume;
class PQVariableSet;
class ResourceObjectAnimationSet;
class ResourceObjectModel;

class AIBugBlaster : public AIBug, public AITwoStateMatrix {
    PQ_DECLARE_CLASS(AIBugBlaster)
public:
    // The animation sets, in the order they are looked up.
    enum eAnim : int {
        ANIM_STATIC_IDLE = 0,
        ANIM_TURN_LEFT,
        ANIM_TURN_RIGHT,
        ANIM_ATTACK_LEG,
        ANIM_SPIT_HOP,
        ANIM_BIG_HOP,
        ANIM_SMALL_HOP,
        ANIM_DEFEND,
        ANIM_DYING,
        ANIM_COUNT
    };
    static const char* GetAnimName(int anim);

    // The fight's sub-states.
    enum eFightState : int { FIGHT_CHOOSE = 0, FIGHT_CLOSE_IN = 1, FIGHT_FACE_AND_SPIT = 2, FIGHT_HOP_NEAR = 3 };

    static constexpr const char* kModelName = "AIModel_Blaster";
    static constexpr const char* kDeadModelName = "AIModel_BlasterDead";
    static constexpr const char* kRocketTargetsName = "RocketTargetInfo_Blaster";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIBugBlaster";
    static constexpr const char* kSmokeTrailName = "SmokeTrail_Resource_Blaster";
    static constexpr const char* kFireballName = "DustEx_Resource_Blaster_FireBall";
    static constexpr int kChildMouth = 0;
    static constexpr int kChildLegs[2] = {1, 2};
    // The body, whose box the bug's bounds and aim point follow.
    static constexpr int kBodyComponent = 6;
    // A move whose set is missing holds the pose this long before the next decision.
    static constexpr float kMissingHold = 1.0f;
    static constexpr float kDegrees = 0.017453292f;

    // The tuning values it reads ("TDS_Blaster").
    enum Tuning : int {
        TUNE_BIAS_PLAYER = 688, TUNE_BIAS_HUMAN = 689, TUNE_BIAS_VEHICLE = 690,
        TUNE_IDLE_RANGE_MAX = 691, TUNE_IDLE_RANGE_MIN = 692, TUNE_IDLE_CHANCE = 693, TUNE_IDLE_CONE = 694,
        TUNE_ALERT_RANGE_MAX = 695, TUNE_ALERT_RANGE_MIN = 696, TUNE_ALERT_CHANCE = 697, TUNE_ALERT_CONE = 698,
        TUNE_SIGHT_FACTOR = 699,
        TUNE_STRENGTH = 700,  // 700 to 708: pierce soft .. psi-ops
        TUNE_BARGE_PUNCH = 709, TUNE_CLOSE_ON_TARGET_CHANCE = 710, TUNE_ATTACK_RADIUS = 711,
        TUNE_NON_PLAYER_FACTOR = 712, TUNE_RESISTANCE_THRESHOLD = 713,
        TUNE_MAX_FIRING_RANGE = 714, TUNE_MELEE_DIST = 715, TUNE_HORIZONTAL_ANGLE = 716, TUNE_VERTICAL_ANGLE = 717,
        TUNE_MIN_VARIANCE = 718, TUNE_MAX_VARIANCE = 719, TUNE_INTERVALS = 720,
        TUNE_CAPSULE_RADIUS = 721, TUNE_CAPSULE_X = 722, TUNE_CAPSULE_Y = 723, TUNE_CAPSULE_Z = 724,
        TUNE_CAPSULE_IGNORE = 725, TUNE_BASE_X = 726, TUNE_BASE_Y = 727, TUNE_BASE_Z = 728,
        TUNE_MAX_GRADIENT = 729, TUNE_GRID_LENGTH_MIN = 730, TUNE_GRID_LENGTH_MAX = 731, TUNE_GRID_WIDTH = 732,
        TUNE_RESOLUTION_X = 733, TUNE_RESOLUTION_Z = 734, TUNE_JUMP_MIN = 735, TUNE_JUMP_MAX = 736,
        TUNE_JUMP_RESOLUTION = 737, TUNE_EXTRA_JUMP_MAX = 738, TUNE_EXTRA_JUMP_RESOLUTION = 739,
        TUNE_FIRE_RATE = 740, TUNE_PROJECTILE_FORCE = 741, TUNE_PROJECTILE_HOTSPOT = 742,
        TUNE_PROJECTILE_FALLOFF = 743, TUNE_FACING_ANGLE = 744,
    };

    // The jump values copied from tuning at each set-up.
    struct JumpTuning {
        float gridLengthMin = 1.0f, gridLengthMax = 12.0f;
        float jumpMin = 0.75f, jumpMax = 1.75f, extraJumpMax = 3.75f;
        float capsuleRadius = 0.75f;
        Vec3 capsuleOffset{0, 0.375f, 0};
    };

    // Dormant and still, on the class-wide model; its box (-0.5, 0, -0.5)..(0.5, 0.75, 0.5).
    AIBugBlaster();
    ~AIBugBlaster() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // ---- The world object
    void UpdateBounds() override;
    void StartInPlay() override;
    void BuildCollidables() override;
    void ApplyDamage(DamageInfo& info) override;
    // A carrier about to move takes the keys along; once it moved they follow it, and a live
    // bug it touches is crushed.
    void OnMoverPreMove(WorldObject* carrier) override;
    void OnMoverPostMove(WorldObject* carrier) override;

    // ---- The entity
    Matrix44 GetViewMatrix(bool chase) const override;
    bool IsA(eAITypeID type) const override;
    // Above 0: where the hop now under way ends (the box centre through key 1); otherwise the
    // body's centre.
    Vec3 GetTargetPoint(float fraction) override;
    float GetTargetPriority(AIEntity* other) override;
    AIEntity* Clone() override;
    float GetSightRangeFactor() override;

    void Process() override;

    // ---- Behaviour
    void Decide();
    // The matrix at the game time, leaning upright in mid-move.
    void UpdateMatrix();

    // ---- The rules of a move, for the tools and the tests
    // The lean towards upright at fraction s of a move: 4 s (1 - s).
    static float UprightWeight(float s);
    // How long a jump of the distance lasts between the small hop's and the big hop's lengths;
    // equal grid bounds give the small hop's length.
    static double JumpDuration(float smallLength, float bigLength, float distance, float gridMin, float gridMax);
    // The weights of the small hop, the big hop and the spit hop for a jump height.
    static std::array<float, 3> HopWeights(float height, float jumpMin, float jumpMax, float extraMax);
    // The moment of a leg strike as a fraction of the move.
    static float StrikeFraction(int animType, int variant);

    // ---- State
    bool GetUseExtraJump() const { return m_UseExtraJump; }
    void SetUseExtraJump(bool use);
    int GetFightState() const { return m_FightState; }
    void SetFightState(int state) { m_FightState = state; }
    bool IsLaunchRequested() const { return m_reqLaunchProjectile; }
    double GetNextStrikeTime() const { return m_nextStrikeTime; }
    bool IsFightStrike() const { return m_bFightStrike; }
    bool GetLaunchToggle() const { return m_launchToggle; }
    const Vec3& GetLaunchPosition() const { return m_projectileLaunchPos; }
    bool IsUprightMatrix() const { return m_bUprightMatrix; }
    bool CanIncreaseAccuracy() const { return m_canIncreaseAccuracy; }
    AIFuzzyTargetting& GetTargetting() { return m_Targetting; }
    AIJumpPlanner& GetJumpPlanner() { return *m_pPlanner; }
    AvoidanceVolume* GetAvoidanceVolume() const { return m_pAvoidance.get(); }

    // ---- Class data
    static ResourceObjectAnimationSet* GetAnimSet(int anim);
    static const JumpTuning& GetJumpTuning();
    static int GetClassUserCount();
    // Blasters whose kill was counted, program-wide.
    static uint64_t GetKillCount();

private:
    // Moves (AIBugBlasterMoves.cpp).
    void StartIdle();
    void DecideMoving();
    void DecideFighting();
    void ExecuteJump();
    void CloseIn(const Vec3& approach, float distanceSq, float angle);
    void HopNearTarget(const Vec3& targetPoint);
    void TurnBySmallHop(float angle);
    void TurnTowards(const Vec3& direction);
    bool SpitHop(const Vec3& direction);
    void StrikeOrTurn(float angle);
    void LaunchStep();
    void StrikeStep();
    // Whether nothing but the target stands between key 0 and the target's point.
    bool CanSeeFromKey0(AIEntity* target);
    // Launches wanted from the middle of the move on.
    void RequestLaunches();
    // The current animation played from key 0 to key 1.
    void PlayMove() { AIBug::PlayMove(GetKeyTime(0), GetKeyTime(1)); }

    BugKindData* GetKindData() const override;
    void DecideDeath() override { Decide(); }
    // The live model stays; the bug finishes dying once the move under way has ended.
    void StartGib(float force) override;
    void UpdateTarget();
    void StartDying();
    void FinishDying();
    void PlaceAvoidance();
    void ReadQuickSave(PQVariableSet* group);
    void WriteQuickSave(PQVariableSet* group);
    static Matrix44 PoseAt(const AIBug& bug, double time);
    static void SetLocalBox(AIBugBlaster& bug);

    bool m_UseExtraJump = false;
    int m_FightState = FIGHT_CHOOSE;
    Vec3 m_projectileLaunchPos{0, 0, 0};
    bool m_reqLaunchProjectile = false;
    double m_nextStrikeTime = 0.0;
    bool m_bFightStrike = false;
    bool m_launchToggle = true;
    bool m_canIncreaseAccuracy = false;
    bool m_bUprightMatrix = true;
    AIFuzzyTargetting m_Targetting;
    std::unique_ptr<AvoidanceVolume> m_pAvoidance;
    std::unique_ptr<AIJumpPlanner> m_pPlanner;
};
