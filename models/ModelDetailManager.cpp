/*
 * Holds one shared set of per-frame counts and a factor; an index outside the array reads as 0 and
 * counts nothing, so callers need no range check of their own.
 */
#include "models/ModelDetailManager.h"

#include <cstddef>

ModelDetailManager& ModelDetailManager::Instance() {
    static ModelDetailManager manager;
    return manager;
}

void ModelDetailManager::ResetFrame() {
    m_FrameCounts.fill(0);
    m_FrameFactor = 1.0f;
}

int32_t ModelDetailManager::GetFrameCount(int index) const {
    return index >= 0 && index < kFrameCountCount ? m_FrameCounts[static_cast<std::size_t>(index)]
                                                  : 0;
}

void ModelDetailManager::CountInFrame(int index) {
    if (index >= 0 && index < kFrameCountCount) ++m_FrameCounts[static_cast<std::size_t>(index)];
}
