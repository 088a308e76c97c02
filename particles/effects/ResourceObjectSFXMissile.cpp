#include "particles/effects/ResourceObjectSFXMissile.h"

namespace {

const EffectResourceNames kNames = {"ResourceSFXMissile", "Global_AIMissile",
                                    "AIResourceObjectSFXMissile"};
const char* const kSoundNames[ResourceObjectSFXMissile::SOUND_COUNT] = {
    "SoundShot",   "SoundEmpty",  "SoundReload",  "SoundExplode",
    "ModeSwitch1", "ModeSwitch2", "GuidanceTone", "Engine"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXMissile, kNames, kSoundNames)
