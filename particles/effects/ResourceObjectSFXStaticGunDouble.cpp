#include "particles/effects/ResourceObjectSFXStaticGunDouble.h"

namespace {

const EffectResourceNames kStaticGunDoubleNames = {"ResourceSFXStaticGunDouble", "Global_AIStaticGunDouble",
                                    "AIResourceObjectSFXStaticGunDouble"};
const char* const kStaticGunDoubleSoundNames[ResourceObjectSFXStaticGunDouble::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundTailoffPrimary"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXStaticGunDouble, kStaticGunDoubleNames, kStaticGunDoubleSoundNames)
