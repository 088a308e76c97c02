// ModelDestructable: a placed object that can be shot to pieces (crates, barrels, fences). It
// is a dynamic model with a health and a destructible-object resource, which gives its three
// looks (whole, dead, pieces), its death sound, its strength against each damage type and how
// it burns and breaks. Hits lower its health; the hit that takes it from above 0 to 0 or below
// destroys it, once: it shows its dead look (or goes, without one), throws out its pieces as a
// rag doll (which may explode and blast what is around), plays its death sound, counts as a
// destroyed object in the level's statistics and scatters its bonus ammunition. A damaging hit
// sets it burning when its resource says so, and it then takes heat damage every frame while
// its flames last, credited to the player when the player lit it.
//
// What the destruction makes above the models (the explosion, the ammunition bundles, the
// deletion, the statistics) goes through the models' hooks (ModelHooks.h).
#pragma once

#include <cstdint>

#include "audio/ResourceDestructableObject.h"
#include "models/ModelDetailDynamic.h"
#include "models/ResourceObjectModel.h"
#include "resources/ResourceClassPtr.h"
#include "resources/ResourcePtr.h"

class ModelDestructable : public ModelDetailDynamic {
    PQ_DECLARE_CLASS(ModelDestructable)
public:
    // The most ammunition bundles one object scatters.
    static constexpr int32_t kMostBonusAmmo = 64;

    // Inactive: it is processed only while it burns.
    ModelDestructable();

    // "DestructableObjectResource", "BonusAmmoPickupResource", "BonusAmmoNum" (0 to 64),
    // "Health", after the dynamic model's. Reading takes the look, Explosive and Flamable
    // ("FlamingBits"), Movable ("Dynamic") and Density ("PieceDensity") from the resource.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Damage, burning and destruction; a hidden object ignores every hit.
    void ApplyDamage(DamageInfo& damage) override;
    // The heat damage of a burning object; it stops itself without flames.
    void Process() override;

    ResourceDestructableObject* GetDestructable() const { return m_Resource.Get(); }
    void SetDestructable(ResourceDestructableObject* resource);
    ResourceObject* GetBonusAmmo() const { return m_BonusAmmo.Get(); }
    void SetBonusAmmo(ResourceObject* ammunition) { m_BonusAmmo.Set(ammunition); }
    int32_t GetBonusAmmoNum() const { return m_BonusAmmoNum; }
    void SetBonusAmmoNum(int32_t count);
    float GetHealth() const { return m_Health; }
    void SetHealth(float health) { m_Health = health; }
    // The entity that set it burning, while it lives: only ever the player.
    Abstract* GetIgniter() const;
    ResourceObjectModel* GetDeadModel() const { return m_DeadModel.Get(); }
    ResourceObjectModel* GetPiecesModel() const { return m_PiecesModel.Get(); }

private:
    // The look, the bits of the body and its models from the resource.
    void ApplyResource();
    void Destroy(const DamageInfo& hit);
    void ThrowPieces(const DamageInfo& hit);
    void PlayDeathSound(const Vec3& at);
    void ScatterAmmunition(const Vec3& at);

    ResourcePtr<ResourceDestructableObject> m_Resource;
    ResourceClassPtr m_BonusAmmo{"ResourceAmmoPickup"};
    ResourcePtr<ResourceObjectModel> m_DeadModel;
    ResourcePtr<ResourceObjectModel> m_PiecesModel;
    int32_t m_BonusAmmoNum = 0;
    float m_Health = 1.0f;
    Abstract* m_Igniter = nullptr;  // checked alive before use
};
