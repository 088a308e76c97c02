// RenderManager: the renderer's per-frame driver. This first slice keeps the render camera
// (view and projection matrices) from which the session finds what is visible, the count of
// scene renders, and the per-frame statistics that the performance overlays show.
#pragma once

#include <cstdint>

#include "core/ProgramSingleton.h"
#include "platform/math/MathTypes.h"

class Frustum;

struct RenderStatistics {
    float frameRate = 0.0f;  // 1 / the last frame's duration in seconds
    unsigned framesPerSecond = 0;
    unsigned trianglesPerSecond = 0;
    unsigned drawCalls = 0;
    unsigned shaderSwitches[2] = {};
    unsigned perPixelLights = 0;
    unsigned terrainVertexLights = 0;
    unsigned modelVertexLights = 0;
    unsigned modelObjectLights = 0;
    unsigned decalDrawCalls = 0;
    // Set each frame by the adaptive-performance control while it is on (0 to 1).
    float adaptiveFactor = 0.0f;
};

class RenderManager : public ProgramSingleton<RenderManager> {
public:
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // The renderer's per-frame work: measures the frame from the last call.
    void Update(double realSeconds);
    // Renders the scene of the current view.
    void RenderFrame() { ++m_SceneRenders; }
    uint64_t GetSceneRenderCount() const { return m_SceneRenders; }

    void SetCamera(const Matrix44& view, const Matrix44& projection) {
        m_View = view;
        m_Projection = projection;
    }
    const Matrix44& GetViewMatrix() const { return m_View; }
    const Matrix44& GetProjection() const { return m_Projection; }
    // The camera's world position: the negated translation row times the transposed rotation.
    Vec3 GetCameraPosition() const;
    // The six planes of the camera's view.
    void BuildFrustum(Frustum& frustum) const;

    RenderStatistics& GetStatistics() { return m_Statistics; }

private:
    friend class ProgramSingleton<RenderManager>;
    RenderManager() = default;
    ~RenderManager() = default;

    Matrix44 m_View;
    Matrix44 m_Projection;
    RenderStatistics m_Statistics;
    uint64_t m_SceneRenders = 0;
    double m_LastUpdate = -1.0;
};
