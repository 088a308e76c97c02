// AIStaticGunDouble: a double-barrelled machine gun mounted in a level. It never moves from its
// placement and is never carried: a human takes it over by using it. Manned by the player it
// turns with the look input (the player's view sits on the gun), fires its two barrels in turn
// while the fire is held, heats with every shot and must cool after overheating, and zooms.
// Unmanned, or manned by a soldier, it searches for warrior bugs inside its engage range and
// turning limits, turns towards the one nearest its aim and fires at it, posing its model with
// a blend of nine directional firing clips (the soldier poses itself with the same weights).
// A script may switch it off ("SwitchedOn") or destroy it ("Destroyed"): a destroyed gun shows
// its wreck, throws its user out and starts a smoke box.
//
// Kept pointers: the owner is the weapon base's live pointer, so a manning entity that died or
// was deleted counts as none, and the gun then resets as a leave does. The muzzle flashes and
// the tracer are the gun's own and go with it.
#pragma once

#include <array>
#include <cstdint>

#include "ai/AISwitchOnOffable.h"
#include "core/LivePointer.h"
#include "models/AnimationBlendSet.h"
#include "player/weapons/AIWeapon.h"
#include "world/Collider.h"

class Animation;
class HUDBar;
class ParticleSystemShotgunMuzzleFlash;
class ParticleSystemTracerFire;
class PQVariableSet;

// The gun's tuning ("TDS_StaticGunDouble", ids 1336 to 1352), converted: angles and rates in
// radians, the shot interval in seconds (the rate at least 0.001 a second), the gun's lag at
// least 0.001; values of no number read as their defaults.
struct StaticGunTuning {
    static constexpr float kDegreesToRadians = 0.017452f;
    float bulletStrength = 10.0f;
    double fireInterval = 0.1;
    float rateHeading = 90.0f * kDegreesToRadians;
    float ratePitch = 90.0f * kDegreesToRadians;
    float gunLag = 0.375f;
    float firingDelta = 0.01f;
    float coolingRate = 0.1f;
    double overheatTime = 1.0;
    float zoomFactor = 1.5f;
    float zoomRate = 2.0f;
    double shakeTime = 0.1;
    Vec3 shakeAngles{1.0f * kDegreesToRadians, 1.0f * kDegreesToRadians, 1.0f * kDegreesToRadians};
    double reTargetTime = 1.0;
    float autoRateHeading = 22.5f * kDegreesToRadians;
    float autoRatePitch = 22.5f * kDegreesToRadians;
    static StaticGunTuning Read();
};

class AIStaticGunDouble : public AIWeapon, public AISwitchOnOffable {
    PQ_DECLARE_CLASS(AIStaticGunDouble)
public:
    static constexpr const char* kFirstPersonModel = "AIModel_StaticGunDoubleBarrel_1st";
    static constexpr const char* kThirdPersonModel = "AIModel_StaticGunDoubleBarrel";
    static constexpr const char* kDeadModel = "AIModel_StaticGunDoubleBarrel_Dead";
    static constexpr const char* kHUDNameKey = "HUD_WEAPONNAME_STATIC_GUN";
    static constexpr const char* kTracerResource = "StaticGunDouble_TracerFire_Resource";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIStaticGunDouble";
    // The aim clips, in the order of the blend's weights.
    enum AimClip : int {
        AIM_DOWN_LEFT = 0,
        AIM_LEFT,
        AIM_UP_LEFT,
        AIM_UP,
        AIM_UP_RIGHT,
        AIM_RIGHT,
        AIM_DOWN_RIGHT,
        AIM_DOWN,
        AIM_MIDDLE,
        AIM_COUNT,
    };
    static constexpr float kPivotHeight = 1.125f;
    static constexpr float kAngleCap = 0.7853403f;
    static constexpr float kBlendScale = 1.2733333f;
    static constexpr float kParkTolerance = 0.001f;
    static constexpr float kLeaveDistance = 0.75f;
    static constexpr float kWrapLimit = 3.1413612f;
    static constexpr float kWrapTurn = 6.2827225f;

    AIStaticGunDouble();
    ~AIStaticGunDouble() override;

    // ---- Class operations
    eAIWeaponType GetWeaponType() const override { return AIWT_STATIC_DOUBLE; }
    void TransferAmmoTo(AIWeaponHolder* /*holder*/) override {}
    void CreateHUDSprites() override;
    // The zoom and four factors 1, the flag clear.
    void GetViewZoom(ViewZoomRecord& out, bool unzoomed) const override;
    float GetMinRange(int /*fireMode*/) const override { return 1.0f; }
    float GetMaxRange(int /*fireMode*/) const override { return m_EngageRange; }
    // Unlimited in the primary mode, nothing in the secondary.
    int32_t GetAmmo(int fireMode) const override { return fireMode == 0 ? -1 : 0; }
    int32_t GetAmmoType(int /*fireMode*/) const override { return AIAT_BULLET; }
    void ShowWeaponName(const std::wstring& name) override;
    void HideWeaponName() override;

    // ---- Inherited
    // Nothing while the level runs (the gun never moves); otherwise the model's box, posed at
    // the middle aim.
    void UpdateBounds() override;
    // Its base and rest frames and the search's limits, from where it stands.
    void StartInPlay() override;
    // The model, the two muzzle flashes and the tracer (each made once), the search set up
    // over the frames it has.
    void BuildCollidables() override;
    // The material's surface effects only: the gun has no health.
    void ApplyDamage(DamageInfo& damage) override;
    // "SwitchedOn", "Gun_Parameters", "AI_Parameters", "Destroyed", then the quick-save group.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // Switched on and not destroyed: without an owner when the user stands in the gun's box
    // (the use icon and prompt shown); with one only for that owner, a human.
    bool IsUsable(AIEntity* user) override;
    // On: processing runs (the automatic mode); off: the next frame parks it.
    void OnSwitchedChanged() override;
    void Process() override;
    // One frame at the game time and step.
    void Process(double now, float dt);

    // ---- The gun's own operations
    void SetDestroyed(bool destroyed);
    bool IsDestroyed() const { return m_Destroyed; }
    void ProcessManned(double now, float dt);
    void ProcessAuto(double now, float dt);
    void FireManned(double now);
    void FireAuto();

    // The nine blend weights of the aim (heading and pitch in radians), in AimClip order.
    static void ComputeAimWeights(float heading, float pitch, float out[AIM_COUNT]);

    // ---- State (read by tests and the manning soldier)
    const Matrix44& GetBaseMatrix() const { return m_BaseMatrix; }
    const Matrix44& GetRestMatrix() const { return m_RestMatrix; }
    const Matrix44& GetGunMatrix() const { return m_GunMatrix; }
    float GetGunHeading() const { return m_GunHeading; }
    float GetGunPitch() const { return m_GunPitch; }
    float GetViewHeading() const { return m_ViewHeading; }
    float GetViewPitch() const { return m_ViewPitch; }
    void SetAim(float gunHeading, float gunPitch, float viewHeading, float viewPitch);
    float GetZoom() const override { return m_Zoom; }
    float GetDesiredZoom() const { return m_DesZoom; }
    float GetTemperature() const { return m_Temperature; }
    double GetOverheatTime() const { return m_OverHeatTime; }
    bool IsParked() const { return m_Parked; }
    int32_t GetBarrelNum() const { return m_BarrelNum; }
    float GetHeadingRange() const { return m_HeadingRange; }
    float GetPitchRange() const { return m_PitchRange; }
    float GetAutoHeadingRange() const { return m_AutoHeadingRange; }
    float GetAutoPitchRange() const { return m_AutoPitchRange; }
    float GetHitRate() const { return m_HitRate; }
    const float* GetAimWeights() const { return m_Weights.data(); }
    float GetAimPhase() const { return m_Phase; }
    HUDBar* GetTemperatureMeter() const { return m_TemperatureMeter; }
    ParticleSystemShotgunMuzzleFlash* GetMuzzleFlash(int barrel) const;
    ParticleSystemTracerFire* GetTracer() const;
    ColliderGenerateListStaticGunAutoTargetting& GetTargetSearch() { return m_Search; }
    uint64_t GetShotCount() const { return m_Shots; }
    const Vec3& GetLastShotOrigin() const { return m_LastShotOrigin; }

    static const StaticGunTuning& GetTuning();
    static void SetTuning(const StaticGunTuning& tuning);
    static AIWeaponClassData& SharedClassData();
    // The class's clips: the nine aim clips of the third-person model and the first-person fire
    // clip (none until a gun finds them in its models).
    static Animation* GetAimClip(int clip);
    static Animation* GetFirstPersonClip();
    // Sets the clips directly (tests).
    static void SetClips(const std::array<Animation*, AIM_COUNT>& aim, Animation* firstPerson);

protected:
    AIWeaponClassData& GetClassData() const override;
    const char* GetHUDNameKey() const override { return kHUDNameKey; }

private:
    // Base and rest frames, capped limits and the search, from the world matrix.
    void SetUpFromPlacement();
    // Mode NOOWNER, the aim and zoom at rest, cool, parked, the world matrix at rest, posed.
    void ResetForLeave();
    // The player stands the leave distance behind the base and takes up a carried weapon.
    void PutPlayerBehind(AIEntity* owner);
    // The user lets go: ownerless, at the base, posed at rest, processing stopped.
    void Release();
    // The world matrix becomes the matrix (the matrix-changed notification runs).
    void PlaceAt(const Matrix44& matrix);
    // The render instance posed with one clip at a time (nothing without the clip).
    void PoseWith(Animation* clip, float time);
    void PoseAimBlend(float phase);
    // The tail-off after the frame's shots.
    void FollowUpShots();
    void BindClips();
    PQVariableSet* QuickSaveGroup() const;

    ResourcePtr<ResourceObjectModel> m_DeadModel;
    float m_Range = 250.0f;
    float m_Spread = 10.0f;
    float m_HeadingRange = kAngleCap;
    float m_PitchRange = kAngleCap;
    float m_EngageRange = 100.0f;
    float m_HitRate = 1.0f;
    float m_AutoHeadingRange = kAngleCap;
    float m_AutoPitchRange = kAngleCap;
    ColliderGenerateListStaticGunAutoTargetting m_Search;
    std::array<LivePointer<ParticleSystemShotgunMuzzleFlash>, 2> m_Flashes;
    LivePointer<ParticleSystemTracerFire> m_Tracer;
    Matrix44 m_BaseMatrix = MatrixIdentity();
    Matrix44 m_RestMatrix = MatrixIdentity();
    Matrix44 m_GunMatrix = MatrixIdentity();
    float m_GunHeading = 0.0f;
    float m_GunPitch = 0.0f;
    float m_ViewHeading = 0.0f;
    float m_ViewPitch = 0.0f;
    float m_DesZoom = 1.0f;
    float m_Zoom = 1.0f;
    double m_TargetingTime = 0.0;
    float m_Temperature = 0.0f;
    double m_OverHeatTime = 0.0;
    bool m_Parked = false;
    int32_t m_BarrelNum = 0;
    bool m_Destroyed = false;
    HUDBar* m_TemperatureMeter = nullptr;
    // Whether someone manned it last frame: one who is gone without letting go resets it as a
    // leave does.
    bool m_Manned = false;
    bool m_ShotFired = false;
    uint64_t m_Shots = 0;
    Vec3 m_LastShotOrigin;
    std::array<float, AIM_COUNT> m_Weights{};
    float m_Phase = 0.0f;
    AnimationBlendSet m_Pose;
};
