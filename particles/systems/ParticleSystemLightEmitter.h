// ParticleSystemLightEmitter: a dust emitter carrying a flickering light. The placed light named
// by "LightSource" is moved to the centre of the kick-up box when the properties are read (not
// when the box moves later), switched on when the level starts, and its radius flickers around
// the radius it had: each simulation draws it within 10 + half the kick-up variance of it. The
// emitter owns the light in play and deletes it with itself, if the light still lives.
#pragma once

#include "particles/systems/ParticleSystemDust.h"

class WorldObjectLight;

class ParticleSystemLightEmitter : public ParticleSystemDust {
    PQ_DECLARE_CLASS(ParticleSystemLightEmitter)
public:
    ParticleSystemLightEmitter() = default;
    ~ParticleSystemLightEmitter() override;

    // Stores the light (checked alive at each use) and places it.
    void SetLight(WorldObjectLight* light);
    WorldObjectLight* GetLight() const;
    // The light to the centre of the kick-up box; its radius becomes the base radius.
    void PlaceLight();
    float GetBaseRadius() const { return m_BaseRadius; }

    void Activate() override;
    void Simulate(double time, float step) override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The flickered radius: |base + (10 + variance / 2) (unit - 0.5)|, unit in [0, 1).
    static float FlickerRadius(float base, float variance, float unit);

private:
    Abstract* m_Light = nullptr;
    float m_BaseRadius = 0.0f;
    PQVariableAbstractRef* m_LightRef = nullptr;  // owned by the variable set
};
