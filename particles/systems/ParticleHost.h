// ParticleHost: what the particle systems read of the settings that live above them, in one
// record the application installs at start-up: the effect quality (0 to 2, which thins emission
// and shortens decals), the dynamic-lights level (0 to 4, which limits the lights effects make)
// the index of the active frame pipeline and the renderer's adaptive load factor (0 to 1, which
// thins emission further at effect quality 3). Without a host the answers are the settings'
// defaults: quality 2, lights 4, pipeline 0, load 0.
#pragma once

#include <functional>

#include "platform/math/MathTypes.h"

struct ParticleHost {
    std::function<int()> effectQuality;
    std::function<int()> dynamicLights;
    std::function<int()> pipeline;
    std::function<float()> loadFactor;
};

// Replaces the record; an empty one takes every answer back to its default.
void SetParticleHost(const ParticleHost& host);
const ParticleHost& GetParticleHost();

int ParticleEffectQuality();
int ParticleDynamicLights();
int ParticlePipeline();
float ParticleLoadFactor();

// Where the first player's soldier stands (the weather is kept round it), from a source the
// application installs: false without a soldier or a source.
using ParticlePlayerPositionSource = std::function<bool(Vec3&)>;
void SetParticlePlayerPositionSource(ParticlePlayerPositionSource source);
bool ParticlePlayerPosition(Vec3& position);
