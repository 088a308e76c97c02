// ResourceObjectSFXShotgun: the heavy shotgun's effect resource: the single and the four-shell
// blast, the dry click and the pump's reload.
// The weapons copy their sound references from the last one made; its destruction leaves none
// current.
#pragma once

#include "particles/effects/ResourceObjectSFXSoundSet.h"

class ResourceObjectSFXShotgun : public ResourceObjectSFXSoundSet {
    PQ_DECLARE_CLASS(ResourceObjectSFXShotgun)
public:
    // The sounds, in their properties' declared order: "SoundShotPrimary", "SoundShotSecondary",
    // "SoundEmpty", "SoundReload".
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_SHOT_SECONDARY,
        SOUND_EMPTY,
        SOUND_RELOAD,
        SOUND_COUNT,
    };
    static const char* GetSoundName(int sound);

    // The current one, in the package "global_aiweapons".
    ResourceObjectSFXShotgun();
    ~ResourceObjectSFXShotgun() override;

    using ResourceObjectSFXSoundSet::GetSound;
    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundShotSecondary() const { return GetSound(SOUND_SHOT_SECONDARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }

    // The last one made while it lives; none otherwise.
    static ResourceObjectSFXShotgun* GetCurrent();
};
