// ResourceObjectSFXMoritiaMk2Shotgun: the effect resource of the Mk2 rifle with its shotgun
// attachment: the rifle's report and tail-off, the blast, the dry click and the reload.
// The weapons copy their sound references from the last one made; its destruction leaves none
// current.
#pragma once

#include "particles/effects/ResourceObjectSFXSoundSet.h"

class ResourceObjectSFXMoritiaMk2Shotgun : public ResourceObjectSFXSoundSet {
    PQ_DECLARE_CLASS(ResourceObjectSFXMoritiaMk2Shotgun)
public:
    // The sounds, in their properties' declared order: "SoundShotPrimary", "SoundTailoffPrimary",
    // "SoundShotSecondary", "SoundEmpty", "SoundReload".
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_TAILOFF_PRIMARY,
        SOUND_SHOT_SECONDARY,
        SOUND_EMPTY,
        SOUND_RELOAD,
        SOUND_COUNT,
    };
    static const char* GetSoundName(int sound);

    // The current one, in the package "global_aiweapons".
    ResourceObjectSFXMoritiaMk2Shotgun();
    ~ResourceObjectSFXMoritiaMk2Shotgun() override;

    using ResourceObjectSFXSoundSet::GetSound;
    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundTailoffPrimary() const { return GetSound(SOUND_TAILOFF_PRIMARY); }
    ResourceSound* GetSoundShotSecondary() const { return GetSound(SOUND_SHOT_SECONDARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }

    // The last one made while it lives; none otherwise.
    static ResourceObjectSFXMoritiaMk2Shotgun* GetCurrent();
};
