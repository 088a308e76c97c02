// AIWeaponShotgun: the heavy pump shotgun. Shells, one a primary shot and four a secondary one;
// each shot is a fan of pellets (rays whose soft piercing falls off linearly with distance, to
// nothing at the fan's range) and a cone blast in front of the muzzle that strikes everything
// inside the cone, harder the nearer it stands. No fire rate and no bursts: a shot lasts its
// animation. A remote copy shows the flash, plays the report and casts its pellets for their
// effect alone, and leaves the blast to the machine that fired. The one weapon that shares its
// shells: picking up a second one gives its shells and leaves it full.
#pragma once

#include <cstdint>

#include "core/LivePointer.h"
#include "player/weapons/AIWeapon.h"

class ParticleSystemShotgunMuzzleFlash;

// The heavy shotgun's tuning ("TDS_Shotgun"), converted: shells a shot and the magazine at
// least 1, pellets within 0 and kMaxRayTests, angles in radians (by 0.017452007).
struct ShotgunTuning {
    static constexpr float kDegreesToRadians = 0.017452007f;
    // A data-given pellet count is bounded: each is a world query.
    static constexpr int32_t kMaxRayTests = 256;
    struct Fire {
        int32_t numberShells = 1;
        int32_t numberRayTests = 16;
        float rayTestRange = 40.0f;
        float rayTestSpread = 10.0f;
        float rayTestStrength = 10.0f;
        float blastRange = 40.0f;
        float blastAngle = 15.0f * kDegreesToRadians;
        float blastStrength = 50.0f;
        double joltTime = 0.5;
        float joltAngle = 2.0f * kDegreesToRadians;
    };
    int32_t maxShells = 16;
    Fire fire[2];  // primary, secondary

    // Reads the values by id now (1220 to 1241).
    static ShotgunTuning Read();
    // The same conversion from the raw values of ids 1220 to 1241, in id order.
    static ShotgunTuning FromValues(const float* values);
};

class AIWeaponShotgun : public AIWeapon {
    PQ_DECLARE_CLASS(AIWeaponShotgun)
public:
    static constexpr const char* kFirstPersonModel = "AIModel_Shotgun";
    static constexpr const char* kThirdPersonModel = "AIModel_Shotgun_3rd";
    static constexpr const char* kFlashResource = "MoritiaMuzzleFlash_Resource_Shotgun";
    static constexpr const char* kFlashComponent = "Object02_Child";
    static constexpr const char* kHUDNameKey = "HUD_WEAPONNAME_SHOTGUN";
    static constexpr int kLowAmmoValue = 1221;
    static constexpr int kMinShellsValue = 1242;
    static constexpr int kMaxShellsValue = 1243;

    // The models by name, the sounds of the current effect resource, a full magazine, shown.
    AIWeaponShotgun();
    // The flash goes with it.
    ~AIWeaponShotgun() override;

    eAIWeaponType GetWeaponType() const override { return AIWT_HEAVY_SHOTGUN; }
    void TransferAmmoTo(AIWeaponHolder* holder) override { GiveAmmoTo(holder, AIAT_SHOTGUN, m_Shells); }
    // The holder takes what fits of the shells; the weapon keeps them all.
    bool ShareAmmoWith(AIWeaponHolder* holder) override;
    // The flash attached (to the first-person model's barrel, or to the weapon), and the
    // player's three sprites.
    void CreateHUDSprites() override;
    bool IsLowAmmo() const override;
    float GetMinRange(int fireMode) const override;
    float GetMaxRange(int fireMode) const override;
    // Shots left of the fire mode.
    int32_t GetAmmo(int fireMode) const override;
    void SetRandomAmmo() override;
    void UpdateHUD() override;
    int32_t GetAmmoType(int /*fireMode*/) const override { return AIAT_SHOTGUN; }
    void RemoteFirePrimary() override { FirePrimary(0.0f); }
    void RemoteFireSecondary() override { FireSecondary(0.0f); }
    void RefillAmmo() override;
    bool IsObstructed() override;
    void StartReload() override;

    // The base's, then the sounds sit at the muzzle.
    void UpdateBounds() override;
    // The flash, when missing; the world model when none is shown yet.
    void BuildCollidables() override;
    // "AmmoShells" (clamped to 0 and the maximum); no quick-save group of its own.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Process() override { RunModeCycle(); }

    // The shots: the flash (variant 0 or 2), the report, the pellets and the blast; a player on
    // this machine spends the shells and feels the jolt. A damage scale of 0 is a remote copy's
    // shot: its pellets strike for nothing and it makes no blast.
    void FirePrimary(float damageScale);
    void FireSecondary(float damageScale);
    // The fire mode's pellets, then (for a scale above 0) its cone blast.
    void FireBlast(int fireMode, float damageScale);

    int32_t GetShells() const { return m_Shells; }
    void SetShells(int32_t shells) { m_Shells = shells; }
    int32_t GetMaxShells() const { return GetTuning().maxShells; }
    ParticleSystemShotgunMuzzleFlash* GetFlash() const;
    // For tests: the mode alone.
    void ForceModeForTest(eAIWeapMode mode) { SetModeDirect(mode); }
    // The class's converted tuning, read by its first instance.
    static const ShotgunTuning& GetTuning();
    // The class's shared data (its prompts and animation sets).
    static AIWeaponClassData& ClassData();

protected:
    AIWeaponClassData& GetClassData() const override;
    bool WantsFire1() const override;
    bool WantsFire2() const override;
    int32_t GetMagazineMax() const override { return GetTuning().maxShells; }
    void AddToMagazine(int32_t count) override { m_Shells += count; }
    // The shells, not the shots (a shot of several shells would count a part-filled magazine
    // as full).
    bool CanReload(AIWeaponHolder* holder) const override;
    void FinishReload(AIWeaponHolder* holder) override;
    bool RunFireBranches(double now) override;
    const char* GetHUDNameKey() const override { return kHUDNameKey; }

private:
    // The flash made when missing and attached where it shows: the first-person model's barrel
    // component for the player, the weapon's matrix otherwise. Done again before each start,
    // since the model and so the component's matrix may have changed since the last.
    void AttachFlash();
    // Spends the fire mode's shells and jolts the camera, for a player on this machine.
    void SpendAndJolt(int fireMode);

    int32_t m_Shells = 0;
    LivePointer<ParticleSystemShotgunMuzzleFlash> m_Flash;
};
