#include "particles/effects/ResourceObjectSFXMoritiaMk2Grenade.h"

namespace {

const EffectResourceNames kNames = {"ResourceSFXMoritiaMk2Grenade", "Global_AIMoritiaMk2Grenade",
                                    "AIResourceObjectSFXMoritiaMk2Grenade"};
const char* const kSoundNames[ResourceObjectSFXMoritiaMk2Grenade::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXMoritiaMk2Grenade, kNames, kSoundNames)
