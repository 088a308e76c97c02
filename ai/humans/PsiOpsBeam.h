// The psi-ops soldier's beam: five particle systems drawn from its weapon to the target, four of
// them strips of quads that widen along the beam (two twirls across it, two profiles along it)
// drifting towards the target, and the plain beam.
//
// Build gives the geometry; Show makes the five systems of the class-wide resources and starts
// the strips' quads in them, and keeps the last beam and a count for whoever checks them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/MathTypes.h"

class ParticleSystemSimple3D;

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
    // The five systems made for the beam, in the order of `System`.
    static std::array<ParticleSystemSimple3D*, kSystemCount> Show(const PsiOpsBeam& beam);
    static uint64_t GetShownCount();
    static const PsiOpsBeam& GetLastShown();

    // The class-wide references to the five resources: named with the first soldier, released
    // with the last, so that a level without soldiers leaves no name waiting in the registry.
    static void NameResources();
    static void ReleaseResources();
    static bool ResourcesNamed();
};
