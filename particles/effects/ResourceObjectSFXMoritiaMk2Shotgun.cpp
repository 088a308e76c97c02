/*
 * Lists the shotgun class's names and its five sound properties for the shared body macro. The
 * order is that of the Sound enum, by which the getters index: 2 is "SoundShotSecondary".
 */
#include "particles/effects/ResourceObjectSFXMoritiaMk2Shotgun.h"

namespace {

const EffectResourceNames kMoritiaMk2ShotgunNames = {"ResourceSFXMoritiaMk2Shotgun", "Global_AIMoritiaMk2Shotgun",
                                    "AIResourceObjectSFXMoritiaMk2Shotgun"};
const char* const kMoritiaMk2ShotgunSoundNames[ResourceObjectSFXMoritiaMk2Shotgun::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXMoritiaMk2Shotgun, kMoritiaMk2ShotgunNames, kMoritiaMk2ShotgunSoundNames)
