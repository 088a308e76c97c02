#include "particles/effects/ResourceObjectSFXMoritiaMk2Shotgun.h"

namespace {

const EffectResourceNames kNames = {"ResourceSFXMoritiaMk2Shotgun", "Global_AIMoritiaMk2Shotgun",
                                    "AIResourceObjectSFXMoritiaMk2Shotgun"};
const char* const kSoundNames[ResourceObjectSFXMoritiaMk2Shotgun::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXMoritiaMk2Shotgun, kNames, kSoundNames)
