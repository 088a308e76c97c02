#include "render/scene/RenderManager.h"

#include "core/Geometry.h"
#include "platform/math/Math.h"

void RenderManager::Update(double realSeconds) {
    if (m_LastUpdate >= 0.0 && realSeconds > m_LastUpdate) {
        m_Statistics.frameRate = static_cast<float>(1.0 / (realSeconds - m_LastUpdate));
        m_Statistics.framesPerSecond = static_cast<unsigned>(m_Statistics.frameRate);
    }
    m_LastUpdate = realSeconds;
}

Vec3 RenderManager::GetCameraPosition() const {
    const auto& m = m_View.m;
    const Vec3 t{-m[3][0], -m[3][1], -m[3][2]};
    // The rotation's inverse is its transpose: position = -t x R^T.
    return {t.x * m[0][0] + t.y * m[0][1] + t.z * m[0][2],
            t.x * m[1][0] + t.y * m[1][1] + t.z * m[1][2],
            t.x * m[2][0] + t.y * m[2][1] + t.z * m[2][2]};
}

void RenderManager::BuildFrustum(Frustum& frustum) const {
    frustum.SetFromMatrix(m_View * m_Projection);
}
