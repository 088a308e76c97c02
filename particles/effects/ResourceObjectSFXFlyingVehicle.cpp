#include "particles/effects/ResourceObjectSFXFlyingVehicle.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXBomber, 1);
PQ_REGISTER_BUILDER(ResourceObjectSFXDropshipCargo, 1);
PQ_REGISTER_BUILDER(ResourceObjectSFXDropshipGrunt, 1);
PQ_REGISTER_BUILDER(ResourceObjectSFXDropshipMarauder, 1);

namespace {

const char* const kSoundNames[ResourceObjectSFXFlyingVehicle::SOUND_COUNT] = {
    "SoundGlobal_Engine", "SoundGlobal_Ascend", "SoundGlobal_Descend", "SoundGlobal_Hover", "SoundGlobal_FlyBy"};
const char* const kPackage = "global_aivehicles";

}  // namespace

ResourceObjectSFXFlyingVehicle::ResourceObjectSFXFlyingVehicle(const char* keyName)
    : ResourceObjectSFXSoundSet(keyName, kSoundNames, SOUND_COUNT) {
    SetPackageByName(kPackage);
}

#define TOLVENAR_FLYING_VEHICLE_SFX_BODY(Kind)                                                      \
    namespace {                                                                                     \
    ResourceObjectSFX##Kind* g_Current##Kind = nullptr;                                             \
    }                                                                                               \
    ResourceObjectSFX##Kind::ResourceObjectSFX##Kind() : ResourceObjectSFXFlyingVehicle("ResourceSFX" #Kind) { \
        g_Current##Kind = this;                                                                     \
    }                                                                                               \
    ResourceObjectSFX##Kind::~ResourceObjectSFX##Kind() {                                           \
        if (g_Current##Kind == this) g_Current##Kind = nullptr;                                     \
    }                                                                                               \
    ResourceObjectSFX##Kind* ResourceObjectSFX##Kind::GetCurrent() {                                \
        return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFX##Kind>(g_Current##Kind);     \
    }

TOLVENAR_FLYING_VEHICLE_SFX_BODY(Bomber)
TOLVENAR_FLYING_VEHICLE_SFX_BODY(DropshipCargo)
TOLVENAR_FLYING_VEHICLE_SFX_BODY(DropshipGrunt)
TOLVENAR_FLYING_VEHICLE_SFX_BODY(DropshipMarauder)
