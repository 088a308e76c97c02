// ResourceObjectSFXElectricFence: the electric fence's effect resource: the crack of a strike
// ("SoundElectricFence") and the hum of a switched-on post ("SoundElectricFencePost"). Fences and
// posts copy the sound they use from the current one (the last made) when they are built, so it
// must exist before them; later changes do not reach the ones that exist.
#pragma once

#include "particles/effects/ResourceObjectSFXSoundSet.h"

class ResourceObjectSFXElectricFence : public ResourceObjectSFXSoundSet {
    PQ_DECLARE_CLASS(ResourceObjectSFXElectricFence)
public:
    enum Sound : int { SOUND_FENCE = 0, SOUND_POST, SOUND_COUNT };

    // The current one, in the package "global_aielectricfence", both sounds empty.
    ResourceObjectSFXElectricFence();
    ~ResourceObjectSFXElectricFence() override;

    ResourceSound* GetSoundElectricFence() const { return GetSound(SOUND_FENCE); }
    ResourceSound* GetSoundElectricFencePost() const { return GetSound(SOUND_POST); }

    // The last one made while it lives; none otherwise.
    static ResourceObjectSFXElectricFence* GetInstance();
};
