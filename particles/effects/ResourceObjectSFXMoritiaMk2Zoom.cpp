/*
 * Hands a resource name table and a list of sound property names to a shared macro, which makes
 * them into a weapon's sound resource.
 */
#include "particles/effects/ResourceObjectSFXMoritiaMk2Zoom.h"

namespace {

const EffectResourceNames kMoritiaMk2ZoomNames = {"ResourceSFXMoritiaMk2Zoom", "Global_AIMoritiaMk2Zoom",
                                    "AIResourceObjectSFXMoritiaMk2Zoom"};
// Follows the Sound enum: SOUND_EMPTY is 4, and entry 4 is "SoundEmpty".
const char* const kMoritiaMk2ZoomSoundNames[ResourceObjectSFXMoritiaMk2Zoom::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundTailoffSecondary",
    "SoundEmpty",       "SoundReload",         "SoundZoomIn",        "SoundZoomOut"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXMoritiaMk2Zoom, kMoritiaMk2ZoomNames, kMoritiaMk2ZoomSoundNames)
