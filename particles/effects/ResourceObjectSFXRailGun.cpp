/*
 * Gives the shared macro the names it needs to build the railgun's sound resource.
 */
#include "particles/effects/ResourceObjectSFXRailGun.h"

namespace {

const EffectResourceNames kRailGunNames = {"ResourceSFXRailGun", "Global_AIRailGun",
                                    "AIResourceObjectSFXRailGun"};
// Entry 1 is "SoundEmpty" here, as SOUND_EMPTY is 1.
const char* const kRailGunSoundNames[ResourceObjectSFXRailGun::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundEmpty", "SoundReload", "SoundZoomIn", "SoundZoomOut"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXRailGun, kRailGunNames, kRailGunSoundNames)
