/*
 * Joins the grenade-launcher class to its names and five sound properties, in the Sound enum's
 * order. The secondary fire has no tail-off, so index 3 is "SoundEmpty".
 */
#include "particles/effects/ResourceObjectSFXMoritiaMk2Grenade.h"

namespace {

const EffectResourceNames kMoritiaMk2GrenadeNames = {"ResourceSFXMoritiaMk2Grenade", "Global_AIMoritiaMk2Grenade",
                                    "AIResourceObjectSFXMoritiaMk2Grenade"};
const char* const kMoritiaMk2GrenadeSoundNames[ResourceObjectSFXMoritiaMk2Grenade::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXMoritiaMk2Grenade, kMoritiaMk2GrenadeNames, kMoritiaMk2GrenadeSoundNames)
