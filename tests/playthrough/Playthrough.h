// The campaign's playthrough scripts as the tests write them: steps on a running cursor of the
// script's clock, each menu step after a wait for the screen it needs, so that the game, not the
// script's times, says when a step comes; and the run of the game executable that plays one
// from an empty documents folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/SharedReachReport.h"
#include "tests/support/TempFolder.h"

namespace playthrough {

// Scan codes.
constexpr int kEscape = 1, kReturn = 28, kLeftShift = 42, kSlash = 53, kSemicolon = 39,
              kPadStar = 55, kSpace = 57, kForward = 17, kScreenshot = 88;
// Screens.
constexpr int kStartScreen = 2, kBriefing = 3, kDifficulty = 4, kCampaignScore = 6, kMainMenu = 7,
              kSinglePlayer = 8, kProfiles = 24, kNewProfile = 25, kPause = 26, kMissionEnd = 29;

// Places the steps click, in interface units (1024 x 768). The menus' buttons stand in a column
// at x 512, 35 apart from 250; a one-line dialog's buttons 35 under its line at 280 (yes 25 left
// of the middle, a lone continue in the middle).
constexpr float kMenuX = 512.0f, kFirstRow = 250.0f, kSecondRow = 285.0f, kExitRow = 425.0f;
constexpr float kDialogY = 315.0f, kYesX = 487.0f;
// The profile list's new button: centred under the list (170 to 459 across, bottom 448), below
// the first two lines of the second font and half a line more.
constexpr float kNewProfileX = 314.5f, kNewProfileY = 448.0f + 2 * 24.0f + 1.5f * 24.0f;
constexpr float kNameFieldX = 300.0f, kNameFieldY = 230.0f, kCreateX = 440.0f, kCreateY = 270.0f;
constexpr float kBriefingStartX = 293.0f, kBriefingStartY = 645.0f;
// The mission end's continue (its last button stands at 550) and the campaign score's next mission.
constexpr float kMissionEndContinueX = 722.5f, kMissionEndContinueY = 550.0f;
constexpr float kNextMissionX = 840.0f, kNextMissionY = 614.4f;
// The campaign score's way back to the main menu, left under the score.
constexpr float kScoreMainMenuX = 190.0f;

class Script {
public:
    // The events after it wait until the condition holds (app/AppScriptWaits.h).
    Script& Wait(const std::string& condition) {
        m_Script.Line(m_At, "wait " + condition);
        m_At += 100;
        return *this;
    }
    Script& WaitScreen(int screen) { return Wait("screen " + std::to_string(screen)); }
    Script& Key(int code) {
        m_Script.Key(m_At, code);
        m_At += 150;
        return *this;
    }
    // A key pressed with another held (a shifted character).
    Script& Chord(int held, int code) {
        m_Script.Line(m_At, "keyboard " + std::to_string(held) + " press");
        m_Script.Key(m_At + 20, code);
        m_Script.Line(m_At + 100, "keyboard " + std::to_string(held) + " release");
        m_At += 150;
        return *this;
    }
    // A key held down for a while of play.
    Script& Hold(int code, int milliseconds) {
        m_Script.Line(m_At, "keyboard " + std::to_string(code) + " press");
        m_Script.Line(m_At + milliseconds, "keyboard " + std::to_string(code) + " release");
        m_At += milliseconds + 50;
        return *this;
    }
    Script& Click(float x, float y) {
        m_Script.ClickAt(m_At, x, y);
        m_At += 400;
        return *this;
    }
    // Letters and digits typed as the keyboard's keys (a field takes what it takes of them).
    Script& Type(const std::string& text) {
        static const std::string kRows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        static const int kFirst[] = {2, 16, 30, 44};
        for (char c : text) {
            if (c == ' ') Key(kSpace);
            for (int row = 0; row < 4; ++row)
                if (const size_t at = kRows[row].find(c); at != std::string::npos)
                    Key(kFirst[row] + int(at));
        }
        return *this;
    }
    Script& Pause(int milliseconds) {
        m_At += milliseconds;
        return *this;
    }
    Script& Line(const std::string& event) {
        m_Script.Line(m_At, event);
        return *this;
    }
    const std::string& Text() const { return m_Script.Text(); }

private:
    InputScript m_Script;
    int m_At = 0;
};

// From the start-up movies to the main menu with a new profile: the five movies skipped, the
// start screen left, the profile list's new, the name typed and created, the notice continued.
// `typing` plays the keys of the name.
template <class Typing>
Script& NewProfileToMainMenu(Script& script, Typing typing) {
    for (int movie = 0; movie < 5; ++movie) script.Wait("movie").Key(kReturn);
    script.WaitScreen(kStartScreen).Key(kReturn);
    script.WaitScreen(kProfiles).Click(kNewProfileX, kNewProfileY);
    script.WaitScreen(kNewProfile).Click(kNameFieldX, kNameFieldY);
    typing(script);
    script.Key(kReturn).Click(kCreateX, kCreateY);
    return script.Wait("dialog").Click(kMenuX, kDialogY).WaitScreen(kMainMenu);
}

// From the main menu into the first campaign level's briefing at normal difficulty: the
// campaign's intro movie skipped.
inline Script& NewCampaign(Script& script) {
    script.Click(kMenuX, kFirstRow);                            // single player
    script.WaitScreen(kSinglePlayer).Click(kMenuX, kFirstRow);  // new campaign
    script.WaitScreen(kDifficulty).Click(kMenuX, kSecondRow);   // normal
    return script.Wait("movie").Key(kReturn);
}

// From play back to the main menu by the pause screen's exit, then out of the game.
inline Script& QuitFromPlay(Script& script) {
    script.Key(kEscape)
        .WaitScreen(kPause)
        .Click(kMenuX, kExitRow)
        .Wait("dialog")
        .Click(kYesX, kDialogY);
    script.Wait("level Level_UserInterface").WaitScreen(kMainMenu).Click(kMenuX, kExitRow);
    return script.Wait("dialog").Click(kYesX, kDialogY);
}

class PlayRun {
public:
    explicit PlayRun(const std::string& name) : m_Home(name), m_Data(name + "data", SampleDataCopy::From::kCompiled) {}
    PlayRun(const PlayRun&) = delete;
    PlayRun& operator=(const PlayRun&) = delete;
    // A failed test's pictures outlive its home: a picture check that fails once in many runs
    // can then be looked at. They are copied beside the test program's working folder.
    ~PlayRun() { KeepPicturesOfAFailure(); }

    // The arguments are the game's own (a level named with "-l" starts it from its briefing).
    GameRun Play(const Script& script,
                 std::vector<std::pair<std::string, std::string>> variables = {},
                 std::vector<std::string> arguments = {}) {
        variables.insert(variables.begin(), {"TOLVENAR_AUDIO_CAPTURE", Capture()});
        // A copy of the script for a person to play again by hand.
        if (const char* keep = std::getenv("PLAYTHROUGH_SCRIPTS"))
            std::ofstream(std::string(keep) + "/" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt")
                << script.Text();
        return RunScriptedGame(m_Data.Path(), m_Home.Path(), script.Text(), std::move(arguments), variables);
    }
    const SampleDataCopy& Data() const { return m_Data; }
    std::string Capture() const { return m_Home.Path() + "/run.wav"; }
    std::string UserFolder(const std::string& name) const {
        return m_Home.Path() + "/Documents/Tolvenar/OVS/" + name;
    }
    std::vector<std::string> Files(const std::string& folder) const {
        std::vector<std::string> names;
        if (std::filesystem::is_directory(UserFolder(folder)))
            for (const auto& entry : std::filesystem::directory_iterator(UserFolder(folder)))
                names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string ReadUserFile(const std::string& path) const {
        std::ifstream in(UserFolder(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    void KeepPicturesOfAFailure() const {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (!test || !test->result()->Failed()) return;
        const std::filesystem::path from = UserFolder("Screenshots");
        std::error_code error;
        if (!std::filesystem::is_directory(from, error)) return;
        const std::filesystem::path to = std::filesystem::absolute("failed_pictures", error) / test->name();
        std::filesystem::create_directories(to, error);
        std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
        std::printf("The failed run's pictures are kept in %s%s\n", to.c_str(), error ? " (not all)" : "");
    }

    TempFolder m_Home;
    SampleDataCopy m_Data;
};

// The stage lines of the campaign's first part, in order: the start screen, a new profile, the
// main menu, a new campaign and its difficulty, the command ship's briefing and play, its one
// objective begun and won, and its mission end.
inline std::vector<std::string> CommandShipStages() {
    return {
            "Input script: screen 2 at",
            "Input script: screen 24 at",
            "Input script: screen 25 at",
            "Input script: screen 7 at",
            "Input script: screen 4 at",
            "Level Level_CommandShip: loaded",
            "Input script: level Level_CommandShip at",
            "Input script: screen 3 at",
            "Input script: playing at",
            "Input script: objective CommandShip_Objective_DropPod main at",
            "Input script: objective CommandShip_Objective_DropPod success at",
            "Input script: screen 29 at",
    };
}

// Where each of the texts first appears in the output, in the order given; npos for any
// missing, and for any found before the one before it.
inline std::vector<size_t> InOrder(const std::string& output,
                                   const std::vector<std::string>& texts) {
    std::vector<size_t> at;
    size_t from = 0;
    for (const std::string& text : texts) {
        const size_t found = output.find(text, from);
        at.push_back(found);
        if (found != std::string::npos) from = found + text.size();
    }
    return at;
}

// Every stage line found in the order given, and the script never stopped.
inline void ExpectStagesInOrder(const std::string& output, const std::vector<std::string>& stages) {
    const std::vector<size_t> at = InOrder(output, stages);
    for (size_t i = 0; i < stages.size(); ++i) EXPECT_NE(at[i], std::string::npos) << stages[i] << "\n" << output;
    EXPECT_EQ(output.find("Input script: stopped"), std::string::npos) << output;
}

// ---- The campaign's script, piece by piece, and what its run is checked by -----------------------

// "VENN/ODA *K:7" as a player types it: the field takes letters, digits and blanks, so the
// slash, the star (the keypad's) and the colon (a shifted semicolon) never reach the name.
inline void TypeUnsafeName(Script& script) {
    script.Type("VENN")
        .Key(kSlash)
        .Type("ODA ")
        .Key(kPadStar)
        .Type("K")
        .Chord(kLeftShift, kSemicolon)
        .Type("7");
}
constexpr const char* kStoredName = "VENNODA K7";

// The mix: 44,100 Hz stereo. The capture runs ahead of the script's clock by about this much
// (seconds).
constexpr int kMixRate = 44100;
constexpr double kMixLead = 0.28;
// The menus' music's low voice.
constexpr double kMenuMusicHertz = 196.0;

// The script's clock when the wait for `condition` was met, in seconds (-1000 when never).
inline double WaitTime(const std::string& output, const std::string& condition) {
    std::smatch at;
    if (!std::regex_search(output, at,
                           std::regex("Input script: " + condition + " at ([0-9]+) ms")))
        return -1000.0;
    return std::stod(at[1]) / 1000.0;
}

// The left channel's loudness (root mean square) over a stretch of the mix, from `start` seconds.
inline double Loudness(const std::vector<int16_t>& mix, double start, double seconds) {
    const size_t first = size_t(std::max(0.0, start) * kMixRate),
                 frames = size_t(seconds * kMixRate);
    double power = 0.0;
    for (size_t i = first; i < first + frames && 2 * i < mix.size(); ++i)
        power += double(mix[2 * i]) * mix[2 * i];
    return std::sqrt(power / double(frames));
}

// The amplitude of one frequency in a stretch of the left channel.
inline double ToneAmplitude(const std::vector<int16_t>& mix, double start, double seconds, double hertz) {
    const size_t first = size_t(std::max(0.0, start) * kMixRate),
                 frames = size_t(seconds * kMixRate);
    std::complex<double> sum;
    for (size_t i = 0; i < frames && 2 * (first + i) < mix.size(); ++i)
        sum += double(mix[2 * (first + i)]) *
               std::polar(1.0, -2.0 * 3.14159265358979323846 * hertz * double(i) / kMixRate);
    return 2.0 * std::abs(sum) / double(frames);
}

inline bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// The muster, from where the drop left the player in the square: the supply crate stands
// between the player and the well, so a step aside (the player's right, towards -z), then on to
// beside the well, held there until the muster is won.
inline Script& TheMusterAtTheWell(Script& script) {
    script.Line("keyboard 32 press")
        .Pause(50)
        .Wait("away AIPlayer_0001 16 30 1.2")
        .Line("keyboard 32 release");
    script.Line("keyboard 17 press")
        .Pause(50)
        .Wait("near AIPlayer_0001 22 28 1.5")
        .Line("keyboard 17 release");
    return script.Pause(50).Wait("objective Cinderholt_Objective_Muster success");
}

// Cinderholt from its briefing to the muster won: the briefing's start, the opening over the
// square, the muster at the well.
inline Script& TheMusterFromCinderholtsBriefing(Script& script) {
    script.Wait("level Level_Cinderholt")
        .WaitScreen(kBriefing)
        .Click(kBriefingStartX, kBriefingStartY);
    script.Wait("playing").Wait("objective Cinderholt_Objective_Muster main");
    return TheMusterAtTheWell(script);
}

// The campaign's script: a new profile typed with characters a file name cannot hold, a new
// campaign, the command ship's briefing and its walk aft into the drop pod bay, the mission's end
// and the campaign score, then Cinderholt: its briefing, the opening over the square, the muster
// at the well (the walk held until the player stands beside it), and out through the pause
// screen and the main menu. F12 takes a picture at the main menu, the command ship's briefing,
// the command ship's mission end and the square as the muster is won.
inline Script& ToTheMusterWon(Script& script) {
    NewProfileToMainMenu(script, TypeUnsafeName).Pause(300).Key(kScreenshot);
    NewCampaign(script)
        .Wait("level Level_CommandShip")
        .WaitScreen(kBriefing)
        .Pause(300)
        .Key(kScreenshot);
    script.Click(kBriefingStartX, kBriefingStartY).Wait("playing");
    // One shot of the carbine on the silent deck, as the walk begins.
    script.Wait("objective CommandShip_Objective_DropPod main").Line("mouse 0 press").Pause(50);
    script.Line("mouse 0 release").Pause(50);
    script.Line("keyboard 17 press")
        .Pause(50)
        .Wait("objective CommandShip_Objective_DropPod success");
    script.Line("keyboard 17 release").Pause(50);
    script.WaitScreen(kMissionEnd)
        .Pause(300)
        .Key(kScreenshot)
        .Click(kMissionEndContinueX, kMissionEndContinueY);
    script.WaitScreen(kCampaignScore).Pause(1500).Click(kNextMissionX, kNextMissionY);
    return TheMusterFromCinderholtsBriefing(script).Key(kScreenshot).Pause(500);
}

inline Script CampaignScript() {
    Script script;
    return QuitFromPlay(ToTheMusterWon(script));
}

// The player's turn and tilt for a mouse's movement: a count turns the view by a thousandth of a
// half turn (the default sensitivity), a positive one to the right (the heading grows) and down.
constexpr double kCountsPerDegree = 1000.0 / 180.0;
inline std::string TurnBy(double degrees) {
    return "mouse x " + std::to_string(int(std::lround(degrees * kCountsPerDegree)));
}
inline std::string TiltBy(double degrees) {
    return "mouse y " + std::to_string(int(std::lround(degrees * kCountsPerDegree)));
}

// The player walked across the ground by the script's own reckoning: it turns from the heading it
// faces towards the next point (as seen from the last point it was sent to), walks, and lets go of
// the key as it passes the line square to its way a stride's stopping distance short of the
// point, so that it comes to rest there however far to either side of its way it has drifted.
class Walk {
public:
    // Where the player stops after the key is let go: about a metre further on.
    static constexpr double kStoppingDistance = 1.05;

    Walk(Script& script, double x, double z, double heading)
        : m_Script(script), m_X(x), m_Z(z), m_Heading(heading) {}

    Walk& Face(double x, double z) {
        const double heading = std::atan2(x - m_X, z - m_Z) * 180.0 / kPi;
        const double turn = std::remainder(heading - m_Heading, 360.0);
        m_Script.Line(TurnBy(turn)).Pause(100);
        m_Heading = heading;
        return *this;
    }
    Walk& To(double x, double z) {
        Face(x, z);
        const double along = std::hypot(x - m_X, z - m_Z);
        const double k = along > kStoppingDistance ? (along - kStoppingDistance) / along : 0.0;
        const double lineX = m_X + (x - m_X) * k, lineZ = m_Z + (z - m_Z) * k;
        m_Script.Line("keyboard " + std::to_string(kForward) + " press").Pause(50);
        m_Script.Wait("past AIPlayer_0001 " + Number(lineX) + " " + Number(lineZ) + " " +
                      Number(m_Heading));
        m_Script.Line("keyboard " + std::to_string(kForward) + " release").Pause(400);
        m_X = x;
        m_Z = z;
        return *this;
    }
    Walk& Through(std::initializer_list<std::pair<double, double>> points) {
        for (const auto& [x, z] : points) To(x, z);
        return *this;
    }
    Script& Done() { return m_Script; }

private:
    static constexpr double kPi = 3.14159265358979323846;
    static std::string Number(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", value);
        return text;
    }
    Script& m_Script;
    double m_X, m_Z, m_Heading;
};

constexpr int kUse = 18, kGrenade = 34;

// The brood in the square, from where the muster left the player (beside the well, facing along
// +x, the view tilted 30 degrees down since the drop): the bugs climb from a crack north-west of
// the well; the player steps back west of the supply crate and walks up to eight paces short of it, faces it with the view tilted to its
// foot and fires until its rounds have struck five times and killed a bug, throws a hand grenade,
// then turns to the bellows and fires until they are wrecked and the objective is won. The walk
// up to the crack's foot and the trigger pulled are a piece of their own (the walk returned for
// the steps after).
inline Walk OpenFireOnTheBrood(Script& script) {
    script.Wait("objective Cinderholt_Objective_Brood main");
    Walk walk(script, 21.52, 27.82, 90.0);
    walk.Through({{18.5, 27.8}, {16, 36}}).Face(13.5, 43.5);
    script.Line(TiltBy(-21.6)).Pause(300);
    script.Line("mouse 0 press").Pause(100);
    return walk;
}
inline Script& TheBroodInTheSquare(Script& script) {
    Walk walk = OpenFireOnTheBrood(script);
    script.Wait("hits 5").Wait("kills BabyPlasma 1");
    // The rounds fired, said once the burst is over, when each shot was fired, and the blasts of
    // the bugs' burning sprays' flames so far (all met at once: the steps after keep their times).
    script.Line("mouse 0 release").Pause(500).Line("wait shots 0").Line("wait fired").Line("wait flames 1");
    // A hand grenade lobbed high up the slope left of the crack, the key held a moment and let
    // go: it rolls back down to rest more than twelve paces off (nearer the player, a grenade
    // waits), and goes off there. The bugs' blows are taken meanwhile. The view then turned back
    // by the same counts, so the aim at the bellows is as it was.
    script.Line(TurnBy(-25)).Line(TiltBy(-30)).Pause(200).Hold(kGrenade, 300).Wait("thrown within 5000");
    script.Wait("hurt within 60000").Wait("blown within 20000");
    script.Line(TiltBy(30)).Line(TurnBy(25)).Pause(200);
    walk.Face(12, 38);
    script.Pause(200).Line("mouse 0 press").Pause(100);
    return script.Wait("objective Cinderholt_Objective_Brood success within 150000")
        .Line("mouse 0 release")
        .Pause(500);
}

// The shaft's mouth, from the brood's end north-west of the well (facing the bellows): over the
// hand grenade by the well and back, then along the soldiers' lane to the cage key at its end, the winch beside it worked
// and the player held there until the brood's bolts reach him;
// back across the square and out to the gate, north of the gun beside it and round the gate's
// north post to the lever behind the leaf, faced square and thrown. The objective is won once the launcher's strike has been waited for.
// The walk is left at the lever, the dropship's objective begun.
inline Walk TheShaftMouthWon(Script& script) {
    script.Wait("objective Cinderholt_Objective_ShaftMouth main");
    Walk walk(script, 16, 36, std::atan2(12.0 - 16.0, 38.0 - 36.0) * 180.0 / 3.14159265358979323846);
    // First over the hand grenade by the well (clear of the grenade rifle at the smithy door and
    // of the supply crate), taken to fill the place of the one thrown, and back.
    walk.Through({{16.5, 33}, {22.5, 31.5}});
    script.Wait("ammo HandGrenade 2 within 20000");
    walk.Through({{16.5, 33}, {18, 26}, {27, 25.5}, {44, 34}, {58, 35}, {61, 36.5}});
    script.Key(kUse).Pause(500).Key(kUse).Pause(1000);
    // Held at the winch until a bolt of the brood coming up the shaft again bursts close by.
    script.Wait("bolts 20 3000 within 60000");
    walk.Through({{44, 33}, {27, 24}, {14, 18}, {-24, 17.5}, {-33.5, 17.5}, {-33.5, 9.5}, {-31.2, 9.5}})
        .Face(0, 9.5);
    script.Pause(300).Key(kUse).Pause(100).Wait("switch Cinderholt_GateLever on within 3000");
    script.Wait("objective Cinderholt_Objective_ShaftMouth success within 200000");
    // The bolts that burst near the player, as the level remembers them (met at once).
    script.Wait("bolts 20");
    script.Wait("objective Cinderholt_Objective_Dropship main within 60000");
    return walk;
}

// The dropship: from the gate back across the square to the lane's end (then on to the meeting
// point east of the trench).
inline void FromTheGateToTheLanesEnd(Walk& walk) {
    walk.Through({{-33.5, 17.5}, {-24, 17.5}, {14, 18}, {40, 24}});
}

// The meeting point reached from wherever the walk stands east of the square, and the mission won.
inline Script& TheDropshipReached(Script& script, Walk& walk) {
    walk.To(84, 31);
    script.Wait("objective Cinderholt_Objective_Dropship success within 120000");
    // The level's kills by the player, kind by kind, said as the mission is won.
    return script.Wait("kills BabyPlasma 0");
}

// The shaft's mouth won and the dropship reached, as the campaign's script plays them.
inline Script& TheShaftMouth(Script& script) {
    Walk walk = TheShaftMouthWon(script);
    FromTheGateToTheLanesEnd(walk);
    return TheDropshipReached(script, walk);
}

// The mission's end, its continue, the campaign's score (the last level of the campaign: its way
// back is the main menu's button) and out of the game from the main menu.
inline Script& FromTheMissionEndOut(Script& script) {
    script.WaitScreen(kMissionEnd).Pause(300).Click(kMissionEndContinueX, kMissionEndContinueY);
    script.WaitScreen(kCampaignScore).Pause(1500).Click(kScoreMainMenuX, kNextMissionY);
    script.Wait("level Level_UserInterface").WaitScreen(kMainMenu).Click(kMenuX, kExitRow);
    return script.Wait("dialog").Click(kYesX, kDialogY);
}

inline Script WholeCampaignScript() {
    Script script;
    return FromTheMissionEndOut(TheShaftMouth(TheBroodInTheSquare(ToTheMusterWon(script))));
}

// Cinderholt lost and retried from the level's briefing (as "-l" starts it): the muster, the
// brood and the shaft's mouth won as the campaign wins them, a quick save (F5) at the trench's
// foot on the way to the dropship, a walk down the trench over the drop at the shaft's end, the
// failure's "load game", the quick save loaded, the dropship reached and out of the game.
inline Script FailurePathScript() {
    constexpr int kQuickSave = 63;
    constexpr int kLoadGame = 27;
    // The failure's mission end: its three buttons (restart, load game, exit) stand 35 apart above
    // the last at 550.
    constexpr float kMissionEndLoadY = 515.0f;
    // The load screen's list (16 rows of 20 from 200, its frame 150 to 479 across and 8 below the
    // rows) with its load button under it, a line of the second font (24 at three quarters) below;
    // the button's widget number.
    constexpr float kLoadX = 314.5f, kLoadY = 200.0f + 16 * 20.0f + 8.0f + 24.0f;
    constexpr int kLoadButton = 1013;
    // The trench's foot, east of the cage's ladder (which stands at x 70), where the quick save is
    // taken; the drop beyond the shaft's floor, which ends at z 100.
    constexpr double kTrenchX = 75.0, kTrenchZ = 36.0, kBeyondTheDrop = 106.0;
    constexpr double kPi = 3.14159265358979323846;
    Script script;
    TheBroodInTheSquare(TheMusterFromCinderholtsBriefing(script));
    Walk walk = TheShaftMouthWon(script);
    FromTheGateToTheLanesEnd(walk);
    walk.To(kTrenchX, kTrenchZ);
    script.Key(kQuickSave).Wait("saved 1 within 5000");
    // Down the trench and on along the shaft's floor until the ground ends under the player.
    walk.Face(kTrenchX, kBeyondTheDrop);
    script.Line("keyboard " + std::to_string(kForward) + " press")
        .Pause(50)
        .Wait("outcome failure within 60000")
        .Line("keyboard " + std::to_string(kForward) + " release");
    script.Pause(300).Click(kMissionEndContinueX, kMissionEndLoadY);
    script.WaitScreen(kLoadGame).Wait("widget 27 " + std::to_string(kLoadButton)).Click(kLoadX, kLoadY);
    // The level starts again with its briefing, then play goes on where the save was taken,
    // the player facing as the walk there left it.
    script.WaitScreen(kBriefing).Click(kBriefingStartX, kBriefingStartY);
    script.Wait("playing").Wait("near AIPlayer_0001 " + std::to_string(int(kTrenchX)) + " " +
                                std::to_string(int(kTrenchZ)) + " 1.5");
    Walk again(script, kTrenchX, kTrenchZ, std::atan2(kTrenchX - 40.0, kTrenchZ - 24.0) * 180.0 / kPi);
    TheDropshipReached(script, again).Wait("outcome success");
    return FromTheMissionEndOut(script);
}


// The campaign's extras: the single-player menu's extra levels, Velloran loaded at normal
// difficulty from its list and its briefing started, the marauder and the cargo dropship waited
// for on their landing places, then out through the pause screen and the main menu.
inline Script ExtraLevelsScript() {
    constexpr int kExtraLevels = 23;
    constexpr float kExtraLevelsRow = 320.0f, kLoadX = 315.0f, kLoadY = 570.0f;
    Script script;
    NewProfileToMainMenu(script, [](Script& typing) { typing.Type("ODA"); });
    script.Click(kMenuX, kFirstRow)                                 // single player
        .WaitScreen(kSinglePlayer)
        .Click(kMenuX, kExtraLevelsRow)                             // extra levels
        .WaitScreen(kExtraLevels)
        .Click(kLoadX, kLoadY)                                      // load the level listed
        .WaitScreen(kDifficulty)
        .Click(kMenuX, kSecondRow)                                  // normal
        .Wait("level Level_Velloran")
        .WaitScreen(kBriefing)
        .Click(kBriefingStartX, kBriefingStartY)
        .Wait("playing")
        .Wait("near Velloran_Marauder 0 -12 0.2 within 120000")
        .Wait("near Velloran_Cargo 60 10 0.3 within 60000");
    // Out on the ash, facing south away from both craft, the view raised: a burst and a grenade
    // from the Mk4, then a rocket. Then the drop's end, whose fade-out runs its last action lists
    // before the pause stops the clock (the craft's settling leaves the time for the weapons).
    constexpr int kMk4Key = 2, kGrenadeRifleKey = 4, kRocketLauncherKey = 8, kRailgunKey = 9, kMissileLauncherKey = 10;
    script.Line(TiltBy(-25)).Pause(1000);
    // The grenade's trigger is held past the burst's end: pressed while the burst still runs, it
    // would be missed.
    script.Key(kMk4Key).Pause(1500).Line("mouse 0 press").Pause(300).Line("mouse 0 release").Pause(800);
    script.Line("mouse 1 press").Pause(400).Line("mouse 1 release").Pause(600);
    script.Key(kRocketLauncherKey).Pause(1500).Line("mouse 0 press").Pause(100).Line("mouse 0 release").Pause(600);
    // The grenade rifle's grenade, a missile and a railgun slug, all three handed over from the
    // far stores on landing.
    script.Key(kGrenadeRifleKey).Pause(1500).Line("mouse 1 press").Pause(400).Line("mouse 1 release").Pause(600);
    script.Key(kMissileLauncherKey).Pause(1500).Line("mouse 0 press").Pause(100).Line("mouse 0 release").Pause(600);
    script.Key(kRailgunKey).Pause(1500).Line("mouse 0 press").Pause(100).Line("mouse 0 release").Pause(600);
    // Level again and turned east, a Mk4 burst into the far stores' ember works: its rounds chip
    // the rock.
    script.Line(TiltBy(25)).Line(TurnBy(-90)).Pause(500);
    script.Key(kMk4Key).Pause(1500).Line("mouse 0 press").Pause(300).Line("mouse 0 release").Pause(600);
    script.Wait("objective Velloran_Objective_Drop success within 20000");
    // An extra level is not saved: the pause screen has no save or load, its exit stands third
    // under continue.
    script.Key(kEscape)
        .WaitScreen(kPause)
        .Click(kMenuX, kFirstRow + 3 * 35.0f)
        .Wait("dialog")
        .Click(kYesX, kDialogY);
    script.Wait("level Level_UserInterface").WaitScreen(kMainMenu).Click(kMenuX, kExitRow);
    script.Wait("dialog").Click(kYesX, kDialogY);
    return script;
}

}  // namespace playthrough
