// AIBugFlyerBase: the base of the flying bugs. A flyer never integrates a velocity: it flies a
// leg from key 0 to key 1 of its flight interpolator, writing the interpolated matrix into
// itself every frame, and plans the next leg when key 1's time has passed. It hovers in place
// (STILL), follows its waypoints (MOVING) or circles inside a flyer zone, an active marker box
// of the flyer-zone kind (the kinds fight there). The base gives the legs, the zone search,
// hovering, the flight animations, the fly-by glide sound, damage by hit zone and the death
// into a rag doll with gib bursts and a death blast; the kinds give their tuning, models,
// tables and their fighting.
//
// Properties: the bug's; the group "QUICKSAVE_AIBugFlyerBase" (the interpolator's members, then
// eleven of its own), locked, written and read only in quick saves and never for a dummy.
//
// The tuning getters answer the hopper's values; a kind with other values overrides them.
#pragma once

#include <cstdint>

#include "ai/AIFlyerTwoStateMatrix.h"
#include "ai/AIMarkerBox.h"
#include "ai/bugs/AIBug.h"
#include "core/LivePointer.h"
#include "platform/math/MathTypes.h"

class ResourceMaterial;

class AIBugFlyerBase : public AIBug, public AIFlyerTwoStateMatrix {
    PQ_DECLARE_CLASS(AIBugFlyerBase)
public:
    // The animation table every flyer kind fills (an entry may stay empty).
    enum eAnim : int {
        ANIM_STATIC_IDLE = 0, ANIM_STATIC_ALERT = 1, ANIM_STATIC_ATTACK = 2, ANIM_TURN_RIGHT_90 = 3,
        ANIM_TURN_LEFT_90 = 4, ANIM_FLAP = 5, ANIM_GLIDE = 6, ANIM_LADEN_FLAP = 7, ANIM_LADEN_GLIDE = 8,
        ANIM_FLUTTER_LEFT = 9, ANIM_FLUTTER_RIGHT = 10, ANIM_PRE_STRIKE = 12, ANIM_STRIKE = 13,
        ANIM_TEMP_DYING = 16, ANIM_DEAD_POSE = 17, ANIM_TABLE_SIZE = 18,
    };
    // The hit-zone rows: 1 and 2 the head, 3 to 9 the body (row 0 is the body component the
    // world box is centred on).
    static constexpr int kHitZoneRows = 10;
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIBugFlyerBase";
    static constexpr const char* kRecogniseScreechName = "SndHopperScreechRecogniseTarget";
    static constexpr const char* kDeathScreechName = "SndHopperScreechDie";
    static constexpr const char* kGlideName = "Sound_Hopper_Glide";
    static constexpr const char* kBulletImpactName = "SndBulletImpactBug";
    static constexpr const char* kGibName = "SndBugBurstGib";
    static constexpr const char* kGibSplatName = "SndBugGibSplat";

    enum Tuning : int {
        TUNE_BIAS_PLAYER = 788, TUNE_BIAS_HUMAN = 789, TUNE_BIAS_VEHICLE = 790,
        TUNE_BULLET_HEAD = 791, TUNE_BULLET_BODY = 792, TUNE_BULLET_WINGS = 793, TUNE_BULLET_BLAST = 794,
        TUNE_HOPPER_HEAT = 795, TUNE_HOPPER_NON_PLAYER = 796, TUNE_HOPPER_FIRE_THRESHOLD = 797,
        TUNE_HOPPER_INNER_RADIUS = 798, TUNE_HOPPER_OUTER_RADIUS = 799, TUNE_HOPPER_FORCE_HEAT = 800,
        TUNE_HOPPER_FORCE_CORROSIVE = 801,
        TUNE_SPEED_SLOW = 803,  // 803 to 807: "Slow" to "VVFast"
        TUNE_HOPPER_SCREECH_GIB = 815, TUNE_RIPPLER_SCREECH_GIB = 844, TUNE_FIREFLY_FORCE_BLAST = 870,
        TUNE_FIREFLY_SCREECH_GIB = 876,
    };
    // The tuning index of the "Slow" flight speed; "Medium" to "VVFast" follow it.
    static constexpr int kHopperSlowSpeed = TUNE_SPEED_SLOW;

    // Density 0.25, the interpolator's owner this bug, speed "Slow".
    AIBugFlyerBase();
    ~AIBugFlyerBase() override;

    bool IsA(eAITypeID type) const override;
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // ---- The world object
    void UpdateBounds() override;
    // The start pose (grounded when STILL), both keys at it, and the first leg.
    void StartInPlay() override;
    void BuildCollidables() override;
    void ApplyDamage(DamageInfo& info) override;
    void OnRagDollImpact(const Vec3& position, const Vec3& direction, float strength, int component) override;
    void Process() override;

    // ---- The entity
    Matrix44 GetViewMatrix(bool chase) const override;
    // Above 0: the local box's centre where the leg will carry it that many seconds on;
    // otherwise the world box's centre.
    Vec3 GetTargetPoint(float time) override;
    float GetTargetPriority(AIEntity* other) override;
    // Only a live, vulnerable flyer: dying at once (health -1); fire burns all but a firefly.
    void Kill(bool setOnFire, bool gib, float gibForce) override;
    // The kind's copy, and the local box.
    void CopyStateTo(AIBugFlyerBase* other);

    // ---- What the kinds add to or change
    // Run every frame before the mode's motion; true: the kind moved the bug this frame.
    virtual bool ProcessFightFrame() { return false; }
    // Speeds 1 to 5 ("Slow" to "VVFast"); any other value keeps the flight speed.
    virtual void SetFlightSpeed(int32_t speed);
    // Damage into health: scaled for a non-player, by the vulnerability; the loss that kills
    // starts the death at once.
    virtual void ScaleDamage(float amount);
    virtual float GetHeatStrength();
    virtual float GetFireResistanceThreshold();
    virtual float GetAttackForceBlast();
    virtual float GetAttackForceHeat();
    virtual float GetAttackForceCorrosive();
    virtual float GetAttackForceInnerRadius();
    virtual float GetAttackForceOuterRadius();
    virtual float GetNonPlayerDamageFactor();
    // The kind's plan when a leg ends, before the mode's; true: handled.
    virtual bool PlanFightLeg() { return false; }
    // A random point of the zone, away from the bug.
    virtual Vec3 ComputeSteerTarget();
    // The motion of a frame while circling in a zone.
    virtual void FightThink() { ApplyAtGameTime(); }
    virtual ResourceMaterial* GetDamageMaterial() { return nullptr; }

    // ---- Legs and animations, for the kinds
    void ApplyFlightMatrix();
    void NextFlightAnimation();
    bool FindFlyerZone();
    void StartZoneLeg();
    void StartWaypointLeg();
    // Plans the next leg: the kind's plan, else the mode's (hover, waypoints, zone).
    void StepLife();
    // A variant of the table's set other than the current animation (when there are more).
    AIAnimation* PickOtherVariant(int anim, float& length);
    // The model component of a hit-zone row for the bug's variant; 0 while the table is unfilled.
    int HitZoneComponent(int row) const;
    static bool IsHitZoneTableFilled();
    // Fills the shared table from this bug's model, once (the kinds' set-up while alive).
    void FillHitZoneTable();

    // ---- State
    float GetFlightSpeed() const { return m_DesSpeed; }
    void SetDesiredSpeed(float speed) { m_DesSpeed = speed; }
    AIMarkerBox* GetFlyerZone() const { return m_pFlyerZone.Get(); }
    void SetFlyerZone(AIMarkerBox* zone);
    bool IsTurningInFlyerZone() const { return m_turningInFlyerZone; }
    bool GetForceFindPosition() const { return m_forceFindPosition; }
    double GetAnimStart() const { return m_AnimTime0; }
    double GetAnimEnd() const { return m_AnimTime1; }
    const Vec3& GetHitVector() const { return m_HitVec; }
    bool IsLaden() const { return m_bLaden; }
    AudioPlayable* GetGlideSound() const { return m_pGlide; }
    AudioPlayable* GetDeathScreech() const { return m_pScreechDie; }
    AudioPlayable* GetRecogniseScreech() const { return m_pScreechRecognise; }
    // The leg-time of a waypoint leg (the mean of the arriving and leaving speeds' estimates);
    // d over the mean of the two speeds when either estimate does not approach the waypoint.
    static double WaypointLegTime(const Vec3& D, const Vec3& b, const Vec3& c, float speed0, float speed1);
    // The zone leg's heading: the horizontal tangent round the centre, on the side of `forward`;
    // `forward` itself when the target lies straight above or below the centre.
    static Vec3 ZoneTangent(const Vec3& target, const Vec3& centre, const Vec3& forward);
    // The number of bursts a blast shows (a few dozen at the most, however huge the blast).
    static int BlastBursts(float blast) {
        const float bursts = blast * 0.125f + 1.0f;
        return bursts >= 64.0f ? 64 : bursts > 0.0f ? int(bursts) : 0;
    }

    // Whether the point lies in the box, its faces counted in (`onFaces`) or not.
    static bool InBox(const AABoundingBox& box, const Vec3& p, bool onFaces);

protected:
    // What a sight search with the kind's tuning values finds becomes the target, or none.
    void SpotTarget(int rangeMin, int rangeMax, int chance, int cone);
    // The zone's point past the target at its level, a quarter, half or three quarters of the
    // zone's diagonal beyond it, the first strictly inside; false when none is.
    bool PointBeyondTarget(const AABoundingBox& zone, AIEntity& target, Vec3& out) const;
    // Plays the screech of a new target (by chance, in percent).
    void Screech(float chancePercent);
    // Key 1 re-keyed at its own time and velocity with a new matrix.
    void RekeyMatrix(const Matrix44& matrix);
    // A key matrix looking along `forward` at `position`.
    static Matrix44 HeadingMatrix(const Vec3& forward, const Vec3& position);
    // Plays the move's animation alone from animation start to end.
    void PlayFlight(AIAnimation* animation, double start, double end);

    double m_AnimTime0 = 0.0;
    double m_AnimTime1 = 0.0;

private:
    void StartHover();
    void StartTurnToWaypoint();
    void CheckWaypointReached();
    void FinishDying();
    void GibBursts(const AABoundingBox& bounds, const Vec3& push);
    void DeathBlast();
    void FlyBy(const Vec3& before);
    void RelayAttack();
    void ReleaseSounds();
    float DeathScreechChance() const;
    static Matrix44 PoseAt(const AIBug& bug, double time);

    bool m_turningInFlyerZone = false;
    bool m_forceFindPosition = false;
    AudioPlayable* m_pScreechRecognise = nullptr;
    AudioPlayable* m_pScreechDie = nullptr;
    AudioPlayable* m_pGlide = nullptr;
    AudioPlayable* m_pBulletImpact = nullptr;
    double m_flutterAnimTime = -1.0;
    float m_TimeSinceLastScreech = 0.0f;
    Vec3 m_HitVec{0, 0, 0};
    float m_DesSpeed = 0.0f;
    bool m_bLaden = false;
    SerialPointer<AIMarkerBox> m_pFlyerZone;
};
