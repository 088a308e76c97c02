#include "particles/effects/ResourceObjectSFXMoritiaMk2Carbine.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXMoritiaMk2Carbine, 1);

namespace {

const char* const kSoundNames[ResourceObjectSFXMoritiaMk2Carbine::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary",
    "SoundTailoffSecondary", "SoundEmpty", "SoundReload"};

ResourceObjectSFXMoritiaMk2Carbine* g_Current = nullptr;

}  // namespace

const char* ResourceObjectSFXMoritiaMk2Carbine::GetSoundName(int sound) {
    return sound >= 0 && sound < SOUND_COUNT ? kSoundNames[sound] : "";
}

ResourceObjectSFXMoritiaMk2Carbine::ResourceObjectSFXMoritiaMk2Carbine()
    : ResourceObjectSFXSoundSet("ResourceSFXMoritiaMk2Carbine", kSoundNames, SOUND_COUNT) {
    g_Current = this;
}

ResourceObjectSFXMoritiaMk2Carbine::~ResourceObjectSFXMoritiaMk2Carbine() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXMoritiaMk2Carbine* ResourceObjectSFXMoritiaMk2Carbine::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXMoritiaMk2Carbine>(g_Current);
}
