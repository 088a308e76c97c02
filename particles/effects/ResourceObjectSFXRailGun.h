// ResourceObjectSFXRailGun: the effect resource of the railgun: the crack of a shot, the dry
// click, the slug's loading, and the sight's two stages going up and coming down. The sample
// installation names its one "Global_AIRailGun". The railguns copy their sound references from
// the last one made; its destruction leaves none current.
#pragma once

#include "particles/effects/ResourceObjectSFXSoundSet.h"

class ResourceObjectSFXRailGun : public ResourceObjectSFXSoundSet {
    PQ_DECLARE_CLASS(ResourceObjectSFXRailGun)
public:
    // The sounds, in their properties' declared order: "SoundShotPrimary", "SoundEmpty",
    // "SoundReload", "SoundZoomIn", "SoundZoomOut".
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_EMPTY,
        SOUND_RELOAD,
        SOUND_ZOOM_IN,
        SOUND_ZOOM_OUT,
        SOUND_COUNT,
    };

    ResourceObjectSFXRailGun();
    ~ResourceObjectSFXRailGun() override;

    using ResourceObjectSFXSoundSet::GetSound;
    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }
    ResourceSound* GetSoundZoomIn() const { return GetSound(SOUND_ZOOM_IN); }
    ResourceSound* GetSoundZoomOut() const { return GetSound(SOUND_ZOOM_OUT); }

    // The last one made while it lives; none otherwise.
    static ResourceObjectSFXRailGun* GetCurrent();
};
