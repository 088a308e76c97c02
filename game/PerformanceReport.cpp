/*
 * Turns a snapshot of figures into the overlay text, section by section, in one string stream. The
 * caller's figures are joined by some fetched here: entity and particle counters from their shared
 * objects, memory figures from the kernel. Printing the performance section also clears the entity
 * counters, so building a report changes state and a second one straight after shows zeros there.
 */
#include "game/PerformanceReport.h"

#include <sys/resource.h>

#include <fstream>
#include <iomanip>
#include <sstream>

#include "core/StringUtil.h"
#include "game/objects/EntityFrameCounters.h"
#include "particles/resources/EffectResourceCounters.h"
#include "particles/systems/ParticleCounters.h"

namespace {

constexpr uint32_t kGameTime = 0x1;
constexpr uint32_t kPosition = 0x2;
constexpr uint32_t kDirection = 0x4;
constexpr uint32_t kPerformance = 0x8;
constexpr uint32_t kMemory = 0x10;

// The limit is inclusive. Rows must stay in ascending order because the first match wins.
struct Rating {
    unsigned upTo;
    const char* text;
};
constexpr Rating kRatings[] = {
    {20, "UNACCEPTABLE\n"}, {30, "POOR\n"}, {45, "OK\n"}, {60, "GOOD\n"}};

void WriteVector(std::ostream& out, const char* label, const Vec3& v) {
    out << label << "( ";
    const float values[3] = {v.x, v.y, v.z};
    // The width holds for one value only and is set again each round, while the fill character
    // stays on the stream. 7.5 prints as 07.5, and 12.345 is longer than four characters and
    // prints whole.
    for (int i = 0; i < 3; ++i) {
        if (i) out << " , ";
        out << std::setw(4) << std::setfill('0') << values[i];
    }
    out << " )\n";
}

// A "VmHWM:    1234 kB" line of the process's status, in bytes.
uint64_t StatusBytes(const std::string& text, const char* key) {
    const size_t at = text.find(key);
    // A missing key reads as 0, the same as a figure the platform does not keep.
    if (at == std::string::npos) return 0;
    std::istringstream line(text.substr(at + std::char_traits<char>::length(key)));
    uint64_t kilobytes = 0;
    // Extraction skips the blanks after the key and stops at the unit, so 1234 kB gives 1234 and
    // the function returns 1263616.
    line >> kilobytes;
    return kilobytes * 1024;
}

}  // namespace

ProcessMemoryFigures ProcessMemoryFigures::Read() {
    ProcessMemoryFigures figures;
    std::ifstream status("/proc/self/status");
    std::stringstream text;
    // If the file cannot be opened nothing is copied, the text stays empty and each figure taken
    // from it is 0.
    text << status.rdbuf();
    const std::string s = text.str();
    figures.peakWorkingSet = StatusBytes(s, "VmHWM:");
    figures.workingSet = StatusBytes(s, "VmRSS:");
    // The swap in use stands for the page file; the kernel keeps no peak of it.
    figures.pagefileUsage = StatusBytes(s, "VmSwap:");
    figures.peakPagefileUsage = figures.pagefileUsage;
    // Page faults come from a different source than the sizes: those served without disk access
    // and those that needed it are added up. If the call fails the count stays 0.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        figures.pageFaultCount = static_cast<uint64_t>(usage.ru_minflt + usage.ru_majflt);
    return figures;
}

const char* PerformanceRating(unsigned framesPerSecond) {
    // A rate of 45 is still OK and 46 is GOOD; 61 passes every limit and falls through to the last
    // line.
    for (const Rating& rating : kRatings)
        if (framesPerSecond <= rating.upTo) return rating.text;
    return "EXCELLENT\n";
}

std::string WritePerformanceReport(uint32_t flags, const PerformanceFigures& figures) {
    std::ostringstream out;
    if (flags & kGameTime) {
        FormatMinutesSeconds(out, figures.gameTime);
        out << '\n';
    }
    if (flags & kPosition) WriteVector(out, "Pos: ", figures.position);
    if (flags & kDirection) WriteVector(out, "Dir: ", figures.direction);
    // WriteVector leaves its zero fill on the stream, so the usual space is put back for what
    // follows.
    out << std::setfill(' ');
    if (flags & kPerformance) {
        out << "Performance: " << PerformanceRating(figures.renderer.framesPerSecond);
        out << "FPS: " << figures.renderer.framesPerSecond
            << " Tris/sec: " << figures.renderer.trianglesPerSecond << "\n";
        out << "Contexts: " << figures.contexts << "\n";
        out << "Processables: " << figures.processables << "\n";
        // The labels must follow the order of the counter kinds, since one index reads both. A
        // kind added without a label would leave a null pointer here, which must not be streamed.
        static const char* const kLabels[EntityFrameCounters::KIND_COUNT] = {
            "WarriorBugBase: ", "AIHumans: ",        "AIBugChariots: ",
            "AIBugBlasters: ",  "AIBugCliffMites: ", "ModelAnimateds: "};
        EntityFrameCounters& counters = EntityFrameCounters::Get();
        for (int kind = 0; kind < EntityFrameCounters::KIND_COUNT; ++kind)
            out << kLabels[kind] << counters.animated[kind] << "/" << counters.processed[kind]
                << "\n";
        out << "Game Objects: " << figures.gameObjects << "\n";
        out << "DP calls: " << figures.renderer.drawCalls << "\n";
        out << "Shader switches: " << figures.renderer.shaderSwitches[0] << "/"
            << figures.renderer.shaderSwitches[1] << "\n";
        out << "Per-pixel lights: " << figures.renderer.perPixelLights << "\n";
        out << "Terrain vertex lights: " << figures.renderer.terrainVertexLights << "\n";
        out << "Model vertex lights: " << figures.renderer.modelVertexLights << "\n";
        out << "Model object lights: " << figures.renderer.modelObjectLights << "\n";
        out << "DecalRenderer DP calls: " << figures.renderer.decalDrawCalls << "\n";
        // Cleared only after printing, so each report covers the entities counted since the last
        // report that had this section.
        counters.Clear();
        // Nested in the performance section: flags 0x18 print the memory lines, 0x10 alone prints
        // none of them.
        if (flags & kMemory) {
            const ProcessMemoryFigures memory = ProcessMemoryFigures::Read();
            // Only the first two figures are converted, 268435456 bytes printing as 256Mb. The
            // page file figures below are plain bytes.
            const float toMegabytes = 1.0f / 1048576.0f;
            out << "Peak = " << static_cast<float>(memory.peakWorkingSet) * toMegabytes << "Mb\n";
            out << "Curr = " << static_cast<float>(memory.workingSet) * toMegabytes << "Mb\n";
            out << "PageFaultCount = " << memory.pageFaultCount << "\n";
            // Read sets none of the four quota figures, so these lines print 0.
            out << "QuotaPeakPagedPoolUsage = " << memory.quotaPeakPagedPoolUsage << "\n";
            out << "QuotaPagedPoolUsage = " << memory.quotaPagedPoolUsage << "\n";
            out << "QuotaPeakNonPagedPoolUsage = " << memory.quotaPeakNonPagedPoolUsage << "\n";
            out << "QuotaNonPagedPoolUsage = " << memory.quotaNonPagedPoolUsage << "\n";
            out << "PagefileUsage = " << memory.pagefileUsage << "\n";
            out << "PeakPagefileUsage = " << memory.peakPagefileUsage << "\n";
        }
        // Unlike the entity counters, these are only read here and not reset.
        const ParticleCounters& particles = ParticleCounters::Get();
        out << "Total particles: " << particles.totalParticles << "\n";
        out << "Simple3D instances: " << particles.simple3DInstances << "\n";
        out << "Simple3D particles: " << particles.simple3DParticles << "\n";
        out << "Generic instances: " << particles.genericInstances << "\n";
        out << "Generic particles: " << particles.genericParticles << "\n";
        out << WriteHeldEffectResources();
    }
    return out.str();
}
