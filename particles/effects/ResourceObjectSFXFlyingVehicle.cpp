/*
 * Implements one set of five sound properties for the flying vehicles, together with the
 * constructors and destructors of five kinds. The shared class builds the sound list and declares,
 * reads and writes it; each kind adds its own names and its own current instance. Since
 * EffectInstance is a template on the kind, making or destroying a bomber leaves the current
 * instance of the other kinds alone.
 */
#include "particles/effects/ResourceObjectSFXFlyingVehicle.h"

namespace {

// The list stores its sounds by place in this array, so the order must match the SOUND_ enum that
// sizes it.
const char* const kFlyingVehicleSoundNames[ResourceObjectSFXFlyingVehicle::SOUND_COUNT] = {
    "SoundGlobal_Engine", "SoundGlobal_Ascend", "SoundGlobal_Descend", "SoundGlobal_Hover",
    "SoundGlobal_FlyBy"};

// The kinds' default object names follow their packages; the grunts' drop ship shares its
// package with the drop-ship sounds of ResourceObjectSFXGruntDropship.
const EffectResourceNames kBomber = {"ResourceSFXBomber", "Global_AIBomber", "AIResourceObjectSFXGlobal_AIBomber"};
const EffectResourceNames kDropshipCargo = {"ResourceSFXDropshipCargo", "Global_AIDropshipCargo",
                                            "AIResourceObjectSFXGlobal_AIDropshipCargo"};
const EffectResourceNames kDropshipGrunt = {"ResourceSFXDropshipGrunt", "Global_AIDropship",
                                            "AIResourceObjectSFXGlobal_AIDropshipGrunt"};
const EffectResourceNames kDropshipMarauder = {"ResourceSFXDropshipMarauder", "Global_AIDropshipMarauder",
                                               "AIResourceObjectSFXGlobal_AIDropshipMarauder"};
const EffectResourceNames kMissileBomberBomb = {"ResourceSFXMissileBomberBomb", "Global_AIMissileBomberBomb",
                                                "AIResourceObjectSFXGlobal_AIMissileBomberBomb"};

}  // namespace

// Takes no names and makes nothing current; the constructor of each kind does that.
ResourceObjectSFXFlyingVehicle::ResourceObjectSFXFlyingVehicle() : m_Sounds(kFlyingVehicleSoundNames, SOUND_COUNT) {
    m_bLoadsNothing = true;
}

void ResourceObjectSFXFlyingVehicle::DeclareVariables() {
    effect_resource::DeclareBase(*this);
    m_Sounds.Declare(GetVariableSet());
}

void ResourceObjectSFXFlyingVehicle::ReadVariables() {
    ResourceObject::ReadVariables();
    m_Sounds.Read(FindVariableSet());
    m_bPropertiesRead = true;
}

void ResourceObjectSFXFlyingVehicle::WriteVariables() {
    ResourceObject::WriteVariables();
    m_Sounds.Write(GetVariableSet());
}

// Kind is pasted into both the class name and the constant's name, so Bomber needs a
// ResourceObjectSFXBomber class and a kBomber constant above. A new kind needs both before it can
// be listed below.
#define TOLVENAR_FLYING_VEHICLE_SFX_BODY(Kind)                                         \
    ResourceObjectSFX##Kind::ResourceObjectSFX##Kind() {                               \
        effect_resource::BecomeCurrent(this, m_KeyName, k##Kind);                      \
    }                                                                                  \
    ResourceObjectSFX##Kind::~ResourceObjectSFX##Kind() {                              \
        EffectInstance<ResourceObjectSFX##Kind>::Drop();                               \
    }

TOLVENAR_FLYING_VEHICLE_SFX_BODY(Bomber)
TOLVENAR_FLYING_VEHICLE_SFX_BODY(DropshipCargo)
TOLVENAR_FLYING_VEHICLE_SFX_BODY(DropshipGrunt)
TOLVENAR_FLYING_VEHICLE_SFX_BODY(DropshipMarauder)
TOLVENAR_FLYING_VEHICLE_SFX_BODY(MissileBomberBomb)
