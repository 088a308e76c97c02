#include "particles/effects/ResourceObjectSFXMoritiaMk2Grenade.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXMoritiaMk2Grenade, 1);

namespace {

const char* const kSoundNames[ResourceObjectSFXMoritiaMk2Grenade::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty", "SoundReload"};

ResourceObjectSFXMoritiaMk2Grenade* g_Current = nullptr;

}  // namespace

ResourceObjectSFXMoritiaMk2Grenade::ResourceObjectSFXMoritiaMk2Grenade()
    : ResourceObjectSFXSoundSet("ResourceSFXMoritiaMk2Grenade", kSoundNames, SOUND_COUNT) {
    g_Current = this;
}

ResourceObjectSFXMoritiaMk2Grenade::~ResourceObjectSFXMoritiaMk2Grenade() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXMoritiaMk2Grenade* ResourceObjectSFXMoritiaMk2Grenade::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXMoritiaMk2Grenade>(g_Current);
}
