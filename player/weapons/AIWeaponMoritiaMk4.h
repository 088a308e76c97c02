// AIWeaponMoritiaMk4: the heavy rifle with a sticky-grenade launcher under its barrel. Its
// bullets never come from the holder's reserve: the magazine refills itself whenever the
// trigger is released, a bullet at a time, slowly while it is low and faster as it fills, and
// never while firing. The heat is the share of the magazine spent: while a run fires, two vents
// puff each time the heat climbs a tenth above the last puff; the first frame after a run, three
// vents smoke for the heat squared in seconds, with a long or a short hiss by the bullets left.
// The primary fire is a hit-scan round in runs of at least a minimum burst that go on while the
// trigger is held; the secondary fire throws an AIMissileMoritiaMk4Grenade in the frame that
// crosses the middle of "Fire2". The grenades are its only reloadable ammunition, the only
// ammunition a pick-up gives and the only one a dropped rifle carries.
//
// The HUD shows a heat meter beside the counter, and the counter pulses above a heat of 0.75.
// The effects (flash, tracer, vents) are made by BuildCollidables, or on first use.
#pragma once

#include <array>
#include <cstdint>

#include "player/weapons/AIWeapon.h"
#include "player/weapons/ProjectileSound.h"

class HUDBar;
class ParticleSystemMoritiaMk4Vent;
class ResourceParticleMoritiaMk4Vent;

// The rifle's tuning ("TDS_MoritiaMk4", ids 1096 to 1114), converted: a bullet maximum of at
// least 1 (the heat divides by it), counts of at least 1, a fire rate of at least 0.001 a second,
// no negative times, angles in radians.
struct Mk4Tuning {
    static constexpr float kDegreesToRadians = 0.017452007f;
    // The most bullets a magazine holds, whatever the tuning says: the refill walks them.
    static constexpr int32_t kMostBullets = 100000;
    int32_t maxBullets = 100;
    int32_t maxGrenades = 10;
    int32_t minBurst = 15;
    double interval = 1.0 / 15.0;
    double minReloadTime = 0.01;
    double maxReloadTime = 0.1;
    float range = 90.0f;
    float spread = 3.0f;
    float spreadFirst = 1.0f;
    float strength = 4.5f;
    float launchVelY = 2.5f;
    float launchVelZ = 35.0f;
    double shakeTime = 0.1;
    Vec3 shakeAngles{0.25f * kDegreesToRadians, 0.25f * kDegreesToRadians, 0.25f * kDegreesToRadians};
    double joltTime = 0.5;
    float joltAngle = 2.0f * kDegreesToRadians;
    static Mk4Tuning Read();
};

class AIWeaponMoritiaMk4 : public AIWeapon {
    PQ_DECLARE_CLASS(AIWeaponMoritiaMk4)
public:
    static constexpr const char* kFirstPersonModel = "AIModel_MoritiaMk4";
    static constexpr const char* kThirdPersonModel = "AIModel_MoritiaMk4_3rd";
    static constexpr const char* kMuzzleFlashResource = "MuzzleFlash_Resource_Mk4";
    static constexpr const char* kTracerResource = "MoritiaTracerFire_Resource_Mk4";
    static constexpr const char* kHUDNameKey = "HUD_WEAPONNAME_MORITIAMK4";
    static constexpr const char* kVentComponent = "MK4moritia_Child";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIWeaponMoritiaMk4";
    static constexpr int kVentCount = 5;
    // The spark where a round strikes a creature: its size, and how far short of the hit point
    // along the shot it stands.
    static constexpr float kHitFlashSize = 0.25f;
    static constexpr float kHitFlashPullBack = 0.1f;
    // Above this heat the counter pulses.
    static constexpr float kPulseHeat = 0.75f;
    // Below this heat the run's puffs start from it.
    static constexpr float kPuffFloor = 0.2f;
    static constexpr float kPuffStep = 0.1f;
    static constexpr double kPuffTime = 1.0;
    static constexpr float kMeterFadeRate = 10.0f;
    static constexpr float kGrenadeVolume = 0.9f;

    AIWeaponMoritiaMk4();
    ~AIWeaponMoritiaMk4() override;

    eAIWeaponType GetWeaponType() const override { return AIWT_MORITIA_MK4; }
    void TransferAmmoTo(AIWeaponHolder* holder) override;
    void CreateHUDSprites() override;
    bool IsLowAmmo() const override { return false; }
    bool ShouldPulseCounter() const override;
    float GetMinRange(int fireMode) const override;
    float GetMaxRange(int fireMode) const override;
    // -1 for the primary fire: its magazine never runs out for good.
    int32_t GetAmmo(int fireMode) const override;
    // The primary fire is ready while the magazine holds a bullet.
    bool IsReadyToFire(int fireMode) const override;
    void SetRandomAmmo() override;
    void UpdateHUD() override;
    void ShowWeaponName(const std::wstring& name) override;
    void HideWeaponName() override;
    int32_t GetAmmoType(int fireMode) const override;
    void RemoteFirePrimary() override;
    void RefillAmmo() override;
    bool IsObstructed() override;
    void StartReload() override;
    // The bullets are never short: the dry click is the grenades' alone.
    void UpdateDryFire(double now) override;

    void UpdateBounds() override;
    void BuildCollidables() override;
    // "AmmoGrenade" (clamped to 0 and the maximum), then the group "QUICKSAVE_AIWeaponMoritiaMk4"
    // with "m_BurstNum", "m_AmmoBullet", "m_LastLoadTime" and "m_bNeedToVent" in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Process() override;

    int32_t GetBullets() const { return m_Bullets; }
    int32_t GetGrenades() const { return m_Grenades; }
    void SetBullets(int32_t bullets) { m_Bullets = bullets; }
    void SetGrenades(int32_t grenades) { m_Grenades = grenades; }
    double GetLastLoadTime() const { return m_LastLoadTime; }
    bool GetNeedToVent() const { return m_NeedToVent; }
    float GetPuffLevel() const { return m_PuffLevel; }
    void SetPuffLevel(float level) { m_PuffLevel = level; }
    // The share of the magazine spent.
    float GetHeat() const;
    ParticleSystemMoritiaMk4Vent* GetVent(int index) const;
    HUDBar* GetHeatMeter() const { return m_HeatMeter; }
    AudioPlayable* GetVentPlayable() const { return m_VentSound.Get(); }
    AudioPlayable* GetShortVentPlayable() const { return m_ShortVentSound.Get(); }
    uint64_t GetThrowCount() const { return m_Throws; }
    // The hisses asked for after runs: the long one (fewer than half the bullets left) and the
    // short one (more than half, fewer than four fifths).
    uint64_t GetVentSoundCount(bool shortOne) const { return m_VentSoundCount[shortOne ? 1 : 0]; }

    static const Mk4Tuning& GetTuning();
    static AIWeaponClassData& SharedClassData();
    // The five vents' looks, "MoritiaMk4Vent_Resource" to "...Resource5": named once, at start-up
    // by the registrations, and bound whenever their resources are registered.
    static const std::array<ResourcePtr<ResourceParticleMoritiaMk4Vent>, kVentCount>& GetVentResources();
    // One round with the damage scale.
    void FirePrimary(float damageScale);
    // One grenade thrown.
    void FireGrenade();

protected:
    AIWeaponClassData& GetClassData() const override;
    bool WantsFire1() const override;
    bool WantsFire2() const override;
    int32_t GetMagazineMax() const override { return GetTuning().maxGrenades; }
    bool CanReload(AIWeaponHolder* holder) const override;
    void FinishReload(AIWeaponHolder* holder) override;
    bool RunFireBranches(double now) override;
    bool AdvanceClassMode(double now) override;
    void AfterTransitions(double now) override;
    void RunRemoteSimulation(double now) override;
    void Shoot(int fireMode, float damageScale) override { if (fireMode == 0) FirePrimary(damageScale); }
    const char* GetHUDNameKey() const override { return kHUDNameKey; }
    bool HasSecondaryAutoFire() const override { return true; }

private:
    // Before the wishes: the puffs of a run, the vents after it, the refill.
    void UpdateHeat(double now);
    void MakeVentSounds();
    void MakeMissingEffects();

    int32_t m_Bullets = 0;
    int32_t m_Grenades = 0;
    double m_LastLoadTime = 0.0;
    bool m_NeedToVent = false;
    float m_PuffLevel = 0.0f;
    std::array<LivePointer<ParticleSystemMoritiaMk4Vent>, kVentCount> m_Vents;
    ResourcePtr<ResourceSound> m_VentSoundResource;
    ResourcePtr<ResourceSound> m_ShortVentSoundResource;
    ProjectileSound m_VentSound;
    ProjectileSound m_ShortVentSound;
    HUDBar* m_HeatMeter = nullptr;
    PQVariableSet* m_QuickSave = nullptr;
    uint64_t m_Throws = 0;
    std::array<uint64_t, 2> m_VentSoundCount{};
};
