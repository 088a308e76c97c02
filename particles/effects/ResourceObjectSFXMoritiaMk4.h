// ResourceObjectSFXMoritiaMk4: the effect resource of the Mk4 rifle: its reports, dry click,
// reload and vents, and the explosion both rifle grenades (the Mk2's and the Mk4's) make. The
// last one made is the current one.
#pragma once

#include "particles/effects/ResourceObjectSFXSoundSet.h"

class ResourceObjectSFXMoritiaMk4 : public ResourceObjectSFXSoundSet {
    PQ_DECLARE_CLASS(ResourceObjectSFXMoritiaMk4)
public:
    // "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty",
    // "SoundReload", "SoundVent", "SoundVentShort", "SoundGrenadeExplode", in that order.
    enum Sound : int {
        SOUND_SHOT_PRIMARY = 0,
        SOUND_TAILOFF_PRIMARY,
        SOUND_SHOT_SECONDARY,
        SOUND_EMPTY,
        SOUND_RELOAD,
        SOUND_VENT,
        SOUND_VENT_SHORT,
        SOUND_GRENADE_EXPLODE,
        SOUND_COUNT,
    };

    ResourceObjectSFXMoritiaMk4();
    ~ResourceObjectSFXMoritiaMk4() override;

    ResourceSound* GetSoundGrenadeExplode() const { return GetSound(SOUND_GRENADE_EXPLODE); }

    // The last one made while it lives; none otherwise.
    static ResourceObjectSFXMoritiaMk4* GetCurrent();
};
