#include "particles/effects/ResourceObjectSFXMoritiaMk2Zoom.h"

namespace {

const EffectResourceNames kNames = {"ResourceSFXMoritiaMk2Zoom", "Global_AIMoritiaMk2Zoom",
                                    "AIResourceObjectSFXMoritiaMk2Zoom"};
const char* const kSoundNames[ResourceObjectSFXMoritiaMk2Zoom::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundTailoffSecondary",
    "SoundEmpty",       "SoundReload",         "SoundZoomIn",        "SoundZoomOut"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXMoritiaMk2Zoom, kNames, kSoundNames)
