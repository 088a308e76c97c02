// ResourceObjectSFXStaticGunDouble: the effect resource of the mounted double gun: the shot of
// either barrel, and a tail-off the gun holds but never starts. Every property is a sound
// reference: "SoundShotPrimary", "SoundTailoffPrimary".
#pragma once

#include "particles/effects/EffectSoundList.h"

class ResourceObjectSFXStaticGunDouble : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXStaticGunDouble)
    EFFECT_SOUND_RESOURCE(ResourceObjectSFXStaticGunDouble)
    // The sounds, in their properties' declared order.
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_TAILOFF_PRIMARY,
        SOUND_COUNT,
    };

    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundTailoffPrimary() const { return GetSound(SOUND_TAILOFF_PRIMARY); }
};
