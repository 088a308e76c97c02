// AIWeaponMoritiaMk2Zoom: the Mk2 rifle with a magnifying sight. The secondary trigger does not
// fire: it raises the sight (the view zooms in over the raising animation) and, pressed again,
// lowers it. Unzoomed, the primary trigger fires the rifle's bullets; zoomed, the slower,
// longer-ranged, harder-hitting zoomed bullets. A reload asked for while zoomed first lowers the
// sight and then reloads. The stages are modes: INHAND (unzoomed), MODE12 (the sight rising),
// INHAND2 (zoomed; its shots in FIRE2), MODE21 (the sight lowering).
#pragma once

#include <cstdint>

#include "player/weapons/AIWeapon.h"

// The zoom rifle's tuning ("TDS_MoritiaMk2Zoom"), converted as every rifle's fire, and the
// sight's magnification (at least 1).
struct Mk2ZoomTuning {
    int32_t maxNumber = 100;
    BulletFireTuning fire[2];  // unzoomed, zoomed
    float zoomFactor = 3.0f;

    // Reads the values by id now (1167 to 1191).
    static Mk2ZoomTuning Read();
    // The same conversion from the raw values of ids 1167 to 1191, in id order.
    static Mk2ZoomTuning FromValues(const float* values);
};

class AIWeaponMoritiaMk2Zoom : public AIWeapon {
    PQ_DECLARE_CLASS(AIWeaponMoritiaMk2Zoom)
public:
    static constexpr const char* kFirstPersonModel = "AIModel_MoritiaMk2Zoom";
    static constexpr const char* kThirdPersonModel = "AIModel_MoritiaMk2Zoom_3rd";
    static constexpr const char* kMuzzleFlashResource = "MuzzleFlash_Resource_Mk2_Zoom";
    static constexpr const char* kTracerResource = "MoritiaTracerFire_Resource_zoomMk2";
    static constexpr const char* kHUDNameKey = "HUD_WEAPONNAME_MORITIAMK2_ZOOM";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIWeaponMoritiaMk2Zoom";
    static constexpr int kLowAmmoValue = 1168;
    static constexpr int kMinBulletsValue = 1192;
    static constexpr int kMaxBulletsValue = 1193;
    // The lens values the zoom effect takes while the sight is up.
    static constexpr float kLensValues[4] = {0.75f, 1.0f, 0.75f, 1.0f};

    // The models by name, the sounds (and the sight's two) of the current effect resource, a
    // full magazine, shown.
    AIWeaponMoritiaMk2Zoom();
    // The sight's playables go back to their sounds.
    ~AIWeaponMoritiaMk2Zoom() override;

    eAIWeaponType GetWeaponType() const override { return AIWT_MORITIA_MK2_ZOOM; }
    void TransferAmmoTo(AIWeaponHolder* holder) override { GiveAmmoTo(holder, AIAT_BULLET, m_Ammo); }
    void CreateHUDSprites() override;
    // The magnification: rising over MODE12, the factor in INHAND2 and FIRE2, falling over
    // MODE21, 1 otherwise or when asked unzoomed; the lens values and the flag always.
    void GetViewZoom(ViewZoomRecord& out, bool unzoomed) const override;
    bool IsLowAmmo() const override;
    float GetMinRange(int fireMode) const override;
    float GetMaxRange(int fireMode) const override;
    // The magazine for fire mode 0; the zoomed shots take from it but count no ammunition of
    // their own.
    int32_t GetAmmo(int fireMode) const override { return fireMode == 0 ? m_Ammo : 0; }
    float GetFireInterval(int fireMode) const override;
    void SetRandomAmmo() override;
    void UpdateHUD() override;
    int32_t GetAmmoType(int /*fireMode*/) const override { return AIAT_BULLET; }
    void RemoteFirePrimary() override;
    void RemoteFireSecondary() override;
    // The magazine full and the clicks forgotten; a burst under way keeps its count.
    void RefillAmmo() override;
    bool IsObstructed() override;
    // The base's; the reload remembered at a zoom-out is done.
    void StartReload() override;

    // The base's, then the sounds (and the sight's) sit at the muzzle.
    void UpdateBounds() override;
    void BuildCollidables() override;
    // "AmmoBullet", then "m_BurstNum" and "m_bDesReload" in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Process() override { RunModeCycle(); }

    // One bullet: unzoomed (fire mode 0, with a tracer) or zoomed (1, none).
    void Shoot(int fireMode, float damageScale) override;

    void SetAmmo(int32_t ammo) { m_Ammo = ammo; }
    int32_t GetMaxAmmo() const { return GetTuning().maxNumber; }
    bool GetReloadAfterZoomOut() const { return m_ReloadAfterZoomOut; }
    AudioPlayable* GetZoomInPlayable() const { return m_ZoomIn; }
    AudioPlayable* GetZoomOutPlayable() const { return m_ZoomOut; }
    // For tests: the mode alone.
    void ForceModeForTest(eAIWeapMode mode) { SetModeDirect(mode); }
    // The class's converted tuning, read by its first instance; a test may put other values.
    static const Mk2ZoomTuning& GetTuning();
    static void SetTuning(const Mk2ZoomTuning& tuning);
    // The class's shared data (its prompts and animation sets).
    static AIWeaponClassData& ClassData();

protected:
    AIWeaponClassData& GetClassData() const override;
    bool WantsFire1() const override;
    // FIRE2 is the sight's toggle: it needs no ammunition.
    bool WantsFire2() const override { return GetDesiredMode() == AIWEAPMODE_FIRE2; }
    int32_t GetMagazineMax() const override { return GetTuning().maxNumber; }
    void AddToMagazine(int32_t count) override { m_Ammo += count; }
    bool RunFireBranches(double now) override;
    void RunRemoteSimulation(double now) override;
    const char* GetHUDNameKey() const override { return kHUDNameKey; }
    bool HasSecondaryAutoFire() const override { return true; }
    bool HasPendingReload() const override { return m_ReloadAfterZoomOut; }
    // The sight's stages: MODE12 and FIRE2 end zoomed, INHAND2 fires, idles or lowers the sight,
    // MODE21 ends unzoomed.
    bool AdvanceClassMode(double now) override;

private:
    // Playables made again from the sight's sounds (the old ones given back).
    void CreateZoomSounds();
    void ReleaseZoomSounds();
    void PlayZoomSound(AudioPlayable* playable);

    ResourcePtr<ResourceSound> m_ZoomInSound;
    ResourcePtr<ResourceSound> m_ZoomOutSound;
    AudioPlayable* m_ZoomIn = nullptr;
    AudioPlayable* m_ZoomOut = nullptr;
    ResourceSound* m_ZoomInMaker = nullptr;
    ResourceSound* m_ZoomOutMaker = nullptr;
    int32_t m_Ammo = 0;
    bool m_ReloadAfterZoomOut = false;
    PQVariableSet* m_QuickSave = nullptr;
};
