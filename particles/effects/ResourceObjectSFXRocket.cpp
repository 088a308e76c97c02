#include "particles/effects/ResourceObjectSFXRocket.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXRocket, 1);

namespace {

const char* const kSoundNames[ResourceObjectSFXRocket::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload", "SoundExplode", "SoundLockOn"};

ResourceObjectSFXRocket* g_Current = nullptr;

}  // namespace

ResourceObjectSFXRocket::ResourceObjectSFXRocket()
    : ResourceObjectSFXSoundSet("ResourceSFXRocket", kSoundNames, SOUND_COUNT) {
    g_Current = this;
}

ResourceObjectSFXRocket::~ResourceObjectSFXRocket() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXRocket* ResourceObjectSFXRocket::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXRocket>(g_Current);
}
