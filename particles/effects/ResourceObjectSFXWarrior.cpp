#include "particles/effects/ResourceObjectSFXWarrior.h"

namespace {

const char* const kWarrior[] = {"Material"};
const char* const kTiger[] = {"MaterialBody", "MaterialShields"};
const char* const kRoyal[] = {"MaterialShields", "MaterialEyes", "MaterialRicochet", "MaterialDeathBone"};

#define TOLVENAR_NAMES(Kind) {"ResourceSFX" #Kind, "Global_AI" #Kind, "AIResourceObjectSFX" #Kind}
const EffectResourceNames kWarriorNames = TOLVENAR_NAMES(Warrior);
const EffectResourceNames kTigerNames = TOLVENAR_NAMES(Tiger);
const EffectResourceNames kTigerShardNames = TOLVENAR_NAMES(TigerShard);
const EffectResourceNames kTigerSpitNames = TOLVENAR_NAMES(TigerSpit);
const EffectResourceNames kRoyalNames = TOLVENAR_NAMES(WarriorRoyal);
const EffectResourceNames kRoyalXNames = TOLVENAR_NAMES(WarriorRoyalX);
#undef TOLVENAR_NAMES

}  // namespace

EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXWarrior, kWarriorNames, nullptr, 0, kWarrior, 1)
EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXTiger, kTigerNames, nullptr, 0, kTiger, 2)
EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXTigerShard, kTigerShardNames, nullptr, 0, kTiger, 2)
EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXTigerSpit, kTigerSpitNames, nullptr, 0, kTiger, 2)
EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXWarriorRoyal, kRoyalNames, nullptr, 0, kRoyal, 3)
EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXWarriorRoyalX, kRoyalXNames, nullptr, 0, kRoyal, 4)
