#include "particles/effects/ResourceObjectSFXRocket.h"

namespace {

const EffectResourceNames kNames = {"ResourceSFXRocket", "Global_AIRocket",
                                    "AIResourceObjectSFXRocket"};
const char* const kSoundNames[ResourceObjectSFXRocket::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundShotSecondary", "SoundEmpty",
    "SoundReload",      "SoundExplode",       "SoundLockOn"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXRocket, kNames, kSoundNames)
