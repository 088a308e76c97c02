// AIWeaponRocket: the shoulder rocket launcher of the player and the soldiers. Its primary fire
// is a stream of unguided rockets whose interval shrinks from "DelayMax" to "DelayMin" over the
// first "SpeedupNum" rockets while the trigger is held. Holding the second fire sweeps the aim
// ray over bugs and locks up to "MaxNumber" of their rocket-target zones, each shown by a HUD
// lock sprite at its point; releasing it launches one homing rocket at every locked zone at once.
// Rockets leave a 5 x 5 grid of tubes, chosen by the rockets left. The rockets themselves are
// AIMissileRocket.
//
// Lock-on: in one sweep a slot keeps the first candidate whose zone no other slot holds, and
// each slot held counts once; locks are searched only while fewer are held than rockets are
// left, and a volley launches at most the rockets left (any further lock is dropped), so that
// the magazine never goes below nothing. The lock-on tone plays on while locks are held. A
// holder without an aim matrix (a soldier) sweeps along the weapon's own matrix.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "player/weapons/AIRocketTargetInfo.h"
#include "player/weapons/AIWeapon.h"
#include "player/weapons/ProjectileSound.h"

class ScreenSprite;

// The launcher's tuning ("TDS_RocketLauncher", ids 1264 and 1266 to 1278): counts of at least 0
// (the lock slots at most 64), times of no number 0, angles in radians and the four angle
// limits as their sines.
struct RocketLauncherTuning {
    static constexpr float kDegreesToRadians = 0.017452f;
    static constexpr int32_t kMostLockSlots = 64;
    int32_t maxRockets = 50;
    int32_t speedupNum = 5;
    double delayMax = 0.5;
    double delayMin = 0.2;
    double joltTime = 0.1;
    float joltAngle = 1.0f * kDegreesToRadians;
    int32_t maxNumber = 10;
    float maxRange = 100.0f;
    float sinMaxAngleX = 0.866f;
    float sinMaxAngleY = 0.866f;
    float sinShowAngleX = 0.342f;
    float sinShowAngleY = 0.1736f;
    double lockJoltTime = 0.25;
    float lockJoltAngle = 2.5f * kDegreesToRadians;
    static RocketLauncherTuning Read();
};

class AIWeaponRocket : public AIWeapon {
    PQ_DECLARE_CLASS(AIWeaponRocket)
public:
    static constexpr const char* kFirstPersonModel = "AIModel_RocketLauncher";
    static constexpr const char* kThirdPersonModel = "AIModel_RocketLauncher_3rd";
    static constexpr const char* kHUDNameKey = "HUD_WEAPONNAME_ROCKET_LAUNCHER";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIWeaponRocket";
    static constexpr int kLowAmmoValue = 1265;
    static constexpr int kMinDropValue = 1279;
    static constexpr int kMaxDropValue = 1280;

    AIWeaponRocket();
    ~AIWeaponRocket() override;

    eAIWeaponType GetWeaponType() const override { return AIWT_ROCKET_LAUNCHER; }
    void TransferAmmoTo(AIWeaponHolder* holder) override;
    void CreateHUDSprites() override;
    bool IsLowAmmo() const override { return IsAmmoBelowTuning(kLowAmmoValue); }
    float GetMinRange(int /*fireMode*/) const override { return 10.0f; }
    float GetMaxRange(int /*fireMode*/) const override { return GetTuning().maxRange; }
    int32_t GetAmmo(int /*fireMode*/) const override { return m_Ammo; }
    void SetRandomAmmo() override { m_Ammo = DrawTuningAmmo(kMinDropValue, kMaxDropValue); }
    void UpdateHUD() override;
    int32_t GetAmmoType(int /*fireMode*/) const override { return AIAT_ROCKET; }
    void RefillAmmo() override;
    bool IsObstructed() override;
    void StartReload() override;
    // No dry click while the second fire is held with rockets.
    void UpdateDryFire(double now) override;

    void UpdateBounds() override;
    // No collision shape; the lock slots, "MaxNumber" of them.
    void BuildCollidables() override;
    // "AmmoRocket" (lowered to "MaxRockets"), then "m_BurstNum" in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Process() override { RunModeCycle(); }

    // One rocket of the stream: its sound, the recoil, an unguided rocket, the stream counted.
    void FirePrimary(double now);
    // One rocket from the tube of the rockets left, at the slot's target.
    void LaunchRocket(const AIRocketTargetInfo& slot);
    // The sweep of one frame in the lock-on mode, and its end.
    void UpdateLockOn(double now);
    // A rocket at each locked zone (at most the rockets left); whether any left.
    bool LaunchLockedVolley(double now);

    // The tube of the rockets left after a shot, in the weapon's frame.
    static Vec3 TubePoint(int32_t rocketsLeft);
    // The stream's interval after the rockets fired so far in it.
    static double StreamInterval(int32_t fired, const RocketLauncherTuning& tuning);

    int32_t GetRockets() const { return m_Ammo; }
    void SetRockets(int32_t rockets) { m_Ammo = rockets; }
    int32_t GetLockSlotCount() const { return int32_t(m_TargetInfos.size()); }
    const AIRocketTargetInfo* GetLockSlot(int32_t i) const;
    int32_t GetLocksHeld() const;
    ScreenSprite* GetLockSprite(int32_t i) const;
    const ProjectileSound& GetLockOnSound() const { return m_LockOnSound; }
    uint64_t GetLaunchCount() const { return m_Launches; }
    static const RocketLauncherTuning& GetTuning();
    static void SetTuning(const RocketLauncherTuning& tuning);
    static AIWeaponClassData& SharedClassData();

protected:
    AIWeaponClassData& GetClassData() const override;
    bool WantsFire1() const override;
    // The lock-on mode is left by the sweep, not cut short by its own wish.
    bool WantsFire2() const override;
    int32_t GetMagazineMax() const override { return GetTuning().maxRockets; }
    void AddToMagazine(int32_t count) override { m_Ammo += count; }
    bool RunFireBranches(double now) override;
    bool AdvanceClassMode(double now) override;
    void BeforeTransitions(double now) override;
    const char* GetHUDNameKey() const override { return kHUDNameKey; }

private:
    // The aim: the holder's view, else the weapon's own frame.
    const Matrix44& AimMatrix() const;
    void SearchSlot(size_t slot, const Matrix44& aim, int32_t& held);
    void DropLocks();
    void HideLockSprite(size_t i);

    int32_t m_Ammo = 0;
    ProjectileSound m_LockOnSound;
    std::vector<std::unique_ptr<AIRocketTargetInfo>> m_TargetInfos;
    std::vector<ScreenSprite*> m_LockSprites;
    uint64_t m_Launches = 0;
};
