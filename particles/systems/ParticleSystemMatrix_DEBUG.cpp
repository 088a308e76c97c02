/*
 * Shows a matrix as particles: one larger dot at its translation and a row of 16 dots along each
 * of its three axes. While a matrix is followed, each Process redraws the dots from its current
 * values, and the collect methods hand out pointers to those same dots.
 */
#include "particles/systems/ParticleSystemMatrix_DEBUG.h"

#include <cmath>

#include "core/Builder.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemMatrix_DEBUG, 0);

namespace {

constexpr uint32_t kAxisColours[3] = {0xFFFF4040u, 0xFF40FF40u, 0xFF4040FFu};

}  // namespace

ParticleSystemMatrix_DEBUG::ParticleSystemMatrix_DEBUG() {
    SetStorageClass(STORAGE_TRANSIENT);
    m_Resource.SetByName(ResourceParticleMoritiaMk4HitFlash::kDefaultName);
    m_Template.m_U0 = m_Template.m_V0 = 0.0f;
    m_Template.m_U1 = m_Template.m_V1 = 0.125f;
    m_Template.m_User = this;
    if (ResourceParticleMoritiaMk4HitFlash* resource = m_Resource.Get())
        m_Template.m_Type = RenderTypeOf(resource->m_ParticleType);
    m_Template.m_RenderList = ListOf(m_RenderTarget, m_Template.m_Type);
    // Each dot is a copy of the template, so the type and render list must be set before this.
    m_Dots.assign(kDotCount, m_Template);
}

void ParticleSystemMatrix_DEBUG::SetMatrix(const Matrix44* matrix) {
    // Only the pointer is kept, so the matrix must outlive the following or be cleared with null.
    m_Followed = matrix;
    if (matrix) {
        Draw(*matrix);
        SetActive(true);
    } else {
        Draw(Matrix44{});
        SetActive(false);
    }
}

void ParticleSystemMatrix_DEBUG::SetColour(uint32_t colour) {
    m_Colour = colour;
    m_Dots.front().m_Colour = colour;
}

void ParticleSystemMatrix_DEBUG::Process() {
    if (m_Followed)
        Draw(*m_Followed);
    else
        SetActive(false);
}

void ParticleSystemMatrix_DEBUG::Draw(const Matrix44& m) {
    float sum = 0.0f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) sum += m.m[r][c] * m.m[r][c];
    // The root of the summed squares of all three axes sizes the dots: unit axes give about 1.73,
    // so 0.087 for an axis dot and 0.173 for the origin.
    const float n = std::sqrt(sum);
    const Vec3 origin{m.m[3][0], m.m[3][1], m.m[3][2]};
    ParticleMoving& first = m_Dots.front();
    first.m_Position = origin;
    first.m_Colour = m_Colour;
    first.m_Width = first.m_Height = 2.0f * 0.05f * n;
    ResetBounds(origin);
    size_t k = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const Vec3 step = Vec3{m.m[axis][0], m.m[axis][1], m.m[axis][2]} * 0.0625f;
        for (int i = 0; i < 16; ++i, ++k) {
            ParticleMoving& dot = m_Dots[k];
            // Steps are a sixteenth of the axis, so the first dot sits on the origin and the last
            // at 15/16 of the length.
            dot.m_Position = step * float(i) + origin;
            dot.m_Width = dot.m_Height = 0.05f * n;
            dot.m_Colour = kAxisColours[axis];
            GrowBounds(dot.m_Position);
        }
    }
    UpdateContext();
}

void ParticleSystemMatrix_DEBUG::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    for (ParticleMoving& dot : m_Dots) lists[m_Template.m_RenderList].push_back(&dot);
}

void ParticleSystemMatrix_DEBUG::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (ParticleMoving& dot : m_Dots) list.push_back(&dot);
}
