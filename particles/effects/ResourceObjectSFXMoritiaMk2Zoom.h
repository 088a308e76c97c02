// ResourceObjectSFXMoritiaMk2Zoom: the effect resource of the Mk2 with its zoom sight: both fires
// and their tail-offs, the dry click, the reload and the sight going in and out. Every property is
// a sound reference: "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary",
// "SoundTailoffSecondary", "SoundEmpty", "SoundReload", "SoundZoomIn", "SoundZoomOut".
#pragma once

#include "particles/effects/EffectSoundList.h"

class ResourceObjectSFXMoritiaMk2Zoom : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXMoritiaMk2Zoom)
    EFFECT_SOUND_RESOURCE(ResourceObjectSFXMoritiaMk2Zoom)
    // The sounds, in their properties' declared order.
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_TAILOFF_PRIMARY,
        SOUND_SHOT_SECONDARY,
        SOUND_TAILOFF_SECONDARY,
        SOUND_EMPTY,
        SOUND_RELOAD,
        SOUND_ZOOM_IN,
        SOUND_ZOOM_OUT,
        SOUND_COUNT,
    };

    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundTailoffPrimary() const { return GetSound(SOUND_TAILOFF_PRIMARY); }
    ResourceSound* GetSoundShotSecondary() const { return GetSound(SOUND_SHOT_SECONDARY); }
    ResourceSound* GetSoundTailoffSecondary() const { return GetSound(SOUND_TAILOFF_SECONDARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }
    ResourceSound* GetSoundZoomIn() const { return GetSound(SOUND_ZOOM_IN); }
    ResourceSound* GetSoundZoomOut() const { return GetSound(SOUND_ZOOM_OUT); }
};
