// ResourceObjectSFXRailGun: the effect resource of the railgun: the shot, the dry click, the reload
// and the sight going in and out (no tail-off: a text naming one gives the railgun nothing). Every
// property is a sound reference: "SoundShotPrimary", "SoundEmpty", "SoundReload", "SoundZoomIn",
// "SoundZoomOut".
#pragma once

#include "particles/effects/EffectSoundList.h"

class ResourceObjectSFXRailGun : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXRailGun)
    EFFECT_SOUND_RESOURCE(ResourceObjectSFXRailGun)
    // The sounds, in their properties' declared order.
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_EMPTY,
        SOUND_RELOAD,
        SOUND_ZOOM_IN,
        SOUND_ZOOM_OUT,
        SOUND_COUNT,
    };

    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }
    ResourceSound* GetSoundZoomIn() const { return GetSound(SOUND_ZOOM_IN); }
    ResourceSound* GetSoundZoomOut() const { return GetSound(SOUND_ZOOM_OUT); }
};
