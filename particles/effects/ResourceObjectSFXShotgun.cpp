#include "particles/effects/ResourceObjectSFXShotgun.h"

namespace {

const EffectResourceNames kShotgunNames = {"ResourceSFXShotgun", "Global_AIShotgun",
                                    "AIResourceObjectSFXShotgun"};
const char* const kShotgunSoundNames[ResourceObjectSFXShotgun::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXShotgun, kShotgunNames, kShotgunSoundNames)
