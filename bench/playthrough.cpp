// The fight's frames, measured in runs of the game itself on a copy of the sample installation at
// 1024 x 768: Cinderholt from its drop, the muster walk past the crate to the well beside the
// squad, then bursts of the carbine turning across the square and a hand grenade, the level's
// soldiers and bugs at work. Each run writes its frame profile (app/AppFrameProfile.h): every
// frame of play with the milliseconds of its parts.
//
// Figures (counters), per backend (headless on the recording device; OpenGL on EGL):
// - p50_ms, p99_ms, worst_ms: the frames of play, their median, 99th percentile and longest;
//   "p99_over_p50" (goal: at most 3);
// - share_ai, share_player, share_weapons, share_rendering, share_audio: the parts' time over
//   the frames' time (particle systems count as rendering; what is left is the objectives, the
//   events, the animation and the menus' frame);
// - headless only, "over_floor": the fight's median frame over the median frame of the same run
//   with every entity but the player asleep (TOLVENAR_ENTITIES_ASLEEP), measured first in the
//   same process (goal: at most 2).
// One run is one iteration: a run plays some 900 frames, so the percentiles stand on themselves.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/entry/GameProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr int kParts = 5;  // ai, player, weapons, rendering, audio: the profile's columns
const char* const kPartNames[kParts] = {"ai", "player", "weapons", "rendering", "audio"};

struct Frame {
    double ms = 0.0;
    std::array<double, kParts> parts{};
};

// The fight, from the level's briefing: the muster walk as the playthrough plays it, then four
// bursts of fire, each after a turn, and a grenade held and thrown.
std::string FightScript() {
    std::ostringstream s;
    s << "0 wait level Level_Cinderholt\n"
         "100 wait screen 3\n"
         "300 keyboard 28 press\n350 keyboard 28 release\n"
         "400 wait playing\n"
         "500 keyboard 32 press\n550 wait away AIPlayer_0001 16 30 1.2 within 20000\n600 keyboard 32 release\n"
         "650 keyboard 17 press\n700 wait near AIPlayer_0001 22 28 1.5 within 20000\n750 keyboard 17 release\n";
    int at = 800;
    for (int burst = 0; burst < 4; ++burst) {
        s << at << " mouse x " << (burst % 2 ? -240 : 320) << "\n";
        s << at + 200 << " mouse 0 press\n" << at + 1700 << " mouse 0 release\n";
        at += 2000;
    }
    s << at << " keyboard 34 press\n" << at + 600 << " keyboard 34 release\n";
    s << at + 3000 << " keyboard 31 press\n" << at + 3050 << " keyboard 31 release\n";
    return s.str();
}

// A fresh folder below the system's temporary one; empty when none could be made.
std::string TemporaryFolder(const char* name) {
    std::string folder = (fs::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
    return mkdtemp(folder.data()) ? folder : std::string();
}

// The installation copy the runs play (a run may write into its installation), removed as the
// program ends.
struct InstallationCopy {
    InstallationCopy() : folder(TemporaryFolder("tolvenar_playthrough_bench")) {
        std::error_code ec;
        if (!folder.empty())
            fs::copy(std::string(ENGINE_SOURCE_DIR) + "/data", folder + "/data", fs::copy_options::recursive, ec);
        if (!folder.empty() && !ec) path = folder + "/data";
    }
    ~InstallationCopy() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
    std::string folder, path;
};
const std::string& Installation() {
    static const InstallationCopy copy;
    return copy.path;
}

// One run of the fight; its frames of play, or why there are none.
std::vector<Frame> PlayFight(const std::string& gfx, bool asleep, std::string& problem) {
    const std::string home = TemporaryFolder("tolvenar_fight");
    if (home.empty() || Installation().empty()) {
        problem = "no temporary folder or installation copy";
        return {};
    }
    fs::create_directories(home + "/home");
    std::ofstream(home + "/gfx.cfg") << "adapter 4318 65 2.0 Test Adapter\n"
                                        "desktop 1024 768 70 X8R8G8B8\n"
                                        "mode 1024 768 70 X8R8G8B8\n";
    std::ofstream(home + "/input.txt") << FightScript();
    const GameRun run = RunGameProcess(Installation(), {"-m", "hires", "-l", "Level_Cinderholt"},
                                       {{"HOME", home + "/home"},
                                        {"TOLVENAR_DATA_ROOT", Installation()},
                                        {"TOLVENAR_DOCUMENTS", home + "/Documents"},
                                        {"TOLVENAR_RUNTIME_DIR", home},
                                        {"TOLVENAR_CACHE_DIR", home + "/cache"},
                                        {"TOLVENAR_GFX", gfx},
                                        {"TOLVENAR_AUDIO", "headless"},
                                        {"TOLVENAR_GFX_CONFIG", home + "/gfx.cfg"},
                                        {"TOLVENAR_INPUT_SCRIPT", home + "/input.txt"},
                                        {"TOLVENAR_FRAME_PROFILE", home + "/frames.txt"},
                                        {"TOLVENAR_ENTITIES_ASLEEP", asleep ? "1" : "0"}});
    std::vector<Frame> frames;
    std::ifstream in(home + "/frames.txt");
    std::string line;
    std::getline(in, line);  // the columns' names
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string level;
        Frame f;
        words >> level >> f.ms;
        for (double& part : f.parts) words >> part;
        if (words) frames.push_back(f);
    }
    fs::remove_all(home);
    if (run.exitCode != 0 || frames.empty()) {
        const size_t stop = run.output.find("Input script: stopped");
        const size_t graphics = run.output.find("Graphics: ");
        problem = stop != std::string::npos       ? run.output.substr(stop, run.output.find('\n', stop) - stop)
                  : graphics != std::string::npos ? run.output.substr(graphics, run.output.find('\n', graphics) - graphics)
                                                  : "the run failed (exit " + std::to_string(run.exitCode) + ")";
        return {};
    }
    return frames;
}

// The frame time at the fraction of the sorted frames (nearest rank).
double Percentile(std::vector<double> ms, double fraction) {
    std::sort(ms.begin(), ms.end());
    const size_t rank = std::min(ms.size() - 1, size_t(fraction * double(ms.size())));
    return ms[rank];
}

double g_FloorP50 = 0.0;

// The counters of the frames; answers their median.
double Report(benchmark::State& state, const std::vector<Frame>& frames) {
    std::vector<double> ms;
    double total = 0.0;
    std::array<double, kParts> parts{};
    for (const Frame& f : frames) {
        ms.push_back(f.ms);
        total += f.ms;
        for (int p = 0; p < kParts; ++p) parts[size_t(p)] += f.parts[size_t(p)];
    }
    const double p50 = Percentile(ms, 0.5), p99 = Percentile(ms, 0.99);
    state.counters["frames"] = double(frames.size());
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters["p99_over_p50"] = p99 / p50;
    for (int p = 0; p < kParts; ++p)
        state.counters[std::string("share_") + kPartNames[p]] = total > 0 ? parts[size_t(p)] / total : 0.0;
    return p50;
}

// The same level with its entities asleep: the floor of the headless fight.
void BM_HeadlessFloor(benchmark::State& state) {
    std::vector<Frame> frames;
    std::string problem;
    for (auto _ : state) frames = PlayFight("recording", true, problem);
    if (frames.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    g_FloorP50 = Report(state, frames);
}
BENCHMARK(BM_HeadlessFloor)->Iterations(1)->Unit(benchmark::kSecond);

void BM_HeadlessFight(benchmark::State& state) {
    std::vector<Frame> frames;
    std::string problem;
    for (auto _ : state) frames = PlayFight("recording", false, problem);
    if (frames.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const double p50 = Report(state, frames);
    if (g_FloorP50 > 0) state.counters["over_floor"] = p50 / g_FloorP50;
}
BENCHMARK(BM_HeadlessFight)->Iterations(1)->Unit(benchmark::kSecond);

void BM_EglFight(benchmark::State& state) {
    std::vector<Frame> frames;
    std::string problem;
    for (auto _ : state) frames = PlayFight("egl", false, problem);
    if (frames.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    Report(state, frames);
}
BENCHMARK(BM_EglFight)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
