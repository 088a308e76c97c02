// ResourceObjectSFXMissile: the effect resource of the guided missile launcher and its missile: the
// launch, the dry click, the reload, the explosion, the two stance switches, the tone while a
// missile is guided and the missile's engine. Every property is a sound reference: "SoundShot",
// "SoundEmpty", "SoundReload", "SoundExplode", "ModeSwitch1", "ModeSwitch2", "GuidanceTone",
// "Engine".
#pragma once

#include "particles/effects/EffectSoundList.h"

class ResourceObjectSFXMissile : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXMissile)
    EFFECT_SOUND_RESOURCE(ResourceObjectSFXMissile)
    // The sounds, in their properties' declared order.
    enum Sound : int {
        SOUND_SHOT = 0,
        SOUND_EMPTY,
        SOUND_RELOAD,
        SOUND_EXPLODE,
        SOUND_MODE_SWITCH_1,
        SOUND_MODE_SWITCH_2,
        SOUND_GUIDANCE_TONE,
        SOUND_ENGINE,
        SOUND_COUNT,
    };

    ResourceSound* GetSoundShot() const { return GetSound(SOUND_SHOT); }
    ResourceSound* GetSoundEmpty() const { return GetSound(SOUND_EMPTY); }
    ResourceSound* GetSoundReload() const { return GetSound(SOUND_RELOAD); }
    ResourceSound* GetSoundExplode() const { return GetSound(SOUND_EXPLODE); }
    ResourceSound* GetModeSwitch1() const { return GetSound(SOUND_MODE_SWITCH_1); }
    ResourceSound* GetModeSwitch2() const { return GetSound(SOUND_MODE_SWITCH_2); }
    ResourceSound* GetGuidanceTone() const { return GetSound(SOUND_GUIDANCE_TONE); }
    ResourceSound* GetEngine() const { return GetSound(SOUND_ENGINE); }
};
