/*
 * Joins the missile class to its names and eight sound properties. The array must keep the Sound
 * enum's order, since getters go by index: 6 is "GuidanceTone".
 */
#include "particles/effects/ResourceObjectSFXMissile.h"

namespace {

const EffectResourceNames kMissileNames = {"ResourceSFXMissile", "Global_AIMissile",
                                    "AIResourceObjectSFXMissile"};
const char* const kMissileSoundNames[ResourceObjectSFXMissile::SOUND_COUNT] = {
    "SoundShot",   "SoundEmpty",  "SoundReload",  "SoundExplode",
    "ModeSwitch1", "ModeSwitch2", "GuidanceTone", "Engine"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXMissile, kMissileNames, kMissileSoundNames)
