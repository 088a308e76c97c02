/*
 * Joins the drop-ship class to its names and its three sound properties. The name array must
 * follow the Sound enum: index 1 is both SOUND_DESCEND and "SoundGlobal_AIDropshipDescend".
 */
#include "particles/effects/ResourceObjectSFXGruntDropship.h"

namespace {

const EffectResourceNames kGruntDropshipNames = {"ResourceSFXGruntDropship", "Global_AIDropship",
                                    "AIResourceObjectSFXGlobal_AIDropship"};
const char* const kGruntDropshipSoundNames[ResourceObjectSFXGruntDropship::SOUND_COUNT] = {
    "SoundGlobal_AIDropshipAscend", "SoundGlobal_AIDropshipDescend", "SoundGlobal_AIDropshipHover"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXGruntDropship, kGruntDropshipNames, kGruntDropshipSoundNames)
