// What the weapons' benchmarks share: a soldier that holds weapons and has ammunition to spare,
// and a box whose shape is its bounds, which takes every hit without effect.
#pragma once

#include "ai/AIEntity.h"
#include "player/weapons/AIWeaponHolder.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "world/WorldObject.h"

namespace weaponbench {

class Soldier : public AIEntity, public AIWeaponHolder {
    PQ_DECLARE_CLASS(Soldier)
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_HUMAN || type == AITYPEID_ENTITY; }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
    void OnNetApplyDamage(float) override {}
    AIEntity* GetHolderEntity() override { return this; }
    int32_t GetAmmo(int32_t) const override { return 1000; }
    int32_t TakeAmmo(int32_t, int32_t amount) override { return amount; }
    int32_t AddAmmo(int32_t, int32_t amount) override { return amount; }
    void AddWeapon(AIWeapon*) override {}
    AIWeapon* GetWeaponOfType(eAIWeaponType) const override { return nullptr; }
    void TakePendingWeapon(eAIWeaponType) override {}
    void SwitchToWeapon(AIWeapon*) override {}
    bool IsRemotePlayer() const override { return false; }
    bool IsLocalPlayerInMultiplayer() const override { return false; }
};

class Crate : public WorldObject {
    PQ_DECLARE_CLASS(Crate)
public:
    explicit Crate(const AABoundingBox& box) {
        m_Box = box;
        GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
    }
    void ApplyDamage(DamageInfo&) override { ++hits; }
    int hits = 0;
};

}  // namespace weaponbench
