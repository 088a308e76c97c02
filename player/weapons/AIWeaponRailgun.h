// AIWeaponRailgun: the heavy single-shot rifle. A shot is a straight beam that ends at the first
// terrain on its line (which takes the beam's damage), pierces every bullet-collidable object
// before it (each takes the beam's damage once), and lays a row of delayed blasts along it, each
// a little later than the one before, so that they run out from the muzzle. The second trigger
// drives a two-stage sight: each press raises the magnification a stage, the third lowers it;
// a reload, a stow or a throw wished for while zoomed lowers the sight first. The slugs are
// reloaded from the holder's reserve; a soldier's railgun spends none.
//
// The beam's look is five quad systems along it, a star at the muzzle twice and two impact
// effects at every object pierced and at the end; the impacts hang on a ring of twenty anchors
// that all railguns share, so an anchor is used again after twenty further impacts.
#pragma once

#include <array>
#include <cstdint>

#include "player/weapons/AIWeapon.h"
#include "player/weapons/ProjectileSound.h"

class ParticleSystemShotgunMuzzleFlash;
class ResourceParticleGeneric;
class ResourceParticleSimple3D;

// The railgun's tuning ("TDS_Railgun", ids 1244 to 1261), converted: a slug maximum of at least
// 0, blasts spaced at least 0.1 m apart, no negative times, angles in radians.
struct RailgunTuning {
    static constexpr float kDegreesToRadians = 0.017452007f;
    // Blasts closer than this would pile up (none or a negative spacing never ended the row).
    static constexpr float kLeastSpacing = 0.1f;
    int32_t maxSlugs = 10;
    float range = 100.0f;
    float spread = 1.0f;
    float strength = 100.0f;
    float blastStrength = 50.0f;
    float hotSpot = 1.0f;
    float falloff = 10.0f;
    float spacing = 5.0f;
    double timeDelay = 0.05;
    float stage1 = 2.0f;
    float stage2 = 5.0f;
    // The recoil at zoom stages 0, 1 and 2: its length and its angle.
    std::array<double, 3> joltTime{0.1, 0.1, 0.1};
    std::array<float, 3> joltAngle{0.25f * kDegreesToRadians, 0.25f * kDegreesToRadians, 0.25f * kDegreesToRadians};
    static RailgunTuning FromValues(const float* values);
    static RailgunTuning Read();
};

class AIWeaponRailgun : public AIWeapon {
    PQ_DECLARE_CLASS(AIWeaponRailgun)
public:
    static constexpr const char* kFirstPersonModel = "AIModel_Railgun";
    static constexpr const char* kThirdPersonModel = "AIModel_Railgun_3rd";
    static constexpr const char* kHUDNameKey = "HUD_WEAPONNAME_RAILGUN";
    static constexpr const char* kFlashComponent = "raildriver_Child";
    static constexpr const char* kFlashResource = "MoritiaMuzzleFlash_Resource_Shotgun";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIWeaponRailgun";
    static constexpr int kLowAmmoValue = 1245;
    static constexpr int kAnchorCount = 20;
    // The beam's and the muzzle star's looks, and the two impacts'.
    static constexpr int kLookCount = 7;
    static constexpr int kImpactCount = 2;
    // The beam's systems: the two twirls, the two profiles and the beam, in that order.
    static constexpr int kBeamSystems = 5;
    // The segments' length along the beam.
    static constexpr float kSegmentLength = 4.0f;
    // The most segments a beam is drawn with, whatever its length.
    static constexpr int kMostSegments = 1000;
    // The most blasts one shot lays, whatever its tuning.
    static constexpr int kMostBlasts = 1000;

    AIWeaponRailgun();
    ~AIWeaponRailgun() override;

    eAIWeaponType GetWeaponType() const override { return AIWT_RAILGUN; }
    void TransferAmmoTo(AIWeaponHolder* holder) override { GiveAmmoTo(holder, AIAT_SLUG, m_Ammo); }
    void CreateHUDSprites() override;
    void GetViewZoom(ViewZoomRecord& out, bool unzoomed) const override;
    bool IsLowAmmo() const override { return IsAmmoBelowTuning(kLowAmmoValue); }
    float GetMinRange(int fireMode) const override;
    float GetMaxRange(int) const override;
    int32_t GetAmmo(int) const override { return m_Ammo; }
    void SetRandomAmmo() override { m_Ammo = DrawTuningAmmo(1262, 1263); }
    void UpdateHUD() override;
    int32_t GetAmmoType(int) const override { return AIAT_SLUG; }
    void RemoteFirePrimary() override { Fire(0.0f); }
    void RemoteFireSecondary() override { Fire(0.0f); }
    void RefillAmmo() override;
    bool IsObstructed() override;
    void StartReload() override;

    void UpdateBounds() override;
    // The shotgun flash it carries (made once, beside the weapon); no collision shape.
    void BuildCollidables() override;
    // "AmmoSlugs" (clamped to 0 and the maximum), then the group "QUICKSAVE_AIWeaponRailgun"
    // with "m_bDesReload", "m_ZoomStage", "m_ModeStartZoom" and "m_ModeEndZoom" in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Process() override { RunModeCycle(); }

    // One shot with the damage factor (1 for this machine's, 0 for another machine's copy).
    void Fire(float damage);
    // The beam's effects from the origin to the end.
    void SpawnBeamEffects(const Vec3& origin, const Vec3& end);
    // Two impact systems on the next anchor of the ring, at the point along the direction.
    static void SpawnHitEffect(const Vec3& position, const Vec3& direction);
    static const Matrix44& GetAnchor(int index);
    static int GetNextAnchor();

    int32_t GetSlugs() const { return m_Ammo; }
    void SetSlugs(int32_t slugs) { m_Ammo = slugs; }
    int GetZoomStage() const { return m_ZoomStage; }
    bool GetReloadAfterZoomOut() const { return m_DesReload; }
    ParticleSystemShotgunMuzzleFlash* GetFlash() const;
    uint64_t GetShotCount() const { return m_Shots; }
    // The blasts the last shot laid, and the segments of its beam.
    int GetLastBlastCount() const { return m_LastBlasts; }
    int GetLastSegmentCount() const { return m_LastSegments; }

    static const RailgunTuning& GetTuning();
    static AIWeaponClassData& SharedClassData();
    // The looks "Simple3DResource_RailGunTwirl" ... "...MuzzleFlash2" and the impacts
    // "ParticleGeneric_Resource_RailGun_Hit_1"/"_2": named once, at start-up by the
    // registrations, and bound whenever their resources are registered.
    static const std::array<ResourcePtr<ResourceParticleSimple3D>, kLookCount>& GetBeamLooks();
    static const std::array<ResourcePtr<ResourceParticleGeneric>, kImpactCount>& GetImpactEffects();
    // The muzzle star's petal quad before its turn: the outer pair first. All railguns share it;
    // each petal sets the outer pair's height again.
    static const std::array<Vec3, 4>& GetPetalCorners() { return s_PetalCorners; }

protected:
    AIWeaponClassData& GetClassData() const override;
    bool WantsFire1() const override { return GetDesiredMode() == AIWEAPMODE_FIRE1 && m_Ammo >= 1; }
    bool WantsFire2() const override { return GetDesiredMode() == AIWEAPMODE_FIRE2; }
    int32_t GetMagazineMax() const override { return GetTuning().maxSlugs; }
    void AddToMagazine(int32_t count) override { m_Ammo += count; }
    bool HasPendingReload() const override { return m_DesReload; }
    bool HasPrimaryAutoFire() const override { return false; }
    bool RunFireBranches(double now) override;
    bool AdvanceClassMode(double now) override;
    const char* GetHUDNameKey() const override { return kHUDNameKey; }

private:
    void PlayZoom(bool in);
    void AttachFlash();
    void BuildBeam(const Vec3& origin, const Vec3& end);
    void SpawnMuzzleStar(const ResourcePtr<ResourceParticleSimple3D>& resource);

    int32_t m_Ammo = 0;
    bool m_DesReload = false;
    int m_ZoomStage = 0;
    float m_ModeStartZoom = 1.0f;
    float m_ModeEndZoom = 1.0f;
    ResourcePtr<ResourceSound> m_ZoomInSound;
    ResourcePtr<ResourceSound> m_ZoomOutSound;
    ProjectileSound m_ZoomInPlayable;
    ProjectileSound m_ZoomOutPlayable;
    LivePointer<ParticleSystemShotgunMuzzleFlash> m_Flash;
    PQVariableSet* m_QuickSave = nullptr;
    uint64_t m_Shots = 0;
    int m_LastBlasts = 0;
    int m_LastSegments = 0;

    static std::array<Vec3, 4> s_PetalCorners;
};
