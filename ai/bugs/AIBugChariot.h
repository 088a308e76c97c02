// AIBugChariot: a walking bug that never attacks. Idle it mills about the spot where it
// started, moving it follows waypoints, and once it has a target it scurries straight away from
// it; a target that comes within 20 wakes its whole group to fight, one farther off raises its
// alert a step per decision. It walks with the walkers' movement planner between the three
// keys of its three-key matrix, one step planned ahead, and keeps two avoidance volumes (the
// move now under way and the next).
//
// Properties: the entity's; the group "QUICKSAVE_AIBugChariot", locked, written and read only
// in quick saves.
//
// Class data: the live and dead models, the rocket targets, the body (child 0, the bounds),
// five animation sets found by name and the capsule (read from tuning by the first set-up that
// finds it unset). A set the model lacks starts no move: the chariot holds its pose.
#pragma once

#include <cstdint>
#include <memory>

#include "ai/AIThreeStateMatrix.h"
#include "ai/bugs/AIBugWalker.h"
#include "platform/math/MathTypes.h"

class AIAnimation;
class AvoidanceVolume;
class PQVariableSet;
class ResourceObjectAnimationSet;

class AIBugChariot : public AIBugWalker, public AIThreeStateMatrix {
    PQ_DECLARE_CLASS(AIBugChariot)
public:
    enum eAnim : int { ANIM_STATIC_IDLE = 0, ANIM_STATIC_ALERT, ANIM_MOVING, ANIM_DYING, ANIM_RAGDOLL, ANIM_COUNT };
    static const char* GetAnimName(int anim);

    static constexpr const char* kModelName = "AIModel_Chariot";
    static constexpr const char* kDeadModelName = "AIModel_ChariotDead";
    static constexpr const char* kRocketTargetsName = "RocketTargetInfo_Chariot";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIBugChariot";
    static constexpr int kChildBody = 0;
    static constexpr float kMissingHold = 1.0f;
    static constexpr float kDegrees = 0.017453292f;
    // A target nearer than this (squared) wakes the group.
    static constexpr float kWakeRangeSq = 400.0f;

    enum Tuning : int {
        TUNE_IDLE_RANGE_MAX = 448, TUNE_IDLE_RANGE_MIN = 449, TUNE_IDLE_CHANCE = 450, TUNE_IDLE_CONE = 451,
        TUNE_ALERT_RANGE_MAX = 452, TUNE_ALERT_RANGE_MIN = 453, TUNE_ALERT_CHANCE = 454, TUNE_ALERT_CONE = 455,
        TUNE_SIGHT_FACTOR = 456,
        TUNE_STRENGTH = 457,  // 457 to 465: pierce soft .. psi-ops
        TUNE_NON_PLAYER_FACTOR = 466, TUNE_RESISTANCE_THRESHOLD = 467, TUNE_SCURRY_DISTANCE = 468,
        TUNE_MILLING_CHANCE = 469, TUNE_MILLING_RADIUS = 470,
        TUNE_CAPSULE_RADIUS = 471, TUNE_CAPSULE_X = 472, TUNE_CAPSULE_Y = 473, TUNE_CAPSULE_Z = 474,
        TUNE_CAPSULE_IGNORE = 475, TUNE_BASE_X = 476, TUNE_BASE_Y = 477, TUNE_BASE_Z = 478,
        TUNE_SPEED0_STEP = 479, TUNE_SPEED0_TIME = 480, TUNE_SPEED0_TURN = 481,
        TUNE_SPEED1_STEP = 482, TUNE_SPEED1_TIME = 483, TUNE_SPEED1_TURN = 484, TUNE_MAX_GRADIENT = 485,
    };

    // Where a scurry from a target at `from` heads: `distance` away from it along the line
    // through the bug, never below height 0.
    static Vec3 ScurryGoal(const Vec3& position, const Vec3& from, float distance);

    // Still, on the class-wide model; its box (-0.6, 0, -1)..(0.6, 0.5, 0.6).
    AIBugChariot();
    ~AIBugChariot() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void UpdateBounds() override;
    void StartInPlay() override;
    void BuildCollidables() override;
    void ApplyDamage(DamageInfo& info) override;
    void OnMoverPreMove(WorldObject* carrier) override;
    void OnMoverPostMove(WorldObject* carrier) override;

    Matrix44 GetViewMatrix(bool chase) const override;
    bool IsA(eAITypeID type) const override;
    // Above 0: the box centre predicted that many seconds ahead on the keys; otherwise now.
    Vec3 GetTargetPoint(float time) override;
    AIEntity* Clone() override;
    float GetSightRangeFactor() override;
    // The kind's data and, besides, the capsule, read again by the next first set-up.
    void FreeClassData() override;

    void Process() override;

    void Decide();

    const Vec3& GetMillingCentre() const { return m_millingCentre; }
    void SetMillingCentre(const Vec3& centre) { m_millingCentre = centre; }
    AvoidanceVolume* GetAvoidanceVolume(int index) const;

    static ResourceObjectAnimationSet* GetAnimSet(int anim);
    static int GetClassUserCount();
    static uint64_t GetKillCount();
    // The capsule the chariots share; radius -1 until the first set-up reads it.
    static float GetCapsuleRadius();

private:
    void UpdateTarget();
    void StartIdle();
    void Mill();
    void Move();
    void Scurry();
    void MillOrIdle();
    // A step of the "Moving" set towards the goal (along the waypoint path with `alongPath`,
    // else by the planner's search); whether the planner reports the goal reached.
    bool PlannedStep(const Vec3& goal, bool alongPath);
    BugKindData* GetKindData() const override;
    void DecideDeath() override { Decide(); }
    // A gibbed chariot wears its dead model and dies at once.
    void StartGib(float force) override;
    void StartDying();
    void FinishDying();
    void PlaceAvoidance();
    void ReadQuickSave(PQVariableSet* group);
    void WriteQuickSave(PQVariableSet* group);
    static Matrix44 PoseAt(const AIBug& bug, double time);
    static void SetLocalBox(AIBugChariot& bug);

    Vec3 m_millingCentre{0, 0, 0};
    std::unique_ptr<AvoidanceVolume> m_pAvoidance[2];
};
