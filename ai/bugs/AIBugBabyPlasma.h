// AIBugBabyPlasma: the baby plasma bug, six-legged walking artillery. It stands or walks, turns
// in place to aim, lobs plasma bolts from its abdomen at targets far off, sprays from its head
// at targets at medium range and strikes with its legs or barges at targets close by. It may
// burst out of the ground when it wakes ("OUTOFGROUND") or wander a network of multi-link
// waypoints, changing place when hurt or by chance ("MULTIWAYPOINT_NETWORK"). Its feet raise
// dust and shake the camera (SurfaceEffects). Only its head (part 33) and abdomen (part 24)
// take damage, unless a hit is heavy enough to count anywhere. It dies into a dead model with
// two staged death blasts and a fading glow, and at the end of its dying step gibs every
// soldier (not the player, not the invulnerable) inside its box.
//
// It moves in steps: each step plays one animation (or a blend of two turns) from key 0 to
// key 1 of its three-key matrix; when the game time passes key 1 the next step is decided.
//
// Properties: those of the entity and "Special_Mode"; the group "QUICKSAVE_AIBugBabyPlasma",
// locked, written and read only in quick saves.
//
// Class data (one copy for all): the live and dead models, the rocket targets, the bone slots,
// the 18 animation sets found by name, and the close-attack table with the strike slots. A
// bone, part or set the model lacks is skipped where it would be used: a missing set starts no
// step (the bug idles in place), a missing bone places nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/AIFuzzyTargetting.h"
#include "ai/AIThreeStateMatrix.h"
#include "ai/bugs/AIBugSpecialModes.h"
#include "ai/bugs/AIBugWalker.h"
#include "resources/ResourcePtr.h"

class AIAnimation;
class ParticleSystemFireflySpray;
class ParticleSystemNuclearBlast;
class PQVariableSet;
class ResourceObjectAnimationSet;
class ResourceObjectModel;
class SurfaceEffects;

class AIBugBabyPlasma : public AIBugWalker, public AIThreeStateMatrix {
    PQ_DECLARE_CLASS(AIBugBabyPlasma)
public:
    // The animation sets, in the order they are looked up.
    enum eAnim : int {
        ANIM_STATIC_IDLE = 0,
        ANIM_STATIC_ALERT,
        ANIM_ROT_LEFT,
        ANIM_ROT_RIGHT,
        ANIM_SHORT_BARGE,
        ANIM_SHORT_LEFT_LEG,
        ANIM_SHORT_RIGHT_LEG,
        ANIM_MEDIUM,
        ANIM_LONG,
        ANIM_ROT15_LEFT,
        ANIM_ROT15_RIGHT,
        ANIM_OUT_OF_GROUND,
        ANIM_WALK_SLOW,
        ANIM_STEP_FORWARD,
        ANIM_STEP_BACKWARD,
        ANIM_STEP_LEFT,
        ANIM_STEP_RIGHT,
        ANIM_DYING,
        ANIM_COUNT
    };
    static const char* GetAnimName(int anim);

    static constexpr const char* kModelName = "AIModel_BabyPlasma";
    static constexpr const char* kDeadModelName = "AIModel_BabyPlasmaDead";
    static constexpr const char* kRocketTargetsName = "RocketTargetInfo_BabyPlasma";
    static constexpr const char* kSprayResourceName = "BabyPlasmaSpray_Resource";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIBugBabyPlasma";
    // The parts that take damage.
    static constexpr int kAbdomenPart = 24;
    static constexpr int kHeadPart = 33;
    // The bone slots of the live model, and of the dead one.
    static constexpr int kSlotHead = 6;
    static constexpr int kSlotAbdomen = 7;
    static constexpr int kSlotDeadBody = 0;
    static constexpr int kStrikeSlotCount = 7;
    // The collision flags: bullets, objects, the player, sight and the electric fence.
    static constexpr uint32_t kCollisionFlags = 0xD6;
    // Degrees to radians, and back, as the bug turns.
    static constexpr float kDegrees = 0.017453292f;
    static constexpr float kRadiansToDegrees = 57.29578f;

    // The tuning values it reads ("TDS_BabyPlasma").
    enum Tuning : int {
        TUNE_BIAS_PLAYER = 623, TUNE_BIAS_HUMAN = 624, TUNE_BIAS_VEHICLE = 625,
        TUNE_IDLE_RANGE_MAX = 626, TUNE_IDLE_RANGE_MIN = 627, TUNE_IDLE_CHANCE = 628, TUNE_IDLE_CONE = 629,
        TUNE_ALERT_RANGE_MAX = 630, TUNE_ALERT_RANGE_MIN = 631, TUNE_ALERT_CHANCE = 632, TUNE_ALERT_CONE = 633,
        TUNE_SIGHT_FACTOR = 634,
        TUNE_HEAD_STRENGTH = 635,     // 635 to 643: pierce soft .. psi-ops
        TUNE_ABDOMEN_STRENGTH = 644,  // 644 to 652
        TUNE_BODY_THRESHOLD = 653, TUNE_NON_PLAYER_FACTOR = 654, TUNE_BARGE_PUNCH = 655,
        TUNE_FRONT_LEG = 656, TUNE_MIDDLE_LEG = 657, TUNE_REAR_LEG = 658, TUNE_DUST_RATE = 659,
        TUNE_MIN_TIME_BEFORE_MOVE = 660, TUNE_MOVE_CHANCE = 661, TUNE_WP_DELTA_HEALTH = 662,
        TUNE_DELTA_HEALTH_MOVE_CHANCE = 663,
        TUNE_MIN_VARIANCE = 667, TUNE_MAX_VARIANCE = 668, TUNE_INTERVALS = 669, TUNE_FIRE_PREDICTION = 670,
        TUNE_CAPSULE_RADIUS = 671, TUNE_CAPSULE_X = 672, TUNE_CAPSULE_Y = 673, TUNE_CAPSULE_Z = 674,
        TUNE_CAPSULE_IGNORE = 675, TUNE_BASE_X = 676, TUNE_BASE_Y = 677, TUNE_BASE_Z = 678,
        TUNE_MAX_GRADIENT = 679, TUNE_SPEED0_STEP = 680, TUNE_SPEED0_TIME = 681, TUNE_SPEED0_TURN = 682,
        TUNE_SPEED1_STEP = 683, TUNE_SPEED1_TIME = 684, TUNE_SPEED1_TURN = 685,
        TUNE_BOLT_MIN_DISTANCE = 686, TUNE_BOLT_SPEED = 687,
    };

    // One footfall emitter: the bone its point rides on, the point in that bone's frame, and the
    // tuning value of its strength.
    struct Foot {
        int bone;
        Vec3 offset;
        int strength;
    };
    // The six feet: the front pair, the middle pair and the rear pair.
    static const std::array<Foot, 6>& GetFeet();

    // One entry of the close-attack table: the set played, the direction (in the bug's frame)
    // it answers and its weight.
    struct CloseAttack {
        int anim = ANIM_SHORT_BARGE;
        Vec3 direction;
        float weight = 1.0f;
    };

    // Dormant and STILL, on the class-wide model, its box (-6, 0, -6)..(6, 6, 6).
    AIBugBabyPlasma();
    // The surface effects go, the class data is let go by the last bug, the spray goes in play,
    // and live death blasts forget the bug.
    ~AIBugBabyPlasma() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // ---- The world object
    void UpdateBounds() override;
    // Entering play: the bug idles where it stands, its first keys laid from now.
    void StartInPlay() override;
    // The run-time set-up; bears being run again.
    void BuildCollidables() override;
    void ApplyDamage(DamageInfo& info) override;

    // ---- The entity
    Matrix44 GetViewMatrix(bool chase) const override;
    bool IsA(eAITypeID type) const override;
    // The centre of component 0 through bone 0, predicted `time` seconds ahead when above 0.
    Vec3 GetTargetPoint(float time) override;
    float GetTargetPriority(AIEntity* other) override;
    ResourceObjectRocketTargetInfo* GetRocketTargetInfo() override;
    void Kill(bool setOnFire, bool gib, float gibForce) override;
    float GetSightRangeFactor() override;
    void AddClassUser() override;
    void RemoveClassUser() override;
    void FreeClassData() override;
    void LoadClassData() override;

    void Process() override;

    // ---- Behaviour
    // Chooses and starts the next step.
    void Decide();
    // The target search; whether the bug holds a target afterwards.
    bool Spot();
    // Health lost by a hit, after the non-player factor and the vulnerability; the death
    // starts at once at 0.
    void LoseHealth(float amount);
    // A turn by the yaw (radians) in place, blending the 15- and 90-degree sets; with
    // `backwards` the abdomen turns towards the direction.
    void Turn(float yaw, bool backwards);

    // ---- State, for the tools and the tests
    eAIBabyPlasmaBugSpecialMode GetSpecialMode() const { return m_PBSpecialMode; }
    void SetSpecialMode(eAIBabyPlasmaBugSpecialMode mode) { m_PBSpecialMode = mode; }
    ResourceObjectAnimationSet* GetAnimType() const;
    bool IsFightStrike() const { return m_bFightStrike; }
    float GetMultiWPDeltaHealth() const { return m_multiWPDeltaHealth; }
    void SetMultiWPDeltaHealth(float value) { m_multiWPDeltaHealth = value; }
    double GetMinMoveTime() const { return m_minMoveTime; }
    AIFuzzyTargetting& GetTargetting() { return m_Targetting; }
    bool CanIncreaseAccuracy() const { return m_canIncreaseAccuracy; }
    int GetHeadElevation() const { return m_headElevation; }
    SurfaceEffects* GetSurfaceEffects() const { return m_pSurfaceEffects.get(); }
    ParticleSystemFireflySpray* GetSpray() const;
    ParticleSystemNuclearBlast* GetDeathBlast(int index) const;
    const Matrix44& GetSprayMatrix() const { return m_SprayMatrix; }

    // ---- Class data
    static ResourceObjectAnimationSet* GetAnimSet(int anim);
    static const std::vector<CloseAttack>& GetCloseAttacks();
    static const std::vector<int>& GetStrikeSlots();
    static int GetClassUserCount();
    // Bugs killed (their kill counted) so far, program-wide.
    static uint64_t GetKillCount();

private:
    // The steps (see the source).
    void StartIdle();
    void StartOutOfGround();
    // A walking step towards the next waypoint; on the network the arrival starts a fight.
    void WalkToWaypoint();
    // The fight's choice of step; with `mayMove` (on the network) it may set off by chance.
    void DecideFighting(bool mayMove);
    void DecideNetwork();
    void StartMediumAttack(const Vec3& localAim);
    void UpdateMediumAttack();
    void StartLongAttack();
    void UpdateLongAttack();
    void StartCloseAttack();
    void UpdateStrike();
    void UpdateNozzle();
    void StartDying();
    void TriggerDeathBlasts();
    // Gives the blast its resources (death blast 0 or 1), places it at the dead body and tells
    // it the member to clear when it ends.
    void TriggerDeathBlast(ParticleSystemNuclearBlast& blast, int index);
    void FinishDying();
    // The near and far choice of a fight, from the predicted point (steps 4 of the fight).
    void ChooseRangedStep(const Vec3& aim, float distanceSq, float flight);
    // Sets off to the waypoint the previous one offers; false when it offers none.
    bool SetOffOnNetwork();

    // A variant of the set at random (0 with `first`): m_pAnim and its length; false (nothing
    // changed) when the set is missing or empty.
    bool PickVariant(int anim, bool first, float& length);
    // Clears the blend set and plays m_pAnim from key 0 to key 1.
    void PlayStep();
    // Key 1 at the same matrix as key 0, `length` after key 0.
    void HoldStep(float length);
    // A variant of the set played in place, or the pose held for a missing step's time without
    // one; whether the set was found.
    bool PlayInPlace(int anim);
    // The set's first variant played where the bug stands, from now to its length after key 0
    // (the pose held without it); whether the set was found.
    bool StartStandingAttack(int anim, float& length);
    void BuildCloseAttackTable();
    void ReadQuickSave(PQVariableSet* group);
    void WriteQuickSave(PQVariableSet* group);
    static double Now();
    static double FrameStep();
    static ResourceObjectModel* GetDeadModel();
    void CountKindKill() override;

    bool m_bFightStrike = false;
    bool m_LaunchedFireball = false;
    eAIBabyPlasmaBugSpecialMode m_PBSpecialMode = AIBPBSM_NONE;
    double m_minMoveTime = 0.0;
    AIFuzzyTargetting m_Targetting;
    bool m_canIncreaseAccuracy = false;
    float m_multiWPDeltaHealth = 0.0f;
    ParticleSystemFireflySpray* m_pSpray = nullptr;  // owned; checked alive before use
    Matrix44 m_SprayMatrix;
    int m_headElevation = 0;
    std::unique_ptr<SurfaceEffects> m_pSurfaceEffects;
    ParticleSystemNuclearBlast* m_pNucBlastEffect1 = nullptr;  // cleared by the blast itself
    ParticleSystemNuclearBlast* m_pNucBlastEffect2 = nullptr;
    Matrix44 m_DeathBlastFrame;  // the dead body's bone the blasts follow
    const AIEntity* m_SpottedTarget = nullptr;  // the last sighting's, for comparison only
};
