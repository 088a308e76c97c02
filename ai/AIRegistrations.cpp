#include "ai/AIRegistrations.h"

namespace aieffects {

const std::array<ResourceBasePtr, kLandMineEffectCount>& GetLandMineEffects() {
    // Never destroyed: the references outlive every resource they may hold.
    static auto* effects = [] {
        auto* made = new std::array<ResourceBasePtr, kLandMineEffectCount>;
        for (int i = 0; i < kLandMineEffectCount; ++i)
            (*made)[i].SetByName(kLandMineEffectNames[i]);
        return made;
    }();
    return *effects;
}

}  // namespace aieffects
