#include "particles/effects/ResourceObjectSFXElectricFence.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXElectricFence, 1);

namespace {

const char* const kSoundNames[ResourceObjectSFXElectricFence::SOUND_COUNT] = {"SoundElectricFence",
                                                                              "SoundElectricFencePost"};

ResourceObjectSFXElectricFence* g_Current = nullptr;

}  // namespace

ResourceObjectSFXElectricFence::ResourceObjectSFXElectricFence()
    : ResourceObjectSFXSoundSet("ResourceSFXElectricFence", kSoundNames, SOUND_COUNT) {
    SetPackageByName("global_aielectricfence");
    g_Current = this;
}

ResourceObjectSFXElectricFence::~ResourceObjectSFXElectricFence() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXElectricFence* ResourceObjectSFXElectricFence::GetInstance() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXElectricFence>(g_Current);
}
