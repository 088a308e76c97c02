// RenderManager: the renderer's per-frame driver. During a frame the zones seen from the view
// queue their render scenes (RenderScene::QueueForFrame); then RenderFrame runs once: it keeps
// the frame statistics, takes the frame's view-projection and frustum from the current camera,
// orders the queued scenes front to back along the view, chooses the frame pipeline from
// "ShaderQuality", hands every scene to it and lets it draw, spends the model detail budget and
// empties the queue.
//
// It also holds the frame number that others compare their own stamps with, the clear colour
// the pipelines clear the back buffer with, and the decal and particle switches they consult.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/Geometry.h"
#include "core/ProgramSingleton.h"
#include "core/Timer.h"
#include "platform/math/MathTypes.h"
#include "render/scene/RenBounds.h"

class RenCamera;
class RenderScene;
class RenSceneInstance;

// The frame statistics, shown by the session's performance overlay. The per-frame counters are
// raised by the pipelines and shaders and zeroed at the start of every frame.
struct RenderStatistics {
    uint32_t framesCounted = 0;     // frames since the rate was last computed
    uint32_t trianglesCounted = 0;  // triangles drawn since then
    unsigned framesPerSecond = 0;   // recomputed once at least a second has passed
    unsigned trianglesPerSecond = 0;
    float frameRate = 0.0f;  // 1 / the seconds since the previous frame
    int32_t drawCalls = 0;
    int32_t shaderSwitches[2] = {};
    int32_t perPixelLights = 0;
    int32_t terrainVertexLights = 0;
    int32_t modelVertexLights = 0;
    int32_t modelObjectLights = 0;
    int32_t decalDrawCalls = 0;
    // The adaptive load (0 to 1): rises while the frame rate is below the target of
    // "AdaptivePerformance", falls while above; it shrinks the model detail budget.
    float adaptiveFactor = 0.0f;
};

class RenderManager : public ProgramSingleton<RenderManager> {
public:
    // The most models of a frame kept at detail 0 and at detail 1.
    static constexpr int kNearCapacity = 20;
    static constexpr int kFarCapacity = 50;
    // Beyond this metric a model gets its coarse level at once.
    static constexpr float kFarMetric = 20000.0f;

    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // ---- Frame
    // Queues the scene once per frame: the global scene at the back, every other at the front.
    // Called by RenderScene::QueueForFrame.
    void QueueScene(RenderScene* scene);
    // A scene going away leaves the queue.
    void ForgetScene(const RenderScene* scene);
    const std::deque<RenderScene*>& GetQueue() const { return m_Queue; }
    // The frame, once the scenes are queued and the view's camera is current. Without an active
    // pipeline the frame ends after the sort, and the scenes stay queued for the next one.
    void RenderFrame();
    uint32_t GetFrameNumber() const { return m_FrameNumber; }

    // ---- Switches and clear colour
    bool m_DecalsEnabled = true;
    bool m_ParticlesEnabled = true;
    const Vec4& GetClearColour() const { return m_ClearColour; }
    void SetClearColour(const Vec4& colour) { m_ClearColour = colour; }
    // The clear colour as the device takes it (alpha, red, green, blue bytes): each channel 255
    // at 1.0 or above, 0 at 0.0 or below (or not a number), else x 255 rounded half up.
    uint32_t GetClearColourArgb() const;

    RenderStatistics& GetStatistics() { return m_Statistics; }
    // What the particle systems read of the frame: the adaptive load (0 to 1) and the frame
    // rate measured last; 0 for both before the renderer is made.
    static float GetAdaptiveLoadFactor() {
        const RenderManager* manager = FindInstance();
        return manager ? manager->m_Statistics.adaptiveFactor : 0.0f;
    }
    static float GetMeasuredFrameRate() {
        const RenderManager* manager = FindInstance();
        return manager ? manager->m_Statistics.frameRate : 0.0f;
    }

    // ---- Steps of RenderFrame, also used on their own
    // Stable, by sort key ascending: the nearest scene first, ties in queue order (-0 and +0
    // tie); a key that is not a number sorts as infinity.
    void SortScenes();
    void ClearScenes();
    // Gives every queued scene's detail instances their levels: the nearest to detail 0 and 1
    // within the budget of "ModelDetail", the rest a coarse level by their metric.
    void UpdateModelDetail();
    // How much an instance's detail matters to the camera at e looking along v with field of
    // view f: its nearest point's squared distance, less half the part along the view.
    static float ComputeDetailMetric(const RenBounds& bounds, const Vec3& e, const Vec3& v, float f);
    // The coarse level of a metric: trunc(m / 3000 + 2), the largest level for a metric too
    // large or not a number.
    static int32_t CoarseLevel(float metric);
    // The (near, far) budget of a "ModelDetail" value at the adaptive load.
    static std::array<int, 2> DetailBudget(int32_t modelDetail, float adaptiveLoad);

private:
    friend class ProgramSingleton<RenderManager>;
    RenderManager() = default;
    ~RenderManager();

    void UpdateFrameStatistics();
    void UpdateAdaptiveLoad();
    // The camera of the frame: the current one, or a resting one when there is none.
    const RenCamera& FrameCamera() const;

    struct DetailEntry {
        RenSceneInstance* instance;
        float metric;
    };

    std::deque<RenderScene*> m_Queue;
    // The sort's keys and the queue before it, kept from frame to frame so a frame allocates
    // nothing to sort.
    struct SortEntry {
        uint32_t key;
        uint32_t place;
    };
    std::vector<SortEntry> m_SortEntries;
    std::vector<SortEntry> m_SortSpare;
    std::vector<RenderScene*> m_SortedScenes;
    uint32_t m_FrameNumber = 0;
    Vec4 m_ClearColour;
    RenderStatistics m_Statistics;
    Timer m_Timer;
    bool m_TimerStarted = false;
    long double m_IntervalStart = 0;
    long double m_PreviousFrameTime = 0;
    bool m_HasPreviousGameTime = false;
    double m_PreviousGameTime = 0.0;
    std::array<DetailEntry, kNearCapacity> m_Near{};
    std::array<DetailEntry, kFarCapacity> m_Far{};
};

// The frame's view-projection (the current camera's view x projection), its transpose as the
// shaders take it, and its six planes; set at the start of every RenderFrame.
extern Matrix44 FrameViewProjection;
extern Matrix44 FrameViewProjectionTransposed;
extern Frustum FrameFrustum;
