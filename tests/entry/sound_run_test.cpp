// The game executable's sound device as the start-up choice makes it: a headless run records
// its mix when asked to, "--headless" wins over a display, and an OpenAL Soft device that cannot
// open leaves one line and the headless mixer, and the game goes on. What the sound and display
// libraries say as they start stays off the terminal unless asked for.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "packages/CompressedScript.h"
#include "packages/File.h"
#include "tests/app/HeardSound.h"
#include "tests/support/HeardStarts.h"
#include "tests/support/MixSearch.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavSamples.h"

namespace fs = std::filesystem;

namespace {

struct SoundRunGameRun {
    int exitCode = -1;
    std::string output;
};

class SoundRunTest : public ::testing::Test {
protected:
    // The game on a copy of the sample installation, with the test's own folders and
    // `variables` set.
    SoundRunGameRun Start(const std::string& variables, const std::string& arguments) {
        const std::string& data = m_Data.Path();
        const std::string command = "cd '" + data + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u TOLVENAR_AUDIO HOME='" +
                                    m_Home.Path() + "' TOLVENAR_DATA_ROOT='" + data + "' TOLVENAR_DOCUMENTS='" +
                                    m_Home.Path() + "/Documents' TOLVENAR_RUNTIME_DIR='" + m_Home.Path() +
                                    "' TOLVENAR_GFX=recording " +
                                    variables + " '" + GAME_EXECUTABLE + "' " + arguments + " 2>&1";
        SoundRunGameRun run;
        std::FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        const int status = pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    std::string Capture() const { return m_Home.Path() + "/run.wav"; }
    std::string CaptureVariable() const { return "TOLVENAR_AUDIO_CAPTURE='" + Capture() + "'"; }

    // The data bytes of a whole 44,100 Hz stereo 16-bit WAV file; -1 when it is not one.
    long long DataBytes() const {
        std::ifstream in(Capture(), std::ios::binary);
        std::string head(44, '\0');
        if (!in.read(head.data(), 44)) return -1;
        auto u32 = [&](size_t at) {
            return uint32_t(uint8_t(head[at])) | uint32_t(uint8_t(head[at + 1])) << 8 |
                   uint32_t(uint8_t(head[at + 2])) << 16 | uint32_t(uint8_t(head[at + 3])) << 24;
        };
        if (head.substr(0, 4) != "RIFF" || head.substr(8, 8) != "WAVEfmt " || u32(24) != 44100 ||
            head.substr(36, 4) != "data" || u32(40) + 44 != fs::file_size(Capture()))
            return -1;
        return u32(40);
    }

    // The copy's object script with the line (a sound it plays) made to play nothing.
    void Silence(const std::string& script, const std::string& line) const { m_Data.SilenceSound(script, line); }

    // The copy's shaft mine without its blast, which goes off at the mine's first check.
    void WithoutTheMinesBlast() const { m_Data.SilenceMinesBlast(); }

    // The copy's well without its upload's sounds: the first phase's sounds as the muster begins.
    void WithoutTheWellsUpload() const { m_Data.SilenceWellsUpload(); }

    // The copy without the wind, the ash, the level's sound objects and its speech, nor the menus'
    // sounds (the briefing's leaving sound), the objectives' chime nor the player's own.
    void WithoutAmbienceSpeechAndMenus() const {
        m_Data.SilenceAmbienceSpeechAndMenus();
        m_Data.SilencePlayer();
    }

    TempFolder m_Home{"soundrun"};
    SampleDataCopy m_Data{"sounddata", SampleDataCopy::From::kCompiled};
};

// How many of the `pieces` pieces of `piece` frames of a mono sound, from its start, the stereo
// mix holds from frame `at` on: a piece fits when each channel is the sound's own samples at one
// gain (a placed sound: one channel may hear it faintly) and some channel hears it.
size_t FittingPieces(const std::vector<int16_t>& mix, size_t at, const std::vector<int16_t>& mono, size_t piece,
                     size_t pieces) {
    size_t fits = 0;
    for (size_t k = 0; k < pieces; ++k) {
        bool fit = true, heard = false;
        for (size_t channel = 0; channel < 2 && fit; ++channel) {
            double cross = 0, power = 0;
            for (size_t i = k * piece; i < (k + 1) * piece; ++i) {
                cross += double(mix[2 * (at + i) + channel]) * mono[i];
                power += double(mono[i]) * mono[i];
            }
            const double gain = power > 0 ? cross / power : 0;
            double residual = 0;
            for (size_t i = k * piece; i < (k + 1) * piece; ++i)
                residual = std::max(residual, std::abs(mix[2 * (at + i) + channel] - gain * mono[i]));
            fit = gain >= 0 && residual <= 2.0;
            heard = heard || gain > 0.01;
        }
        fits += fit && heard;
    }
    return fits;
}

// The first 20 ms window of the stereo mix, from frame `from` on, in which a tone of that pitch
// carries at least `share` of the window's power (both channels summed); the mix's end when none
// does.
size_t ToneOnset(const std::vector<int16_t>& mix, double pitch, double share, size_t from = 0) {
    constexpr size_t kWindow = 882;
    const double turn = 2.0 * 3.14159265358979 * pitch / 44100.0;
    for (size_t at = from; 2 * (at + kWindow) <= mix.size(); at += kWindow) {
        double re = 0, im = 0, power = 0;
        for (size_t i = 0; i < kWindow; ++i) {
            const double value = double(mix[2 * (at + i)]) + double(mix[2 * (at + i) + 1]);
            re += value * std::cos(turn * double(i));
            im += value * std::sin(turn * double(i));
            power += value * value;
        }
        // A whole window of a pure tone gives (re^2 + im^2) / (kWindow / 2) = power.
        if (power > 1e6 && (re * re + im * im) / (kWindow / 2.0) >= share * power) return at;
    }
    return mix.size() / 2;
}

// The voice fits of the searches' library (support/MixSearch.h): one or two voices fitted to the
// mix by least squares, and the start where they fit best.
using testsupport::BestStart;
using testsupport::FitVoices;
using testsupport::Voice;
using testsupport::VoiceFit;

// The first frame from `from` on that is not silent on either channel; the mix's end when none.
size_t FirstSound(const std::vector<int16_t>& mix, size_t from) {
    while (2 * from + 1 < mix.size() && mix[2 * from] == 0 && mix[2 * from + 1] == 0) ++from;
    return std::min(from, mix.size() / 2);
}

}  // namespace

TEST_F(SoundRunTest, AHeadlessRunRecordsItsMixFromStartUpToTheEnd) {
    const SoundRunGameRun run = Start(CaptureVariable(), "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Silence for as long as the run lasted: at least a few frames' worth.
    EXPECT_GT(DataBytes(), 4 * 441) << run.output;
    EXPECT_EQ(run.output.find("Sound:"), std::string::npos) << run.output;
}

TEST_F(SoundRunTest, HeadlessOnTheCommandLineWinsOverADisplay) {
    const SoundRunGameRun run = Start("DISPLAY=:99 ALSOFT_DRIVERS=null " + CaptureVariable(), "--headless");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_GT(DataBytes(), 0) << run.output;
}

TEST_F(SoundRunTest, ADeviceThatCannotOpenLeavesOneLineAndTheGameGoesOn) {
    const SoundRunGameRun run = Start("TOLVENAR_AUDIO=openal ALSOFT_DRIVERS=nosuch " + CaptureVariable(), "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string line = "Sound: OpenAL Soft could not open a sound device; the game goes on with the headless mixer\n";
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Sound:", run.output.find(line) + 1), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Shut-down: "), std::string::npos) << run.output;
    EXPECT_GT(DataBytes(), 0);
}

// A library that cannot find what it looks for says so at length on the error output: none of it
// reaches the terminal, so that the game's own line comes first, unless TOLVENAR_VERBOSE asks.
// The sound libraries without a card; the display libraries with no display to reach and a
// runtime folder that is no absolute path (SDL looks for Wayland's too, whose client library
// complains of the folder), where the game stops on its own line.
TEST_F(SoundRunTest, TheLibrariesChatterOnlyWhenAskedTo) {
    const struct {
        const char* what;
        const char* variables;
        const char* line;
        int exitCode;
        std::vector<const char*> chatter;
    } cases[] = {
        {"no sound card", "TOLVENAR_AUDIO=openal ALSOFT_DRIVERS=alsa ALSA_CARD=nosuch",
         "Sound: OpenAL Soft could not open a sound device; the game goes on with the headless mixer\n", 0,
         {"ALSA lib", "AL lib"}},
        {"no display, and a runtime folder that is no absolute path",
         "TOLVENAR_GFX=gl DISPLAY=:987 SDL_VIDEODRIVER= XDG_RUNTIME_DIR=run TOLVENAR_AUDIO=headless",
         "Graphics: the game window could not be opened: no display could be reached (DISPLAY=\":987\", "
         "WAYLAND_DISPLAY not set)\n",
         1, {"XDG_RUNTIME_DIR"}},
    };
    for (const auto& c : cases)
        for (const char* verbose : {"", "1"}) {
            SCOPED_TRACE(std::string(c.what) + (*verbose ? ", verbose" : ", quiet"));
            const SoundRunGameRun run = Start(std::string(c.variables) + " TOLVENAR_VERBOSE=" + verbose, "");
            EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
            const size_t said = run.output.find(c.line);
            ASSERT_NE(said, std::string::npos) << run.output;
            EXPECT_EQ(run.output.find(c.line, said + 1), std::string::npos) << run.output;
            // Asked for, the chatter is there: the case does make the libraries speak.
            for (const char* chatter : c.chatter) {
                EXPECT_EQ(run.output.find(chatter) == std::string::npos, !*verbose) << chatter << "\n" << run.output;
            }
            if (!*verbose) {
                EXPECT_EQ(said, 0u) << run.output;
            }
        }
}

TEST_F(SoundRunTest, ADisplayGivesOpenAlSoftWhichRecordsNothing) {
    const SoundRunGameRun run = Start("DISPLAY=:99 ALSOFT_DRIVERS=null " + CaptureVariable(), "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("Sound:"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(Capture()));
}

// A run without a player follows its frames: the same input script gives the same recording,
// sample for sample, however long each frame took on the machine.
TEST_F(SoundRunTest, TheSameScriptGivesTheSameRecording) {
    const std::string script = m_Home.Path() + "/play.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "2500 keyboard 30 press\n2550 keyboard 30 release\n";
    // A first run compiles the copy's models; the two compared read them as compiled.
    std::string recordings[3];
    for (std::string& recording : recordings) {
        fs::remove(Capture());
        const SoundRunGameRun run =
            Start(CaptureVariable() + " TOLVENAR_INPUT_SCRIPT='" + script + "'", "-l Level_Cinderholt");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::ifstream in(Capture(), std::ios::binary);
        recording.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Two and a half seconds of the script's clock at least, and more than silence.
    ASSERT_GT(recordings[1].size(), size_t(44 + 4 * 44100 * 5 / 2));
    EXPECT_NE(recordings[1].find_first_not_of('\0', 44), std::string::npos);
    EXPECT_EQ(recordings[1].size(), recordings[2].size());
    EXPECT_TRUE(recordings[1] == recordings[2]) << "the two recordings differ";
}

// The sample level's ambient object loops the mine wind over the town: the recording holds the
// wind's own samples, at one gain, from the frame it started.
TEST_F(SoundRunTest, TheSampleLevelsAmbientSoundIsInTheRecording) {
    m_Data.SilenceMusicAndBell();
    // The opening speech starts a frame or two of play after the wind, as soon in real time as
    // those frames take, and lowers the wind while it lasts. In this copy its first line has no
    // sound (the second waits a second and a half), and the weathervane does not creak, so that
    // the wind is heard alone for a tenth of a second however fast the frames run.
    Silence("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances", "PlaySound: { \"1\" }");
    const fs::path objects = fs::path(m_Data.Path()) / "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic";
    std::string text;
    {
        std::ifstream in(objects, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string spoken = "Sound: { \"Cinderholt_Briefing_Speech\" }";
    const size_t at = text.find(spoken);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, spoken.size(), "Sound: { \"\" }");
    std::ofstream(objects, std::ios::binary | std::ios::trunc) << text;
    // Nor are the menus' sounds heard: the briefing's leaving sound would sound over the wind's
    // first samples (the wind is muted behind the briefing and heard from its leaving). Nor the
    // chime of the first objective, announced in the level's first frames.
    fs::remove(fs::path(m_Data.Path()) / "OV/Globals/Scripts/Global_UIAudio.resources");
    m_Data.SilencePlayer();
    m_Data.SilenceBriefingOrders();
    fs::remove(fs::path(m_Data.Path()) / "OV/Globals/Scripts/Global_GameAudio.resources");
    WithoutTheWellsUpload();
    WithoutTheMinesBlast();
    // The town's ash is not heard in this copy either, nor the crackle of the forge's sparks.
    Silence("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances",
            "Play Sound: { \"Cinderholt_AshAmbience\" }");
    m_Data.SilenceForgeSparks();
    // Return leaves the briefing, then a second and a half of play: the run lasts until its
    // input script's last event.
    const std::string script = m_Home.Path() + "/play.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "2100 keyboard 30 press\n2200 keyboard 30 release\n";
    const SoundRunGameRun run = Start(CaptureVariable() + " TOLVENAR_INPUT_SCRIPT='" + script + "'", "-l Level_Cinderholt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int16_t> mix = testsupport::WavSamples(Capture());
    // The wind is stored at 22,050 Hz and heard at its own pitch: each of its frames lasts two
    // frames of the mix, the second halfway to the next (the mixer interpolates).
    const std::vector<int16_t> stored = testsupport::WavSamples(
        std::string(ENGINE_SOURCE_DIR) + "/data/OV/Level_Cinderholt/Sounds/FX/mine_wind.wav");
    ASSERT_GT(stored.size(), 2u * 4410u);
    std::vector<double> wind;
    for (size_t frame = 0; 2 * frame + 3 < stored.size(); ++frame)
        for (int half = 0; half < 2; ++half)
            for (size_t channel = 0; channel < 2; ++channel) {
                const double a = stored[2 * frame + channel], b = stored[2 * frame + 2 + channel];
                wind.push_back(half ? (a + b) / 2 : a);
            }
    size_t first = 0;
    while (first < mix.size() && mix[first] == 0) ++first;
    ASSERT_LT(first + 8820, mix.size()) << "the recording is silent or too short: " << mix.size() / 2 << " frames";
    first -= first % 2;
    // The wind starts at most a little before the first sample that rounds away from 0; the
    // offset that fits best, and its gain, by least squares over a tenth of a second.
    const size_t frames = 4410;
    double bestResidual = 1e300, bestGain = 0;
    for (size_t back = 0; back <= std::min<size_t>(first, 2 * 400); back += 2) {
        const size_t at = first - back;
        double cross = 0, power = 0;
        for (size_t i = 0; i < 2 * frames; ++i) {
            cross += double(mix[at + i]) * wind[i];
            power += double(wind[i]) * wind[i];
        }
        const double gain = power > 0 ? cross / power : 0;
        double residual = 0;
        for (size_t i = 0; i < 2 * frames; ++i) residual = std::max(residual, std::abs(mix[at + i] - gain * wind[i]));
        if (residual < bestResidual) {
            bestResidual = residual;
            bestGain = gain;
        }
    }
    EXPECT_GT(bestGain, 0.1);
    EXPECT_LT(bestGain, 1.0);
    EXPECT_LE(bestResidual, 2.0);
}

// The town's ash: a level object plays the sample's folio, whose crackles the recording holds.
// Alone in this copy (the wind, the weathervane and the speech play nothing), the first sound
// recorded is one of the folio's two crackles, placed by the listener: on each channel its own
// samples at one gain.
TEST_F(SoundRunTest, TheTownsAshCracklesAreInTheRecording) {
    m_Data.SilenceMusicAndBell();
    Silence("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances",
            "Play Sound: { \"Cinderholt_MineWind\" }");
    Silence("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances", "PlaySound: { \"1\" }");
    {
        const fs::path objects = fs::path(m_Data.Path()) /
                                 "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic";
        std::ifstream in(objects, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string spoken = "Sound: { \"Cinderholt_Briefing_Speech\" }";
        const size_t at = text.find(spoken);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, spoken.size(), "Sound: { \"\" }");
        std::ofstream(objects, std::ios::binary | std::ios::trunc) << text;
    }
    // Nor the menus' sounds (the briefing's leaving sound), nor the first objective's chime: the
    // crackle comes first.
    fs::remove(fs::path(m_Data.Path()) / "OV/Globals/Scripts/Global_UIAudio.resources");
    m_Data.SilencePlayer();
    m_Data.SilenceBriefingOrders();
    fs::remove(fs::path(m_Data.Path()) / "OV/Globals/Scripts/Global_GameAudio.resources");
    WithoutTheWellsUpload();
    WithoutTheMinesBlast();
    // Return leaves the briefing, then some play.
    const std::string script = m_Home.Path() + "/play.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "2100 keyboard 30 press\n2200 keyboard 30 release\n";
    const SoundRunGameRun run =
        Start(CaptureVariable() + " TOLVENAR_INPUT_SCRIPT='" + script + "'", "-l Level_Cinderholt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int16_t> mix = testsupport::WavSamples(Capture());
    size_t first = 0;
    while (first < mix.size() && mix[first] == 0) ++first;
    first -= first % 2;
    // The crackle's first tenth of a second in ten pieces. The listener may still be moving to
    // the overlook as the crackle starts (the gains change at the frames' commits): a piece fits
    // when each channel is the crackle's own samples at one gain (the crackle is placed: one
    // channel may hear it faintly).
    const size_t piece = 441, pieces = 10;
    ASSERT_LT(first + 2 * piece * pieces, mix.size())
        << "the recording is silent or too short: " << mix.size() / 2 << " frames";
    size_t bestFits = 0;
    for (const char* crackle : {"ash_crackle_a.wav", "ash_crackle_b.wav"}) {
        const std::vector<int16_t> mono =
            testsupport::WavSamples(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Level_Cinderholt/Sounds/FX/" + crackle);
        ASSERT_GT(mono.size(), piece * pieces);
        for (size_t back = 0; back <= std::min<size_t>(first, 2 * 40); back += 2)
            bestFits = std::max(bestFits, FittingPieces(mix, (first - back) / 2, mono, piece, pieces));
    }
    EXPECT_GE(bestFits, pieces / 2);
}

// The sample level's blast by the smithy's ledge breaks the ore crate at four seconds of game
// time. Alone in this copy (the wind, the ash, the weathervane and the speech play nothing), the
// first sound recorded is the crate's splinter, placed by the listener, and nothing comes before
// it: it starts at least four seconds into the recording (game time runs no faster than the
// recording's).
TEST_F(SoundRunTest, TheCratesSplinterIsHeardFromTheBlastOn) {
    m_Data.SilenceMusicAndBell();
    WithoutAmbienceSpeechAndMenus();
    m_Data.SilenceBriefingOrders();
    WithoutTheWellsUpload();
    WithoutTheMinesBlast();
    // Return leaves the briefing, then six seconds of play.
    const std::string script = m_Home.Path() + "/play.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "6600 keyboard 30 press\n6700 keyboard 30 release\n";
    const SoundRunGameRun run =
        Start(CaptureVariable() + " TOLVENAR_INPUT_SCRIPT='" + script + "'", "-l Level_Cinderholt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int16_t> mix = testsupport::WavSamples(Capture());
    size_t first = 0;
    while (first < mix.size() && mix[first] == 0) ++first;
    first -= first % 2;
    const size_t piece = 441, pieces = 10;
    ASSERT_LT(first + 2 * piece * pieces, mix.size())
        << "the recording is silent or too short: " << mix.size() / 2 << " frames";
    EXPECT_GE(double(first / 2) / 44100.0, 4.0);
    const std::vector<int16_t> splinter =
        testsupport::WavSamples(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Level_Cinderholt/Sounds/FX/crate_splinter.wav");
    ASSERT_GT(splinter.size(), piece * pieces);
    size_t bestFits = 0;
    for (size_t back = 0; back <= std::min<size_t>(first, 2 * 40); back += 2)
        bestFits = std::max(bestFits, FittingPieces(mix, (first - back) / 2, splinter, piece, pieces));
    EXPECT_GE(bestFits, pieces / 2) << run.output;
}

// The well held: in a copy where only the well's upload sounds, and where warden 1, who stands
// within 4 of the well, is the one who must stay (the player's walk to the well is not scripted
// yet), the recording holds the upload's phases in their order, Reset as the muster begins, then
// Init, Main and Finished, and the save the run leaves behind holds the muster complete and the
// brood current with its tallies counting.
TEST_F(SoundRunTest, TheWellsUploadIsHeardPhaseByPhaseAndTheBroodFollows) {
    m_Data.SilenceMusicAndBell();
    WithoutAmbienceSpeechAndMenus();
    const std::string hold = "__GUID: { \"Cinderholt_Sub_Well_Hold\" }\n";
    m_Data.Replace("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances", hold,
                   hold + "\tEntity: { \"Cinderholt_Warden_1\" }\n");
    // Return leaves the briefing; the upload takes nine seconds of play from the muster on.
    const std::string script = m_Home.Path() + "/play.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "11600 keyboard 30 press\n11700 keyboard 30 release\n";
    const SoundRunGameRun run = Start(CaptureVariable() + " TOLVENAR_INPUT_SCRIPT='" + script + "' TOLVENAR_SAVE_GAME=Well",
                              "-l Level_Cinderholt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int16_t> mix = testsupport::WavSamples(Capture());
    ASSERT_GT(mix.size(), size_t(2 * 44100 * 10)) << run.output;
    // Each phase by a pitch of its own, each looked for after the one before (the falling glide
    // sweeps through the pitches below 660): the glide's start, the rising pair's second note,
    // the pulse, the last three notes' first.
    const size_t second = 44100;
    const size_t reset = ToneOnset(mix, 650.0, 0.3);
    const size_t init = ToneOnset(mix, 880.0, 0.3, reset + second / 2);
    const size_t main = ToneOnset(mix, 440.0, 0.3, init + second / 10);
    const size_t finished = ToneOnset(mix, 784.0, 0.3, main + second / 10);
    const size_t end = mix.size() / 2;
    ASSERT_LT(reset, end) << "no Reset";
    ASSERT_LT(init, end) << "no Init";
    ASSERT_LT(main, end) << "no Main";
    ASSERT_LT(finished, end) << "no Finished";
    // Reset lasts its two seconds, Init its two and Main the three the well asks for (the first
    // sound of a run is heard a few frames late, and the pair's second note comes 0.12 s into
    // Init); the pulse repeats all through Main.
    EXPECT_GE(double(init - reset) / second, 1.5);
    EXPECT_GE(double(main - init) / second, 1.7);
    EXPECT_GE(double(finished - main) / second, 2.8);
    EXPECT_LT(ToneOnset(mix, 440.0, 0.3, main + 2 * second), finished);

    FileDataRef saved = OpenCompressedScript(m_Home.Path() + "/Documents/Tolvenar/OVS/Saves/Well");
    ASSERT_TRUE(saved) << run.output;
    const std::string state(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
    saved.Reset();
    auto block = [&state](const std::string& name) {
        const size_t guid = state.find("__GUID: { \"" + name + "\" }");
        if (guid == std::string::npos) return std::string();
        return state.substr(guid, state.find("\n}\n", guid) - guid);
    };
    const size_t group = state.find("ObjectiveManager:\n");
    ASSERT_NE(group, std::string::npos);
    EXPECT_NE(state.find("CurrentObjective: { \"2\" }", group), std::string::npos);
    EXPECT_NE(block("Cinderholt_Sub_Well_Hold").find("Complete: { \"1\" }"), std::string::npos)
        << block("Cinderholt_Sub_Well_Hold");
    EXPECT_NE(block("Cinderholt_Objective_Brood").find("m_pState: { \"Main\" }"), std::string::npos)
        << block("Cinderholt_Objective_Brood");
    const std::string kills = block("Cinderholt_Brood_Kills");
    EXPECT_NE(kills.find("Triggered: { \"1\" }"), std::string::npos) << kills;
    EXPECT_NE(kills.find("CurrentCount: { \"0\" }"), std::string::npos) << kills;
    EXPECT_NE(block("Cinderholt_Watch_Lives").find("Triggered: { \"1\" }"), std::string::npos);
    // The muster won stopped the ash brood: its group spawns no more, and the bugs it spawned
    // while the muster lasted are in the save.
    EXPECT_NE(block("Cinderholt_AshBrood").find("m_bSpawning: { \"0\" }"), std::string::npos)
        << block("Cinderholt_AshBrood");
    EXPECT_NE(state.find("\tGroup: { \"Cinderholt_AshBrood\" }"), std::string::npos);
    // The muster won, the wardens were sent along their chain from the square, moving (or, the
    // chain walked, standing at its end); the sergeant turns to the well's lantern post with his
    // orders to follow (or, turned and his orders given, stands watch).
    const std::string squad = block("Cinderholt_Squad_Ashward");
    const bool moving = squad.find("Squad_Mode: { \"AISQUADMODE_MOVING\" }") != std::string::npos;
    const bool arrived = squad.find("Squad_Mode: { \"AISQUADMODE_STILL\" }") != std::string::npos &&
                         squad.find("Next_Waypoint: { \"Cinderholt_WP_ShaftMouth\" }") != std::string::npos;
    EXPECT_TRUE(moving || arrived) << squad;
    EXPECT_EQ(squad.find("Next_Waypoint: { \"_NULL_\" }"), std::string::npos) << squad;
    const std::string sergeant = block("Cinderholt_Sergeant");
    const bool turning = sergeant.find("m_HumanSpecialMode: { \"AIHSM_TURN\" }") != std::string::npos &&
                         sergeant.find("m_pTurnToFaceObject: { \"Cinderholt_LanternPost\" }") != std::string::npos &&
                         sergeant.find("m_pTurnToFaceActionList: { [ \"Cinderholt_Sergeant_StartOrders\" ] }") !=
                             std::string::npos;
    EXPECT_TRUE(turning || sergeant.find("m_HumanSpecialMode: { \"AIHSM_SENTRY\" }") != std::string::npos) << sergeant;
}

// The gate's lever thrown by the player: a copy whose player starts on foot beside the lever,
// facing it, with the level's other sounds taken out. The player's use key (E), once the opening
// hands it the view, throws the lever; the recording then holds, in their order and each alone
// but for the two the gate starts together: the lever's "UseOn", the gate's "Open" with its
// grinding loop (heard again from its start as it wraps), and, as the two-second swing ends, the
// loop stopped and "EndMotion". The save written as the run leaves holds the gate open.
TEST_F(SoundRunTest, TheLeverThrownByThePlayerOpensTheGateAndItsSoundsFollowInOrder) {
    m_Data.SilenceMusicAndBell();
    WithoutAmbienceSpeechAndMenus();
    m_Data.SilenceBriefingOrders();
    WithoutTheWellsUpload();
    WithoutTheMinesBlast();
    const std::string instances = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
    // The lever stands at (-30.6, 1.4, 9.5) facing +x, as the player does from 0.6 behind it.
    m_Data.Replace(instances,
                   "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"16\" }\n\t\ty: { \"0\" }\n\t\tz: { \"30\" }\n\t}",
                   "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"-31.2\" }\n\t\ty: { \"0\" }\n\t\tz: { \"9.5\" }\n\t}");
    m_Data.Replace(instances, "StartInDropPod: { \"1\" }", "StartInDropPod: { \"0\" }");
    const std::string script = m_Home.Path() + "/play.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "31000 keyboard 18 press\n31100 keyboard 18 release\n"
                             "35000 keyboard 57 release\n";
    const SoundRunGameRun run = Start(CaptureVariable() + " TOLVENAR_SAVE_GAME=AtTheEnd TOLVENAR_INPUT_SCRIPT='" + script + "'",
                              "-l Level_Cinderholt");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    FileDataRef saved = OpenCompressedScript(m_Home.Path() + "/Documents/Tolvenar/OVS/Saves/AtTheEnd");
    ASSERT_TRUE(saved) << run.output;
    const std::string state(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
    auto object = [&](const std::string& name) {
        const size_t at = state.find("__GUID: { \"" + name + "\" }");
        return at == std::string::npos ? std::string() : state.substr(at, state.find("\nclass_", at) - at);
    };
    EXPECT_NE(object("Cinderholt_Gate").find("DoorState: { \"DOORSTATE_OPENED\" }"), std::string::npos)
        << object("Cinderholt_Gate");
    EXPECT_NE(object("Cinderholt_GateLever").find("SwitchState: { \"SWITCHSTATE_ON\" }"), std::string::npos)
        << object("Cinderholt_GateLever");
    EXPECT_NE(object("Cinderholt_GateLever").find("NumTimesUseOn: { \"0\" }"), std::string::npos)
        << "its one throw spent";
    // The leaf swings clear of the lever: the player who threw it, and who hears the gate, still
    // stands where it did (a leaf that swept over it shoved it aside as it swung, moving the ear
    // that hears the creak and adding the player's own sounds to it).
    const std::string player = object("AIPlayer_0001");
    const size_t position = player.find("Position:");
    ASSERT_NE(position, std::string::npos) << player;
    auto coordinate = [&](const std::string& axis) {
        const std::string key = axis + ": { \"";
        const size_t at = player.find(key, position);
        return at == std::string::npos ? NAN : std::strtod(player.c_str() + at + key.size(), nullptr);
    };
    EXPECT_NEAR(coordinate("x"), -31.2, 0.05) << player.substr(position, 80);
    EXPECT_NEAR(coordinate("z"), 9.5, 0.05) << player.substr(position, 80);

    const std::vector<int16_t> mix = testsupport::WavSamples(Capture());
    const std::string sounds = std::string(ENGINE_SOURCE_DIR) + "/data/OV/Level_Cinderholt/Sounds/FX/";
    const std::vector<int16_t> useOn = testsupport::WavSamples(sounds + "lever_on.wav"),
                               open = testsupport::WavSamples(sounds + "gate_creak.wav"),
                               loop = testsupport::WavSamples(sounds + "mechanism_grind.wav"),
                               endMotion = testsupport::WavSamples(sounds + "mechanism_end.wav");
    ASSERT_TRUE(!useOn.empty() && !open.empty() && !loop.empty() && !endMotion.empty());
    constexpr double kRate = 44100.0;
    constexpr size_t kBack = 400, kProbe = 1500;
    // Nothing else sounds from 30 s on: the first sound is the lever's.
    const size_t pressed = FirstSound(mix, size_t(30 * kRate));
    ASSERT_LT(pressed + useOn.size(), mix.size() / 2) << "no sound after the use key: " << mix.size() / 2 << " frames";
    const auto [leverAt, lever] = BestStart(mix, {{&useOn, 0}}, pressed, kBack, useOn.size());
    std::printf("[ lever   ] UseOn from %.3f s, fitting within %.2f\n", leverAt / kRate, lever.residual);
    EXPECT_LE(lever.residual, 2.0) << "the lever's UseOn alone";
    EXPECT_GT(std::max(lever.gains[0][0], lever.gains[1][0]), 0.01);

    // The gate starts after the lever's own travel, its creak and its loop from one frame.
    const size_t heard = FirstSound(mix, leverAt + useOn.size());
    ASSERT_LT(heard + open.size(), mix.size() / 2);
    const auto [gateAt, opening] = BestStart(mix, {{&open, 0}, {&loop, 0, true}}, heard, kBack, kProbe);
    std::printf("[ gate    ] Open and its loop from %.3f s, fitting within %.2f\n", gateAt / kRate, opening.residual);
    EXPECT_LE(opening.residual, 2.0) << "the gate's Open and InMotionLooping together";
    const std::vector<Voice> moving = {{&open, gateAt}, {&loop, gateAt, true}};
    EXPECT_LE(FitVoices(mix, moving, gateAt, gateAt + open.size()).residual, 2.0) << "the whole creak";
    EXPECT_LE(FitVoices(mix, moving, gateAt + loop.size() - 2205, gateAt + loop.size() + 2205).residual, 2.0)
        << "the loop heard again from its start";

    // The last sound is EndMotion, the loop stopped as it begins.
    size_t last = mix.size() / 2;
    while (last > gateAt && mix[2 * (last - 1)] == 0 && mix[2 * (last - 1) + 1] == 0) --last;
    ASSERT_GT(last, gateAt + endMotion.size());
    const auto [endAt, ended] = BestStart(mix, {{&endMotion, 0}}, last - endMotion.size() + kBack, 2 * kBack, kProbe);
    std::printf("[ gate    ] EndMotion from %.3f s (%.3f s after Open), fitting within %.2f\n", endAt / kRate,
                (endAt - gateAt) / kRate, ended.residual);
    EXPECT_LE(FitVoices(mix, {{&endMotion, endAt}}, endAt, endAt + endMotion.size()).residual, 2.0)
        << "EndMotion alone";
    EXPECT_LE(FitVoices(mix, {{&loop, gateAt, true}}, endAt - 2205, endAt).residual, 2.0) << "the loop until then";
    EXPECT_NEAR((endAt - gateAt) / kRate, 2.0, 0.1) << "the gate swings in two seconds";
    EXPECT_LT(leverAt, gateAt);
}

// The smithy door's older watch in the running program: a copy whose player starts on foot at
// the door hears the smith's two warnings, each once, in their order, the second at least the
// first list's two seconds after the first; the save taken as the program leaves holds the watch
// switched off, its queue used up.
TEST_F(SoundRunTest, ThePlayerAtTheSmithyDoorHearsBothWarningsInOrder) {
    m_Data.SilenceMusicAndBell();
    const std::string instances = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
    m_Data.Replace(instances,
                   "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"16\" }\n\t\ty: { \"0\" }\n\t\tz: { \"30\" }\n\t}",
                   "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"23\" }\n\t\ty: { \"0.3\" }\n\t\tz: { \"41\" }\n\t}");
    m_Data.Replace(instances, "StartInDropPod: { \"1\" }", "StartInDropPod: { \"0\" }");
    const std::string script = m_Home.Path() + "/play.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "16000 keyboard 57 release\n";
    const SoundRunGameRun run = Start(CaptureVariable() + " TOLVENAR_INPUT_SCRIPT='" + script + "' TOLVENAR_SAVE_GAME=Door",
                              "-l Level_Cinderholt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int16_t> mix = testsupport::WavSamples(Capture());
    ASSERT_GT(mix.size(), size_t(2 * 44100 * 10)) << run.output;
    const std::string speech = std::string(ENGINE_SOURCE_DIR) + "/data/OV/Level_Cinderholt/Sounds/Speech/";
    std::vector<double> spoken;
    for (const char* file : {"cinderholt_smithy_warning_1.ogg", "cinderholt_smithy_warning_2.ogg"}) {
        const std::vector<double> sound = HeardOgg(speech + file);
        ASSERT_GT(sound.size(), size_t(44100 / 2)) << file;
        const std::vector<testsupport::Heard> heard = testsupport::HeardAt(mix, sound, 0, mix.size() / 2, 0.55, 4410);
        for (const testsupport::Heard& h : heard)
            std::printf("[ smithy  ] %s at %.3f s (match %.2f, gain %.2f)\n", file, testsupport::MixSeconds(h.frame),
                        h.match, h.gain);
        ASSERT_EQ(heard.size(), 1u) << file;
        spoken.push_back(testsupport::MixSeconds(heard[0].frame));
    }
    EXPECT_GE(spoken[1] - spoken[0], 2.0 - 0.05) << "the second warning before the first list's delay";

    FileDataRef saved = OpenCompressedScript(m_Home.Path() + "/Documents/Tolvenar/OVS/Saves/Door");
    ASSERT_TRUE(saved) << run.output;
    const std::string state(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
    const size_t at = state.find("__GUID: { \"Cinderholt_SmithyDoorWatch\" }");
    ASSERT_NE(at, std::string::npos);
    const std::string watch = state.substr(at, state.find("\n}\n", at) - at);
    EXPECT_NE(watch.find("Active: { \"0\" }"), std::string::npos) << watch;
    EXPECT_EQ(watch.find("Cinderholt_SmithyWarning_"), std::string::npos) << watch;
}
