// AIStaticNukeLauncher: a launcher placed in a level that fires nuke missiles (AIMissileNuke)
// at the one object its properties name. A player mans it by using it: the view moves to the
// launcher's view point and the fire action launches a missile while ammunition remains. A level
// script may instead give it actions run when it is used, when it fires and when a missile
// arrives, and may fire it directly (AIA_StaticNukeLauncher_Fire). It has no automatic mode and
// no heat.
//
// Kept pointers: the owner is the weapon base's live pointer; the target and the three actions
// are live pointers too, so a target deleted meanwhile is no target (nothing is launched) and an
// action deleted runs nothing.
#pragma once

#include <cstdint>

#include "ai/AISwitchOnOffable.h"
#include "core/LivePointer.h"
#include "player/weapons/AIWeapon.h"

class AIAction;
class PQVariableAbstractRef;

class AIStaticNukeLauncher : public AIWeapon, public AISwitchOnOffable {
    PQ_DECLARE_CLASS(AIStaticNukeLauncher)
public:
    static constexpr const char* kModelName = "AIModel_StaticNukeLauncher";
    static constexpr const char* kHUDNameKey = "HUD_WEAPONNAME_STATIC_NUKE";
    // Where a missile leaves, and where a player who leaves stands, in the launcher's frame.
    static constexpr Vec3 kLaunchPoint{0.25f, 1.5f, 0.0f};
    static constexpr Vec3 kLeavePoint{-0.375f, 0.0f, -0.75f};

    AIStaticNukeLauncher();
    ~AIStaticNukeLauncher() override;

    // ---- Class operations
    eAIWeaponType GetWeaponType() const override { return AIWT_STATIC_NUKE; }
    int32_t GetAmmo(int /*fireMode*/) const override { return m_Ammo; }
    void CreateHUDSprites() override;
    // Unzoomed: factor 1, the four further factors 1, flag clear; otherwise "ViewZoom", then
    // 0.8, 1.0, 0.8, 1.0 and the flag set.
    void GetViewZoom(ViewZoomRecord& out, bool unzoomed) const override;

    // ---- Inherited
    void StartInPlay() override {}
    // The model's collidables, the view matrix.
    void BuildCollidables() override;
    // The material's surface effects only: the launcher has no health.
    void ApplyDamage(DamageInfo& damage) override;
    // "ViewZoom", "ViewOffset", "SwitchedOn", "Ammo", "Target", "UseActions", "FireActions",
    // "ImpactActions", "MissileSpeed", "MissileClimb".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // Switched on and unowned: when the user stands in the launcher's box (the use icon and
    // prompt shown). Owned: only while processing, for that owner, a human.
    bool IsUsable(AIEntity* user) override;
    // With use actions: they run once (a human user becoming the owner) and the launcher
    // switches itself off. Without: the weapon's use (the human mans it).
    void Use(AIEntity* user) override;
    void Process() override;

    // ---- The launcher's own operations
    // One missile at the target's box centre (nothing without a live target): the fire
    // actions, the class-wide flight values, the launch; the count goes down whatever it was.
    void Fire();

    int32_t GetAmmoCount() const { return m_Ammo; }
    void SetAmmo(int32_t ammo) { m_Ammo = ammo; }
    WorldObject* GetLaunchTarget() const;
    void SetLaunchTarget(WorldObject* target) { m_LaunchTarget.Reset(target); }
    AIAction* GetUseActions() const;
    AIAction* GetFireActions() const;
    AIAction* GetImpactActions() const;
    void SetActions(AIAction* use, AIAction* fire, AIAction* impact);
    const Matrix44& GetViewMatrix() const { return m_ViewMatrix; }
    float GetMissileSpeed() const { return m_MissileSpeed; }
    float GetMissileClimb() const { return m_MissileClimb; }
    uint64_t GetLaunchCount() const { return m_Launches; }

protected:
    const char* GetHUDNameKey() const override { return kHUDNameKey; }
    AIWeaponClassData& GetClassData() const override;

private:
    void UpdateViewMatrix();
    // References named in the properties that were not made yet when read are looked up again.
    void ResolveReferences();

    int32_t m_Ammo = 1;
    LivePointer<WorldObject> m_LaunchTarget;
    float m_ViewZoom = 2.0f;
    Vec3 m_ViewOffset{0.0f, 1.75f, 0.25f};
    Matrix44 m_ViewMatrix = MatrixIdentity();
    LivePointer<AIAction> m_UseActions;
    LivePointer<AIAction> m_FireActions;
    LivePointer<AIAction> m_ImpactActions;
    float m_MissileSpeed = 100.0f;
    float m_MissileClimb = 1.0f;
    uint64_t m_Launches = 0;
};
