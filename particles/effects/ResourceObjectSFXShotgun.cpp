#include "particles/effects/ResourceObjectSFXShotgun.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXShotgun, 1);

namespace {

const char* const kSoundNames[ResourceObjectSFXShotgun::SOUND_COUNT] = {"SoundShotPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload"};

ResourceObjectSFXShotgun* g_Current = nullptr;

}  // namespace

const char* ResourceObjectSFXShotgun::GetSoundName(int sound) {
    return sound >= 0 && sound < SOUND_COUNT ? kSoundNames[sound] : "";
}

ResourceObjectSFXShotgun::ResourceObjectSFXShotgun()
    : ResourceObjectSFXSoundSet("ResourceSFXShotgun", kSoundNames, SOUND_COUNT) {
    g_Current = this;
}

ResourceObjectSFXShotgun::~ResourceObjectSFXShotgun() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXShotgun* ResourceObjectSFXShotgun::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXShotgun>(g_Current);
}
