/*
 * Turns eight sound property names and a resource name table into a rifle's effect resource
 * through the shared macro.
 */
#include "particles/effects/ResourceObjectSFXMoritiaMk4.h"

namespace {

const EffectResourceNames kMoritiaMk4Names = {"ResourceSFXMoritiaMk4", "Global_AIMoritiaMk4",
                                    "AIResourceObjectSFXMoritiaMk4"};
// Must keep the enum's order, or GetSoundVent, index 5, would fetch another sound.
const char* const kMoritiaMk4SoundNames[ResourceObjectSFXMoritiaMk4::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty",
    "SoundReload",      "SoundVent",           "SoundVentShort",     "SoundGrenadeExplode"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXMoritiaMk4, kMoritiaMk4Names, kMoritiaMk4SoundNames)
