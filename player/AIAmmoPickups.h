// The level objects that hand ammunition to players who come close.
//
// AIAmmoBox: a fixed supply crate. It serves bullets a portion at a time ("PickupNumber") from a
// finite stock, or an unlimited one ("TotalAmmo" negative), and pauses "TimePerPickup" after
// each serving; an emptied box stops for good but stays where it is.
//
// AIAmmoBundle: a bundle of its pickup type's counts, given at once to every player in reach.
// Taken, it is deleted (no "RespawnTime") or hides and comes back after its respawn time.
// Designers place bundles; dead soldiers, exploding grenades and broken crates drop them (the
// second constructor, or the builder with "AmmoPickupType" set), and the dropper places them.
//
// Both look for players only at intervals: the game time of the next look steps by whole
// intervals, and activation brings it to now, so that a pause is never caught up in a burst.
// Their numbers come from the tuning script "TDS_AmmoPickup", read each time they are needed.
#pragma once

#include <cstdint>

#include "models/ModelDetailDynamic.h"
#include "player/ResourceAmmoPickup.h"
#include "resources/ResourcePtr.h"

class PQVariableSet;

class AIAmmoBox : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AIAmmoBox)
public:
    static constexpr const char* kDefaultModel = "AIModel_AmmoBox";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIAmmoBox";
    // The tuning values ("AmmoBox").
    static constexpr int kCheckRadius = 1355;
    static constexpr int kCheckTime = 1356;
    static constexpr int kPickupNumber = 1357;
    static constexpr int kTimePerPickup = 1358;

    // Storage class 2, unlimited, on the model "AIModel_AmmoBox" when it exists.
    AIAmmoBox();
    ~AIAmmoBox() override;

    // After WorldObjectModel's: "Active", "TotalAmmo", then the quick-save group holding
    // "m_NextCheckTime" (a float), locked except while a quick save is written.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Any activation brings the next look to now.
    void OnProcessActiveChanged(bool active) override;
    // One look when it is due: every player in reach is served.
    void Process() override;
    void PostProcess() override {}

    int32_t GetTotalAmmo() const { return m_TotalAmmo; }
    void SetTotalAmmo(int32_t total) { m_TotalAmmo = total; }
    double GetNextCheckTime() const { return m_NextCheckTime; }

private:
    int32_t m_TotalAmmo = -1;  // negative: unlimited
    double m_NextCheckTime = 0.0;
    PQVariableSet* m_QuickSave = nullptr;
};

class AIAmmoBundle : public ModelDetailDynamic {
    PQ_DECLARE_CLASS(AIAmmoBundle)
public:
    static constexpr const char* kDefaultPickup = "AmmoPickupResource_Bullet_100";
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIAmmoBundle";
    // The tuning values ("AmmoBundle").
    static constexpr int kCheckRadius = 1359;
    static constexpr int kCheckTime = 1360;

    // The builder's: the pickup "AmmoPickupResource_Bullet_100" (when it exists), deleted once
    // taken.
    AIAmmoBundle();
    // A dropped bundle of that pickup type (none: a bundle nobody can take).
    explicit AIAmmoBundle(ResourceAmmoPickup* pickup);
    ~AIAmmoBundle() override;

    // The pickup type held, its model shown, the bundle's box taken from that model.
    void SetPickupType(ResourceAmmoPickup* pickup);
    ResourceAmmoPickup* GetPickupType() const { return m_PickupType.Get(); }

    // After ModelDetailDynamic's (whose "Active" and "Render" it uses): "AmmoPickupType",
    // "RespawnTime", then the quick-save group holding "m_NextCheckTime"; ends by writing its
    // values, so that a new bundle's properties show them.
    void DeclareVariables() override;
    // "AmmoPickupType" is taken only when it names an ammunition pickup.
    void ReadVariables() override;
    void WriteVariables() override;

    void OnProcessActiveChanged(bool active) override;
    // One look when it is due: shown again, and given to every player in reach.
    void Process() override;

    double GetRespawnTime() const { return m_RespawnTime; }
    void SetRespawnTime(double seconds) { m_RespawnTime = seconds; }
    double GetNextCheckTime() const { return m_NextCheckTime; }

private:
    ResourcePtr<ResourceAmmoPickup> m_PickupType;
    double m_NextCheckTime = 0.0;
    double m_RespawnTime = -1.0;  // 0 or less: deleted once taken
    PQVariableSet* m_QuickSave = nullptr;
};
