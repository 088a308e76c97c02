// AIWeaponMoritiaMk2Shotgun: the Mk2 rifle with a shotgun under its barrel. The primary trigger
// fires the rifle: single bullets at a fixed rate, in bursts with a pause between them, the
// first bullet of each burst tighter than the rest. The secondary trigger fires the shotgun: one
// blast of up to ten pellets (hit-scan rays) taken from the same magazine, with a kick of the
// view. Everything else is the weapon base's standard mode cycle.
#pragma once

#include <cstdint>

#include "core/LivePointer.h"
#include "player/weapons/AIWeapon.h"

class ParticleSystemShotgunMuzzleFlash;

// The Mk2 shotgun's tuning ("TDS_MoritiaMk2Shotgun"), converted: the rifle's fire as every
// rifle's, the blast's pellets at least 1 (a magazine's blasts divide by them) and at most
// kMaxPellets, angles in radians.
struct Mk2ShotgunTuning {
    static constexpr float kDegreesToRadians = 0.017452007f;
    static constexpr int32_t kMaxPellets = 256;
    int32_t maxNumber = 100;
    BulletFireTuning primary;
    int32_t numBullets = 10;
    float blastRange = 25.0f;
    float blastSpread = 5.0f;
    float blastStrength = 5.0f;
    double joltTime = 0.5;
    float joltAngle = 2.0f * kDegreesToRadians;

    // Reads the values by id now (1124 to 1142).
    static Mk2ShotgunTuning Read();
    // The same conversion from the raw values of ids 1124 to 1142, in id order.
    static Mk2ShotgunTuning FromValues(const float* values);
};

class AIWeaponMoritiaMk2Shotgun : public AIWeapon {
    PQ_DECLARE_CLASS(AIWeaponMoritiaMk2Shotgun)
public:
    static constexpr const char* kFirstPersonModel = "AIModel_MoritiaMk2Shotgun";
    static constexpr const char* kThirdPersonModel = "AIModel_MoritiaMk2Shotgun_3rd";
    static constexpr const char* kMuzzleFlashResource = "MuzzleFlash_Resource_Mk2_Carbine_And_ShotGun";
    static constexpr const char* kTracerResource = "MoritiaTracerFire_Resource_shotgunMk2";
    static constexpr const char* kBlastFlashResource = "MoritiaMuzzleFlash_Resource_Shotgun";
    static constexpr const char* kHUDNameKey = "HUD_WEAPONNAME_MORITIAMK2_SHOTGUN";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIWeaponMoritiaMk2Shotgun";
    static constexpr int kLowAmmoValue = 1125;
    static constexpr int kMinBulletsValue = 1143;
    static constexpr int kMaxBulletsValue = 1144;

    // The models by name, the sounds of the current effect resource, a full magazine, shown.
    AIWeaponMoritiaMk2Shotgun();
    // The blast's flash goes with it (the base deletes the muzzle flash and the tracer).
    ~AIWeaponMoritiaMk2Shotgun() override;

    eAIWeaponType GetWeaponType() const override { return AIWT_MORITIA_MK2_SHOTGUN; }
    void TransferAmmoTo(AIWeaponHolder* holder) override { GiveAmmoTo(holder, AIAT_BULLET, m_Ammo); }
    void CreateHUDSprites() override;
    bool IsLowAmmo() const override;
    float GetMinRange(int fireMode) const override;
    float GetMaxRange(int fireMode) const override;
    // 0: the magazine; 1: the blasts left (a last blast may have fewer pellets).
    int32_t GetAmmo(int fireMode) const override;
    float GetFireInterval(int /*fireMode*/) const override { return float(GetTuning().primary.interval); }
    void SetRandomAmmo() override;
    void UpdateHUD() override;
    int32_t GetAmmoType(int /*fireMode*/) const override { return AIAT_BULLET; }
    void RemoteFirePrimary() override;
    void RemoteFireSecondary() override { FireSecondary(0.0f); }
    void RefillAmmo() override;
    bool IsObstructed() override;
    void StartReload() override;

    // The base's, then the sounds sit at the muzzle.
    void UpdateBounds() override;
    // The muzzle flash, the tracer and the blast's flash, when missing; the world model when
    // none is shown yet.
    void BuildCollidables() override;
    // "AmmoBullet" (clamped to 0 and the magazine's maximum), then "m_BurstNum" in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Process() override { RunModeCycle(); }

    // One rifle bullet (fire mode 0; the blast for 1) with the damage scale.
    void Shoot(int fireMode, float damageScale) override;
    // The blast: min(NumBullets, magazine) pellets from one unit in front of the eye, the blast's
    // flash and the kick; a player on this machine spends the pellets.
    void FireSecondary(float damageScale);

    void SetAmmo(int32_t ammo) { m_Ammo = ammo; }
    int32_t GetMaxAmmo() const { return GetTuning().maxNumber; }
    ParticleSystemShotgunMuzzleFlash* GetBlastFlash() const;
    // For tests: the mode alone.
    void ForceModeForTest(eAIWeapMode mode) { SetModeDirect(mode); }
    // The class's converted tuning, read by its first instance; a test may put other values.
    static const Mk2ShotgunTuning& GetTuning();
    static void SetTuning(const Mk2ShotgunTuning& tuning);
    // The class's shared data (its prompts and animation sets).
    static AIWeaponClassData& ClassData();

protected:
    AIWeaponClassData& GetClassData() const override;
    bool WantsFire1() const override;
    bool WantsFire2() const override;
    int32_t GetMagazineMax() const override { return GetTuning().maxNumber; }
    void AddToMagazine(int32_t count) override { m_Ammo += count; }
    bool RunFireBranches(double now) override;
    void RunRemoteSimulation(double now) override;
    const char* GetHUDNameKey() const override { return kHUDNameKey; }

private:
    int32_t m_Ammo = 0;
    LivePointer<ParticleSystemShotgunMuzzleFlash> m_BlastFlash;
};
