// ResourceObjectSFXShotgun: the effect resource of the heavy shotgun: the single and the four-shell
// blast, the dry click and the pump's reload. Every property is a sound reference:
// "SoundShotPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload".
#pragma once

#include "particles/effects/EffectSoundList.h"

class ResourceObjectSFXShotgun : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXShotgun)
    EFFECT_SOUND_RESOURCE(ResourceObjectSFXShotgun)
    // The sounds, in their properties' declared order.
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_SHOT_SECONDARY,
        SOUND_EMPTY,
        SOUND_RELOAD,
        SOUND_COUNT,
    };

    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundShotSecondary() const { return GetSound(SOUND_SHOT_SECONDARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }
};
