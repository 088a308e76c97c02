// ResourceObjectSFXMoritiaMk2Grenade: the effect resource of the Mk2 rifle with the grenade
// launcher: its rifle report and tail-off, the grenade's launch, the dry click and the reload.
// The launchers copy their sound references from the last one made.
#pragma once

#include "particles/effects/ResourceObjectSFXSoundSet.h"

class ResourceObjectSFXMoritiaMk2Grenade : public ResourceObjectSFXSoundSet {
    PQ_DECLARE_CLASS(ResourceObjectSFXMoritiaMk2Grenade)
public:
    // "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty",
    // "SoundReload", in that order.
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_TAILOFF_PRIMARY,
        SOUND_SHOT_SECONDARY,
        SOUND_EMPTY,
        SOUND_RELOAD,
        SOUND_COUNT,
    };

    ResourceObjectSFXMoritiaMk2Grenade();
    ~ResourceObjectSFXMoritiaMk2Grenade() override;

    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundTailoffPrimary() const { return GetSound(SOUND_TAILOFF_PRIMARY); }
    ResourceSound* GetSoundShotSecondary() const { return GetSound(SOUND_SHOT_SECONDARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }

    // The last one made while it lives; none otherwise.
    static ResourceObjectSFXMoritiaMk2Grenade* GetCurrent();
};
