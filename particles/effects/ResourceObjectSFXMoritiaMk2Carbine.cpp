/*
 * Joins the carbine class to its names and six sound properties. The array must keep the Sound
 * enum's order; both fires have a tail-off here, so index 3 is "SoundTailoffSecondary" and
 * "SoundEmpty" comes at 4.
 */
#include "particles/effects/ResourceObjectSFXMoritiaMk2Carbine.h"

namespace {

const EffectResourceNames kMoritiaMk2CarbineNames = {"ResourceSFXMoritiaMk2Carbine", "Global_AIMoritiaMk2Carbine",
                                    "AIResourceObjectSFXMoritiaMk2Carbine"};
const char* const kMoritiaMk2CarbineSoundNames[ResourceObjectSFXMoritiaMk2Carbine::SOUND_COUNT] = {
    "SoundShotPrimary",      "SoundTailoffPrimary", "SoundShotSecondary",
    "SoundTailoffSecondary", "SoundEmpty",          "SoundReload"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXMoritiaMk2Carbine, kMoritiaMk2CarbineNames, kMoritiaMk2CarbineSoundNames)
