// ResourceObjectSFXMoritiaMk2Carbine: the carbine's effect resource, the six sounds its shots,
// reload, dry click and tail-offs play. The weapons copy their sound references from the last
// one made, so the resource script that defines it is read before any carbine is built; the
// destruction of that one leaves none current.
#pragma once

#include "particles/effects/ResourceObjectSFXSoundSet.h"

class ResourceObjectSFXMoritiaMk2Carbine : public ResourceObjectSFXSoundSet {
    PQ_DECLARE_CLASS(ResourceObjectSFXMoritiaMk2Carbine)
public:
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
    // "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundTailoffSecondary",
    // "SoundEmpty", "SoundReload".
    static const char* GetSoundName(int sound);

    // The current one, in the package "global_aiweapons".
    ResourceObjectSFXMoritiaMk2Carbine();
    ~ResourceObjectSFXMoritiaMk2Carbine() override;

    using ResourceObjectSFXSoundSet::GetSound;
    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundTailoffPrimary() const { return GetSound(SOUND_TAILOFF_PRIMARY); }
    ResourceSound* GetSoundShotSecondary() const { return GetSound(SOUND_SHOT_SECONDARY); }
    ResourceSound* GetSoundTailoffSecondary() const { return GetSound(SOUND_TAILOFF_SECONDARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }

    // The last one made while it lives; none otherwise.
    static ResourceObjectSFXMoritiaMk2Carbine* GetCurrent();
};
