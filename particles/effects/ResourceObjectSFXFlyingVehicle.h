// ResourceObjectSFXFlyingVehicle: the sounds of a flying vehicle: the engine's and the hover's
// loops, the climb and the descent, and the rush of a close pass. It is never made by itself (no
// builder); each of its five kinds (the bomber, the three drop ships and the bomber's bomb) is its
// own class whose last one made is its current one, which every vehicle of the kind takes as its
// sound set; the destruction of any instance of the kind clears it.
#pragma once

#include "particles/effects/EffectSoundList.h"

class ResourceObjectSFXFlyingVehicle : public ResourceObject {
public:
    // "SoundGlobal_Engine", "SoundGlobal_Ascend", "SoundGlobal_Descend", "SoundGlobal_Hover",
    // "SoundGlobal_FlyBy", in that order.
    enum Sound : int {
        SOUND_ENGINE = 0,
        SOUND_ASCEND,
        SOUND_DESCEND,
        SOUND_HOVER,
        SOUND_FLYBY,
        SOUND_COUNT,
    };

    ResourceSound* GetSoundEngine() const { return GetSound(SOUND_ENGINE); }
    ResourceSound* GetSoundAscend() const { return GetSound(SOUND_ASCEND); }
    ResourceSound* GetSoundDescend() const { return GetSound(SOUND_DESCEND); }
    ResourceSound* GetSoundHover() const { return GetSound(SOUND_HOVER); }
    ResourceSound* GetSoundFlyBy() const { return GetSound(SOUND_FLYBY); }

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override {}
    void Unload() override {}

    ResourceSound* GetSound(int sound) const { return m_Sounds.Get(sound); }

protected:
    ResourceObjectSFXFlyingVehicle();

private:
    EffectSoundList m_Sounds;
};

#define TOLVENAR_FLYING_VEHICLE_SFX(Kind)                                   \
    class ResourceObjectSFX##Kind : public ResourceObjectSFXFlyingVehicle { \
        PQ_DECLARE_CLASS(ResourceObjectSFX##Kind)                           \
    public:                                                                 \
        ResourceObjectSFX##Kind();                                          \
        ~ResourceObjectSFX##Kind() override;                                \
        /* The last one made while it lives; none otherwise. */             \
        static ResourceObjectSFX##Kind* GetInstance() {                     \
            return EffectInstance<ResourceObjectSFX##Kind>::Get();          \
        }                                                                   \
    };

TOLVENAR_FLYING_VEHICLE_SFX(Bomber)
TOLVENAR_FLYING_VEHICLE_SFX(DropshipCargo)
TOLVENAR_FLYING_VEHICLE_SFX(DropshipGrunt)
TOLVENAR_FLYING_VEHICLE_SFX(DropshipMarauder)
TOLVENAR_FLYING_VEHICLE_SFX(MissileBomberBomb)

#undef TOLVENAR_FLYING_VEHICLE_SFX
