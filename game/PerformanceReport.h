// The text of the session's performance overlay: the game time, the first player's position
// and look direction, a rating of the frame rate with the renderer's and the session's counts,
// the process's memory use and the particle counts, each section chosen by a bit of the
// session's debug display flags.
#pragma once

#include <cstdint>
#include <string>

#include "platform/math/MathTypes.h"
#include "render/scene/RenderManager.h"

struct PerformanceFigures {
    double gameTime = 0.0;
    Vec3 position;   // of the first player's entity
    Vec3 direction;  // its look direction
    size_t contexts = 0;
    size_t processables = 0;
    size_t gameObjects = 0;
    RenderStatistics renderer;
};

// The memory figures of the running process, in bytes (counts for the page faults). Figures
// the platform does not keep read 0.
struct ProcessMemoryFigures {
    uint64_t peakWorkingSet = 0;
    uint64_t workingSet = 0;
    uint64_t pageFaultCount = 0;
    uint64_t quotaPeakPagedPoolUsage = 0;
    uint64_t quotaPagedPoolUsage = 0;
    uint64_t quotaPeakNonPagedPoolUsage = 0;
    uint64_t quotaNonPagedPoolUsage = 0;
    uint64_t pagefileUsage = 0;
    uint64_t peakPagefileUsage = 0;

    static ProcessMemoryFigures Read();
};

// The rating line of a frame rate: "UNACCEPTABLE\n" up to 20, "POOR\n" up to 30, "OK\n" up to
// 45, "GOOD\n" up to 60, "EXCELLENT\n" above.
const char* PerformanceRating(unsigned framesPerSecond);

// Builds the report for the flags (bits 0x1 to 0x10). With bit 0x8 the entity frame counters
// are printed and set back to zero, and after the particle counts each particle resource that
// the running effects hold is named with its counts.
std::string WritePerformanceReport(uint32_t flags, const PerformanceFigures& figures);
