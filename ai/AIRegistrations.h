// The named resource references the AI classes share, made once at start-up beside their
// builders: the land mine's seven explosion effects, each resolved by name and loaded on first
// use. The application asks for them while it starts, so that they wait for their resources
// from the first script on.
#pragma once

#include <array>

#include "resources/ResourcePtr.h"

namespace aieffects {

inline constexpr int kLandMineEffectCount = 7;
// "NB_Resource_LandMineExplosion_Control", then "_p1" to "_p6".
inline constexpr const char* kLandMineEffectNames[kLandMineEffectCount] = {
    "NB_Resource_LandMineExplosion_Control", "NB_Resource_LandMineExplosion_p1",
    "NB_Resource_LandMineExplosion_p2",      "NB_Resource_LandMineExplosion_p3",
    "NB_Resource_LandMineExplosion_p4",      "NB_Resource_LandMineExplosion_p5",
    "NB_Resource_LandMineExplosion_p6"};

// The references, made by name on the first call.
const std::array<ResourceBasePtr, kLandMineEffectCount>& GetLandMineEffects();

}  // namespace aieffects
