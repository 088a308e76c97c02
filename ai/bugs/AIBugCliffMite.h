// AIBugCliffMite: a spitting bug that clings to cliffs. It never changes place: it turns on the
// spot towards its target and spits shards (AIMissileCliffMite) whose damage grows with the
// distance. Placed buried ("Special_Mode" "AISM_OUTOFGROUND") it stays posed inside the ground
// until it is made active, climbs out and only then looks for targets; it never burrows back.
// A target within 100 wakes its whole group to attack.
//
// Properties: the entity's and "Special_Mode"; the group "QUICKSAVE_AIBugCliffMite", locked,
// written and read only in quick saves.
//
// Class data: the live and dead models, the rocket targets, the jaw (child 0, where shards
// leave) and the back (child 1, the bounds), the eight animation sets found by name. The turn
// plays the second "Idle" variant, the last one when the set has only one; a set the model
// lacks starts no move and the mite holds its pose.
#pragma once

#include <array>
#include <cstdint>

#include "ai/AIFuzzyTargetting.h"
#include "ai/AITwoStateMatrix.h"
#include "ai/bugs/AIBug.h"
#include "ai/bugs/AIBugSpecialModes.h"
#include "platform/math/MathTypes.h"

class AIAnimation;
class PQVariableSet;
class ResourceObjectAnimationSet;

class AIBugCliffMite : public AIBug, public AITwoStateMatrix {
    PQ_DECLARE_CLASS(AIBugCliffMite)
public:
    enum eAnim : int {
        ANIM_IDLE = 0,
        ANIM_ALERT,
        ANIM_SPIT_FORWARD,
        ANIM_SPIT_LEFT,
        ANIM_SPIT_RIGHT,
        ANIM_SPIT_UP,
        ANIM_OUT_OF_GROUND,
        ANIM_DEAD,  // from the dead model
        ANIM_COUNT
    };
    static const char* GetAnimName(int anim);

    static constexpr const char* kModelName = "AIModel_CliffMite";
    static constexpr const char* kDeadModelName = "AIModel_CliffMiteDead";
    static constexpr const char* kRocketTargetsName = "RocketTargetInfo_CliffMite";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIBugCliffMite";
    static constexpr int kChildJaw = 0;
    static constexpr int kChildBack = 1;
    static constexpr float kMissingHold = 1.0f;
    static constexpr float kDegrees = 0.017453292f;
    static constexpr float kRadiansToDegrees = 57.29578f;
    // A target nearer than this (squared) wakes the group.
    static constexpr float kWakeRangeSq = 10000.0f;

    enum Tuning : int {
        TUNE_BIAS_PLAYER = 383, TUNE_BIAS_HUMAN = 384, TUNE_BIAS_VEHICLE = 385,
        TUNE_IDLE_RANGE_MIN = 386, TUNE_IDLE_RANGE_MAX = 387, TUNE_IDLE_CHANCE = 388, TUNE_IDLE_CONE = 389,
        TUNE_ALERT_RANGE_MIN = 390, TUNE_ALERT_RANGE_MAX = 391, TUNE_ALERT_CHANCE = 392, TUNE_ALERT_CONE = 393,
        TUNE_SIGHT_FACTOR = 394,
        TUNE_STRENGTH = 395,  // 395 to 403: pierce soft .. psi-ops
        TUNE_MAX_FIRING_ARC = 404, TUNE_NEAR_RANGE = 405, TUNE_FAR_RANGE = 406, TUNE_NEAR_CHANCE = 407,
        TUNE_FAR_CHANCE = 408, TUNE_NON_PLAYER_FACTOR = 409, TUNE_MIN_DAMAGE_FACTOR = 413,
        TUNE_MIN_VARIANCE = 414, TUNE_MAX_VARIANCE = 415, TUNE_INTERVALS = 416, TUNE_FIRE_PREDICTION = 417,
    };

    // What a fight decision makes of the distance and the roll: whether to spit, and with
    // which damage factor.
    struct SpitChoice {
        bool spit = false;
        float factor = 0.0f;
    };
    static SpitChoice ChooseSpit(float distance, int roll, float nearRange, float farRange, float nearChance,
                                 float farChance, float minFactor);
    // The blend of the four spit sets (forward, left, right, up) for the aim.
    static std::array<float, 4> SpitWeights(const Vec3& toTarget, float yawDegrees, float maxArc);

    // Still, on the class-wide model; its box (-1.25, 0, -0.75)..(1.25, 1.5, 1.5).
    AIBugCliffMite();
    ~AIBugCliffMite() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void UpdateBounds() override;
    void StartInPlay() override;
    void BuildCollidables() override;
    void ApplyDamage(DamageInfo& info) override;

    Matrix44 GetViewMatrix(bool chase) const override;
    bool IsA(eAITypeID type) const override;
    // The world box's centre, whatever the time.
    Vec3 GetTargetPoint(float time) override;
    float GetTargetPriority(AIEntity* other) override;
    // Cliff mites are placed, never spawned: no copy.
    AIEntity* Clone() override { return nullptr; }
    float GetSightRangeFactor() override;
    // The kind's sets and, besides, a user of the shard's class data.
    void FreeClassData() override;
    void LoadClassData() override;

    void Process() override;

    void Decide();
    // The model component of a child point for the bug's render model; 0 without one.
    int GetChildComponent(int row) const { return SlotBone(row); }

    eAIBugSpecialMode GetSpecialMode() const { return m_SpecialMode; }
    void SetSpecialMode(eAIBugSpecialMode mode) { m_SpecialMode = mode; }
    bool CanFire() const { return m_canFire; }
    float GetMissileDamageFactor() const { return m_missileDamageFactor; }
    bool CanIncreaseAccuracy() const { return m_canIncreaseAccuracy; }
    AIFuzzyTargetting& GetTargetting() { return m_Targetting; }

    static ResourceObjectAnimationSet* GetAnimSet(int anim);
    static int GetClassUserCount();
    static uint64_t GetKillCount();

private:
    void UpdateTarget();
    void StartIdle();
    void Emerge();
    void DecideFighting();
    void Turn(float yaw);
    void Spit(const Vec3& toTarget, float yawDegrees);
    void FireStep();
    void StartDying();
    BugKindData* GetKindData() const override;
    void DecideDeath() override { Decide(); }
    // The live model stays; the next decision, once the move under way has ended, dies.
    void StartGib(float force) override;
    void PlayMove() { AIBug::PlayMove(GetKeyTime(0), GetKeyTime(1)); }
    void HoldMove();
    void ReadQuickSave(PQVariableSet* group);
    void WriteQuickSave(PQVariableSet* group);
    static Matrix44 PoseAt(const AIBug& bug, double time);
    static void SetLocalBox(AIBugCliffMite& bug);

    eAIBugSpecialMode m_SpecialMode = AIBUGSM_NONE;
    bool m_canFire = false;
    float m_missileDamageFactor = 0.0f;
    bool m_canIncreaseAccuracy = false;
    AIFuzzyTargetting m_Targetting;
};
