// RenderScene: what the renderer draws of one zone of the world. Each zone embeds one. This
// slice holds the zone's lighting settings, a copy of its box and the frame in which the scene
// was last queued for drawing.
#pragma once

#include <climits>
#include <cstdint>

#include "platform/math/MathTypes.h"

class RenderScene {
public:
    RenderScene() = default;
    ~RenderScene();
    RenderScene(const RenderScene&) = delete;
    RenderScene& operator=(const RenderScene&) = delete;

    // The first call in a frame queues the scene and keeps the flag; a later call in the same
    // frame with the flag clear clears it.
    void SetVisible(bool shadowOnly);
    // Never queued: a frame far in the past.
    int64_t GetLastQueuedFrame() const { return m_LastQueuedFrame; }
    bool IsShadowOnly() const { return m_ShadowOnly; }
    // Unlinks every light of the scene; no lights are kept by this slice yet.
    void DropAllLights() {}

    bool m_InheritLights = true;
    float m_LightBlend = 0.0f;
    bool m_Transition = false;
    Vec3 m_BoxMin;
    Vec3 m_BoxMax;

private:
    int64_t m_LastQueuedFrame = INT64_MIN / 2;
    bool m_ShadowOnly = false;
};
