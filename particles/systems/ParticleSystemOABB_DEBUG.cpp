/*
 * Builds the dots of a debug box once, then carries them with the followed matrix frame by frame.
 * SetBox lays them out from a template filled in the constructor, Process moves them and renews
 * the bounds, and the two collectors hand out pointers into m_Dots. Those pointers go stale when
 * SetBox rebuilds the vector, so lists collected earlier must not be read after it.
 */
#include "particles/systems/ParticleSystemOABB_DEBUG.h"

#include "core/Builder.h"
#include "core/Geometry.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemOABB_DEBUG, 1);

ParticleSystemOABB_DEBUG::ParticleSystemOABB_DEBUG() {
    SetStorageClass(STORAGE_TRANSIENT);
    m_Resource.SetByName(ResourceParticleMoritiaMk4HitFlash::kDefaultName);
    m_Template.m_U0 = m_Template.m_V0 = 0.0f;
    m_Template.m_U1 = m_Template.m_V1 = 0.125f;
    m_Template.m_User = this;
    if (ResourceParticleMoritiaMk4HitFlash* resource = m_Resource.Get())
        m_Template.m_Type = RenderTypeOf(resource->m_ParticleType);
    m_Template.m_RenderList = ListOf(m_RenderTarget, m_Template.m_Type);
}

void ParticleSystemOABB_DEBUG::SetBox(const Matrix44* matrix, const Vec3& minimum, const Vec3& maximum,
                                      uint32_t colour) {
    m_Followed = matrix;
    m_Dots.clear();
    const Vec3 d = maximum - minimum;
    ParticleMoving dot = m_Template;
    dot.m_Colour = colour;
    dot.m_Width = dot.m_Height = 0.05f * Vec3Length(d);
    const Vec3 corner[2] = {minimum, maximum};
    // The local place rides in the velocity slot; the position is where the matrix puts it.
    auto add = [&](const Vec3& local) {
        dot.m_Velocity = local;
        dot.m_Position = local;
        m_Dots.push_back(dot);
    };
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) add({corner[i].x, corner[j].y, corner[k].z});
    // Each pass of i and j picks one edge along z, one along y and one along x, so the four passes
    // cover twelve edges. Fractions 1/8 to 7/8 leave out the ends, which the corner loop has
    // already placed: 8 + 4 x 3 x 7 = 92 dots, matching kDotCount.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 1; k <= 7; ++k) {
                const float f = float(k) / 8.0f;
                add({corner[i].x, corner[j].y, minimum.z + d.z * f});
                add({corner[j].x, minimum.y + d.y * f, corner[i].z});
                add({minimum.x + d.x * f, corner[i].y, corner[j].z});
            }
}

void ParticleSystemOABB_DEBUG::Process() {
    if (!m_Dots.empty() && !m_Followed) {
        // Nothing to carry the dots: they would be drawn at their local places.
        SetActive(false);
        return;
    }
    bool first = true;
    for (ParticleMoving& dot : m_Dots) {
        // The local place is read and not written here, so the transform starts afresh each frame
        // and rounding does not build up.
        TransformPoint(dot.m_Velocity, *m_Followed, dot.m_Position);
        if (first) ResetBounds(dot.m_Position);
        GrowBounds(dot.m_Position);
        first = false;
    }
    UpdateContext();
}

void ParticleSystemOABB_DEBUG::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    for (ParticleMoving& dot : m_Dots) lists[m_Template.m_RenderList].push_back(&dot);
}

void ParticleSystemOABB_DEBUG::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (ParticleMoving& dot : m_Dots) list.push_back(&dot);
}
