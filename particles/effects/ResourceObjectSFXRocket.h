// ResourceObjectSFXRocket: the effect resource of the rocket launcher and its rockets: the
// stream's and the volley's reports, the dry click, the reload, the rocket's explosion and the
// tone that sounds while the sweep holds locks. The last one made is the current one.
#pragma once

#include "particles/effects/ResourceObjectSFXSoundSet.h"

class ResourceObjectSFXRocket : public ResourceObjectSFXSoundSet {
    PQ_DECLARE_CLASS(ResourceObjectSFXRocket)
public:
    // "SoundShotPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload", "SoundExplode",
    // "SoundLockOn", in that order.
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_SHOT_SECONDARY,
        SOUND_EMPTY,
        SOUND_RELOAD,
        SOUND_EXPLODE,
        SOUND_LOCK_ON,
        SOUND_COUNT,
    };

    ResourceObjectSFXRocket();
    ~ResourceObjectSFXRocket() override;

    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundShotSecondary() const { return GetSound(SOUND_SHOT_SECONDARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }
    ResourceSound* GetSoundExplode() const { return GetSound(SOUND_EXPLODE); }
    ResourceSound* GetSoundLockOn() const { return GetSound(SOUND_LOCK_ON); }

    // The last one made while it lives; none otherwise.
    static ResourceObjectSFXRocket* GetCurrent();
};
