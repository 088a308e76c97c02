/*
 * Turns a start and an end point into strips of quads, then into particle systems that play them.
 * Build is plain geometry and touches no shared state. Show reads the shared resource table that
 * NameResources fills and ReleaseResources empties, then records the beam and counts it. Without
 * that table Show still makes its systems, but from an empty reference.
 */
#include "ai/humans/PsiOpsBeam.h"

#include <cmath>
#include <memory>

#include "particles/systems/ParticleSystemSimple3D.h"
#include "particles/resources/ResourceParticleSimple3D.h"
#include "platform/math/Math.h"
#include "resources/ResourcePtr.h"
#include "world/AABoundingBox.h"

const char* const PsiOpsBeam::kResourceNames[kSystemCount] = {
    "Simple3DResource_PsiopsTwirl", "Simple3DResource_PsiopsTwirl_d", "Simple3DResource_PsiopsProfile",
    "Simple3DResource_PsiopsProfile_d", "Simple3DResource_PsiopsBeam"};

namespace {

constexpr float kStep = 1.25f;
// A beam longer than this is drawn only this far: the strips are bound by the level's size, not
// by what a broken target position may give.
constexpr int kMaxSteps = 256;

// The systems live five seconds; the twirl's distortion shows a quarter of a second late.
constexpr double kTimeActive = 5.0;

uint64_t g_Shown = 0;
PsiOpsBeam g_Last;
std::unique_ptr<std::array<ResourcePtr<ResourceParticleSimple3D>, PsiOpsBeam::kSystemCount>> g_Resources;

}  // namespace

PsiOpsBeam PsiOpsBeam::Build(const Vec3& start, const Vec3& end) {
    PsiOpsBeam beam;
    beam.linger[kTwirlDistort] = 0.25f;
    const float L = Vec3Length(end - start);
    // Equal points would divide by zero below and a non-finite length would spoil the quads, so
    // such a beam goes back with no quads and no drift, only its linger set.
    if (!std::isfinite(L) || !(L > 0.0f)) return beam;
    const Vec3 d = (end - start) / L;
    // Neither axis is normalised: a sloping beam gets a narrower cross-section.
    const Vec3 s{d.z, 0.0f, -d.x};
    // Both axes are square to d and have the length sqrt(d.x² + d.z²): 1 for a level beam, 0 for a
    // vertical one, whose quads collapse onto its line.
    const Vec3 b{d.x * d.y, -(d.x * d.x + d.z * d.z), d.y * d.z};
    for (int k : {kTwirl, kTwirlDistort, kProfile, kProfileDistort}) beam.drift[size_t(k)] = d * 2.5f;
    // A beam 3 long gets steps 0, 1 and 2, with 3, 1.75 and 0.5 still to go. The last quad along
    // it runs from 3.5 to 4.75, so the strips reach past the end point.
    for (int k = 0; L - kStep * float(k) > 0.0f && k < kMaxSteps; ++k) {
        const float h = 0.5f + 0.25f * float(k);
        const Vec3 a = start + d * (1.0f + kStep * float(k));
        const Vec3 e = start + d * (2.25f + kStep * float(k));
        const Quad across{a + s * h + b * h, a - s * h + b * h, a + s * h - b * h, a - s * h - b * h};
        const Quad along{e + b * h, a + b * h, e - b * h, a - b * h};
        beam.quads[kTwirl].push_back(across);
        beam.quads[kTwirlDistort].push_back(across);
        beam.quads[kProfile].push_back(along);
        beam.quads[kProfileDistort].push_back(along);
    }
    return beam;
}

std::array<ParticleSystemSimple3D*, PsiOpsBeam::kSystemCount> PsiOpsBeam::Show(const PsiOpsBeam& beam) {
    g_Last = beam;
    ++g_Shown;
    static const ResourcePtr<ResourceParticleSimple3D> kNone;
    std::array<ParticleSystemSimple3D*, kSystemCount> systems{};
    // Made in the order twirl, its distortion, profile, its distortion, beam.
    for (int k = 0; k < kSystemCount; ++k) {
        auto* system = new ParticleSystemSimple3D(g_Resources ? (*g_Resources)[size_t(k)] : kNone, AABoundingBox(),
                                                  0.0, {0, 0, 0}, 0.0f, kTimeActive, beam.linger[size_t(k)],
                                                  nullptr);
        system->m_Velocity = beam.drift[size_t(k)];
        // Build leaves kBeam without quads, so that system is made but no quad is started in it
        // here.
        for (const Quad& quad : beam.quads[size_t(k)]) system->Start(quad[0], quad[1], quad[2], quad[3], -1, 0.0f);
        systems[size_t(k)] = system;
    }
    return systems;
}

void PsiOpsBeam::NameResources() {
    // Repeated calls are not counted: one ReleaseResources drops the names however often they were
    // asked for.
    if (g_Resources) return;
    g_Resources = std::make_unique<std::array<ResourcePtr<ResourceParticleSimple3D>, kSystemCount>>();
    for (int k = 0; k < kSystemCount; ++k) (*g_Resources)[size_t(k)].SetByName(kResourceNames[k]);
}

void PsiOpsBeam::ReleaseResources() {
    if (!g_Resources) return;
    for (auto& resource : *g_Resources) resource.Release();
    g_Resources.reset();
}

bool PsiOpsBeam::ResourcesNamed() {
    return g_Resources != nullptr;
}

uint64_t PsiOpsBeam::GetShownCount() {
    return g_Shown;
}

// The reference is to the shared copy, so the next Show changes what it reads; before the first
// Show it is an empty beam.
const PsiOpsBeam& PsiOpsBeam::GetLastShown() {
    return g_Last;
}
