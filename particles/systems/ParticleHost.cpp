/*
 * Keeps the installed settings callbacks and player position source in two function-local records,
 * and answers each query by calling the matching callback at that moment. Nothing is cached, so a
 * changed setting shows at the next query. The hook declarations refer to the same two records.
 */
#include "particles/systems/ParticleHost.h"

#include <utility>

#include "core/HookRegistry.h"


namespace {

// Built on first use, so the static hook declaration below does not depend on initialization
// order.
ParticleHost& Host() {
    static ParticleHost host;
    return host;
}

const HookTableDeclaration<ParticleHost> kParticleHooks(
    "particles/systems/ParticleHost.h:SetParticleHost", &Host,
    {{"effectQuality", &ParticleHost::effectQuality},
     {"dynamicLights", &ParticleHost::dynamicLights},
     {"pipeline", &ParticleHost::pipeline},
     {"loadFactor", &ParticleHost::loadFactor}});

ParticlePlayerPositionSource& PlayerPositionSource() {
    static ParticlePlayerPositionSource source;
    return source;
}

const HookDeclaration kPlayerPositionHook("particles/systems/ParticleHost.h:SetParticlePlayerPositionSource",
                                          &PlayerPositionSource);

// An empty std::function would throw when called, hence the test.
int Ask(const std::function<int()>& question, int otherwise) { return question ? question() : otherwise; }

}  // namespace

void SetParticleHost(const ParticleHost& host) { Host() = host; }
const ParticleHost& GetParticleHost() { return Host(); }

int ParticleEffectQuality() { return Ask(Host().effectQuality, 2); }
int ParticleDynamicLights() { return Ask(Host().dynamicLights, 4); }
int ParticlePipeline() { return Ask(Host().pipeline, 0); }
float ParticleLoadFactor() { return Host().loadFactor ? Host().loadFactor() : 0.0f; }

void SetParticlePlayerPositionSource(ParticlePlayerPositionSource source) { PlayerPositionSource() = std::move(source); }

bool ParticlePlayerPosition(Vec3& position) {
    // Without a source the caller's position is left untouched.
    const ParticlePlayerPositionSource& source = PlayerPositionSource();
    return source && source(position);
}
