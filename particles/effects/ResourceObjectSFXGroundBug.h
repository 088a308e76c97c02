// The effect resources of the ground bugs and the plain hoppers, each its own class with its own
// current instance (the one made last, cleared by the destruction of any instance of the class).
//   - The blaster, the chariot, the cliff mite and the sentinel: "SoundDeath", played once at the
//     bug when it dies, then "Material", whose damage effects every hit shows (the chariot and
//     the cliff mite also show a blast on it when they die).
//   - The hopper: "Material" alone. The firefly: "SoundFireSpurt", heard while a spurt lasts,
//     then "Material".
#pragma once

#include "particles/effects/EffectBugResource.h"

#define TOLVENAR_GROUND_BUG_SFX(Kind)                                                       \
    class ResourceObjectSFX##Kind : public ResourceObject {                                 \
        PQ_DECLARE_CLASS(ResourceObjectSFX##Kind)                                           \
        EFFECT_BUG_RESOURCE(ResourceObjectSFX##Kind)                                        \
        ResourceSound* GetSoundDeath() const { return GetSound(0); }                        \
        ResourceMaterial* GetMaterial() const { return GetMaterial(0); }                    \
    };

TOLVENAR_GROUND_BUG_SFX(Blaster)
TOLVENAR_GROUND_BUG_SFX(Chariot)
TOLVENAR_GROUND_BUG_SFX(CliffMite)
TOLVENAR_GROUND_BUG_SFX(Sentinel)

#undef TOLVENAR_GROUND_BUG_SFX

class ResourceObjectSFXHopper : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXHopper)
    EFFECT_BUG_RESOURCE(ResourceObjectSFXHopper)
    ResourceMaterial* GetMaterial() const { return GetMaterial(0); }
};

class ResourceObjectSFXHopperFirefly : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXHopperFirefly)
    EFFECT_BUG_RESOURCE(ResourceObjectSFXHopperFirefly)
    ResourceSound* GetSoundFireSpurt() const { return GetSound(0); }
    ResourceMaterial* GetMaterial() const { return GetMaterial(0); }
};
