// ResourceObjectSFXRocket: the effect resource of the rocket launcher and its rocket: the two
// shots, the dry click, the reload, the explosion and the lock-on tone. Every property is a sound
// reference: "SoundShotPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload", "SoundExplode",
// "SoundLockOn".
#pragma once

#include "particles/effects/EffectSoundList.h"

class ResourceObjectSFXRocket : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXRocket)
    EFFECT_SOUND_RESOURCE(ResourceObjectSFXRocket)
    // The sounds, in their properties' declared order.
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_SHOT_SECONDARY,
        SOUND_EMPTY,
        SOUND_RELOAD,
        SOUND_EXPLODE,
        SOUND_LOCK_ON,
        SOUND_COUNT,
    };

    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundShotSecondary() const { return GetSound(SOUND_SHOT_SECONDARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }
    ResourceSound* GetSoundExplode() const { return GetSound(SOUND_EXPLODE); }
    ResourceSound* GetSoundLockOn() const { return GetSound(SOUND_LOCK_ON); }
};
