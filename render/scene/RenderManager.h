// RenderManager: the renderer's per-frame driver. This first slice keeps the render camera
// (view and projection matrices) from which the session finds what is visible, the count of
// scene renders, the per-frame statistics that the performance overlays show, the frame
// counter and the frame's queue of scenes to draw.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ProgramSingleton.h"
#include "platform/math/MathTypes.h"

class Frustum;
class RenderScene;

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

    // The renderer's per-frame work: measures the frame from the last call and starts the
    // next frame.
    void Update(double realSeconds);

    uint32_t GetFrameCounter() const { return m_Frame; }
    // Starts the next frame: the queue of scenes empties.
    void AdvanceFrame() {
        ++m_Frame;
        m_Queue.clear();
    }
    void QueueScene(RenderScene* scene) { m_Queue.push_back(scene); }
    // A scene going away leaves the queue.
    void ForgetScene(const RenderScene* scene);
    const std::vector<RenderScene*>& GetQueue() const { return m_Queue; }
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
    uint32_t m_Frame = 0;
    std::vector<RenderScene*> m_Queue;
};
