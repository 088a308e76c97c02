// ParticleSystemMatrix_DEBUG: shows a world matrix with billboard dots, a diagnostic for the
// developer: its origin as one larger dot in a colour of its own, and its three axes as 16 dots
// each (red, green and blue), sized by the matrix's scale. It follows a matrix its caller owns;
// without one it draws the identity once and stops.
#pragma once

#include <cstdint>
#include <vector>

#include "particles/resources/ResourceParticleMoritiaMk4HitFlash.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemActor.h"
#include "resources/ResourcePtr.h"

class ParticleSystemMatrix_DEBUG : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemMatrix_DEBUG)
public:
    static constexpr size_t kDotCount = 49;

    // 49 dots of the hit flash's render type; storage class 3; no matrix yet.
    ParticleSystemMatrix_DEBUG();

    // No properties of its own and no saved state.
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void UpdateBounds() override {}

    // Follows the matrix (drawn at once, active); null draws the identity once and stops.
    void SetMatrix(const Matrix44* matrix);
    // The origin dot's colour.
    void SetColour(uint32_t colour);
    void Process() override;

    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    const std::vector<ParticleMoving>& GetDots() const { return m_Dots; }
    const Matrix44* GetFollowedMatrix() const { return m_Followed; }

private:
    void Draw(const Matrix44& m);

    ResourcePtr<ResourceParticleMoritiaMk4HitFlash> m_Resource;
    const Matrix44* m_Followed = nullptr;  // the caller's
    ParticleMoving m_Template;
    std::vector<ParticleMoving> m_Dots;
    uint32_t m_Colour = 0xFFFFFFFFu;
};
