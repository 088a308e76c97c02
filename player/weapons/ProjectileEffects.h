// The named blast effects of a projectile class: a control and six stages, "<prefix>_Control"
// and "<prefix>_p1" to "<prefix>_p6", each a start-up reference that keeps its name and holds the
// resource as soon as one of that name is registered. Each class keeps its own set.
#pragma once

#include <array>
#include <string>

#include "resources/ResourcePtr.h"

inline constexpr int kBlastEffectCount = 7;
using BlastEffects = std::array<ResourceBasePtr, kBlastEffectCount>;

// A set made by name, kept for the life of the program.
inline const BlastEffects& MakeBlastEffects(const std::string& prefix) {
    auto* made = new BlastEffects;
    (*made)[0].SetByName(prefix + "_Control");
    for (int i = 1; i < kBlastEffectCount; ++i) (*made)[size_t(i)].SetByName(prefix + "_p" + std::to_string(i));
    return *made;
}

