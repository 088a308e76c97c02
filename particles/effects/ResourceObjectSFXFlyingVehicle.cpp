#include "particles/effects/ResourceObjectSFXFlyingVehicle.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXBomber, 1);
PQ_REGISTER_BUILDER(ResourceObjectSFXDropshipCargo, 1);
PQ_REGISTER_BUILDER(ResourceObjectSFXDropshipGrunt, 1);
PQ_REGISTER_BUILDER(ResourceObjectSFXDropshipMarauder, 1);

namespace {

const char* const kSoundNames[ResourceObjectSFXFlyingVehicle::SOUND_COUNT] = {
    "SoundGlobal_Engine", "SoundGlobal_Ascend", "SoundGlobal_Descend", "SoundGlobal_Hover",
    "SoundGlobal_FlyBy"};
const char* const kPackage = "global_aivehicles";

}  // namespace

ResourceObjectSFXFlyingVehicle::ResourceObjectSFXFlyingVehicle(const char* keyName)
    : m_Sounds(kSoundNames, SOUND_COUNT) {
    m_bLoadsNothing = true;
    m_KeyName = InternedName(keyName);
    SetPackageByName(kPackage);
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

#define TOLVENAR_FLYING_VEHICLE_SFX_BODY(Kind)                       \
    ResourceObjectSFX##Kind::ResourceObjectSFX##Kind()               \
        : ResourceObjectSFXFlyingVehicle("ResourceSFX" #Kind) {      \
        EffectInstance<ResourceObjectSFX##Kind>::Take(this);         \
    }                                                                \
    ResourceObjectSFX##Kind::~ResourceObjectSFX##Kind() {            \
        EffectInstance<ResourceObjectSFX##Kind>::Drop();             \
    }                                                                \
    ResourceObjectSFX##Kind* ResourceObjectSFX##Kind::GetCurrent() { \
        return EffectInstance<ResourceObjectSFX##Kind>::Get();       \
    }

TOLVENAR_FLYING_VEHICLE_SFX_BODY(Bomber)
TOLVENAR_FLYING_VEHICLE_SFX_BODY(DropshipCargo)
TOLVENAR_FLYING_VEHICLE_SFX_BODY(DropshipGrunt)
TOLVENAR_FLYING_VEHICLE_SFX_BODY(DropshipMarauder)
