// The fight's frames, measured in runs of the game itself on a copy of the sample installation at
// 1024 x 768: Cinderholt from its briefing as the campaign's playthrough plays it, the muster walk
// to the well beside the squad, then the brood in the square fought with the carbine beside the
// soldiers, a hand grenade thrown and blown among the bugs, until the brood's objective is won.
// Each run writes its frame profile (app/AppFrameProfile.h); the fight's frames are those from the
// brood's objective to its success, on the script's clock.
//
// Figures (counters), per backend (headless on the recording device; OpenGL on EGL):
// - p50_ms, p99_ms, worst_ms: the fight's frames, their median, 99th percentile and longest;
//   "p99_over_p50" (goal: at most 3; the larger fight's is 6, see BM_HeadlessFightScaled);
// - share_ai, share_player, share_weapons, share_rendering, share_audio: the parts' time over
//   the frames' time (particle systems count as rendering; the rest is the objectives, the
//   events, the animation and the frame's other work);
// - BM_HeadlessFightScaled: the same fight with ten times the bugs (the level's spawners scaled),
//   headless; "p50_over_sample" its median frame over the sample fight's (goal: at most 5);
//   "won" 1 when the brood was beaten within the script's wait, else 0 and the frames are those
//   up to where the script stopped;
// - start_at, hits_at, thrown_at, blown_at, won_at: when the fight's waits were met on the
//   script's clock (ms), the same before and after a change that keeps the play;
// - BM_HeadlessFloor's "fight_over_floor": the headless fight's median frame over the median
//   frame of the same level with every entity but the player asleep (TOLVENAR_ENTITIES_ASLEEP),
//   given the same input at the same times and measured over the same stretch (goal: at most 2).
// One run is one iteration; the fight holds some thousand frames, enough for its percentiles.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/entry/GameProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr int kParts = 5;  // ai, player, weapons, rendering, audio: the profile's columns
const char* const kPartNames[kParts] = {"ai", "player", "weapons", "rendering", "audio"};

struct Frame {
    unsigned scriptMs = 0;  // the script's clock
    double ms = 0.0;
    std::array<double, kParts> parts{};
};

// The script's steps: a wait for a condition, or an event line, on a running cursor of the
// script's clock (as the playthrough's scripts are written).
struct Step {
    bool wait = false;
    std::string text;
    int at = 0;
};

class Steps {
public:
    Steps& Wait(const std::string& condition) {
        m_Steps.push_back({true, condition, m_At});
        m_At += 100;
        return *this;
    }
    Steps& Line(const std::string& event) {
        m_Steps.push_back({false, event, m_At});
        return *this;
    }
    Steps& Pause(int milliseconds) {
        m_At += milliseconds;
        return *this;
    }
    const std::vector<Step>& All() const { return m_Steps; }

private:
    std::vector<Step> m_Steps;
    int m_At = 0;
};

// Mouse counts for a turn (right positive) or a tilt (down positive) of so many degrees: a count
// turns the view by a thousandth of a half turn at the default sensitivity.
std::string TurnBy(double degrees) {
    return "mouse x " + std::to_string(std::lround(degrees * 1000.0 / 180.0));
}
std::string TiltBy(double degrees) {
    return "mouse y " + std::to_string(std::lround(degrees * 1000.0 / 180.0));
}

// The larger fight's scale of the sample level's spawners.
constexpr int kFightScale = 10;

constexpr const char* kFightStart = "objective Cinderholt_Objective_Brood main";
constexpr const char* kFightEnd = "objective Cinderholt_Objective_Brood success";
// How long the script waits for the brood's defeat: the sample fight takes about two minutes of
// the script's clock; ten times the bugs are given a quarter of an hour.
constexpr int kFightLimitMs = 150000;
constexpr int kScaledFightLimitMs = 900000;

// Cinderholt as the campaign's playthrough plays it, from its briefing: the muster walk past the
// crate to the well, then the brood in the square: a turn to the crack the bugs climb from, fire
// until five rounds have struck, a hand grenade thrown up the slope until it blows, a turn on to
// the bellows, fire until the brood is beaten.
Steps FightSteps(int limitMs = kFightLimitMs) {
    Steps s;
    s.Wait("level Level_Cinderholt").Wait("screen 3").Pause(200).Line("keyboard 28 press").Pause(50);
    s.Line("keyboard 28 release").Pause(50).Wait("playing").Wait("objective Cinderholt_Objective_Muster main");
    s.Line("keyboard 32 press").Pause(50).Wait("away AIPlayer_0001 16 30 1.2").Line("keyboard 32 release");
    s.Line("keyboard 17 press").Pause(50).Wait("near AIPlayer_0001 22 28 1.5").Line("keyboard 17 release");
    s.Pause(50).Wait("objective Cinderholt_Objective_Muster success").Pause(500);
    s.Wait(kFightStart).Line(TurnBy(-118.0)).Pause(100).Line(TiltBy(-25.8)).Pause(300);
    s.Line("mouse 0 press").Pause(100).Wait("hits 5").Line("mouse 0 release").Pause(500);
    // A hand grenade lobbed up the slope left of the crack, as the campaign throws it, so that
    // the fight's frames hold a blast too; the view then turned back by the same counts.
    s.Line(TurnBy(-25.0)).Line(TiltBy(-30.0)).Pause(200).Line("keyboard 34 press").Pause(300);
    s.Line("keyboard 34 release").Pause(50).Wait("thrown within 5000").Wait("blown within 20000");
    s.Line(TiltBy(30.0)).Line(TurnBy(25.0)).Pause(200);
    s.Line(TurnBy(-13.8)).Pause(300).Line("mouse 0 press").Pause(100);
    s.Wait(std::string(kFightEnd) + " within " + std::to_string(limitMs)).Line("mouse 0 release").Pause(500);
    s.Line("keyboard 31 press").Pause(50);
    return s.Line("keyboard 31 release");
}

// The condition as the wait's line says it met (without its limit).
std::string Said(const std::string& condition) {
    const size_t within = condition.find(" within ");
    return within == std::string::npos ? condition : condition.substr(0, within);
}

// The script's text. Given the times at which a run met its waits (the floor's run), every wait
// after the level's start is left out and each event comes when it came in that run: the same
// input, whether or not the sleeping level gets where the waits wait for.
std::string ScriptText(const Steps& steps, const std::map<std::string, int>* metAt = nullptr) {
    std::ostringstream text;
    int shift = 0;
    for (const Step& step : steps.All()) {
        const bool kept = !metAt || step.text == "level Level_Cinderholt" || step.text == "screen 3" ||
                          step.text == "playing";
        if (step.wait) {
            if (metAt) {
                const auto met = metAt->find(Said(step.text));
                if (met != metAt->end()) shift = met->second - step.at;
            }
            if (kept) text << step.at + shift << " wait " << step.text << "\n";
            continue;
        }
        text << step.at + shift << " " << step.text << "\n";
    }
    return text.str();
}

// When each wait was met, as the run's lines say it.
std::map<std::string, int> WaitsMet(const std::string& output, const Steps& steps) {
    std::map<std::string, int> met;
    for (const Step& step : steps.All()) {
        if (!step.wait) continue;
        const std::string said = "Input script: " + Said(step.text) + " at ";
        const size_t at = output.find(said);
        if (at != std::string::npos) met[Said(step.text)] = std::atoi(output.c_str() + at + said.size());
    }
    return met;
}

// A fresh folder below the system's temporary one; empty when none could be made.
std::string TemporaryFolder(const char* name) {
    std::string folder = (fs::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
    return mkdtemp(folder.data()) ? folder : std::string();
}

// The installation copy the runs play (a run may write into its installation), removed as the
// program ends. With a scale above 1 the level's spawners are scaled in the copy: every spawner's
// total and every spawn group's wave and number active times the scale.
struct InstallationCopy {
    explicit InstallationCopy(int scale) : folder(TemporaryFolder("tolvenar_playthrough_bench")) {
        std::error_code ec;
        if (!folder.empty())
            fs::copy(std::string(ENGINE_SOURCE_DIR) + "/data", folder + "/data", fs::copy_options::recursive, ec);
        if (folder.empty() || ec) return;
        if (scale > 1 && !ScaleSpawners(folder + "/data/OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances", scale))
            return;
        path = folder + "/data";
    }
    ~InstallationCopy() {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
    // Multiplies the number of every line `Total_Number: { "n" }`, `Number_in_Wave` and
    // `Max_Number_Active`; false when the file could not be read or written, or has none.
    static bool ScaleSpawners(const std::string& file, int scale) {
        std::ifstream in(file);
        if (!in) return false;
        std::ostringstream out;
        std::string line;
        int scaled = 0;
        while (std::getline(in, line)) {
            for (const char* field : {"Total_Number:", "Number_in_Wave:", "Max_Number_Active:"}) {
                const size_t at = line.find(field);
                const size_t quote = at == std::string::npos ? at : line.find('"', at);
                if (quote == std::string::npos) continue;
                const size_t end = line.find('"', quote + 1);
                if (end == std::string::npos) continue;
                const int n = std::atoi(line.c_str() + quote + 1);
                line = line.substr(0, quote + 1) + std::to_string(n * scale) + line.substr(end);
                ++scaled;
            }
            out << line << "\n";
        }
        in.close();
        std::ofstream(file, std::ios::trunc) << out.str();
        return scaled > 0 && fs::file_size(file) > 0;
    }
    std::string folder, path;
};
const std::string& Installation(int scale = 1) {
    static const InstallationCopy copy(1);
    if (scale == 1) return copy.path;
    static const InstallationCopy scaled(kFightScale);
    return scaled.path;
}

// One run of the script; its frames of play, or none and why. `output` is the run's.
std::vector<Frame> Play(const std::string& script, const std::string& gfx, bool asleep, std::string& output,
                        std::string& problem, int scale = 1) {
    const std::string home = TemporaryFolder("tolvenar_fight");
    const std::string& installation = Installation(scale);
    if (home.empty() || installation.empty()) {
        problem = "no temporary folder or installation copy";
        return {};
    }
    fs::create_directories(home + "/home");
    std::ofstream(home + "/gfx.cfg") << "adapter 4318 65 2.0 Test Adapter\n"
                                        "desktop 1024 768 70 X8R8G8B8\n"
                                        "mode 1024 768 70 X8R8G8B8\n";
    std::ofstream(home + "/input.txt") << script;
    const GameRun run = RunGameProcess(installation, {"-m", "hires", "-l", "Level_Cinderholt"},
                                       {{"HOME", home + "/home"},
                                        {"TOLVENAR_DATA_ROOT", installation},
                                        {"TOLVENAR_DOCUMENTS", home + "/Documents"},
                                        {"TOLVENAR_RUNTIME_DIR", home},
                                        {"TOLVENAR_CACHE_DIR", home + "/cache"},
                                        {"TOLVENAR_GFX", gfx},
                                        {"TOLVENAR_AUDIO", "headless"},
                                        {"TOLVENAR_GFX_CONFIG", home + "/gfx.cfg"},
                                        {"TOLVENAR_INPUT_SCRIPT", home + "/input.txt"},
                                        {"TOLVENAR_FRAME_PROFILE", home + "/frames.txt"},
                                        {"TOLVENAR_ENTITIES_ASLEEP", asleep ? "1" : "0"}});
    output = run.output;
    std::vector<Frame> frames;
    std::ifstream in(home + "/frames.txt");
    std::string line;
    std::getline(in, line);  // the columns' names
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string level;
        Frame f;
        words >> level >> f.scriptMs >> f.ms;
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
        // A run whose script stopped at a wait played its frames up to there; the caller says
        // whether they serve.
        if (stop == std::string::npos) frames.clear();
    }
    return frames;
}

// The frames between the script's times.
std::vector<Frame> Between(const std::vector<Frame>& frames, int from, int to) {
    std::vector<Frame> inside;
    for (const Frame& f : frames)
        if (int(f.scriptMs) >= from && int(f.scriptMs) <= to) inside.push_back(f);
    return inside;
}

// The frame time at the fraction of the sorted frames (nearest rank).
double Percentile(std::vector<double> ms, double fraction) {
    std::sort(ms.begin(), ms.end());
    const size_t rank = std::min(ms.size() - 1, size_t(fraction * double(ms.size())));
    return ms[rank];
}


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

// The fight as played headless: its times are the floor's.
std::map<std::string, int> g_FightMet;
double g_FightP50 = 0.0;

// The fight's waits as a run met them, and its frames: from the brood's objective to its
// success. The sample fight must be won; the larger one, should its brood outlast the script's
// wait, is measured from its start to where the script stopped. False, with why, when the run
// did not play the fight.
bool FightOf(const std::vector<Frame>& frames, const std::string& output, const Steps& steps, int scale,
             std::map<std::string, int>& met, std::vector<Frame>& fight, std::string& problem) {
    met = WaitsMet(output, steps);
    const bool won = met.count(kFightEnd) != 0;
    if (frames.empty() || !met.count(kFightStart) || (!won && scale == 1)) {
        if (problem.empty()) problem = "the fight was not played";
        return false;
    }
    fight = Between(frames, met[kFightStart], won ? met[kFightEnd] : int(frames.back().scriptMs));
    return true;
}

// The fight played as the benchmark's one iteration, its waits shown ("won" 0 for a larger fight
// whose brood outlasted the wait).
bool FightFrames(benchmark::State& state, const std::string& gfx, std::map<std::string, int>& met,
                 std::vector<Frame>& fight, int scale = 1) {
    const Steps steps = FightSteps(scale > 1 ? kScaledFightLimitMs : kFightLimitMs);
    std::vector<Frame> frames;
    std::string output, problem;
    for (auto _ : state) frames = Play(ScriptText(steps), gfx, false, output, problem, scale);
    const bool played = FightOf(frames, output, steps, scale, met, fight, problem);
    // When the fight's waits were met on the script's clock: a change that keeps the play keeps
    // every one of them.
    const std::pair<const char*, const char*> shown[] = {
        {kFightStart, "start_at"}, {"hits 5", "hits_at"}, {"thrown", "thrown_at"},
        {"blown", "blown_at"},     {kFightEnd, "won_at"}};
    for (const auto& [wait, counter] : shown)
        if (met.count(wait)) state.counters[counter] = met[wait];
    if (!played) {
        state.SkipWithError(problem.c_str());
        return false;
    }
    if (scale > 1) state.counters["won"] = met.count(kFightEnd) ? 1.0 : 0.0;
    return !fight.empty();
}

// The sample fight's waits and median frame, which the floor and the larger fight are measured
// against. A filter that leaves out BM_HeadlessFight (the larger fight alone, or the floor) has
// them played here, once, outside any benchmark's timing.
bool SampleFight(std::string& problem) {
    if (g_FightP50 > 0.0) return true;
    const Steps steps = FightSteps();
    std::string output;
    const std::vector<Frame> frames = Play(ScriptText(steps), "recording", false, output, problem);
    std::map<std::string, int> met;
    std::vector<Frame> fight;
    if (!FightOf(frames, output, steps, 1, met, fight, problem) || fight.empty()) {
        problem = "the sample fight was not won: " + (problem.empty() ? std::string("no frames of play") : problem);
        return false;
    }
    std::vector<double> ms;
    for (const Frame& f : fight) ms.push_back(f.ms);
    g_FightMet = met;
    g_FightP50 = Percentile(ms, 0.5);
    return true;
}

void BM_HeadlessFight(benchmark::State& state) {
    std::vector<Frame> fight;
    if (!FightFrames(state, "recording", g_FightMet, fight)) return;
    g_FightP50 = Report(state, fight);
}
BENCHMARK(BM_HeadlessFight)->Iterations(1)->Unit(benchmark::kSecond);

// The same level with its entities asleep, given the fight's input at the fight's times: the
// floor of the headless fight, over the same stretch of the script's clock.
void BM_HeadlessFloor(benchmark::State& state) {
    std::string sample;
    if (!SampleFight(sample)) {
        state.SkipWithError(sample.c_str());
        return;
    }
    std::vector<Frame> frames;
    std::string output, problem;
    for (auto _ : state) frames = Play(ScriptText(FightSteps(), &g_FightMet), "recording", true, output, problem);
    const std::vector<Frame> floor = Between(frames, g_FightMet[kFightStart], g_FightMet[kFightEnd]);
    if (floor.empty()) {
        state.SkipWithError(problem.empty() ? "no frames of play" : problem.c_str());
        return;
    }
    const double p50 = Report(state, floor);
    state.counters["fight_over_floor"] = g_FightP50 / p50;
}
BENCHMARK(BM_HeadlessFloor)->Iterations(1)->Unit(benchmark::kSecond);

// The same fight with ten times the level's bugs (its spawners scaled in a copy of the level),
// headless: "p50_over_sample" is its median frame over the sample fight's (goal: at most 5).
// Its own "p99_over_p50" has a goal of 6 rather than the sample's 3. Its slowest frames follow
// the soldiers' hand grenades, which burst where some thirty of the crowded bugs stand (the
// sample's catch two). Every bug struck shows its blast effect at full strength: 300 sparks,
// each casting its bounce ray in every frame of its life, so such a frame casts some 10,000
// rays where a median frame casts a few hundred. That work grows with the bugs one blast
// catches, ten times the sample's or more, while the median frame may grow five times: the
// sample's 3, times 10 over 5.
void BM_HeadlessFightScaled(benchmark::State& state) {
    std::string sample;
    if (!SampleFight(sample)) {
        state.SkipWithError(sample.c_str());
        return;
    }
    std::map<std::string, int> met;
    std::vector<Frame> fight;
    if (!FightFrames(state, "recording", met, fight, kFightScale)) return;
    state.counters["p50_over_sample"] = Report(state, fight) / g_FightP50;
}
BENCHMARK(BM_HeadlessFightScaled)->Iterations(1)->Unit(benchmark::kSecond);

void BM_EglFight(benchmark::State& state) {
    std::map<std::string, int> met;
    std::vector<Frame> fight;
    if (FightFrames(state, "egl", met, fight)) Report(state, fight);
}
BENCHMARK(BM_EglFight)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
