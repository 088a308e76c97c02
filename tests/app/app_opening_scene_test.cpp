// The sample level's opening scene: the first objective's preamble runs the opening list, which
// hands the view to the overlook camera and two seconds later clears the square's rubble heap
// (a level run through the application's own services, and the save a headless run of the game
// leaves); the opening exchange that follows is heard in the recording of a headless run
// (TOLVENAR_AUDIO_CAPTURE), its lines in their order, the second after its delay, and so is the
// remark the overlook's flight sets off; the objectives that follow the opening are announced
// by their chime and kept in the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/humans/AIHuman.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/objects/GameTime.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveManager.h"
#include "objectives/SubObjective.h"
#include "packages/CompressedScript.h"
#include "platform/math/Math.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/app/HeardSound.h"
#include "tests/entry/GameProcess.h"
#include "tests/support/MixSearch.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavSamples.h"
#include "ui/hud/HUDManager.h"
#include "ui/hud/ObjectiveMarker.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"

namespace {

constexpr int kOpeningSceneMixRate = 44100;

std::string Speech(const std::string& file) {
    return std::string(ENGINE_SOURCE_DIR) + "/data/OV/Level_Cinderholt/Sounds/Speech/" + file;
}

struct Found {
    size_t frame = 0;     // where the line starts in the mix
    double match = -1.0;  // normalised correlation there
};

// Where the opening of a line matches the left channel best: a coarse pass over every eighth
// frame with every sixth sample of the line's first 0.3 s, then every frame around the best.
Found FindLine(const std::vector<int16_t>& mix, const std::vector<double>& line) {
    const size_t span = std::min<size_t>(line.size(), kOpeningSceneMixRate * 3 / 10);
    const size_t frames = mix.size() / 2;
    Found best;
    if (frames < span) return best;
    // The line's own power at a stride is the same at every place: summed once, in the same
    // order. The sums at each place are the support library's (optimised): the coarse pass alone
    // is millions of reads.
    const double* heard = line.data();
    auto linePowerAt = [&](size_t stride) {
        double linePower = 0;
        for (size_t i = 0; i < span; i += stride) linePower += heard[i] * heard[i];
        return linePower;
    };
    auto match = [&](size_t at, size_t stride, double linePower) {
        const testsupport::LeftSums sums = testsupport::LeftSumsAt(mix, line, at, span, stride);
        return sums.power > 0 && linePower > 0 ? sums.cross / std::sqrt(sums.power * linePower) : 0.0;
    };
    const double coarsePower = linePowerAt(6);
    for (size_t at = 0; at + span <= frames; at += 8) {
        const double m = match(at, 6, coarsePower);
        if (m > best.match) best = {at, m};
    }
    const double finePower = linePowerAt(1);
    const size_t from = best.frame >= 8 ? best.frame - 8 : 0;
    for (size_t at = from; at <= best.frame + 8 && at + span <= frames; ++at) {
        const double m = match(at, 1, finePower);
        if (at == from || m > best.match) best = {at, m};
    }
    return best;
}

using OpeningSceneTest = AppHooksTest;

// The game itself, headless, on a copy of the installation with `home` as the player's folders:
// Return leaves the briefing at 0.6 s of the input script's clock, and the script's last key, at
// `endMs`, ends the run. With `capture` the mix is recorded to home/run.wav; with `save` the game
// saves under that name as it leaves.
GameRun RunHeadlessGame(const TempFolder& home, const SampleDataCopy& data, int endMs, bool capture,
                       const std::string& save = {}) {
    const std::string script = home.Path() + "/play.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n" << endMs
                          << " keyboard 30 press\n" << endMs + 100 << " keyboard 30 release\n";
    std::vector<std::pair<std::string, std::string>> environment{
        {"HOME", home.Path()},
        {"TOLVENAR_DATA_ROOT", data.Path()},
        {"TOLVENAR_DOCUMENTS", home.Path() + "/Documents"},
        {"TOLVENAR_RUNTIME_DIR", home.Path()},
        {"TOLVENAR_GFX", "recording"},
        {"TOLVENAR_AUDIO", "headless"},
        {"TOLVENAR_INPUT_SCRIPT", script}};
    if (capture) environment.emplace_back("TOLVENAR_AUDIO_CAPTURE", home.Path() + "/run.wav");
    if (!save.empty()) environment.emplace_back("TOLVENAR_SAVE_GAME", save);
    return RunGameProcess(data.Path(), {"--headless", "-l", "Level_Cinderholt"}, environment);
}

// The first frame of a recording that is not silent, or -1 when all of it is.
double FirstSoundFrame(const std::vector<int16_t>& mix) {
    size_t first = 0;
    while (first < mix.size() && mix[first] == 0) ++first;
    return first < mix.size() ? double(first / 2) : -1.0;
}

}  // namespace

TEST_F(OpeningSceneTest, TheOverlookHasTheViewFromTheLevelsStart) {
    std::vector<std::string> owners;  // the master viewport's owner, frame by frame
    RunSampleLevel(3, [&](GameSession& session) {
        Abstract* owner = session.GetMasterViewportOwner();
        owners.push_back(owner ? owner->GetName() : "");
    });
    EXPECT_EQ(owners, std::vector<std::string>(3, "Camera_Overlook"));
}

// The opening has the sergeant at the watch salute as a script plays it: he takes the scripted
// mode within the opening's first second, plays the salute through (1.5 s) where he stood, and
// two seconds into the opening stands sentry.
TEST_F(OpeningSceneTest, TheSergeantSalutesAsTheOpeningPlaysItThenStandsSentry) {
    double started = -1, ended = -1, sentry = -1;
    Vec3 before{}, after{};
    RunSampleLevel(180, [&](GameSession& session) {
        auto* sergeant = Named<AIHuman>("Cinderholt_Sergeant");
        if (!sergeant) return;
        const double now = session.GetClock().GetGameTime();
        const bool playing = sergeant->GetSpecialMode() == AIHSM_PLAYANIM;
        if (playing && started < 0) {
            started = now;
            before = sergeant->GetPosition();
        }
        if (!playing && started >= 0 && ended < 0) {
            ended = now;
            after = sergeant->GetPosition();
        }
        if (sergeant->GetSpecialMode() == AIHSM_SENTRY && sentry < 0) sentry = now;
    });
    std::printf("[ sergeant] salute from %.2f to %.2f s, sentry from %.2f s\n", started, ended, sentry);
    ASSERT_GE(started, 0.0) << "no salute";
    EXPECT_LT(started, 1.0);
    ASSERT_GE(ended, 0.0) << "the salute never ended";
    EXPECT_NEAR(ended - started, 1.5, 0.25);
    EXPECT_LT(std::hypot(after.x - before.x, after.z - before.z), 0.5f);
    EXPECT_GE(sentry, ended);
    EXPECT_NEAR(sentry, started + 2.0, 0.25);
}

// The opening list goes on after the view: two seconds of game time after it ran (as the level
// started), the script finds the alarm silent and the rubble heap is deleted, in the frame whose
// queue fires the script. The frames run on a stopwatch of 1/30 s a frame.
TEST_F(OpeningSceneTest, TheOpeningClearsTheRubbleTwoSecondsAfterItsList) {
    struct Seen {
        double time;
        bool overlook;  // the overlook has the view
        bool rubble;    // the rubble heap stands
    };
    std::vector<Seen> frames;
    RunSampleLevel(100, [&](GameSession& session) {
        Abstract* owner = session.GetMasterViewportOwner();
        frames.push_back({session.GetClock().GetGameTime(), owner && owner->GetName() == "Camera_Overlook",
                          ObjectRegistry::Instance().FindByName("Cinderholt_RubbleHeap") != nullptr});
    });
    ASSERT_EQ(frames.size(), 100u);
    // The list ran in the first frame: the view was handed over there.
    ASSERT_TRUE(frames.front().overlook);
    const double listed = frames.front().time;
    size_t cleared = 0;
    while (cleared < frames.size() && frames[cleared].rubble) ++cleared;
    ASSERT_LT(cleared, frames.size()) << "the rubble heap was never cleared";
    EXPECT_GE(frames[cleared].time, listed + 2.0 - 1e-6);
    ASSERT_GT(cleared, 0u);
    EXPECT_LT(frames[cleared - 1].time, listed + 2.0 - 1e-6);
    for (size_t i = cleared; i < frames.size(); ++i) EXPECT_FALSE(frames[i].rubble) << i;
}

// The muster follows the opening in the running program: its countdown is on the HUD's timer
// and the well's marker holds a HUD slot at the well, its arrow, distance and blip shown. The
// frames run on a stopwatch of 1/30 s a frame.
TEST_F(OpeningSceneTest, TheMusterCountsDownAndMarksTheWell) {
    struct Seen {
        std::string objective;
        bool timer = false;
        bool wellMarked = false;
    };
    std::vector<Seen> frames;
    HUDManager::Instance().CreateMarkers();  // as the program's start-up makes them
    RunSampleLevel(10, [&](GameSession&) {
        Seen seen;
        Objective* current = ObjectiveManager::Instance().GetCurrentObjective();
        seen.objective = current ? current->GetName() : "";
        seen.timer = HUDManager::Instance().IsObjectiveTimerShown();
        const auto* well = dynamic_cast<SubObjective*>(ObjectRegistry::Instance().FindByName("Cinderholt_Sub_Well"));
        if (well && well->GetLocation().markerId >= 0) {
            const ObjectiveMarker* marker = HUDManager::Instance().GetMarker(well->GetLocation().markerId);
            seen.wellMarked = marker && !marker->free && marker->position == Vec3{24, 0, 30} && marker->arrow &&
                              marker->arrow->IsDrawn() && marker->distanceText && marker->distanceText->IsShown() &&
                              marker->blip;
        }
        frames.push_back(seen);
    });
    ASSERT_EQ(frames.size(), 10u);
    // The opening ends in its third frame and the muster enters its Main phase as it does.
    EXPECT_EQ(frames.front().objective, "Cinderholt_Objective_Opening");
    EXPECT_EQ(frames.back().objective, "Cinderholt_Objective_Muster");
    EXPECT_TRUE(frames.back().timer);
    EXPECT_TRUE(frames.back().wellMarked);
}

// The game itself, headless, on a copy of the sample installation: its recording holds the two
// opening lines, "Order" 1 then 2, the second once the first has ended and its "Delay" of 1.5 s
// of game time has passed (game time runs no faster than the recording's).
TEST(OpeningSceneRunTest, TheRecordingHoldsTheOpeningLinesInTheirOrder) {
    TempFolder home("openingrun");
    SampleDataCopy data("openingdata", SampleDataCopy::From::kCompiled);
    data.SilenceWardensChatter();
    // The objectives' chime, heard as the opening's lines start, is left out of this copy.
    std::filesystem::remove(data.Path() + "/OV/Globals/Scripts/Global_GameAudio.resources");
    // Return leaves the briefing; then five seconds of the script's clock, which moves at most
    // 50 ms a frame.
    const GameRun run = RunHeadlessGame(home, data, 5600, true);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::vector<int16_t> mix = testsupport::WavSamples(home.Path() + "/run.wav");
    const std::vector<double> briefing = HeardOgg(Speech("cinderholt_briefing.ogg"));
    const std::vector<double> objective = HeardOgg(Speech("cinderholt_objective.ogg"));
    ASSERT_GT(briefing.size(), size_t(kOpeningSceneMixRate / 2));
    ASSERT_GT(objective.size(), size_t(kOpeningSceneMixRate / 2));
    const Found first = FindLine(mix, briefing);
    const Found second = FindLine(mix, objective);
    EXPECT_GT(first.match, 0.9) << run.output;
    EXPECT_GT(second.match, 0.9) << run.output;
    const double gap = (double(second.frame) - double(first.frame)) / kOpeningSceneMixRate;
    EXPECT_GE(gap, double(briefing.size()) / kOpeningSceneMixRate + 1.5 - 0.05);
    EXPECT_LE(gap, 8.0);
}

namespace {

std::string LevelScript(const std::string& extension) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) +
                     "/data/OV/Level_Cinderholt/Scripts/Level_Cinderholt" + extension);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of the object block named `name` in a level script; empty when there is none.
std::string OpeningSceneBlock(const std::string& text, const std::string& name) {
    const size_t guid = text.find("__GUID: { \"" + name + "\" }");
    if (guid == std::string::npos) return {};
    const size_t end = text.find("\n}\n", guid);
    return text.substr(guid, end == std::string::npos ? std::string::npos : end - guid);
}

// A property's value inside a block: the first `name: { "value" }` after `from`.
double Number(const std::string& block, const std::string& name, size_t from = 0) {
    const size_t at = block.find(name + ": { \"", from);
    return at == std::string::npos ? std::nan("") : std::stod(block.substr(at + name.size() + 5));
}

// The point of a block's group ("Pos" or "Position").
Vec3 Point(const std::string& block, const std::string& group) {
    const size_t at = block.find(group + ":");
    return {float(Number(block, "x", at)), float(Number(block, "y", at)),
            float(Number(block, "z", at))};
}

}  // namespace

// The overlook's flight: the camera leaves the overlook at its speed along its waypoints, and the
// second waypoint's trigger starts the remark. The remark is heard in the recording no earlier
// than the flight can reach that waypoint, computed here from the level's own path and speed,
// after the level's first frame (the mine wind, which its first frame starts, is the recording's
// first sound; game time runs no faster than the recording).
TEST(OpeningSceneRunTest, TheOverlooksFlightSetsOffTheRemarkAtItsSecondWaypoint) {
    const std::string instances = LevelScript(".instances");
    const std::string statics = LevelScript(".instancesstatic");
    const std::string camera = OpeningSceneBlock(instances, "Camera_Overlook");
    ASSERT_FALSE(camera.empty());
    ASSERT_NE(camera.find("Next_Waypoint: { \"Cinderholt_Overlook_1\" }"), std::string::npos)
        << camera;
    const double speed = Number(camera, "Movement_Speed");
    ASSERT_GT(speed, 0.0);
    Vec3 at = Point(camera, "Position");
    double path = 0.0;
    for (const char* name : {"Cinderholt_Overlook_1", "Cinderholt_Overlook_2"}) {
        const std::string waypoint = OpeningSceneBlock(statics, name);
        ASSERT_FALSE(waypoint.empty()) << name;
        const Vec3 next = Point(waypoint, "Pos");
        path += std::sqrt(double(Vec3LengthSq(next - at)));
        at = next;
    }
    ASSERT_NE(OpeningSceneBlock(statics, "Cinderholt_Overlook_2").find("Cinderholt_Overlook_Trigger"),
              std::string::npos);
    const double reached = path / speed;

    TempFolder home("overlookrun");
    SampleDataCopy data("overlookdata", SampleDataCopy::From::kCompiled);
    data.SilenceWardensChatter();
    // The objectives' chime, heard as the opening's lines start, is left out of this copy.
    std::filesystem::remove(data.Path() + "/OV/Globals/Scripts/Global_GameAudio.resources");
    // Return leaves the briefing; then long enough for the flight to reach the waypoint and the
    // remark to be said.
    const int ms = int((reached + 4.0) * 1000.0) + 600;
    const GameRun run = RunHeadlessGame(home, data, ms, true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int16_t> mix = testsupport::WavSamples(home.Path() + "/run.wav");
    const std::vector<double> remark = HeardOgg(Speech("cinderholt_overlook_remark.ogg"));
    ASSERT_GT(remark.size(), size_t(kOpeningSceneMixRate / 2));
    const Found found = FindLine(mix, remark);
    EXPECT_GT(found.match, 0.9) << run.output;
    const double first = FirstSoundFrame(mix);
    ASSERT_GE(first, 0.0) << "the recording is silent";
    const double start = first / kOpeningSceneMixRate;
    const double said = double(found.frame) / kOpeningSceneMixRate;
    std::printf(
        "[ overlook] play starts %.2f s into the run, the second waypoint is %.2f s of flight "
        "away, the "
        "remark starts %.2f s into the run\n",
        start, reached, said);
    // A frame's tolerance for the wind's own start after the first frame.
    EXPECT_GE(said, start + reached - 0.02);
}

// The fire gas behind the kegs goes up at four seconds of game time and tears the scarecrow north of
// it; the scarecrow's health action starts the narrator's remark on it, which the recording holds
// no earlier than four seconds after play starts (game time runs no faster than the recording).
TEST(OpeningSceneRunTest, TheScarecrowsRemarkIsHeardAfterTheFireGas) {
    TempFolder home("scarecrowrun");
    SampleDataCopy data("scarecrowdata", SampleDataCopy::From::kCompiled);
    data.SilenceWardensChatter();
    // Return leaves the briefing; then long enough for the opening lines, the blast and the
    // remark, which waits for the narrator's earlier lines.
    const GameRun run = RunHeadlessGame(home, data, 11600, true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int16_t> mix = testsupport::WavSamples(home.Path() + "/run.wav");
    const std::vector<double> remark = HeardOgg(Speech("cinderholt_scarecrow.ogg"));
    ASSERT_GT(remark.size(), size_t(kOpeningSceneMixRate / 2));
    const Found found = FindLine(mix, remark);
    EXPECT_GT(found.match, 0.9) << run.output;
    const double first = FirstSoundFrame(mix);
    ASSERT_GE(first, 0.0) << "the recording is silent";
    const double start = first / kOpeningSceneMixRate;
    const double said = double(found.frame) / kOpeningSceneMixRate;
    std::printf("[ scarecrow] play starts %.2f s into the run, the remark %.2f s\n", start, said);
    EXPECT_GE(said, start + 4.0 - 0.02);
}

// The game itself, headless, with a save as it leaves the level: the save no longer holds the
// rubble heap, which the opening cleared, and holds every other object of the level's own (but
// the spawners' template).
TEST(OpeningSceneRunTest, TheSaveAtTheEndLacksOnlyTheRubbleTheOpeningCleared) {
    TempFolder home("rubblerun");
    SampleDataCopy data("rubbledata", SampleDataCopy::From::kCompiled);
    // Return leaves the briefing; then three seconds of the script's clock, which game time never
    // lags: the rubble goes at two, and the fire pocket by the ledge, which goes up at four, is
    // still waiting.
    const GameRun run = RunHeadlessGame(home, data, 3600, false, "Opening");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    FileDataRef saved = OpenCompressedScript(home.Path() + "/Documents/Tolvenar/OVS/Saves/Opening");
    ASSERT_TRUE(saved) << run.output;
    const std::string state(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
    saved.Reset();

    // The objects the level's own dynamic file names, each by its name.
    std::ifstream level(data.Path() + "/OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances");
    const std::string text((std::istreambuf_iterator<char>(level)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    const std::string mark = "__GUID: { \"";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        const size_t from = at + mark.size();
        names.push_back(text.substr(from, text.find('"', from) - from));
    }
    ASSERT_GT(names.size(), 5u);
    for (const std::string& name : names) {
        const bool saved = state.find(mark + name + "\"") != std::string::npos;
        // The spawners' templates are dummy entities, which no save holds.
        EXPECT_EQ(saved, name != "Cinderholt_RubbleHeap" && name != "Cinderholt_BellowsPattern" &&
                             name != "Cinderholt_AshBroodPattern")
            << name;
    }
    // And no deletion is left waiting in the save but the shaft's mine's, which went off as the
    // level started and goes 3 s later.
    const std::string deletion = "class_EventDeleteAbstract:";
    for (size_t at = state.find(deletion); at != std::string::npos; at = state.find(deletion, at + 1)) {
        const size_t end = state.find('}', state.find("m_pAbstract", at));
        EXPECT_NE(state.substr(at, end - at).find("\"Cinderholt_ShaftMine\""), std::string::npos)
            << state.substr(at, end - at);
    }
}

// The objectives of a headless run: the save it leaves as it goes holds the objective manager's
// group, the muster (the second objective) current with its countdown running, and its six
// members in their order.
TEST(OpeningSceneRunTest, TheSaveHoldsTheObjectivesWithTheMusterCurrent) {
    TempFolder home("objectivesrun");
    SampleDataCopy data("objectivesdata", SampleDataCopy::From::kCompiled);
    const GameRun run = RunHeadlessGame(home, data, 4600, false, "Muster");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    FileDataRef saved = OpenCompressedScript(home.Path() + "/Documents/Tolvenar/OVS/Saves/Muster");
    ASSERT_TRUE(saved) << run.output;
    const std::string state(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
    saved.Reset();

    const size_t group = state.find("ObjectiveManager:\n");
    ASSERT_NE(group, std::string::npos);
    const std::string members = state.substr(group, state.find('}', state.find("m_TimeElapsed", group)) - group);
    size_t at = 0;
    for (const char* member : {"CurrentObjective: { \"1\" }", "ObjectUseGUID:", "ObjectUseFlag:", "ObjectsCollected:",
                               "m_GlobalObjectives:", "m_TimeElapsed:"}) {
        const size_t found = members.find(member, at);
        ASSERT_NE(found, std::string::npos) << member << " in\n" << members;
        at = found;
    }
    EXPECT_GT(Number(members, "m_TimeElapsed"), 0.0);
    const std::string muster = OpeningSceneBlock(state, "Cinderholt_Objective_Muster");
    ASSERT_FALSE(muster.empty());
    EXPECT_NE(muster.find("m_pState: { \"Main\" }"), std::string::npos) << muster;
    const double left = Number(muster, "m_TimeLeft");
    EXPECT_LT(left, 600.0);
    EXPECT_GT(left, 590.0);
}

// A new objective is announced by its chime: in a copy where nothing else sounds (the wind, the
// ash, the crate's smoulder, the opening's lines, the briefing's orders and the menus silenced), the recording's first sound is the chime,
// from the level's first frames, where the opening's preamble ends.
TEST(OpeningSceneRunTest, TheChimeAnnouncesTheFirstObjectives) {
    TempFolder home("chimerun");
    SampleDataCopy data("chimedata", SampleDataCopy::From::kCompiled);
    data.SilenceMusicAndBell();
    data.SilenceBriefingOrders();
    const std::string instances = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
    const std::string statics = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic";
    data.Replace(instances, "Play Sound: { \"Cinderholt_MineWind\" }", "Play Sound: { \"\" }");
    data.Replace(instances, "Play Sound: { \"Cinderholt_AshAmbience\" }", "Play Sound: { \"\" }");
    data.Replace(statics, "Sound: { \"Cinderholt_Briefing_Speech\" }", "Sound: { \"\" }");
    data.Replace(statics, "Sound: { \"Cinderholt_Objective_Speech\" }", "Sound: { \"\" }");
    std::filesystem::remove(data.Path() + "/OV/Globals/Scripts/Global_UIAudio.resources");
    data.SilencePlayer();
    data.SilenceCrateSmoulder();
    const GameRun run = RunHeadlessGame(home, data, 2100, true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int16_t> mix = testsupport::WavSamples(home.Path() + "/run.wav");
    const std::vector<int16_t> stored =
        testsupport::WavSamples(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Sounds/FX/objective_added.wav");
    ASSERT_GT(stored.size(), size_t(kOpeningSceneMixRate / 4));
    const std::vector<double> chime(stored.begin(), stored.end());
    const double first = FirstSoundFrame(mix);
    ASSERT_GE(first, 0.0) << "the recording is silent";
    const Found found = FindLine(mix, chime);
    EXPECT_GT(found.match, 0.9) << run.output;
    // The opening's preamble ends in the level's second frame, the muster's (empty) one two
    // frames later: the chime starts again from its beginning then.
    EXPECT_GE(double(found.frame), first - 1.0);
    EXPECT_LE(double(found.frame) - first, 0.1 * kOpeningSceneMixRate);
}

// The Ashward wardens, headless, on a copy whose squad marches from the opening: two of them
// chat at the well (the mix holds each of the three lines, one after another), then the squad
// walks its waypoints by the lane to the shaft's mouth and stands there, as the save at the end
// shows.
TEST(OpeningSceneRunTest, TheWardensChatAtTheWellAndTheSquadMarchesToTheShaftMouth) {
    TempFolder home("ashwardrun");
    SampleDataCopy data("ashwarddata", SampleDataCopy::From::kCompiled);
    const std::string path = data.Path() + "/OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
    std::string instances = data.Read("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances");
    const size_t squad = instances.find("__GUID: { \"Cinderholt_Squad_Ashward\" }");
    ASSERT_NE(squad, std::string::npos);
    const size_t active = instances.find("Active: { \"0\" }", squad);
    ASSERT_NE(active, std::string::npos);
    instances.replace(active, 16, "Active: { \"1\" }");
    // The level's squad stands until the muster is won: here it moves from the start.
    const size_t still = instances.find("Squad_Mode: { \"AISQUADMODE_STILL\" }", squad);
    ASSERT_NE(still, std::string::npos);
    instances.replace(still, 35, "Squad_Mode: { \"AISQUADMODE_MOVING\" }");
    std::ofstream(path, std::ios::trunc) << instances;
    // Every other sound of the level silent, so that the chatter stands alone in the mix.
    const std::string resources = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.resources";
    for (const char* volume : {"0.8", "0.6", "1", "0.4", "0.5"})
        data.Replace(resources, std::string("Default Volume: { \"") + volume + "\" }", "Default Volume: { \"0\" }");
    for (int line = 1; line <= 3; ++line)
        data.Replace(resources,
                     "Cinderholt_Chatter_" + std::to_string(line) +
                         "_Speech\" }\n\tFilename: { \"OV\\\\Level_Cinderholt\\\\Sounds\\\\Speech\\\\cinderholt_chatter_" +
                         std::to_string(line) + ".wav\" }\n\tType: { \"Speech\" }\n\tDefault Volume: { \"0\" }",
                     "Cinderholt_Chatter_" + std::to_string(line) +
                         "_Speech\" }\n\tFilename: { \"OV\\\\Level_Cinderholt\\\\Sounds\\\\Speech\\\\cinderholt_chatter_" +
                         std::to_string(line) + ".wav\" }\n\tType: { \"Speech\" }\n\tDefault Volume: { \"0.8\" }");

    // About 6 + 20 + 22 units from the squad's place to the shaft's mouth, at 2.5 a second.
    const GameRun run = RunHeadlessGame(home, data, 22000, true, "Ashward");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::vector<int16_t> mix = testsupport::WavSamples(home.Path() + "/run.wav");
    std::vector<double> heard;
    for (const char* file : {"cinderholt_chatter_1.ogg", "cinderholt_chatter_2.ogg", "cinderholt_chatter_3.ogg"}) {
        SCOPED_TRACE(file);
        const std::vector<double> line = HeardOgg(Speech(file));
        ASSERT_GT(line.size(), size_t(kOpeningSceneMixRate));
        const Found found = FindLine(mix, line);
        EXPECT_GT(found.match, 0.9);
        heard.push_back(double(found.frame) / kOpeningSceneMixRate);
    }
    std::sort(heard.begin(), heard.end());
    std::printf("[  ashward] chatter at %.2f, %.2f and %.2f s\n", heard[0], heard[1], heard[2]);
    // One after another: each starts once the one before it (a second and more) is over. The
    // pause after each is the conversation's own test's; a line is heard a frame or a few after
    // it is given out, so the recording alone does not measure it.
    EXPECT_GE(heard[1] - heard[0], 1.0);
    EXPECT_GE(heard[2] - heard[1], 1.0);

    FileDataRef saved = OpenCompressedScript(home.Path() + "/Documents/Tolvenar/OVS/Saves/Ashward");
    ASSERT_TRUE(saved) << run.output;
    const std::string state(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
    saved.Reset();
    const std::string block = OpeningSceneBlock(state, "Cinderholt_Squad_Ashward");
    ASSERT_FALSE(block.empty());
    EXPECT_NE(block.find("Squad_Mode: { \"AISQUADMODE_STILL\" }"), std::string::npos) << block;
    const Vec3 at = Point(block, "Position");
    const Vec3 mouth = Point(OpeningSceneBlock(LevelScript(".instancesstatic"), "Cinderholt_WP_ShaftMouth"), "Pos");
    EXPECT_LT(Vec3Length(at - mouth), 1e-3f) << at.x << " " << at.z;
    // The wardens walked behind it and stand (or take their last steps) within 2 of their slots
    // in the squad's diamond of spacing 2, turned by the squad's angle.
    const double angle = Number(block, "Angle");
    const struct {
        const char* name;
        float x, z;  // the member's row of the diamond
    } wardens[] = {{"Cinderholt_Warden_1", -1, 0}, {"Cinderholt_Warden_2", 1, 0}, {"Cinderholt_Warden_3", -1, -2}};
    for (const auto& warden : wardens) {
        SCOPED_TRACE(warden.name);
        const std::string soldier = OpeningSceneBlock(state, warden.name);
        ASSERT_FALSE(soldier.empty());
        const float c = float(std::cos(angle)), s = float(std::sin(angle));
        const float x = 2.0f * warden.x, z = 2.0f * warden.z;
        const Vec3 slot{mouth.x + x * c + z * s, 0.0f, mouth.z - x * s + z * c};
        const Vec3 stands = Point(soldier, "Position");
        const float off = std::hypot(stands.x - slot.x, stands.z - slot.z);
        std::printf("[  ashward] %s stands %.2f from its slot\n", warden.name, off);
        EXPECT_LT(off, 2.0f) << stands.x << " " << stands.z;
    }
    // The bell rang once as the wardens arrived.
    EXPECT_NE(OpeningSceneBlock(state, "Cinderholt_ShaftMouth_Arrival").find("TimesToTrigger: { \"0\" }"), std::string::npos);
}

namespace {

// The wardens at the well (z 26 to 28), turned towards the square, against one baby plasma bug the
// copy puts there at (24, 0, z) (the level's own brood keeps to the mine), with its
// vulnerability; the level's own sounds silenced. The saved state the run leaves, with the mix recorded in home/run.wav.
std::string RunWardensAgainstASquareBug(const TempFolder& home, SampleDataCopy& data, const char* vulnerability,
                                        const char* z = "-2") {
    const std::string path = data.Path() + "/OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
    std::string instances = data.Read("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances");
    // The ridge's and the square's own sleeping bugs are left out of the copy: the bug it puts on
    // the square is the only one the wardens may choose.
    for (const char* other : {"Cinderholt_RidgeMite_1", "Cinderholt_RidgeMite_2", "Cinderholt_RidgeMite_3",
                              "Cinderholt_RidgeBlaster_1", "Cinderholt_RidgeBlaster_2", "Cinderholt_RidgeBlaster_3",
                              "Cinderholt_RidgeBlaster_4", "Cinderholt_SquareChariot_1",
                              "Cinderholt_SquareChariot_2", "Cinderholt_SquareChariot_3"}) {
        const size_t guid = instances.find(std::string("__GUID: { \"") + other + "\" }");
        EXPECT_NE(guid, std::string::npos) << other;
        if (guid == std::string::npos) return {};
        const size_t start = instances.rfind("\nclass_", guid) + 1;
        const size_t end = instances.find("\n}\n", guid) + 3;
        instances.erase(start, end - start);
    }
    // The wardens face the square, 60 degrees off the way to the bug, so that spotting it waits on
    // no chance glance behind them and facing it still takes a turn.
    for (const char* warden : {"Cinderholt_Warden_1", "Cinderholt_Warden_2", "Cinderholt_Warden_3"}) {
        const size_t guid = instances.find(std::string("__GUID: { \"") + warden + "\" }");
        const size_t heading = instances.find("Heading: { \"", guid);
        EXPECT_NE(heading, std::string::npos) << warden;
        if (heading == std::string::npos) return {};
        const size_t value = heading + 12;
        instances.replace(value, instances.find('"', value) - value, "120");
    }
    instances += R"(
class_AIBugBabyPlasma:
{
	__GUID: { "Cinderholt_SquareBug" }
	Position:
	{
		x: { "24" }
		y: { "0" }
		z: { ")" + std::string(z) + R"(" }
	}
	Angle:
	{
		Heading: { "0" }
	}
	AIEntity:
	{
		Active: { "1" }
		Vunerability: { ")" + std::string(vulnerability) + R"(" }
	}
}
)";
    std::ofstream(path, std::ios::trunc) << instances;
    const std::string resources = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.resources";
    for (const char* volume : {"0.8", "0.6", "1", "0.4", "0.5"})
        data.Replace(resources, std::string("Default Volume: { \"") + volume + "\" }", "Default Volume: { \"0\" }");

    const GameRun run = RunHeadlessGame(home, data, 12000, true, "WardensFight");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    FileDataRef saved = OpenCompressedScript(home.Path() + "/Documents/Tolvenar/OVS/Saves/WardensFight");
    EXPECT_TRUE(saved) << run.output;
    if (!saved) return {};
    return std::string(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
}

// How well the carbine's primary report matches somewhere in the run's mix.
double CarbineReportMatch(const TempFolder& home) {
    const std::vector<int16_t> mix = testsupport::WavSamples(home.Path() + "/run.wav");
    const std::vector<int16_t> shot = testsupport::WavSamples(
        std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Sounds/FX/Weapons/carbine_shot_primary.wav");
    EXPECT_GT(shot.size(), size_t(0));
    const Found found = FindLine(mix, std::vector<double>(shot.begin(), shot.end()));
    std::printf("[  wardens] a carbine report at %.2f s, match %.2f\n", double(found.frame) / kOpeningSceneMixRate, found.match);
    return found.match;
}

}  // namespace

// A bug their shots cannot hurt keeps the fight going to the end of the run: the wardens spot
// it, turn to face it within the fire blend's reach and fire their carbines at it, the primary
// report heard in the mix.
TEST(OpeningSceneRunTest, TheWardensSpotTurnToAndFireAtABugOnTheSquare) {
    TempFolder home("wardensfight");
    SampleDataCopy data("wardensfightdata", SampleDataCopy::From::kCompiled);
    const Vec3 bugAt{24, 0, -2};
    const std::string state = RunWardensAgainstASquareBug(home, data, "0");
    ASSERT_FALSE(state.empty());
    for (const char* warden : {"Cinderholt_Warden_1", "Cinderholt_Warden_2", "Cinderholt_Warden_3"}) {
        SCOPED_TRACE(warden);
        const std::string soldier = OpeningSceneBlock(state, warden);
        ASSERT_FALSE(soldier.empty());
        EXPECT_NE(soldier.find("AlertState: { \"AIALERT_ATTACK\" }"), std::string::npos);
        EXPECT_NE(soldier.find("Target: { \"Cinderholt_SquareBug\" }"), std::string::npos);
        // Facing the bug: the heading (degrees) within 45 of the way to it.
        const Vec3 at = Point(soldier, "Position");
        const double heading = Number(soldier, "Heading", soldier.find("Angle:"));
        const double want = std::atan2(bugAt.x - at.x, bugAt.z - at.z) * 180.0 / 3.14159265358979;
        double off = std::fmod(std::fabs(heading - want), 360.0);
        off = std::min(off, 360.0 - off);
        EXPECT_LT(off, 45.0) << heading << " against " << want;
    }
    // The carbines fire at it: their weapons firing at the bug, and the report in the mix.
    size_t firing = 0;
    for (size_t at = state.find("m_pTarget: { \"Cinderholt_SquareBug\" }"); at != std::string::npos;
         at = state.find("m_pTarget: { \"Cinderholt_SquareBug\" }", at + 1))
        ++firing;
    EXPECT_GE(firing, 3u);  // the wardens', and the sergeant's at the watch
    EXPECT_GT(CarbineReportMatch(home), 0.5);
}

// With its own vulnerability the bug dies of the soldiers' carbine rounds within the run: it lies
// dead in the save as its corpse model, a soldier its aggressor; the level's kill counters stay
// at 0, as only the player's kills count there.
TEST(OpeningSceneRunTest, TheWardensKillABugOnTheSquare) {
    TempFolder home("wardenskill");
    SampleDataCopy data("wardenskilldata", SampleDataCopy::From::kCompiled);
    const std::string state = RunWardensAgainstASquareBug(home, data, "1");
    ASSERT_FALSE(state.empty());
    const std::string bug = OpeningSceneBlock(state, "Cinderholt_SquareBug");
    ASSERT_FALSE(bug.empty());
    EXPECT_NE(bug.find("MovementMode: { \"AIMODE_DEAD\" }"), std::string::npos) << bug.substr(0, 2000);
    EXPECT_NE(bug.find("ResourceRef: { \"AIModel_BabyPlasmaDead\" }"), std::string::npos);
    EXPECT_LE(Number(bug, "Health"), 0.0);
    const bool byWarden = bug.find("m_pAggressor: { \"Cinderholt_Warden_") != std::string::npos;
    const bool bySergeant = bug.find("m_pAggressor: { \"Cinderholt_Sergeant\" }") != std::string::npos;
    EXPECT_TRUE(byWarden || bySergeant);
    EXPECT_EQ(Number(state, "NumBabyPlasmasKilled"), 0.0);
    EXPECT_GT(CarbineReportMatch(home), 0.5);
}

// A bug the wardens cannot hurt, 10 from the well, strikes them down at close quarters: each
// warden it kills lies in the save as a corpse (dead, no longer processed, out of its squad, the
// bug its aggressor), and the level's count of soldiers killed holds them.
TEST(OpeningSceneRunTest, AWardenABugKillsLiesInTheSaveAsACorpse) {
    TempFolder home("wardencorpse");
    SampleDataCopy data("wardencorpsedata", SampleDataCopy::From::kCompiled);
    const std::string state = RunWardensAgainstASquareBug(home, data, "0", "17");
    ASSERT_FALSE(state.empty());
    int dead = 0;
    for (const char* warden : {"Cinderholt_Warden_1", "Cinderholt_Warden_2", "Cinderholt_Warden_3"}) {
        SCOPED_TRACE(warden);
        const std::string soldier = OpeningSceneBlock(state, warden);
        ASSERT_FALSE(soldier.empty());
        if (soldier.find("MovementMode: { \"AIMODE_DEAD\" }") == std::string::npos) continue;
        ++dead;
        EXPECT_LE(Number(soldier, "Health"), 0.0);
        EXPECT_NE(soldier.find("Active: { \"0\" }"), std::string::npos);
        EXPECT_NE(soldier.find("Group: { \"\" }"), std::string::npos);
        EXPECT_EQ(Number(soldier, "MemberID"), -1.0);
        EXPECT_NE(soldier.find("m_pAggressor: { \"Cinderholt_SquareBug\" }"), std::string::npos);
    }
    std::printf("[  wardens] %d of the three struck down\n", dead);
    EXPECT_GE(dead, 1);
    EXPECT_EQ(Number(state, "NumKeltansKilled"), double(dead));
}

// The opening starts the bellows' group: each chimney sends one at once and the first to spawn
// again closes the wave of three a second or two later. The save the headless run leaves holds
// the three copies in the group and the group still spawning, its next member id 3.
TEST(OpeningSceneRunTest, TheOpeningStartsTheBellowsWaveAndTheSaveHoldsIt) {
    TempFolder home("bellowsrun");
    SampleDataCopy data("bellowsdata", SampleDataCopy::From::kCompiled);
    const GameRun run = RunHeadlessGame(home, data, 4600, false, "Bellows");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    FileDataRef saved = OpenCompressedScript(home.Path() + "/Documents/Tolvenar/OVS/Saves/Bellows");
    ASSERT_TRUE(saved) << run.output;
    const std::string state(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
    saved.Reset();
    size_t copies = 0;
    const std::string kind = "\nclass_AIEntityGeneric:";
    for (size_t at = state.find(kind); at != std::string::npos; at = state.find(kind, at + 1)) {
        const std::string object = state.substr(at, state.find("\nclass_", at + 1) - at);
        copies += object.find("Group: { \"Cinderholt_BellowsGroup\" }") != std::string::npos;
    }
    EXPECT_EQ(copies, 3u);
    const std::string group = OpeningSceneBlock(state, "Cinderholt_BellowsGroup");
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(Number(group, "m_bSpawning"), 1.0) << group;
    EXPECT_EQ(Number(group, "m_MemberNum"), 3.0) << group;
    EXPECT_EQ(Number(group, "m_NumInCurrWave"), 3.0) << group;
}
