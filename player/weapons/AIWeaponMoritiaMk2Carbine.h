// AIWeaponMoritiaMk2Carbine: the automatic rifle of the player and the soldiers. Bullets, two
// automatic hit-scan fire modes on one magazine (a primary fire and a faster, shorter-ranged
// secondary fire), each with optional bursts and a camera shake, a muzzle flash and a tracer.
// Everything else is the weapon base's standard mode cycle. A soldier's carbine never spends
// its magazine; the player's loses one bullet a shot.
#pragma once

#include <cstdint>

#include "player/weapons/AIWeapon.h"

// The carbine's tuning ("TDS_MoritiaMk2Carbine"), converted: counts of at least 1, rates of at
// least 0.001 a second, a magazine of at least 0, angles in radians (by 0.017452).
struct CarbineTuning {
    static constexpr float kDegreesToRadians = 0.017452f;
    using Fire = BulletFireTuning;
    int32_t maxNumber = 150;
    Fire fire[2];  // primary, secondary

    // Reads the values by id now (1194 to 1217).
    static CarbineTuning Read();
    // The same conversion from the raw values of ids 1194 to 1217, in id order.
    static CarbineTuning FromValues(const float* values);
};

class AIWeaponMoritiaMk2Carbine : public AIWeapon {
    PQ_DECLARE_CLASS(AIWeaponMoritiaMk2Carbine)
public:
    static constexpr const char* kFirstPersonModel = "AIModel_MoritiaMk2Carbine";
    static constexpr const char* kThirdPersonModel = "AIModel_MoritiaMk2Carbine_3rd";
    static constexpr const char* kMuzzleFlashResource = "MuzzleFlash_Resource_Mk2_Carbine_And_ShotGun";
    static constexpr const char* kTracerResource = "MoritiaTracerFire_Resource_carbineMk2";
    static constexpr const char* kHUDNameKey = "HUD_WEAPONNAME_MORITIAMK2_CARBINE";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIWeaponMoritiaMk2Carbine";
    static constexpr int kLowAmmoValue = 1195;
    static constexpr int kMinBulletsValue = 1218;
    static constexpr int kMaxBulletsValue = 1219;

    // The models by name, the sounds of the current effect resource, a full magazine, shown.
    AIWeaponMoritiaMk2Carbine();
    // The muzzle flash and the tracer go with it (the base deletes them).
    ~AIWeaponMoritiaMk2Carbine() override;

    eAIWeaponType GetWeaponType() const override { return AIWT_MORITIA_MK2_CARBINE; }
    void TransferAmmoTo(AIWeaponHolder* holder) override { GiveAmmoTo(holder, AIAT_BULLET, m_Ammo); }
    void CreateHUDSprites() override;
    bool IsLowAmmo() const override;
    float GetMinRange(int fireMode) const override;
    float GetMaxRange(int fireMode) const override;
    int32_t GetAmmo(int /*fireMode*/) const override { return m_Ammo; }
    float GetFireInterval(int fireMode) const override;
    void SetRandomAmmo() override;
    void UpdateHUD() override;
    int32_t GetAmmoType(int fireMode) const override { return fireMode == 0 ? AIAT_BULLET : AIAT_NONE; }
    void RemoteFirePrimary() override;
    void RemoteFireSecondary() override;
    void RefillAmmo() override;
    bool IsObstructed() override;
    void StartReload() override;

    // The base's, then the sounds sit at the muzzle.
    void UpdateBounds() override;
    // The muzzle flash and the tracer, when missing; the world model when none is shown yet.
    void BuildCollidables() override;
    // "AmmoBullet" (clamped to 0 and the magazine's maximum), then "m_BurstNum" in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Process() override { RunModeCycle(); }

    void SetAmmo(int32_t ammo) { m_Ammo = ammo; }
    // For tests: the mode alone.
    void ForceModeForTest(eAIWeapMode mode) { SetModeDirect(mode); }
    // The class's converted tuning, read by its first instance.
    static const CarbineTuning& GetTuning();
    // The magazine's maximum.
    int32_t GetMaxAmmo() const { return GetTuning().maxNumber; }
    // One shot of the fire mode (0 primary, 1 secondary) with the damage scale.
    void Shoot(int fireMode, float damageScale) override;

protected:
    AIWeaponClassData& GetClassData() const override;
    bool WantsFire1() const override;
    bool WantsFire2() const override;
    int32_t GetMagazineMax() const override { return GetTuning().maxNumber; }
    void AddToMagazine(int32_t count) override { m_Ammo += count; }
    bool RunFireBranches(double now) override;
    void RunRemoteSimulation(double now) override;
    const char* GetHUDNameKey() const override { return kHUDNameKey; }
    bool HasSecondaryAutoFire() const override { return true; }

private:
    int32_t m_Ammo = 0;
};
