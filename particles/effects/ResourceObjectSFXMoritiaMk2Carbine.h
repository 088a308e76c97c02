// ResourceObjectSFXMoritiaMk2Carbine: the effect resource of the Mk2 carbine: both fires and their
// tail-offs, the dry click and the reload. Every property is a sound reference: "SoundShotPrimary",
// "SoundTailoffPrimary", "SoundShotSecondary", "SoundTailoffSecondary", "SoundEmpty",
// "SoundReload".
#pragma once

#include "particles/effects/EffectSoundList.h"

class ResourceObjectSFXMoritiaMk2Carbine : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXMoritiaMk2Carbine)
    EFFECT_SOUND_RESOURCE(ResourceObjectSFXMoritiaMk2Carbine)
    // The sounds, in their properties' declared order.
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_TAILOFF_PRIMARY,
        SOUND_SHOT_SECONDARY,
        SOUND_TAILOFF_SECONDARY,
        SOUND_EMPTY,
        SOUND_RELOAD,
        SOUND_COUNT,
    };

    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundTailoffPrimary() const { return GetSound(SOUND_TAILOFF_PRIMARY); }
    ResourceSound* GetSoundShotSecondary() const { return GetSound(SOUND_SHOT_SECONDARY); }
    ResourceSound* GetSoundTailoffSecondary() const { return GetSound(SOUND_TAILOFF_SECONDARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }
};
