#include "particles/effects/ResourceObjectSFXRailGun.h"

namespace {

const EffectResourceNames kNames = {"ResourceSFXRailGun", "Global_AIRailGun",
                                    "AIResourceObjectSFXRailGun"};
const char* const kSoundNames[ResourceObjectSFXRailGun::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundEmpty", "SoundReload", "SoundZoomIn", "SoundZoomOut"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXRailGun, kNames, kSoundNames)
