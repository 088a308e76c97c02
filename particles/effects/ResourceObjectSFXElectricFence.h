// ResourceObjectSFXElectricFence: the effect resource of the electric fence: the crack of a strike
// and the hum of a switched-on post. Fences and posts copy their sound when they are built, so it
// must exist before them. Every property is a sound reference: "SoundElectricFence",
// "SoundElectricFencePost".
#pragma once

#include "particles/effects/EffectSoundList.h"

class ResourceObjectSFXElectricFence : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXElectricFence)
    EFFECT_SOUND_RESOURCE(ResourceObjectSFXElectricFence)
    // The sounds, in their properties' declared order.
    enum Sound : int {
        SOUND_FENCE = 0,
        SOUND_POST,
        SOUND_COUNT,
    };

    ResourceSound* GetSoundElectricFence() const { return GetSound(SOUND_FENCE); }
    ResourceSound* GetSoundElectricFencePost() const { return GetSound(SOUND_POST); }
};
