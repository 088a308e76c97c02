// ParticleSystemDumb: the plainest placed effect, a fixed number of unit billboards scattered once
// over a box around the world origin and drawn lit (a texture, a normal map and an emissive
// colour). They never age or die; while the system is active each wanders by up to a tenth of a
// unit per axis every frame, whatever the frame's length.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/systems/ParticleType.h"

class ParticleSystemDumb : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemDumb)
public:
    // A count from a level is capped here: each mote is drawn every frame.
    static constexpr int kMaxParticles = 16384;

    // No motes; the world box from (-1, -1, -1) to (1, 1, 1); an unlit-texture, white render type.
    ParticleSystemDumb();
    ~ParticleSystemDumb() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // The box stays where "Position" and "Size" put it.
    void UpdateBounds() override {}

    // The centre of the world box; moving it carries the box, never the motes.
    Vec3 GetPosition() const override;
    void SetPosition(const Vec3& point) override;

    // Every mote nudged by up to 0.1 per axis; the draw order is left as it was made.
    void Process() override;

    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // Replaces the motes by count ones spread over the box's size (none when count <= 0).
    void Scatter(int count);

    const std::vector<Particle>& GetMotes() const { return m_Motes; }
    ParticleTypeSimpleTextureLit& GetRenderType() { return *m_Type; }

private:
    float m_U0 = 0.0f, m_V0 = 0.0f, m_U1 = 1.0f, m_V1 = 1.0f;
    // Sorted farther first once, when made; a vector, since the motes move in place.
    std::vector<Particle> m_Motes;
    std::unique_ptr<ParticleTypeSimpleTextureLit> m_Type;
};
