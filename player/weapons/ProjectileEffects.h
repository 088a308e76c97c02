// The named blast effects of a projectile class: a control and six stages, "<prefix>_Control"
// and "<prefix>_p1" to "<prefix>_p6", each a start-up reference that keeps its name and holds the
// resource as soon as one of that name is registered. Each class keeps its own set.
#pragma once

#include <array>
#include <string>

#include "core/ObjectRegistry.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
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

// What an ending projectile does with a trail it made: in play the trail stops laying puffs and
// deletes itself once its last one is gone; while a level is torn down the level deletes the
// trail, which must no longer read the projectile's matrix. None is harmless.
inline void EndTrail(ParticleSystemSmokeTrail* trail) {
    if (!trail) return;
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING)
        trail->Release();
    else
        trail->SetAttachment(nullptr, {0, 0, 0});
}
