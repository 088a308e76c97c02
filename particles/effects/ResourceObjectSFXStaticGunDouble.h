// ResourceObjectSFXStaticGunDouble: the effect resource of the mounted double gun: the report
// of one barrel and the tail-off after a stream of shots. The last one made is the current
// one, which every gun copies its two sounds from when it is made.
#pragma once

#include "particles/effects/ResourceObjectSFXSoundSet.h"

class ResourceObjectSFXStaticGunDouble : public ResourceObjectSFXSoundSet {
    PQ_DECLARE_CLASS(ResourceObjectSFXStaticGunDouble)
public:
    // "SoundShotPrimary", "SoundTailoffPrimary", in that order.
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_TAILOFF_PRIMARY,
        SOUND_COUNT,
    };

    ResourceObjectSFXStaticGunDouble();
    ~ResourceObjectSFXStaticGunDouble() override;

    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundTailoffPrimary() const { return GetSound(SOUND_TAILOFF_PRIMARY); }

    // The last one made while it lives; none otherwise.
    static ResourceObjectSFXStaticGunDouble* GetCurrent();
};
