#include "particles/effects/ResourceObjectSFXFireball.h"

namespace {

const EffectResourceNames kNames = {"ResourceSFXFireball", "global_aifireballsfx",
                                    "AIResourceObjectSFXFireball"};
const char* const kSoundNames[ResourceObjectSFXFireball::SOUND_COUNT] = {"SoundBoltFire",
                                                                         "SoundBoltExplode"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXFireball, kNames, kSoundNames)
