// ResourceObjectSFXFireball: the effect resource of the baby tanker bug's fireball bolt: its flight
// and its impact. Every property is a sound reference: "SoundBoltFire", "SoundBoltExplode".
#pragma once

#include "particles/effects/EffectSoundList.h"

class ResourceObjectSFXFireball : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXFireball)
    EFFECT_SOUND_RESOURCE(ResourceObjectSFXFireball)
    // The sounds, in their properties' declared order.
    enum Sound : int {
        SOUND_BOLT_FIRE = 0,
        SOUND_BOLT_EXPLODE,
        SOUND_COUNT,
    };

    ResourceSound* GetSoundBoltFire() const { return GetSound(SOUND_BOLT_FIRE); }
    ResourceSound* GetSoundBoltExplode() const { return GetSound(SOUND_BOLT_EXPLODE); }
};
