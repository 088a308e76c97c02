// ResourceObjectSFXGruntDropship: the drop-ship sounds of the grunts' package, apart from the
// flying-vehicle family: "SoundGlobal_AIDropshipAscend", "SoundGlobal_AIDropshipDescend",
// "SoundGlobal_AIDropshipHover". Loaded, read and written back so that its script loads.
#pragma once

#include "particles/effects/EffectSoundList.h"

class ResourceObjectSFXGruntDropship : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectSFXGruntDropship)
    EFFECT_SOUND_RESOURCE(ResourceObjectSFXGruntDropship)
    enum Sound : int { SOUND_ASCEND = 0, SOUND_DESCEND, SOUND_HOVER, SOUND_COUNT };
};
