/*
 * Builds three effect resources from one macro, each with its own name table and all with the same
 * region materials.
 */
#include "particles/effects/ResourceObjectSFXRhino.h"

namespace {

// In the order of the Region enum, and counted by hand as 3 in each macro use below.
const char* const kRegions[] = {"MaterialHead", "MaterialRear", "MaterialBody"};

const EffectResourceNames kRhino = {"ResourceSFXRhino", "Global_AIRhino", "AIResourceObjectSFXRhino"};
const EffectResourceNames kTanker = {"ResourceSFXTanker", "Global_AITanker", "AIResourceObjectSFXTanker"};
const EffectResourceNames kTankerBaby = {"ResourceSFXTankerBaby", "Global_AITankerBaby",
                                         "AIResourceObjectSFXTankerBaby"};

}  // namespace

EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXRhino, kRhino, nullptr, 0, kRegions, 3)
EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXTanker, kTanker, nullptr, 0, kRegions, 3)
EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXTankerBaby, kTankerBaby, nullptr, 0, kRegions, 3)
