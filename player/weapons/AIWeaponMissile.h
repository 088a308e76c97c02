// AIWeaponMissile: the shoulder missile launcher. Fired from the hip it launches an unguided
// AIMissileMissile; raised into its aiming stance (MODE12, INHAND2, MODE21, with a zoomed
// view) it launches a missile that it keeps guiding onto its own line of aim until the stance
// is left (the missile then flies on along the heading it has) or the missile is gone. One
// missile flies at a time, from a small magazine. Asking for the second fire toggles the
// stance; a reload asked in the stance lowers the launcher first and follows in hand.
//
// Kept pointers: the current missile is a live pointer with a type test.
#pragma once

#include <cstdint>

#include "core/LivePointer.h"
#include "player/weapons/AIWeapon.h"
#include "player/weapons/ProjectileSound.h"

class AIMissileMissile;

// The launcher's tuning ("TDS_MissileLauncher" 1292 and 1293): the magazine, at least 0; the
// zoom factor, at least 1.
struct MissileLauncherTuning {
    int32_t maxMissiles = 2;
    float zoomFactor = 1.5f;
    static MissileLauncherTuning Read();
};

class AIWeaponMissile : public AIWeapon {
    PQ_DECLARE_CLASS(AIWeaponMissile)
public:
    static constexpr const char* kFirstPersonModel = "AIModel_MissileLauncher";
    static constexpr const char* kThirdPersonModel = "AIModel_MissileLauncher_3rd";
    static constexpr const char* kHUDNameKey = "HUD_WEAPONNAME_MISSILE_LAUNCHER";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIWeaponMissile";

    AIWeaponMissile();
    ~AIWeaponMissile() override;

    // A full magazine, no reload owed, no missile in flight.
    void OnLevelStart();

    eAIWeaponType GetWeaponType() const override { return AIWT_MISSILE_LAUNCHER; }
    void TransferAmmoTo(AIWeaponHolder* holder) override;
    void CreateHUDSprites() override;
    void GetViewZoom(ViewZoomRecord& out, bool unzoomed) const override;
    bool IsLowAmmo() const override { return false; }
    float GetMinRange(int /*fireMode*/) const override { return 10.0f; }
    float GetMaxRange(int /*fireMode*/) const override { return 100.0f; }
    int32_t GetAmmo(int /*fireMode*/) const override { return m_Missiles; }
    void UpdateHUD() override;
    int32_t GetAmmoType(int /*fireMode*/) const override { return AIAT_MISSILE; }
    // The magazine filled; the dry clicks stay as they were.
    void RefillAmmo() override { OnLevelStart(); }
    bool IsObstructed() override;
    void StartReload() override;
    // No dry click while a missile flies.
    void UpdateDryFire(double now) override;

    void UpdateBounds() override;
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Process() override { RunModeCycle(); }

    // The missile it guides exploded or went: none now, the guidance tone stopped.
    void OnMissileGone(AIMissileMissile* missile);
    // One missile from the launcher's mouth along its forward axis, guided in the stance.
    void LaunchMissile();

    int32_t GetMissiles() const { return m_Missiles; }
    void SetMissiles(int32_t missiles) { m_Missiles = missiles; }
    bool IsReloadPending() const { return m_ReloadPending; }
    AIMissileMissile* GetCurrentMissile() const { return m_Missile.Get(); }
    const ProjectileSound& GetGuidanceTone() const { return m_GuidanceTone; }
    static const MissileLauncherTuning& GetTuning();
    static void SetTuning(const MissileLauncherTuning& tuning);
    static AIWeaponClassData& SharedClassData();

protected:
    AIWeaponClassData& GetClassData() const override;
    bool WantsFire1() const override;
    bool WantsFire2() const override { return GetDesiredMode() == AIWEAPMODE_FIRE2; }
    int32_t GetMagazineMax() const override { return GetTuning().maxMissiles; }
    void AddToMagazine(int32_t count) override { m_Missiles += count; }
    bool HasPendingReload() const override { return m_ReloadPending; }
    bool RunFireBranches(double now) override;
    bool AdvanceClassMode(double now) override;
    const char* GetHUDNameKey() const override { return kHUDNameKey; }

private:
    void PlaySwitch(ProjectileSound& sound);
    void LetMissileGo();

    ProjectileSound m_ModeSwitch1;
    ProjectileSound m_ModeSwitch2;
    ProjectileSound m_GuidanceTone;
    int32_t m_Missiles = 0;
    bool m_ReloadPending = false;
    LivePointer<AIMissileMissile> m_Missile;
    PQVariableSet* m_QuickSave = nullptr;
};
