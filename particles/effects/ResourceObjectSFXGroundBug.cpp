/*
 * Gives six effect-resource classes their names, sound lists and material lists, and leaves the
 * member bodies to one shared macro. Each macro line at the end joins a class to its tables. A
 * name's place in its list is the index the header's getters pass: GetSound(0) is "SoundDeath" for
 * the blaster but "SoundFireSpurt" for the firefly.
 */
#include "particles/effects/ResourceObjectSFXGroundBug.h"

namespace {

const char* const kDeathSound[] = {"SoundDeath"};
const char* const kSpurtSound[] = {"SoundFireSpurt"};
const char* const kMaterial[] = {"Material"};

const EffectResourceNames kBlaster = {"ResourceSFXBlaster", "Global_AIBlaster", "AIResourceObjectSFXBlaster"};
const EffectResourceNames kChariot = {"ResourceSFXChariot", "Global_AIChariot", "AIResourceObjectSFXChariot"};
const EffectResourceNames kCliffMite = {"ResourceSFXCliffMite", "Global_AICliffMite",
                                        "AIResourceObjectSFXCliffMite"};
const EffectResourceNames kSentinel = {"ResourceSFXSentinel", "Global_AISentinel", "AIResourceObjectSFXSentinel"};
const EffectResourceNames kHopper = {"ResourceSFXHopper", "Global_AIHopper", "AIResourceObjectSFXHopper"};
// The firefly's package is named shorter than its class.
const EffectResourceNames kFirefly = {"ResourceSFXHopperFirefly", "Global_AIFirefly",
                                      "AIResourceObjectSFXHopperFirefly"};

}  // namespace

// The number after each list is its length and must match the array. The hopper has no sound, so
// it passes a null list with a count of 0.
EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXBlaster, kBlaster, kDeathSound, 1, kMaterial, 1)
EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXChariot, kChariot, kDeathSound, 1, kMaterial, 1)
EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXCliffMite, kCliffMite, kDeathSound, 1, kMaterial, 1)
EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXSentinel, kSentinel, kDeathSound, 1, kMaterial, 1)
EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXHopper, kHopper, nullptr, 0, kMaterial, 1)
EFFECT_BUG_RESOURCE_BODY(ResourceObjectSFXHopperFirefly, kFirefly, kSpurtSound, 1, kMaterial, 1)
