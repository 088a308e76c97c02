// The option screens through the program, played by input scripts from the sample level: on EGL
// the graphics screen's video mode stepped to 800 x 600 and applied, the device then drawing
// 800 x 600 frames with the interface placed as at 640 x 480, and the settings file holding the
// new mode once the screen is left; the music volume stepped down on the audio screen, and the
// recorded music following it; the volume steps' feedback heard in the pause menu; and the jump
// bound again on the player controls screen, and answered in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/entry/ScreenshotBitmap.h"
#include "tests/support/HeardStarts.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavSamples.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOptionsRunEscape = 1, kOptionsRunScreenshotKey = 88;
constexpr float kOptionsRunMenuX = 512.0f;

using entrytest::Bitmap;

bool OptionsRunLit(uint8_t r, uint8_t g, uint8_t b) {
    return std::max({r, g, b}) > 64;
}

bool OptionsRunInCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class OptionsRunTest : public ::testing::Test {
protected:
    std::string Screenshot(int number) const {
        char name[32];
        std::snprintf(name, sizeof name, "screenshot_%05d.bmp", number);
        return m_Home.Path() + "/Documents/Tolvenar/OVS/Screenshots/" + name;
    }
    std::string SettingsFile() const { return m_Home.Path() + "/Documents/Tolvenar/OVS/Settings/global.settings"; }
    // From the sample level's briefing to the options screen of the pause screen, by 14.5 s.
    static InputScript& ToOptions(InputScript& script) {
        return script.ClickAt(1500, 293.0f, 645.0f)   // the briefing's start
            .Key(12000, kOptionsRunEscape)                      // the pause screen, once play shows
            .ClickAt(13000, kOptionsRunMenuX, 355.0f);          // options
    }

    TempFolder m_Home{"optionsrun"};
    SampleDataCopy m_Data{"optionsrundata", SampleDataCopy::From::kCompiled};
};

}  // namespace

TEST_F(OptionsRunTest, OnEglTheGraphicsScreenSwitchesTo800x600AndTheSettingsFileSaysSo) {
    // An adapter of two modes, the game started in the first.
    const std::string modes = m_Home.Path() + "/modes.cfg";
    std::ofstream(modes) << "adapter 4318 65 2.0 Test Adapter\ndesktop 640 480 70 X8R8G8B8\n"
                            "mode 640 480 70 X8R8G8B8\nmode 800 600 70 X8R8G8B8\n";
    InputScript script;
    ToOptions(script)
        .ClickAt(14500, kOptionsRunMenuX, 285.0f)   // graphics
        .Key(16000, kOptionsRunScreenshotKey)
        .ClickAt(16500, 830.0f, 235.0f)   // the video mode row's right arrow: 800 x 600
        .Key(17500, kOptionsRunScreenshotKey)
        .ClickAt(18000, kOptionsRunMenuX, 550.0f)   // apply: the warning
        .ClickAt(19500, kOptionsRunMenuX, 340.0f)   // its continue: the switch
        .Key(21500, kOptionsRunScreenshotKey)
        .Key(22500, kOptionsRunEscape)              // back to the options: the settings written
        .Key(24000, kOptionsRunScreenshotKey);
    const GameRun run = RunScriptedGame(m_Data.Path(), m_Home.Path(), script.Text(), {"-l", "Level_Cinderholt"},
                                        {{"TOLVENAR_GFX", "egl"}, {"TOLVENAR_GFX_CONFIG", modes}});
    if (run.output.find("Graphics: ") != std::string::npos && !OptionsRunInCi())
        GTEST_SKIP() << "no OpenGL on EGL here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Bitmap entered = Bitmap::Read(Screenshot(0)), stepped = Bitmap::Read(Screenshot(1)),
                 applied = Bitmap::Read(Screenshot(2)), left = Bitmap::Read(Screenshot(3));
    ASSERT_EQ(entered.width, 640u) << run.output;
    ASSERT_EQ(stepped.width, 640u) << run.output;
    ASSERT_EQ(applied.width, 800u) << run.output;
    ASSERT_EQ(applied.height, 600u) << run.output;
    ASSERT_EQ(left.width, 800u) << run.output;
    // "UI_APPLY" shows only while the stepped mode waits.
    const auto apply = [](const Bitmap& shot) { return shot.Count(450, 538, 574, 562, OptionsRunLit); };
    EXPECT_EQ(apply(entered), 0);
    EXPECT_GT(apply(stepped), 20);
    EXPECT_EQ(apply(applied), 0);
    // The same interface places at both sizes: the video mode's text between its arrows, the
    // rows' labels at the left and "UI_BACK" under them.
    for (const Bitmap* shot : {&entered, &applied}) {
        EXPECT_GT(shot->Count(500, 226, 780, 244, OptionsRunLit), 40);
        EXPECT_GT(shot->Count(205, 226, 330, 244, OptionsRunLit), 40);
        EXPECT_GT(shot->Count(450, 588, 574, 612, OptionsRunLit), 20);
    }
    const std::string settings = FileText(SettingsFile());
    for (const char* line : {"ScreenXRes: { \"800\" }", "ScreenYRes: { \"600\" }", "ScreenRefreshRate: { \"70\" }"})
        EXPECT_NE(settings.find(line), std::string::npos) << settings;
}

// The music volume stepped down twice on the audio screen of the menus' main menu, whose music
// plays behind it: the recording's music falls to half at the first step (0.2 to 0.1) and is
// gone at the second, and the settings file holds 0 once the screen is left.
TEST_F(OptionsRunTest, TheMusicVolumeStepsDownAndTheRecordedMusicFollows) {
    const std::string capture = m_Home.Path() + "/run.wav";
    InputScript script;
    script.ClickAt(1500, 293.0f, 645.0f)   // the briefing's start
        .Key(3000, kOptionsRunEscape)                // the pause screen
        .ClickAt(4000, kOptionsRunMenuX, 425.0f)     // exit
        .ClickAt(5000, 487.0f, 315.0f)     // yes: the menus' level and its main menu by 6 s
        .ClickAt(10000, kOptionsRunMenuX, 320.0f)    // options
        .ClickAt(11500, kOptionsRunMenuX, 320.0f)    // audio
        .ClickAt(14000, 710.0f, 260.0f)    // the music row's left arrow: 0.1
        .ClickAt(17000, 710.0f, 260.0f)    // and again: 0
        .Key(20000, kOptionsRunEscape)               // back to the options: the settings written
        .Key(22000, 57);
    const GameRun run = RunScriptedGame(m_Data.Path(), m_Home.Path(), script.Text(), {"-l", "Level_Cinderholt"},
                                        {{"TOLVENAR_AUDIO_CAPTURE", capture}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int16_t> mix = testsupport::WavSamples(capture);
    // The loudness of the mix between two times, away from the buttons' tones.
    const auto loudness = [&](double from, double to) {
        double power = 0;
        size_t n = 0;
        for (size_t i = 2 * size_t(from * 44100); i < 2 * size_t(to * 44100) && i < mix.size(); ++i, ++n)
            power += double(mix[i]) * mix[i];
        return n ? std::sqrt(power / double(n)) : 0.0;
    };
    ASSERT_GT(mix.size(), 2u * 20 * 44100) << run.output;
    const double full = loudness(6.5, 9.5), half = loudness(14.75, 16.75), none = loudness(18.0, 19.75);
    std::printf("[ music   ] loudness %.1f at 0.2, %.1f at 0.1, %.1f at 0\n", full, half, none);
    EXPECT_GT(full, 100.0) << "the main menu's music";
    EXPECT_NEAR(half / full, 0.5, 0.1);
    EXPECT_LT(none, 1.0);
    const std::string settings = FileText(m_Home.Path() + "/Documents/Tolvenar/OVS/Settings/global.settings");
    EXPECT_NE(settings.find("MusicVolume: { \"0\" }"), std::string::npos) << settings;
}

// The jump bound again on the player controls screen of the pause screen: the move group shown,
// the jump row chosen and K pressed (the row's free second place takes it), then chosen again and
// J pressed (both places taken: J becomes the first, the second empties). Leaving writes the
// profile, whose file then holds J alone for the jump (an empty place is written as 0); back in
// play the controller answers J and no longer space. The copy's other sounds are silenced, so the
// recording's take-off and landing are the player's jump alone.
TEST_F(OptionsRunTest, TheJumpBoundAgainIsInTheProfileFileAndAnsweredInPlay) {
    constexpr int kJ = 36, kK = 37, kSpace = 57;
    constexpr double kSpaceAt = 28.0, kJAt = 31.0;
    m_Data.SilenceAllButThePlayer();
    const std::string capture = m_Home.Path() + "/run.wav";
    InputScript script;
    ToOptions(script)
        .ClickAt(14500, kOptionsRunMenuX, 390.0f)   // player controls: the look group
        .ClickAt(16500, 230.0f, 304.4f)   // the move group
        .ClickAt(18000, 700.0f, 360.0f)   // the jump row waits for a key
        .Key(19000, kK)
        .ClickAt(20000, 700.0f, 360.0f)
        .Key(21000, kJ)
        .Key(22000, kOptionsRunEscape)              // back to the options: the profile written
        .Key(23500, kOptionsRunEscape)              // back to the pause screen
        .Key(25000, kOptionsRunEscape)              // and back to play
        .Key(int(kSpaceAt * 1000), kSpace)
        .Key(int(kJAt * 1000), kJ)
        .Key(34000, 42);
    const GameRun run = RunScriptedGame(m_Data.Path(), m_Home.Path(), script.Text(), {"-l", "Level_Cinderholt"},
                                        {{"TOLVENAR_AUDIO_CAPTURE", capture}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const fs::path folder = m_Home.Path() + "/Documents/Tolvenar/OVS/Profiles";
    ASSERT_TRUE(fs::is_directory(folder)) << run.output;
    std::string profile;
    for (const auto& entry : fs::directory_iterator(folder)) profile = FileText(entry.path().string());
    EXPECT_NE(profile.find("BindJump1: { \"" + std::to_string(kJ) + "\" }"), std::string::npos) << profile;
    EXPECT_NE(profile.find("BindJump2: { \"0\" }"), std::string::npos) << profile;

    using testsupport::MixSeconds;
    const std::vector<int16_t> mix = testsupport::WavSamples(capture);
    ASSERT_GT(mix.size(), 2 * testsupport::MixFrame(33.0)) << run.output;
    const auto sound = [](const std::string& file) {
        return testsupport::WavSamples(SampleDataCopy::Source() + "/OV/Globals/Sounds/FX/Player/" + file);
    };
    constexpr size_t kSpan = 441;  // 10 ms of a sound is enough to know it
    const std::vector<size_t> takeoff = testsupport::SoundStarts(mix, sound("jump_takeoff.wav"), 0, kSpan, 0, mix.size() / 2);
    const std::vector<size_t> landing = testsupport::SoundStarts(mix, sound("jump_land.wav"), 0, kSpan, 0, mix.size() / 2);
    std::vector<double> at;
    for (size_t frame : takeoff) at.push_back(MixSeconds(frame));
    // One jump, on J: none on space, the key the jump had before.
    ASSERT_EQ(takeoff.size(), 1u) << ::testing::PrintToString(at);
    EXPECT_GT(at[0], kJAt - 0.1);
    EXPECT_LT(at[0], kJAt + 0.5);
    ASSERT_FALSE(landing.empty());
    EXPECT_GT(landing.back(), takeoff[0]);
}

// The volume steps of the audio screen reached from the pause screen are heard although the
// paused game's effects and speech are muted: one click on the effects row's left arrow sounds
// the effects' tone, one on the voice row's the voice's syllable, each once, as it is stepped.
TEST_F(OptionsRunTest, InThePauseMenuTheVolumeStepsSoundTheirFeedback) {
    constexpr double kEffectsAt = 16.0, kVoiceAt = 18.5;
    const std::string capture = m_Home.Path() + "/run.wav";
    InputScript script;
    ToOptions(script)
        .ClickAt(14500, kOptionsRunMenuX, 320.0f)                    // audio
        .ClickAt(int(kEffectsAt * 1000), 710.0f, 235.0f)   // the effects row's left arrow
        .ClickAt(int(kVoiceAt * 1000), 710.0f, 285.0f)     // the voice row's left arrow
        .Key(21000, kOptionsRunEscape)
        .Key(22500, 57);
    const GameRun run = RunScriptedGame(m_Data.Path(), m_Home.Path(), script.Text(), {"-l", "Level_Cinderholt"},
                                        {{"TOLVENAR_AUDIO_CAPTURE", capture}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int16_t> mix = testsupport::WavSamples(capture);
    ASSERT_GT(mix.size(), 2 * testsupport::MixFrame(21.0)) << run.output;
    const auto sound = [](const std::string& file) {
        return testsupport::WavSamples(SampleDataCopy::Source() + "/OV/Globals/Sounds/" + file);
    };
    // Past the arrow's click, which starts with each, and to the sound's end: the tone is a whole
    // number of cycles in a frame, so a shorter stretch would also fit a frame later at the
    // decay's lower gain.
    constexpr size_t kSkip = 3000;
    const struct {
        const char* file;
        double clicked;
    } feedback[] = {{"FX/ui_volume_feedback.wav", kEffectsAt}, {"Speech/ui_voice_feedback.wav", kVoiceAt}};
    for (const auto& expected : feedback) {
        SCOPED_TRACE(expected.file);
        const std::vector<int16_t> heard = sound(expected.file);
        ASSERT_GT(heard.size(), kSkip + 441);
        const std::vector<size_t> starts =
            testsupport::SoundStarts(mix, heard, kSkip, heard.size() - kSkip, 0, mix.size() / 2);
        std::vector<double> at;
        for (size_t frame : starts) at.push_back(testsupport::MixSeconds(frame));
        ASSERT_EQ(starts.size(), 1u) << ::testing::PrintToString(at);
        // The click lands 200 ms after the line that moves the pointer.
        EXPECT_GT(at[0], expected.clicked + 0.1);
        EXPECT_LT(at[0], expected.clicked + 0.8);
    }
}
