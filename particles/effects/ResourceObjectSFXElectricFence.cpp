/*
 * Supplies the fence resource's names and sound properties, from which the macro generates its
 * constructor, destructor and property methods.
 */
#include "particles/effects/ResourceObjectSFXElectricFence.h"

namespace {

const EffectResourceNames kElectricFenceNames = {"ResourceSFXElectricFence", "global_aielectricfence",
                                    "AIResourceObjectSFXElectricFence"};
// Same order as the Sound enum.
const char* const kSoundNames[ResourceObjectSFXElectricFence::SOUND_COUNT] = {
    "SoundElectricFence", "SoundElectricFencePost"};

}  // namespace

EFFECT_SOUND_RESOURCE_BODY(ResourceObjectSFXElectricFence, kElectricFenceNames, kSoundNames)
