#include "particles/effects/ResourceObjectSFXMoritiaMk2Zoom.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXMoritiaMk2Zoom, 1);

namespace {

const char* const kSoundNames[ResourceObjectSFXMoritiaMk2Zoom::SOUND_COUNT] = {"SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary", "SoundTailoffSecondary", "SoundEmpty", "SoundReload", "SoundZoomIn", "SoundZoomOut"};

ResourceObjectSFXMoritiaMk2Zoom* g_Current = nullptr;

}  // namespace

const char* ResourceObjectSFXMoritiaMk2Zoom::GetSoundName(int sound) {
    return sound >= 0 && sound < SOUND_COUNT ? kSoundNames[sound] : "";
}

ResourceObjectSFXMoritiaMk2Zoom::ResourceObjectSFXMoritiaMk2Zoom()
    : ResourceObjectSFXSoundSet("ResourceSFXMoritiaMk2Zoom", kSoundNames, SOUND_COUNT) {
    g_Current = this;
}

ResourceObjectSFXMoritiaMk2Zoom::~ResourceObjectSFXMoritiaMk2Zoom() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXMoritiaMk2Zoom* ResourceObjectSFXMoritiaMk2Zoom::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXMoritiaMk2Zoom>(g_Current);
}
