// ParticleSystemOABB_DEBUG: shows an oriented box with billboard dots, a diagnostic for the
// developer: its eight corners and seven dots along each of its twelve edges, in the box's own
// frame, carried each frame by a matrix its caller owns.
#pragma once

#include <cstdint>
#include <vector>

#include "particles/resources/ResourceParticleMoritiaMk4HitFlash.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemActor.h"
#include "resources/ResourcePtr.h"

class ParticleSystemOABB_DEBUG : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemOABB_DEBUG)
public:
    static constexpr size_t kDotCount = 92;

    // No dots; storage class 3.
    ParticleSystemOABB_DEBUG();

    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void UpdateBounds() override {}
    void Activate() override {}

    // The box from its minimum to its maximum corner in the matrix's frame, its dots all of the
    // colour and a twentieth of the diagonal in size.
    void SetBox(const Matrix44* matrix, const Vec3& minimum, const Vec3& maximum, uint32_t colour);
    // Every dot carried by the matrix. Dots without a matrix make the system inactive.
    void Process() override;

    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    const std::vector<ParticleMoving>& GetDots() const { return m_Dots; }

private:
    ResourcePtr<ResourceParticleMoritiaMk4HitFlash> m_Resource;
    const Matrix44* m_Followed = nullptr;  // the caller's
    ParticleMoving m_Template;
    std::vector<ParticleMoving> m_Dots;
};
