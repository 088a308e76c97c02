// ParticleSystemFountain: a placed fountain of sparks or drops. A fixed number of billboards is
// thrown from a point with a spread of positions and velocities, falls under gravity, fades to
// black over its life and is thrown again, for ever. It has no particle resource: every setting
// is a property of the placed object, and it owns its render type, whose texture and blend
// factors are properties too.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/systems/ParticleType.h"

class ParticleSystemFountain : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemFountain)
public:
    // A count from a level is capped here: each particle is drawn every frame.
    static constexpr int kMaxParticles = 16384;

    // The settings a re-read compares: any change throws every particle again.
    struct Settings {
        float gravity = -9.8f;
        float spread = 1.0f;
        Vec3 initialVelocity{0.0f, 10.0f, 0.0f};
        float size = 1.0f;
        float variance = 0.5f;
        float life = 2.0f;
        uint32_t colour = 0xFFFFFFFFu;
        bool operator==(const Settings& o) const {
            return gravity == o.gravity && spread == o.spread && initialVelocity.x == o.initialVelocity.x &&
                   initialVelocity.y == o.initialVelocity.y && initialVelocity.z == o.initialVelocity.z &&
                   size == o.size && variance == o.variance && life == o.life && colour == o.colour;
        }
    };

    // No particles; an unlit render type, source factor BLEND_SRCALPHA, destination BLEND_ONE.
    ParticleSystemFountain();
    ~ParticleSystemFountain() override;

    // "Position", "ParticleSize" ("Size", "Variance"), "MinTexCoord", "MaxTexCoord", "Texture",
    // "Particles", "Emissive", "Gravity", "InitialVelocity", "Spread", "Life", "Active",
    // "SrcBlend", "DestBlend".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // The box stays where the position put it.
    void UpdateBounds() override {}

    // The centre of the world box; moving it moves the source, not the particles in flight.
    Vec3 GetPosition() const override;
    void SetPosition(const Vec3& point) override;

    // One particle thrown from the source, nine draws of the particles' generator.
    ParticleMoving NewParticle();
    // Ages every particle by the frame's step; one past its life is thrown again in its place.
    void Process() override;
    // One step of `dt` seconds.
    void Step(float dt);

    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    const std::vector<ParticleMoving>& GetParticles() const { return m_Drops; }
    ParticleTypeSimpleTexture& GetRenderType() { return *m_Type; }
    const Settings& GetSettings() const { return m_Settings; }

private:
    // Every particle thrown afresh, the box a unit cube round the source.
    void Rebuild(int count);

    Settings m_Settings;
    float m_U0 = 0.0f, m_V0 = 0.0f, m_U1 = 1.0f, m_V1 = 1.0f;
    Vec3 m_Source{0.0f, 0.0f, 0.0f};
    // Sorted farther first once, when thrown; a vector, since the particles change in place.
    std::vector<ParticleMoving> m_Drops;
    std::unique_ptr<ParticleTypeSimpleTexture> m_Type;
};
