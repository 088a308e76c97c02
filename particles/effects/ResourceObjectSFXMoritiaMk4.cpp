#include "particles/effects/ResourceObjectSFXMoritiaMk4.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXMoritiaMk4, 1);

namespace {

const char* const kSoundNames[ResourceObjectSFXMoritiaMk4::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundEmpty",
    "SoundReload",      "SoundVent",           "SoundVentShort",     "SoundGrenadeExplode"};

ResourceObjectSFXMoritiaMk4* g_Current = nullptr;

}  // namespace

ResourceObjectSFXMoritiaMk4::ResourceObjectSFXMoritiaMk4()
    : ResourceObjectSFXSoundSet("ResourceSFXMoritiaMk4", kSoundNames, SOUND_COUNT) {
    g_Current = this;
}

ResourceObjectSFXMoritiaMk4::~ResourceObjectSFXMoritiaMk4() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXMoritiaMk4* ResourceObjectSFXMoritiaMk4::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXMoritiaMk4>(g_Current);
}
