#include "particles/effects/ResourceObjectSFXStaticGunDouble.h"

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXStaticGunDouble, 1);
// The key older resource files name the class by.
PQ_REGISTER_BUILDER_ALIAS(ResourceObjectSFXStaticGunDouble, "class_AIResourceObjectSFXStaticGunDouble", 1);

namespace {

const char* const kSoundNames[ResourceObjectSFXStaticGunDouble::SOUND_COUNT] = {"SoundShotPrimary",
                                                                                "SoundTailoffPrimary"};

ResourceObjectSFXStaticGunDouble* g_Current = nullptr;

}  // namespace

ResourceObjectSFXStaticGunDouble::ResourceObjectSFXStaticGunDouble()
    : ResourceObjectSFXSoundSet("ResourceSFXStaticGunDouble", kSoundNames, SOUND_COUNT) {
    g_Current = this;
}

ResourceObjectSFXStaticGunDouble::~ResourceObjectSFXStaticGunDouble() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXStaticGunDouble* ResourceObjectSFXStaticGunDouble::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXStaticGunDouble>(g_Current);
}
