#include "particles/effects/ResourceObjectSFXMoritiaMk2Shotgun.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXMoritiaMk2Shotgun, 1);

namespace {

const char* const kSoundNames[ResourceObjectSFXMoritiaMk2Shotgun::SOUND_COUNT] = {"SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload"};

ResourceObjectSFXMoritiaMk2Shotgun* g_Current = nullptr;

}  // namespace

const char* ResourceObjectSFXMoritiaMk2Shotgun::GetSoundName(int sound) {
    return sound >= 0 && sound < SOUND_COUNT ? kSoundNames[sound] : "";
}

ResourceObjectSFXMoritiaMk2Shotgun::ResourceObjectSFXMoritiaMk2Shotgun()
    : ResourceObjectSFXSoundSet("ResourceSFXMoritiaMk2Shotgun", kSoundNames, SOUND_COUNT) {
    g_Current = this;
}

ResourceObjectSFXMoritiaMk2Shotgun::~ResourceObjectSFXMoritiaMk2Shotgun() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXMoritiaMk2Shotgun* ResourceObjectSFXMoritiaMk2Shotgun::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXMoritiaMk2Shotgun>(g_Current);
}
