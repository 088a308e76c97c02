#include "particles/effects/ResourceObjectSFXShotgun.h"

namespace {

const EffectResourceNames kNames = {"ResourceSFXShotgun", "Global_AIShotgun",
                                    "AIResourceObjectSFXShotgun"};
const char* const kSoundNames[ResourceObjectSFXShotgun::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXShotgun, kNames, kSoundNames)
