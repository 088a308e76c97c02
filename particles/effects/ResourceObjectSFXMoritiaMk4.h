// ResourceObjectSFXMoritiaMk4: the effect resource of the Mk4 rifle: its reports, tail-off, dry
// click, reload and two vents, and the explosion of both rifle grenades (the Mk2's and the Mk4's),
// which read it at each explosion. Every property is a sound reference: "SoundShotPrimary",
// "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload", "SoundVent",
// "SoundVentShort", "SoundGrenadeExplode".
#pragma once

#include "particles/effects/EffectSoundList.h"

class ResourceObjectSFXMoritiaMk4 : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXMoritiaMk4)
    EFFECT_SOUND_RESOURCE(ResourceObjectSFXMoritiaMk4)
    // The sounds, in their properties' declared order.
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

    ResourceSound* GetSoundShotPrimary() const { return GetSound(SOUND_SHOT_PRIMARY); }
    ResourceSound* GetSoundTailoffPrimary() const { return GetSound(SOUND_TAILOFF_PRIMARY); }
    ResourceSound* GetSoundShotSecondary() const { return GetSound(SOUND_SHOT_SECONDARY); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }
    ResourceSound* GetSoundVent() const { return GetSound(SOUND_VENT); }
    ResourceSound* GetSoundVentShort() const { return GetSound(SOUND_VENT_SHORT); }
    ResourceSound* GetSoundGrenadeExplode() const { return GetSound(SOUND_GRENADE_EXPLODE); }
};
