#include "particles/effects/ResourceObjectSFXMoritiaMk2Carbine.h"

namespace {

const EffectResourceNames kNames = {"ResourceSFXMoritiaMk2Carbine", "Global_AIMoritiaMk2Carbine",
                                    "AIResourceObjectSFXMoritiaMk2Carbine"};
const char* const kSoundNames[ResourceObjectSFXMoritiaMk2Carbine::SOUND_COUNT] = {
    "SoundShotPrimary",      "SoundTailoffPrimary", "SoundShotSecondary",
    "SoundTailoffSecondary", "SoundEmpty",          "SoundReload"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXMoritiaMk2Carbine, kNames, kSoundNames)
