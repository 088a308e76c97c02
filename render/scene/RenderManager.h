// RenderManager: the renderer's frame keeper. This slice holds the frame counter and the
// frame's queue of scenes to draw.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ProgramSingleton.h"

class RenderScene;

class RenderManager : public ProgramSingleton<RenderManager> {
public:
    uint32_t GetFrameCounter() const { return m_Frame; }
    // Starts the next frame: the queue empties.
    void AdvanceFrame() {
        ++m_Frame;
        m_Queue.clear();
    }
    void QueueScene(RenderScene* scene) { m_Queue.push_back(scene); }
    // A scene going away leaves the queue.
    void ForgetScene(const RenderScene* scene);
    const std::vector<RenderScene*>& GetQueue() const { return m_Queue; }

private:
    friend class ProgramSingleton<RenderManager>;
    RenderManager() = default;
    ~RenderManager() = default;

    uint32_t m_Frame = 0;
    std::vector<RenderScene*> m_Queue;
};
