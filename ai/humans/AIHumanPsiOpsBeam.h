// The psi-ops soldier's beam: five particle systems drawn from its weapon to the target, four of
// them strips of quads that widen along the beam (two twirls across it, two profiles along it)
// drifting towards the target, and the plain beam.
//
// Build gives the geometry; Show hands it to the systems. Until the simple 3-D particle system
// exists, Show keeps the last beam and counts them (the running program shows nothing yet).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/MathTypes.h"

struct PsiOpsBeam {
    enum System { kTwirl, kTwirlDistort, kProfile, kProfileDistort, kBeam, kSystemCount };
    // The resources of the five systems, in the order they are made.
    static const char* const kResourceNames[kSystemCount];
    using Quad = std::array<Vec3, 4>;

    std::array<std::vector<Quad>, kSystemCount> quads;
    std::array<Vec3, kSystemCount> drift{};
    // The second timing value of each system (the twirl's distortion lingers).
    std::array<float, kSystemCount> linger{};

    static PsiOpsBeam Build(const Vec3& start, const Vec3& end);
    static void Show(const PsiOpsBeam& beam);
    static uint64_t GetShownCount();
    static const PsiOpsBeam& GetLastShown();
};
