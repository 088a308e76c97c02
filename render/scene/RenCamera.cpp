/*
 * Tracks the current camera, runs the shakers a camera owns, and derives position, direction and a
 * depth-biased projection from its matrices. A shaker is deleted once its update returns false or
 * the list is cleared. The matrix readers leave the camera unchanged.
 */
#include "render/scene/RenCamera.h"

#include <algorithm>

#include "render/device/RenderSettings.h"

namespace {
RenCamera* g_Current = nullptr;
}  // namespace

RenCamera::~RenCamera() {
    if (g_Current == this) g_Current = nullptr;
    ClearShakers();
}

RenCamera* RenCamera::Current() { return g_Current; }

void RenCamera::MakeCurrent() { g_Current = this; }

void RenCamera::AddShaker(RenCameraShaker* shaker) {
    // A second entry for the same shaker would have it deleted twice.
    if (!shaker || std::find(m_Shakers.begin(), m_Shakers.end(), shaker) != m_Shakers.end()) return;
    m_Shakers.push_back(shaker);
}

void RenCamera::UpdateShakers() {
    if (RenderSettings::CameraShake() != 1) return;
    for (auto it = m_Shakers.begin(); it != m_Shakers.end();) {
        RenCameraShaker* shaker = *it;
        if (shaker->UpdateShake(*this)) {
            ++it;
            continue;
        }
        // Unlinked before it goes, so the walk never meets it again.
        it = m_Shakers.erase(it);
        delete shaker;
    }
}

void RenCamera::ClearShakers() {
    while (!m_Shakers.empty()) {
        RenCameraShaker* shaker = m_Shakers.front();
        m_Shakers.pop_front();
        delete shaker;
    }
}

Vec3 RenCamera::GetPosition() const {
    // Undoes the view's translation through the transposed rotation, which is its inverse only
    // while the view has no scale.
    const auto& m = m_View.m;
    const Vec3 t{m[3][0], m[3][1], m[3][2]};
    return {-(t.x * m[0][0] + t.y * m[0][1] + t.z * m[0][2]), -(t.x * m[1][0] + t.y * m[1][1] + t.z * m[1][2]),
            -(t.x * m[2][0] + t.y * m[2][1] + t.z * m[2][2])};
}

Vec3 RenCamera::GetViewDirection() const { return {m_View.m[0][2], m_View.m[1][2], m_View.m[2][2]}; }

Matrix44 RenCamera::GetBiasedProjection(float bias) const {
    Matrix44 out = m_Projection;
    const float m33 = m_Projection.m[2][2];
    const float m43 = m_Projection.m[3][2];
    // Without a depth scale, or with one that encodes an infinite range, there is no near
    // plane to move: the formulas would divide by zero.
    if (m33 == 0.0f || m33 == 1.0f) return out;
    // Recovers near and far from the matrix, then rebuilds it: near 1, far 101 and bias 1 give a
    // near plane of 2 and a depth scale of 101 / 99.
    if (m_Projection.m[2][3] == 1.0f) {
        const float zn = -m43 / m33;
        const float zf = zn / (1.0f - 1.0f / m33);
        const float nearPlane = zn + bias;
        if (zf == nearPlane) return out;
        out.m[2][2] = zf / (zf - nearPlane);
        out.m[3][2] = -nearPlane * out.m[2][2];
    } else {
        // Amounts to dividing the depth scale by 1 + bias; a bias of -1 leaves it as it was.
        const float scale = 1.0f / m33 + bias / m33;
        if (scale != 0.0f) out.m[2][2] = 1.0f / scale;
    }
    return out;
}
