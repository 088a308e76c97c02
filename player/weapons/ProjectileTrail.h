// The end of a smoke trail a projectile made, the one rule every projectile follows when it ends
// or stops drawing one.
#pragma once

#include "core/ObjectRegistry.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"

// In play the trail stops laying puffs and deletes itself once its last one is gone; while a
// level is torn down the level deletes the trail, which must no longer read the projectile's
// matrix. None is harmless.
inline void EndTrail(ParticleSystemSmokeTrail* trail) {
    if (!trail) return;
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING)
        trail->Release();
    else
        trail->SetAttachment(nullptr, {0, 0, 0});
}
