// ObjectiveManager: the level's objectives, made on first use and deleted when the session
// ends. This first slice keeps the per-frame processing with the frame's step.
#pragma once

#include "core/ProgramSingleton.h"

class ObjectiveManager : public ProgramSingleton<ObjectiveManager> {
public:
    ObjectiveManager(const ObjectiveManager&) = delete;
    ObjectiveManager& operator=(const ObjectiveManager&) = delete;

    // The per-frame processing of the objectives; the step is the frame's game-time delta.
    void Process(float step) {
        ++m_ProcessCount;
        m_ProcessedTime += step;
    }
    unsigned GetProcessCount() const { return m_ProcessCount; }
    double GetProcessedTime() const { return m_ProcessedTime; }

private:
    friend class ProgramSingleton<ObjectiveManager>;
    ObjectiveManager() = default;
    ~ObjectiveManager() = default;

    unsigned m_ProcessCount = 0;
    double m_ProcessedTime = 0.0;
};
