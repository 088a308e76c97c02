// The campaign's playthrough scripts as the tests write them: steps on a running cursor of the
// script's clock, each menu step after a wait for the screen it needs, so that the game, not the
// script's times, says when a step comes; and the run of the game executable that plays one
// from an empty documents folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/support/SampleDataCopy.h"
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
    explicit PlayRun(const std::string& name) : m_Home(name), m_Data(name + "data") {}

    GameRun Play(const Script& script,
                 std::vector<std::pair<std::string, std::string>> variables = {}) {
        variables.insert(variables.begin(), {"TOLVENAR_AUDIO_CAPTURE", Capture()});
        // A copy of the script for a person to play again by hand.
        if (const char* keep = std::getenv("PLAYTHROUGH_SCRIPTS"))
            std::ofstream(std::string(keep) + "/" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt")
                << script.Text();
        return RunScriptedGame(m_Data.Path(), m_Home.Path(), script.Text(), {}, variables);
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

}  // namespace playthrough
