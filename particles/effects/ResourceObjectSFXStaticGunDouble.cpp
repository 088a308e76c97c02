#include "particles/effects/ResourceObjectSFXStaticGunDouble.h"

namespace {

const EffectResourceNames kNames = {"ResourceSFXStaticGunDouble", "Global_AIStaticGunDouble",
                                    "AIResourceObjectSFXStaticGunDouble"};
const char* const kSoundNames[ResourceObjectSFXStaticGunDouble::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundTailoffPrimary"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXStaticGunDouble, kNames, kSoundNames)
