// The effect resources of the warrior family, materials only, chosen by what a hit struck:
//   - the warrior: "Material"; the tiger, the tiger shard and the tiger spit: "MaterialBody"
//     (piercing hits that did damage, every blast hit), "MaterialShields" (piercing hits the
//     armour turned away);
//   - the royal: "MaterialShields", "MaterialEyes", "MaterialRicochet" (a hit that struck
//     neither); the royal X adds "MaterialDeathBone".
// The warrior's and the tiger's are loaded, read and written back so that their scripts load.
#pragma once

#include "particles/effects/EffectBugResource.h"

class ResourceObjectSFXWarrior : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXWarrior)
    EFFECT_BUG_RESOURCE(ResourceObjectSFXWarrior)
    ResourceMaterial* GetMaterial() const { return GetMaterial(0); }
};

#define TOLVENAR_TIGER_SFX(Kind)                                                  \
    class ResourceObjectSFX##Kind : public ResourceObject {                       \
        PQ_DECLARE_CLASS(ResourceObjectSFX##Kind)                                 \
        EFFECT_BUG_RESOURCE(ResourceObjectSFX##Kind)                              \
        ResourceMaterial* GetMaterialBody() const { return GetMaterial(0); }      \
        ResourceMaterial* GetMaterialShields() const { return GetMaterial(1); }   \
    };

TOLVENAR_TIGER_SFX(Tiger)
TOLVENAR_TIGER_SFX(TigerShard)
TOLVENAR_TIGER_SFX(TigerSpit)

#undef TOLVENAR_TIGER_SFX

#define TOLVENAR_ROYAL_SFX(Kind)                                                  \
    class ResourceObjectSFX##Kind : public ResourceObject {                       \
        PQ_DECLARE_CLASS(ResourceObjectSFX##Kind)                                 \
        EFFECT_BUG_RESOURCE(ResourceObjectSFX##Kind)                              \
        ResourceMaterial* GetMaterialShields() const { return GetMaterial(0); }   \
        ResourceMaterial* GetMaterialEyes() const { return GetMaterial(1); }      \
        ResourceMaterial* GetMaterialRicochet() const { return GetMaterial(2); }  \
        /* None for the royal. */                                                 \
        ResourceMaterial* GetMaterialDeathBone() const { return GetMaterial(3); } \
    };

TOLVENAR_ROYAL_SFX(WarriorRoyal)
TOLVENAR_ROYAL_SFX(WarriorRoyalX)

#undef TOLVENAR_ROYAL_SFX
