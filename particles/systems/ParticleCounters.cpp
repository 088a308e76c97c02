/*
 * Refresh overwrites the shared counters with current figures rather than adding to them, so
 * calling it twice does not count anything twice.
 */
#include "particles/systems/ParticleCounters.h"

#include <algorithm>

#include "particles/systems/ParticleSystemGeneric.h"
#include "particles/systems/ParticleSystemSimple3D.h"
#include "render/scene/ParticleManager.h"

namespace {

// Clamps before the cast: a count of -1 becomes 0 instead of 4294967295.
uint32_t Count(int32_t value) {
    return static_cast<uint32_t>(std::max(value, 0));
}

}  // namespace

void ParticleCounters::Refresh() {
    ParticleCounters& counters = Get();
    counters.totalParticles = ParticleManager::GetCollectedTotal();
    counters.simple3DInstances = Count(ParticleSystemSimple3D::GetLiveCount());
    counters.simple3DParticles = Count(ParticleSystemSimple3D::GetLiveQuadCount());
    counters.genericInstances = Count(ParticleSystemGeneric::GetInstanceCount());
    counters.genericParticles = Count(ParticleSystemGeneric::GetLiveParticleCount());
}
