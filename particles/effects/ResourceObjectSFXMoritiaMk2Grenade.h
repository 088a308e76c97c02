// ResourceObjectSFXMoritiaMk2Grenade: the effect resource of the Mk2 with its grenade launcher: the
// rifle's fire and tail-off, the grenade's launch, the dry click and the reload. Every property is
// a sound reference: "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty",
// "SoundReload".
#pragma once

#include "particles/effects/EffectSoundList.h"

class ResourceObjectSFXMoritiaMk2Grenade : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXMoritiaMk2Grenade)
    EFFECT_SOUND_RESOURCE(ResourceObjectSFXMoritiaMk2Grenade)
    // The sounds, in their properties' declared order.
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_TAILOFF_PRIMARY,
        SOUND_SHOT_SECONDARY,
        SOUND_EMPTY,
        SOUND_RELOAD,
        SOUND_COUNT,
    };

    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundTailoffPrimary() const { return GetSound(SOUND_TAILOFF_PRIMARY); }
    ResourceSound* GetSoundShotSecondary() const { return GetSound(SOUND_SHOT_SECONDARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }
};
