// Into and out of the sample level through the program, played by an input script from its
// briefing: start, the pause menu opened by Escape and left by continue, the mission won by the
// level's own game-over action five seconds into play (a test copy adds it to the opening), the
// mission end's continue, and the campaign score's next mission, which with no second campaign
// level leads to the main menu. The profile then holds the booked campaign score and the level
// opened for level attack, and the recording holds the outcome's music after the level's sound
// has faded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavSamples.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLevelEndRunEscape = 1;
constexpr int kSpace = 57;
constexpr int kMixRate = 44100;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The amplitude of one frequency in a stretch of the mix's left channel.
double ToneAmplitude(const std::vector<int16_t>& mix, size_t firstFrame, size_t frames, double hertz) {
    std::complex<double> sum;
    for (size_t i = 0; i < frames; ++i) {
        const double angle = -2.0 * 3.14159265358979323846 * hertz * double(i) / kMixRate;
        sum += double(mix[2 * (firstFrame + i)]) * std::polar(1.0, angle);
    }
    return 2.0 * std::abs(sum) / double(frames);
}

double Loudness(const std::vector<int16_t>& mix, size_t firstFrame, size_t frames) {
    double power = 0.0;
    for (size_t i = 0; i < frames; ++i) power += double(mix[2 * (firstFrame + i)]) * mix[2 * (firstFrame + i)];
    return std::sqrt(power / double(frames));
}

class LevelEndRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The level's opening ends the mission, won, five seconds into play.
        const std::string objects = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic";
        m_Data.AppendToOpeningList("Cinderholt_TestEnd");
        std::ofstream(m_Data.Path() + "/" + objects, std::ios::binary | std::ios::app)
            << "\nclass_AIA_LaunchMenu:\n{\n\t__GUID: { \"Cinderholt_TestEnd\" }\n\tDelay_Min: { \"5.0\" }\n"
               "\tMenuName: { \"GameOverSuccess Menu\" }\n}\n";
    }
    GameRun Run(const InputScript& script) {
        return RunScriptedGame(m_Data.Path(), m_Home.Path(), script.Text(), {"-l", "Level_Cinderholt"},
                               {{"TOLVENAR_AUDIO_CAPTURE", Capture()}});
    }
    std::string Documents() const { return m_Home.Path() + "/Documents"; }
    std::string Capture() const { return m_Home.Path() + "/run.wav"; }
    // The one profile the run wrote.
    std::string Profile() const {
        const fs::path folder = Documents() + "/Tolvenar/OVS/Profiles";
        std::vector<fs::path> files;
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
        return files.size() == 1 ? ReadFile(files[0]) : std::string();
    }

    TempFolder m_Home{"levelendrun"};
    SampleDataCopy m_Data{"levelenddata", SampleDataCopy::From::kCompiled};
};

}  // namespace

TEST_F(LevelEndRunTest, AWonMissionIsBookedIntoTheProfileAndTheMenusFollow) {
    InputScript script;
    script.ClickAt(1500, 293.0f, 645.0f)     // the briefing's start button
        .Key(3000, kLevelEndRunEscape)                  // the pause menu
        .ClickAt(4000, 512.0f, 250.0f)       // continue
        // Five seconds of play later the mission is won; its end fades in over four seconds.
        .ClickAt(15000, 722.5f, 550.0f)      // the mission end's continue
        .ClickAt(17500, 840.0f, 614.4f)      // the campaign score's next mission
        .Key(21000, kSpace);
    const GameRun run = Run(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The menus' level follows: no second campaign level.
    EXPECT_NE(run.output.find("Level Level_UserInterface: loaded"), std::string::npos) << run.output;

    const std::string profile = Profile();
    ASSERT_FALSE(profile.empty()) << run.output;
    std::smatch score;
    ASSERT_TRUE(std::regex_search(profile, score, std::regex("TotalCampaignScore: \\{ \"(-?[0-9]+)\" \\}"))) << profile;
    EXPECT_GT(std::stoi(score[1]), 0) << profile;
    EXPECT_TRUE(std::regex_search(profile, std::regex("LevelName: \\{ \"Level_Cinderholt\" \\}[^}]*"
                                                      "UnlockedForLevelAttack: \\{ \"1\" \\}")))
        << profile;
    // The extra of the level's campaign completion.
    EXPECT_TRUE(std::regex_search(profile, std::regex("UnlockedItemIDs: \\{ \\[ [^\\]]*\"101\""))) << profile;

    // The recording: the outcome's high call, heard only once the level's sound has faded to
    // nothing.
    const std::vector<int16_t> mix = testsupport::WavSamples(Capture());
    const size_t window = kMixRate / 10;
    ASSERT_GT(mix.size(), 2 * 20 * window);
    size_t call = 0;
    for (size_t at = 0; at + window <= mix.size() / 2; at += window)
        if (ToneAmplitude(mix, at, window, 1175.0) > 200.0) {
            call = at;
            break;
        }
    ASSERT_GT(call, 0u) << "no outcome music in the recording";
    // In the three seconds before it (the call opens on two lower notes) the picture brightened
    // with the game muted: half a second at least of silence.
    size_t quiet = 0, stretch = 0, silence = 0;
    for (size_t at = call >= 30 * window ? call - 30 * window : 0; at < call; at += window) {
        stretch = Loudness(mix, at, window) < 50.0 ? stretch + 1 : 0;
        if (stretch == 5) silence = at;
        quiet = std::max(quiet, stretch);
    }
    EXPECT_GE(quiet, 5u);
    // And before that the level sounded.
    double loudest = 0.0;
    for (size_t at = 0; at + window <= silence; at += window) loudest = std::max(loudest, Loudness(mix, at, window));
    EXPECT_GT(loudest, 500.0);
}
