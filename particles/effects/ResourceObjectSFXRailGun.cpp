#include "particles/effects/ResourceObjectSFXRailGun.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXRailGun, 1);

namespace {

const char* const kSoundNames[ResourceObjectSFXRailGun::SOUND_COUNT] = {"SoundShotPrimary", "SoundEmpty", "SoundReload",
                                                                        "SoundZoomIn", "SoundZoomOut"};

ResourceObjectSFXRailGun* g_Current = nullptr;

}  // namespace

ResourceObjectSFXRailGun::ResourceObjectSFXRailGun()
    : ResourceObjectSFXSoundSet("ResourceSFXRailGun", kSoundNames, SOUND_COUNT) {
    g_Current = this;
}

ResourceObjectSFXRailGun::~ResourceObjectSFXRailGun() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXRailGun* ResourceObjectSFXRailGun::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXRailGun>(g_Current);
}
