/*
 * Has the shared macro build the rocket's sound resource from six property names.
 */
#include "particles/effects/ResourceObjectSFXRocket.h"

namespace {

const EffectResourceNames kRocketNames = {"ResourceSFXRocket", "Global_AIRocket",
                                    "AIResourceObjectSFXRocket"};
// Sized by SOUND_COUNT, so a surplus name fails to compile and a missing one is null.
const char* const kRocketSoundNames[ResourceObjectSFXRocket::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundShotSecondary", "SoundEmpty",
    "SoundReload",      "SoundExplode",       "SoundLockOn"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXRocket, kRocketNames, kRocketSoundNames)
