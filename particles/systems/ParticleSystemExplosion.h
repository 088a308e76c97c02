// ParticleSystemExplosion: the explosion of grenades, rockets, missiles, bombs, mines, creatures
// and destructible models: a flip-book fireball at a point (tuned by a ResourceParticleExplosion,
// by default "ExplosionGrenadeAnimated_Resource"), a flash light whose range shrinks from the
// explosion's size to nothing over the animation, and, for one placed in a level, a blast of
// blast and heat damage around it when a script switches it on. Code makes one with the default
// constructor and calls Trigger; it deletes itself once its animation is over.
//
// A placed explosion waits, inactive, while its level is built; switched on during play it goes
// off at its "Position" with its "Size", and deals its blast when both "DamageRadius" and
// "DamageValue" are above 0.
#pragma once

#include "core/LivePointer.h"
#include "particles/systems/ParticleSystemAnimated.h"

class WorldObjectLight;

class ParticleSystemExplosion : public ParticleSystemAnimated {
    PQ_DECLARE_CLASS(ParticleSystemExplosion)
public:
    static constexpr const char* kDefaultResource = "ExplosionGrenadeAnimated_Resource";

    ParticleSystemExplosion();
    // The flash light goes with it while the game runs.
    ~ParticleSystemExplosion() override;

    // Goes off near the point (three draws of the game's generator: the first jitters z, the
    // second y, the third x, each by up to 0.05) with the size; the flash light is made. The
    // frames' flip is drawn from the particles' generator.
    void Trigger(const Vec3& position, float size);
    // The flash light: only while active, once, and with dynamic lights on.
    void BuildCollidables() override;

    // The animation, then the light's range (or the light off).
    void Process() override;
    // Switched on during play: goes off at its place (jittered as Trigger does, by draws of the
    // particles' generator), with its blast.
    void OnProcessActiveChanged(bool active) override;

    // "ExplosionParticleResource", the set "Position" ("PosX", "PosY", "PosZ"), "Size",
    // "DamageRadius", "DamageValue", "LightOn", after the flip-book's own.
    void DeclareVariables() override;
    // While a level is built the explosion is made inactive, to wait for its script.
    void ReadVariables() override;
    void WriteVariables() override;

    // The flash light while it lives.
    WorldObjectLight* GetLight() const;

    // The placed explosion's values (the properties).
    Vec3 m_Position{0, 0, 0};
    float m_ExplosionSize = 1.0f;  // "Size": the fireball's height and the light's first range
    float m_DamageRadius = 0.0f;
    float m_DamageValue = 0.0f;
    bool m_bLightOn = true;

private:
    void GoOff(const Vec3& start, float size);
    void Blast();

    LivePointer<WorldObjectLight> m_Light;
};
