// ResourceObjectSFXMoritiaMk2Zoom: the effect resource of the Mk2 rifle with its magnifying sight:
// the unzoomed and the zoomed report with their tail-offs, the dry click, the reload, and the sight
// going up and coming down.
// The weapons copy their sound references from the last one made; its destruction leaves none
// current.
#pragma once

#include "particles/effects/ResourceObjectSFXSoundSet.h"

class ResourceObjectSFXMoritiaMk2Zoom : public ResourceObjectSFXSoundSet {
    PQ_DECLARE_CLASS(ResourceObjectSFXMoritiaMk2Zoom)
public:
    // The sounds, in their properties' declared order: "SoundShotPrimary", "SoundTailoffPrimary",
    // "SoundShotSecondary", "SoundTailoffSecondary", "SoundEmpty", "SoundReload", "SoundZoomIn",
    // "SoundZoomOut".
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
    static const char* GetSoundName(int sound);

    // The current one, in the package "global_aiweapons".
    ResourceObjectSFXMoritiaMk2Zoom();
    ~ResourceObjectSFXMoritiaMk2Zoom() override;

    using ResourceObjectSFXSoundSet::GetSound;
    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundTailoffPrimary() const { return GetSound(SOUND_TAILOFF_PRIMARY); }
    ResourceSound* GetSoundShotSecondary() const { return GetSound(SOUND_SHOT_SECONDARY); }
    ResourceSound* GetSoundTailoffSecondary() const { return GetSound(SOUND_TAILOFF_SECONDARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }
    ResourceSound* GetSoundZoomIn() const { return GetSound(SOUND_ZOOM_IN); }
    ResourceSound* GetSoundZoomOut() const { return GetSound(SOUND_ZOOM_OUT); }

    // The last one made while it lives; none otherwise.
    static ResourceObjectSFXMoritiaMk2Zoom* GetCurrent();
};
