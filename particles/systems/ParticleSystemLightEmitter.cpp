/*
 * Ties a placed light to a dust emitter: reading the properties stores the light, moves it and
 * records its range as the base, and each simulation step then sets a random range around that
 * base. The light is kept as a bare pointer, so each use looks it up in the registry first.
 */
#include "particles/systems/ParticleSystemLightEmitter.h"

#include <cmath>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "particles/systems/ParticleRandom.h"
#include "world/WorldObjectLight.h"

PQ_REGISTER_BUILDER(ParticleSystemLightEmitter, 1);

ParticleSystemLightEmitter::~ParticleSystemLightEmitter() {
    // Outside the running phase the light is not deleted here, nor is the registry searched for
    // it.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) return;
    // Only a light that still lives is deleted; one the level removed first is left alone.
    if (WorldObjectLight* light = GetLight()) delete light;
}

WorldObjectLight* ParticleSystemLightEmitter::GetLight() const {
    return ObjectRegistry::Instance().FindLiveAs<WorldObjectLight>(m_Light);
}

void ParticleSystemLightEmitter::SetLight(WorldObjectLight* light) {
    m_Light = light;
    PlaceLight();
}

void ParticleSystemLightEmitter::PlaceLight() {
    WorldObjectLight* light = GetLight();
    if (!light) return;
    light->SetPosition(GetPosition());
    m_BaseRadius = light->GetRange();
}

void ParticleSystemLightEmitter::Activate() {
    ParticleSystemDust::Activate();
    if (WorldObjectLight* light = GetLight()) {
        light->SetOn(true);
        m_BaseRadius = light->GetRange();
    }
}

float ParticleSystemLightEmitter::FlickerRadius(float base, float variance, float unit) {
    // With base 100 and variance 20 the spread is 20, giving 90 up to just under 110; base 2,
    // variance 0 and unit 0 give -3, which fabs turns into 3.
    const float spread = 10.0f + 0.5f * variance;
    return std::fabs(base + spread * (unit - 0.5f));
}

void ParticleSystemLightEmitter::Simulate(double time, float step) {
    ParticleSystemDust::Simulate(time, step);
    WorldObjectLight* light = GetLight();
    if (!light) return;
    const float unit = ParticleRandomUnit();
    // SetRange re-registers the light with its new volume.
    light->SetRange(FlickerRadius(m_BaseRadius, m_KickupVariance, unit));
}

void ParticleSystemLightEmitter::DeclareVariables() {
    ParticleSystemDust::DeclareVariables();
    m_LightRef = new PQVariableAbstractRef("LightSource");
    m_LightRef->Set(GetLight());
    GetVariableSet()->Add(m_LightRef);
}

void ParticleSystemLightEmitter::ReadVariables() {
    ParticleSystemDust::ReadVariables();
    // The base class reads first, because placing the light uses the emitter's position.
    if (m_LightRef) SetLight(m_LightRef->GetTargetAs<WorldObjectLight>());
}

void ParticleSystemLightEmitter::WriteVariables() {
    ParticleSystemDust::WriteVariables();
    if (m_LightRef) m_LightRef->Set(GetLight(), true);
}
