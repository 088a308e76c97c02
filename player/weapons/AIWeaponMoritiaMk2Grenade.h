// AIWeaponMoritiaMk2Grenade: the Mk2 rifle with the grenade launcher under its barrel. Its
// primary fire is a bursting hit-scan rifle fire on a magazine of bullets; its secondary fire
// lobs an AIMissileMoritiaMk2Grenade from a separate count of grenades, 5 % into the "Fire2"
// animation (a frame that passes the whole mode launches none). Everything else is the weapon
// base's standard mode cycle. A soldier's launcher never spends; the player's loses a bullet a
// shot and a grenade a launch. Walked over, it gives its bullets and grenades and goes only
// when nothing of either is left in it.
#pragma once

#include <cstdint>

#include "player/weapons/AIWeapon.h"

// The launcher's tuning ("TDS_MoritiaMk2Grenade", ids 1145 to 1162), converted: counts of at
// least 1 (maxima of at least 0), a fire rate of at least 0.001 a second, angles in radians.
struct LauncherTuning {
    static constexpr float kDegreesToRadians = 0.017452f;
    int32_t maxNumber = 100;
    int32_t numGrenades = 5;
    // The rifle's fire.
    BulletFireTuning rifle{5, 0.2, 0.1, 100.0f, 5.0f, 1.0f, 5.0f, 0.1, {}};
    float launchVelY = 2.5f;
    float launchVelZ = 25.0f;
    double joltTime = 0.5;
    float joltAngle = 0.0f;
    static LauncherTuning Read();
};

class AIWeaponMoritiaMk2Grenade : public AIWeapon {
    PQ_DECLARE_CLASS(AIWeaponMoritiaMk2Grenade)
public:
    static constexpr const char* kFirstPersonModel = "AIModel_MoritiaMk2Grenade";
    static constexpr const char* kThirdPersonModel = "AIModel_MoritiaMk2Grenade_3rd";
    static constexpr const char* kMuzzleFlashResource = "MuzzleFlash_Resource_Mk2_Grenade";
    static constexpr const char* kTracerResource = "MoritiaTracerFire_Resource_grenadeMk2";
    static constexpr const char* kHUDNameKey = "HUD_WEAPONNAME_MORITIAMK2_GRENADE";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIWeaponMoritiaMk2Grenade";
    static constexpr int kLowAmmoValue = 1146;
    // The grenade leaves this far into the "Fire2" variant.
    static constexpr double kLaunchFraction = 0.05;
    static constexpr float kGrenadeMaxRange = 25.0f;

    AIWeaponMoritiaMk2Grenade();
    ~AIWeaponMoritiaMk2Grenade() override;

    eAIWeaponType GetWeaponType() const override { return AIWT_MORITIA_MK2_GRENADE; }
    void TransferAmmoTo(AIWeaponHolder* holder) override;
    void CreateHUDSprites() override { CreateRifleHUDSprites(736); }
    bool IsLowAmmo() const override;
    float GetMinRange(int fireMode) const override;
    float GetMaxRange(int fireMode) const override;
    int32_t GetAmmo(int fireMode) const override;
    float GetFireInterval(int fireMode) const override;
    void SetRandomAmmo() override;
    void UpdateHUD() override;
    int32_t GetAmmoType(int fireMode) const override { return fireMode == 0 ? AIAT_BULLET : AIAT_NONE; }
    void RemoteFirePrimary() override { Shoot(0, 0.0f); }
    void RefillAmmo() override;
    bool IsObstructed() override;
    void StartReload() override;

    void UpdateBounds() override;
    void BuildCollidables() override;
    // "BulletAmmo" and "GrenadeAmmo" (each clamped to 0 and its maximum), then "m_BurstNum" in
    // quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Process() override { RunModeCycle(); }

    int32_t GetBullets() const { return m_Bullets; }
    int32_t GetGrenades() const { return m_Grenades; }
    void SetBullets(int32_t bullets) { m_Bullets = bullets; }
    void SetGrenades(int32_t grenades) { m_Grenades = grenades; }
    static const LauncherTuning& GetTuning();
    // The class's shared data (its animation sets).
    static AIWeaponClassData& SharedClassData();
    // One rifle shot with the damage scale (the rifle has its primary fire only).
    void Shoot(int fireMode, float damageScale) override;
    // One grenade lobbed from the launcher.
    void LaunchGrenade();
    uint64_t GetLaunchCount() const { return m_Launches; }

protected:
    AIWeaponClassData& GetClassData() const override;
    bool WantsFire1() const override;
    bool WantsFire2() const override;
    int32_t GetMagazineMax() const override { return GetTuning().maxNumber; }
    void AddToMagazine(int32_t count) override { m_Bullets += count; }
    bool CanReload(AIWeaponHolder* holder) const override;
    void FinishReload(AIWeaponHolder* holder) override;
    bool RunFireBranches(double now) override;
    void AfterTransitions(double now) override;
    void RunRemoteSimulation(double now) override;
    const char* GetHUDNameKey() const override { return kHUDNameKey; }

private:
    int32_t m_Bullets = 0;
    int32_t m_Grenades = 0;
    uint64_t m_Launches = 0;
};
