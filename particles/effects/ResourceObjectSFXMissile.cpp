#include "particles/effects/ResourceObjectSFXMissile.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXMissile, 1);

namespace {

const char* const kSoundNames[ResourceObjectSFXMissile::SOUND_COUNT] = {
    "SoundShot", "SoundEmpty", "SoundReload", "SoundExplode", "ModeSwitch1", "ModeSwitch2", "GuidanceTone", "Engine"};

ResourceObjectSFXMissile* g_Current = nullptr;

}  // namespace

ResourceObjectSFXMissile::ResourceObjectSFXMissile()
    : ResourceObjectSFXSoundSet("ResourceSFXMissile", kSoundNames, SOUND_COUNT) {
    g_Current = this;
}

ResourceObjectSFXMissile::~ResourceObjectSFXMissile() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXMissile* ResourceObjectSFXMissile::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXMissile>(g_Current);
}
