// The game executable run from start to exit on the sample installation, headless: the input
// script plays some frames of the sample level, takes the tiled screenshot and quits; a
// damaged level file ends the run cleanly with its message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/ProfileList.h"
#include "core/Geometry.h"
#include "game/GameView.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "game/SaveGameManager.h"
#include "packages/CompressedScript.h"
#include "packages/File.h"
#include "platform/math/Math.h"
#include "tests/entry/GameProcess.h"
#include "tests/entry/VirtualDisplay.h"
#include "tests/entry/XServerView.h"
#include "tests/support/HeardStarts.h"
#include "tests/support/PngPicture.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavSamples.h"

namespace fs = std::filesystem;

namespace {

// The sample installation, copied once for this program: a run writes into its installation
// (compiled terrain, settings) and the source tree must not change.
const std::string& RunSampleData() {
    static SampleDataCopy copy("rundata", SampleDataCopy::From::kCompiled);
    return copy.Path();
}
constexpr char kSampleLevel[] = "Level_Cinderholt";

using RunResult = GameRun;

class GameRunTest : public ::testing::Test {
protected:
    // Runs the game in the data folder with the test's own user, runtime and home folders.
    RunResult Start(const std::string& data, const std::vector<std::string>& arguments,
                    const std::string& script,
                    const std::vector<std::pair<std::string, std::string>>& variables = {},
                    bool obeyPermissions = false) {
        std::vector<std::pair<std::string, std::string>> environment = {
            {"HOME", m_Home.Path() + "/home"},
            {"TOLVENAR_DATA_ROOT", data},
            {"TOLVENAR_DOCUMENTS", Docs()},
            {"TOLVENAR_RUNTIME_DIR", m_Home.Path() + "/run"},
            {"TOLVENAR_GFX_CONFIG", m_Home.Path() + "/gfx.cfg"},
            {"TOLVENAR_INPUT_SCRIPT", script}};
        environment.insert(environment.end(), variables.begin(), variables.end());
        return RunGameProcess(data, arguments, environment, obeyPermissions);
    }

    void SetUp() override {
        fs::create_directories(m_Home.Path() + "/home");
        fs::create_directories(m_Home.Path() + "/run");
        // One adapter whose one mode is the low-resolution mode "-m lowres" asks for, so that
        // the tiled picture stays small.
        std::ofstream(m_Home.Path() + "/gfx.cfg") << "adapter 4318 65 2.0 Test Adapter\n"
                                                     "desktop 640 480 70 X8R8G8B8\n"
                                                     "mode 640 480 70 X8R8G8B8\n";
    }

    // Plays the sample level of the data folder on the input script, the mix recorded into the
    // capture, and reads the save the run writes as it ends: the player's block of it, and the
    // whole saved state into `state` (both empty when the run wrote none).
    std::string PlayAndSavePlayer(const std::string& data, const std::string& script, const std::string& capture,
                                  std::string& state) {
        const RunResult run = Start(data, {"-m", "lowres", "-l", kSampleLevel}, script,
                                    {{"TOLVENAR_SAVE_GAME", "AtTheEnd"}, {"TOLVENAR_AUDIO_CAPTURE", capture}});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        FileDataRef saved = OpenCompressedScript(User() + "/Saves/AtTheEnd");
        state.clear();
        if (!saved) {
            ADD_FAILURE() << "no save at the end: " << run.output;
            return {};
        }
        state.assign(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
        const size_t at = state.find("__GUID: { \"AIPlayer_0001\" }");
        if (at == std::string::npos) {
            ADD_FAILURE() << "the save holds no player";
            return {};
        }
        return state.substr(at, state.find("\nclass_", at) - at);
    }

    std::string Docs() const { return m_Home.Path() + "/Documents"; }
    std::string User() const { return Docs() + "/Tolvenar/OVS"; }
    std::string Screenshots() const { return User() + "/Screenshots"; }

    TempFolder m_Home{"gamerun"};
};

}  // namespace

// The sample level's ground through three runs on an installation of its own: the first cuts
// the terrain and writes the compiled terrain and its signature, the second reads them without
// cutting, and a touched model file of the ridge has the third cut again.
TEST_F(GameRunTest, TheGroundIsCutOnceThenReadUntilItsModelChanges) {
    SampleDataCopy data("terraindata");
    const std::string folder = data.Path() + "/OV/Level_Cinderholt/CompiledAssets/";
    const std::string compiled = folder + "Level_Cinderholt_CompiledTerrain.qmt";
    const std::string signature = folder + "Level_Cinderholt_CompiledTerrain_Signature.qmt";
    const std::string cut = "Level Level_Cinderholt: Cutting terrain... 2 zones of ground, ";
    const std::string read = "Level Level_Cinderholt: Loading compiled terrain... 2 zones of ground, ";

    RunResult run = Start(data.Path(), {"-m", "lowres", "-l", kSampleLevel}, "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountInOutput(run.output, cut), 1) << run.output;
    ASSERT_TRUE(fs::exists(compiled));
    ASSERT_TRUE(fs::exists(signature));
    const auto written = fs::last_write_time(compiled);

    run = Start(data.Path(), {"-m", "lowres", "-l", kSampleLevel}, "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountInOutput(run.output, read), 1) << run.output;
    EXPECT_EQ(CountInOutput(run.output, "Cutting terrain..."), 0) << run.output;
    EXPECT_EQ(fs::last_write_time(compiled), written);

    fs::last_write_time(data.Path() + "/OV/Level_Cinderholt/Models/ridge.x",
                        fs::last_write_time(signature) + std::chrono::seconds(5));
    run = Start(data.Path(), {"-m", "lowres", "-l", kSampleLevel}, "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountInOutput(run.output, cut), 1) << run.output;
}

TEST_F(GameRunTest, PlaysTheSampleLevelTakesAScreenshotAndQuits) {
    // Return leaves the briefing, F12 takes the tiled shot, Escape then; the run ends once the
    // script has played.
    const std::string script = m_Home.Path() + "/input.txt";
    std::ofstream(script) << "# a short visit\n"
                             "600 keyboard 28 press\n"
                             "650 keyboard 28 release\n"
                             "2000 keyboard 88 press\n"
                             "2200 keyboard 88 release\n"
                             "2600 keyboard 1 press\n"
                             "2700 keyboard 1 release\n";
    // A first load of the level compiles its models into the installation's "CompiledAssets"
    // once (with documents of its own); later runs read those files and write nothing there.
    const RunResult warm =
        Start(RunSampleData(), {"-m", "lowres", "-l", kSampleLevel}, "", {{"TOLVENAR_DOCUMENTS", m_Home.Path() + "/warm"}});
    EXPECT_EQ(warm.exitCode, 0) << warm.output;
    const auto before = SnapshotFolder(RunSampleData());

    const RunResult run = Start(RunSampleData(), {"-m", "lowres", "-l", kSampleLevel}, script);

    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"Start-up: ", "Level Level_Cinderholt: global scripts in ",
                             "Level Level_Cinderholt: level scripts in ",
                             "Level Level_Cinderholt: loaded ", "Screenshot: ",
                             // The global materials (the grounds' three and the soldiers' two of
                             // the marauder armour), with the hit effects' pool built at the start.
                             "Level Level_Cinderholt: 5 materials, 100 particle systems for their hits",
                             // The level's scorch, in its zone from the start.
                             "Level Level_Cinderholt: 1 decals in its zones, ",
                             "Level Level_Cinderholt: ", " frames in ", " ms of work a frame (none drawn)",
                             "Shut-down: "})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    // The level's pictures are in memory as it starts: its texture resources at least hold the
    // ember glow's 32 x 32 texels with their five smaller levels and the ash smudge's 32 x 16,
    // 4 bytes each; none failed.
    const std::string textures = "resources loaded, textures ";
    const size_t at = run.output.find(textures);
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_GE(std::stoll(run.output.substr(at + textures.size())), 5460 + 2048) << run.output;
    EXPECT_EQ(run.output.find("Resource Cinderholt_Tex_"), std::string::npos) << run.output;
    // Nor any other resource of the installation: a sound kept in memory, for one, plays only at
    // the output rate, and the sample's are made at it.
    EXPECT_EQ(run.output.find(" failed to load: "), std::string::npos) << run.output;
    // And every global script of the installation reads whole: one cut short by a lost brace is
    // read up to its damage only, and the objects after it (a weapon's clips) are quietly missing.
    EXPECT_EQ(run.output.find("its objects from the damage on are left out"), std::string::npos) << run.output;

    // The picture: a PNG of four times 640 by 480.
    const std::string shot = Screenshots() + "/ovs_hires_2560x1920_000.png";
    std::ifstream file(shot, std::ios::binary);
    ASSERT_TRUE(file.good()) << run.output;
    std::string head(33, '\0');
    file.read(head.data(), 33);
    EXPECT_EQ(head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(head.substr(12, 4), "IHDR");
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(head[at])) << 24 | uint32_t(uint8_t(head[at + 1])) << 16 |
               uint32_t(uint8_t(head[at + 2])) << 8 | uint32_t(uint8_t(head[at + 3]));
    };
    EXPECT_EQ(be32(16), 2560u);
    EXPECT_EQ(be32(20), 1920u);

    // Nothing outside the test's own folders was touched: the installation is as it was and
    // the home folder stays empty.
    EXPECT_EQ(SnapshotFolder(RunSampleData()), before);
    EXPECT_TRUE(fs::is_empty(m_Home.Path() + "/home"));
}

TEST_F(GameRunTest, ADamagedOrEmptyLevelFileEndsTheRunNamingTheFile) {
    const std::string damage = "class_GameSession:\n{\n\t__GUID: { \"Broken\"\n";
    struct Case {
        const char* extension;
        std::string text;
        std::string line;  // after the path of the level's scripts folder
    };
    const std::string scripts = std::string("/OV/") + kSampleLevel + "/Scripts/" + kSampleLevel;
    const Case cases[] = {
        {".instances", damage, ".instances\" could not be read"},
        {".level", damage, ".level\" could not be read"},
        {".stats", damage, ".stats\" could not be read"},
        // An empty file is no level file either.
        {".level", "", ".level\" is empty"},
        {".stats", "\r\n \n", ".stats\" is empty"},
        // Without its game info the level is not in the list, and says why.
        {".gameinfo", "", ".gameinfo holds no game info; the level is not offered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // A copy of the installation whose sample level has one damaged file.
        SampleDataCopy data("gamedata", SampleDataCopy::From::kCompiled);
        std::ofstream(data.Path() + scripts + c.extension, std::ios::trunc) << c.text;

        const RunResult run = Start(data.Path(), {"-m", "lowres", "-l", kSampleLevel}, "");

        // The level was asked for by name: a run that cannot play it has failed.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_EQ(CountInOutput(run.output, data.Path() + scripts + c.line), 1) << run.output;
        // The level never played a frame.
        EXPECT_EQ(run.output.find(" frames in "), std::string::npos) << run.output;
    }
}

// The program keeps a player's records and games: a first run plays the sample level and saves
// it through the program's own save path as it leaves; the profile file holds a level record
// per single-player level of the list, and the save is listed for the profile. A second run
// starts from that save, and the level is restored from it: its dynamic objects come from the
// save, not from the level's own file, which is damaged by then.
TEST_F(GameRunTest, ProfilesKeepTheirLevelRecordsAndASaveIsRestoredAtTheNextStart) {
    SampleDataCopy data("gamedata", SampleDataCopy::From::kCompiled);
    const RunResult first = Start(data.Path(), {"-m", "lowres", "-l", kSampleLevel}, "",
                                  {{"TOLVENAR_SAVE_GAME", "Checkpoint"}});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("Saved game \"Checkpoint\": saved"), std::string::npos)
        << first.output;

    // Every profile the run made holds the level list's single-player levels.
    ProfileList profiles;
    profiles.SetProfilesFolder(User() + "/Profiles");
    std::vector<std::string> names;
    profiles.EnumerateProfiles(names);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(profiles.LoadProfile(name));
        PlayerProfile* profile = profiles.GetProfile(profiles.GetProfileCount() - 1);
        ASSERT_NE(profile->GetScore(), nullptr);
        std::vector<std::string> levels;
        for (LevelRecord* record : profile->GetScore()->GetLevelRecords())
            levels.push_back(record->GetLevelName());
        // A record for each campaign level of the installation, the command ship first, then one
        // for its extra level.
        EXPECT_EQ(levels, (std::vector<std::string>{"Level_CommandShip", kSampleLevel, "Level_Velloran"}));
    }

    // The save is the current profile's, of the sample level (number 1), a full one. The
    // default profile takes its name from the interface's "UI_DEFAULT" text.
    SaveGameManager* saves = SaveGameManager::Instance();
    saves->SetSavesFolder(User() + "/Saves");
    ASSERT_EQ(saves->EnumerateSaves("Newcomer"), 1u) << first.output;
    const SaveGameInfo record = saves->GetRecords().front();
    EXPECT_EQ(record.fileName, "Checkpoint");
    EXPECT_EQ(record.kind, 1);
    EXPECT_EQ(record.levelId, 1);
    EXPECT_TRUE(fs::exists(User() + "/Saves/Checkpoint"));
    EXPECT_TRUE(fs::exists(User() + "/Saves/Checkpoint.DDS"));

    // A level started afresh would stop at its damaged ".instances"; started from the save it
    // plays, and what it saves again holds the objects the first save held.
    std::ofstream(data.Path() + "/OV/" + kSampleLevel + "/Scripts/" + kSampleLevel + ".instances",
                  std::ios::trunc)
        << "class_WorldObject:\n{\n\t__GUID: { \"Broken\"\n";
    const RunResult second = Start(data.Path(), {"-m", "lowres"}, "",
                                   {{"TOLVENAR_LOAD_GAME", "Checkpoint"},
                                    {"TOLVENAR_SAVE_GAME", "Checkpoint Again"}});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("Level Level_Cinderholt: restored from the saved game \"Checkpoint\""),
              std::string::npos)
        << second.output;
    EXPECT_EQ(second.output.find("Failed to load level"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("Level Level_Cinderholt: 120 frames in "), std::string::npos)
        << second.output;
    FileDataRef state = OpenCompressedScript(User() + "/Saves/Checkpoint Again");
    ASSERT_TRUE(state);
    const std::string text(reinterpret_cast<const char*>(state->GetData()), state->GetSize());
    EXPECT_NE(text.find("Cinderholt_Gate"), std::string::npos) << text;
    EXPECT_EQ(text.find("Broken"), std::string::npos);
    state.Reset();
    SaveGameManager::DestroyInstance();
}

namespace {

// Output of a run, line by line as it comes, of a program started in the background.
class Background {
public:
    Background(const std::string& data, const std::vector<std::string>& environment, const std::string& arguments) {
        int pipes[2];
        if (pipe(pipes) != 0) return;
        m_Pid = fork();
        if (m_Pid == 0) {
            dup2(pipes[1], 1);
            dup2(pipes[1], 2);
            close(pipes[0]);
            if (chdir(data.c_str()) != 0) _exit(127);
            for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
            std::vector<std::string> words = {GAME_EXECUTABLE};
            std::istringstream in(arguments);
            for (std::string w; in >> w;) words.push_back(w);
            std::vector<char*> argv;
            for (std::string& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            execv(GAME_EXECUTABLE, argv.data());
            _exit(127);
        }
        close(pipes[1]);
        m_Out = pipes[0];
    }
    ~Background() {
        if (m_Pid > 0) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Out >= 0) close(m_Out);
    }
    // Reads until the text has appeared or the time is up; false when it did not appear.
    bool WaitFor(const std::string& text, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (m_Output.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end || !ReadSome(200)) return false;
        }
        return true;
    }
    // Sends the signal, reads the rest and answers the exit status (-1 when killed or hung).
    int Stop(int signal, int seconds) {
        kill(m_Pid, signal);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end && ReadSome(200)) {
        }
        int status = 0;
        while (waitpid(m_Pid, &status, WNOHANG) != m_Pid) {
            if (std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Output() const { return m_Output; }

private:
    // False at the end of the output.
    bool ReadSome(int milliseconds) {
        pollfd p{m_Out, POLLIN, 0};
        if (poll(&p, 1, milliseconds) <= 0) return true;
        char buffer[4096];
        const ssize_t n = read(m_Out, buffer, sizeof buffer);
        if (n <= 0) return false;
        m_Output.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t m_Pid = -1;
    int m_Out = -1;
    std::string m_Output;
};

bool RunInCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

}  // namespace

TEST_F(GameRunTest, OpenGLThatCannotStartEndsTheRunWithOneLineAndStatusOne) {
    // No video driver of that name: the window cannot open, so neither can OpenGL.
    Background game(RunSampleData(),
                    {"SDL_VIDEODRIVER=nosuchdriver", "TOLVENAR_GFX=gl", "TOLVENAR_AUDIO=headless",
                     "TOLVENAR_DATA_ROOT=" + RunSampleData(), "TOLVENAR_DOCUMENTS=" + Docs(),
                     "TOLVENAR_RUNTIME_DIR=" + m_Home.Path() + "/run", "HOME=" + m_Home.Path() + "/home"},
                    "-l " + std::string(kSampleLevel));
    const int status = game.Stop(0, 30);
    EXPECT_EQ(status, 1) << game.Output();
    EXPECT_EQ(std::count(game.Output().begin(), game.Output().end(), '\n'), 1) << game.Output();
    EXPECT_EQ(game.Output().rfind("Graphics: ", 0), 0u) << game.Output();
    EXPECT_NE(game.Output().find("nosuchdriver"), std::string::npos) << game.Output();
}

TEST_F(GameRunTest, OnSdlsOffscreenDriverOpenGLRunsTheSampleLevelUntilTheWindowIsClosed) {
    Background game(RunSampleData(),
                    {"SDL_VIDEODRIVER=offscreen", "TOLVENAR_GFX=gl", "TOLVENAR_AUDIO=headless",
                     "TOLVENAR_DATA_ROOT=" + RunSampleData(), "TOLVENAR_DOCUMENTS=" + Docs(),
                     "TOLVENAR_RUNTIME_DIR=" + m_Home.Path() + "/run", "HOME=" + m_Home.Path() + "/home",
                     "TOLVENAR_GFX_CONFIG=" + m_Home.Path() + "/gfx.cfg"},
                    "-l " + std::string(kSampleLevel));
    const bool loaded = game.WaitFor("Level Level_Cinderholt: loaded", 120);
    if (!loaded && game.Output().find("Graphics: ") != std::string::npos && !RunInCi())
        GTEST_SKIP() << "OpenGL does not start on SDL's offscreen driver here: " << game.Output();
    ASSERT_TRUE(loaded) << game.Output();
    // Some frames in the window, then the request to close it (SDL turns the signal into one).
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int status = game.Stop(SIGTERM, 60);
    EXPECT_EQ(status, 0) << game.Output();
    const std::string& out = game.Output();
    EXPECT_NE(out.find(" frames in "), std::string::npos) << out;
    EXPECT_EQ(out.find("Level Level_Cinderholt: 0 frames"), std::string::npos) << out;
    EXPECT_NE(out.find("Shut-down: "), std::string::npos) << out;
    EXPECT_EQ(out.find("Graphics: "), std::string::npos) << out;
}

TEST_F(GameRunTest, OnEglWithoutADisplayTheRunEndsByItself) {
    Background game(RunSampleData(),
                    {"TOLVENAR_GFX=egl", "TOLVENAR_AUDIO=headless", "TOLVENAR_DATA_ROOT=" + RunSampleData(),
                     "TOLVENAR_DOCUMENTS=" + Docs(), "TOLVENAR_RUNTIME_DIR=" + m_Home.Path() + "/run",
                     "HOME=" + m_Home.Path() + "/home", "TOLVENAR_GFX_CONFIG=" + m_Home.Path() + "/gfx.cfg"},
                    "-m lowres -l " + std::string(kSampleLevel));
    const bool ended = game.WaitFor("Shut-down: ", 180);
    if (!ended && game.Output().find("Graphics: ") != std::string::npos && !RunInCi())
        GTEST_SKIP() << "no OpenGL on EGL here: " << game.Output();
    ASSERT_TRUE(ended) << game.Output();
    EXPECT_EQ(game.Stop(0, 30), 0) << game.Output();
    EXPECT_NE(game.Output().find("Level Level_Cinderholt: 120 frames in "), std::string::npos) << game.Output();
}

namespace {

std::string RunFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A display that lists only 1280 x 1024, and no settings file yet: a full-screen first run takes
// the display's mode, says so and writes it for the user to edit (the next start opens it
// without a word); a run in a window opens at the settings' 1024 x 768 all the same.
TEST_F(GameRunTest, ADisplayWithoutTheDefaultModeStillShowsTheGame) {
    VirtualDisplay display("1280x1024x24");
    if (display.Name().empty()) {
        if (RunInCi()) FAIL() << "Xvfb did not start";
        GTEST_SKIP() << "no Xvfb here";
    }
    const std::string settings = User() + "/Settings/global.settings";
    const struct {
        const char* what;
        bool windowed;
        bool firstRun;
        const char* said;  // empty: no display line
        const char* width;
        const char* height;
    } cases[] = {
        {"full screen, first run", false, true, "Display: the display does not offer 1024x768; its own mode 1280x1024",
         "1280", "1024"},
        {"full screen, its settings written", false, false, "", "1280", "1024"},
        {"a window, first run", true, true, "", "1024", "768"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.firstRun) fs::remove_all(Docs());
        Background game(RunSampleData(),
                        {"DISPLAY=" + display.Name(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "TOLVENAR_GFX=gl",
                         std::string("TOLVENAR_WINDOWED=") + (c.windowed ? "1" : ""), "TOLVENAR_AUDIO=headless",
                         "TOLVENAR_DATA_ROOT=" + RunSampleData(), "TOLVENAR_DOCUMENTS=" + Docs(),
                         "TOLVENAR_RUNTIME_DIR=" + m_Home.Path() + "/run", "HOME=" + m_Home.Path() + "/home"},
                        "-l " + std::string(kSampleLevel));
        const bool loaded = game.WaitFor("Level Level_Cinderholt: loaded", 120);
        ASSERT_TRUE(loaded) << game.Output();
        const int status = game.Stop(SIGTERM, 60);
        const std::string& out = game.Output();
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find(" frames in "), std::string::npos) << out;
        for (const char* failure : {"Graphics: ", "[Display mode]", "No display mode"})
            EXPECT_EQ(out.find(failure), std::string::npos) << out;
        if (*c.said)
            EXPECT_NE(out.find(c.said), std::string::npos) << out;
        else
            EXPECT_EQ(out.find("Display: "), std::string::npos) << out;
        const std::string written = RunFileText(settings);
        EXPECT_NE(written.find(std::string("ScreenXRes: { \"") + c.width + "\" }"), std::string::npos) << written;
        EXPECT_NE(written.find(std::string("ScreenYRes: { \"") + c.height + "\" }"), std::string::npos) << written;
    }
}

// On an X server with no window manager: a full-screen game covers the display from its origin
// (nothing else moves it there), and a game in a window lets the pointer go while its menus
// show (the level's briefing) and holds it in play.
TEST_F(GameRunTest, FullScreenCoversTheDisplayAndAWindowLetsThePointerGoInTheMenus) {
    VirtualDisplay server("1280x1024x24");
    if (server.Name().empty()) {
        if (RunInCi()) FAIL() << "Xvfb did not start";
        GTEST_SKIP() << "no Xvfb here";
    }
    XServerView view(server.Name());
    ASSERT_TRUE(view.Open());
    // Return leaves the briefing; the script lasts long after (the run ends with its script).
    const std::string script = m_Home.Path() + "/leave_briefing.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "600000 keyboard 42 press\n600050 keyboard 42 release\n";
    const struct {
        const char* what;
        bool windowed;
        bool play;          // the script leaves the briefing
        bool pointerFree;   // what the game does with the pointer there
    } cases[] = {
        {"full screen, the briefing", false, false, false},
        {"a window, the briefing", true, false, true},
        {"a window, in play", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Docs());
        Background game(RunSampleData(),
                        {"DISPLAY=" + server.Name(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "TOLVENAR_GFX=gl",
                         std::string("TOLVENAR_WINDOWED=") + (c.windowed ? "1" : ""), "TOLVENAR_AUDIO=headless",
                         std::string("TOLVENAR_INPUT_SCRIPT=") + (c.play ? script : ""),
                         "TOLVENAR_DATA_ROOT=" + RunSampleData(), "TOLVENAR_DOCUMENTS=" + Docs(),
                         "TOLVENAR_RUNTIME_DIR=" + m_Home.Path() + "/run", "HOME=" + m_Home.Path() + "/home"},
                        "-l " + std::string(kSampleLevel));
        ASSERT_TRUE(game.WaitFor("Level Level_Cinderholt: loaded", 120)) << game.Output();
        // The game applies both as its frames run: each is looked at until it holds, at most
        // sixty times.
        std::vector<XServerView::Shown> shown;
        bool placed = false, pointer = !c.pointerFree;
        for (int look = 0; look < 60 && !(placed && pointer == c.pointerFree); ++look) {
            // Between looks, what the game says is read for a second (a line it never says).
            if (look) game.WaitFor("\x01", 1);
            shown = view.ShownWindows();
            placed = shown.size() == 1 &&
                     (c.windowed ? shown[0].x >= 0 && shown[0].y >= 0 && shown[0].x + shown[0].width <= 1280 &&
                                           shown[0].y + shown[0].height <= 1024
                                 : shown[0].x == 0 && shown[0].y == 0 && shown[0].width == 1280 &&
                                           shown[0].height == 1024);
            pointer = view.PointerFree();
        }
        ASSERT_EQ(shown.size(), 1u) << game.Output();
        EXPECT_TRUE(placed) << shown[0].width << "x" << shown[0].height << " at " << shown[0].x << "," << shown[0].y;
        EXPECT_EQ(pointer, c.pointerFree);
        EXPECT_EQ(game.Stop(SIGTERM, 60), 0) << game.Output();
    }
}

// Every file and folder below the path loses (or gets back) its write permission.
void SetWritable(const std::string& path, bool writable) {
    const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto options = writable ? fs::perm_options::add : fs::perm_options::remove;
    fs::permissions(path, write, options);
    for (const auto& entry : fs::recursive_directory_iterator(path))
        if (!entry.is_symlink()) fs::permissions(entry.path(), write, options);
}

// How many pixels of the PNG are not black; -1 when it does not read.
long LitPixels(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return -1;
    long lit = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3)
        lit += pixels[i] || pixels[i + 1] || pixels[i + 2];
    return lit;
}

// An installation that cannot be written (a packaged game): its models are compiled into the
// user's cache, where the next run reads them; with no cache to write either they are compiled
// in memory, said once. Either way the level is drawn and the run ends well.
TEST_F(GameRunTest, AReadOnlyInstallationDrawsTheLevelFromTheUsersCacheOrFromMemory) {
    SampleDataCopy data("readonly");
    // Return leaves the briefing; F12 pictures the level.
    const std::string script = m_Home.Path() + "/input.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "1500 keyboard 88 press\n1600 keyboard 88 release\n";
    const std::string cache = m_Home.Path() + "/cache";
    const std::string blocked = m_Home.Path() + "/blocker";
    std::ofstream(blocked) << "a file where the cache's folder would be";
    SetWritable(data.Path(), false);
    const auto before = SnapshotFolder(data.Path());
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> lastCopies;
    const struct {
        const char* what;
        std::string cacheFolder;
        bool inMemory;
    } cases[] = {{"the user's cache, first run", cache, false},
                 {"the user's cache, read back", cache, false},
                 {"no cache either: in memory", blocked + "/cache", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Screenshots());
        const RunResult run =
            Start(data.Path(), {"-m", "lowres", "-l", kSampleLevel}, script,
                  {{"TOLVENAR_GFX", "egl"}, {"TOLVENAR_CACHE_DIR", c.cacheFolder}}, true);
        if (run.output.find("Graphics: ") != std::string::npos && !RunInCi()) {
            SetWritable(data.Path(), true);
            GTEST_SKIP() << "no OpenGL on EGL here: " << run.output;
        }
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("Model load failed"), std::string::npos) << run.output;
        const size_t said = run.output.find("Compiled files cannot be written: ");
        EXPECT_EQ(said != std::string::npos, c.inMemory) << run.output;
        if (c.inMemory) {
            EXPECT_EQ(run.output.find("Compiled files cannot", said + 1), std::string::npos);
        }
        const std::string shot = Screenshots() + "/ovs_hires_2560x1920_000.png";
        EXPECT_GT(LitPixels(shot), 2560L * 1920 / 10) << run.output;
        // The second run reads what the first wrote, and writes nothing.
        if (!c.inMemory) {
            const auto copies = SnapshotFolder(cache);
            if (!lastCopies.empty()) {
                EXPECT_EQ(copies, lastCopies);
            }
            lastCopies = copies;
        }
    }
    // The installation is as it was; the cache holds the level's compiled models.
    EXPECT_EQ(SnapshotFolder(data.Path()), before);
    bool models = false;
    for (const auto& entry : fs::recursive_directory_iterator(cache))
        models = models || entry.path().extension() == ".qmm";
    EXPECT_TRUE(models);
    SetWritable(data.Path(), true);
}

// "--headless" takes the display out of the choice, but a layer's own variable still wins, and
// the start-up line names the backends in use.
TEST_F(GameRunTest, ALayersOwnVariableWinsOverHeadlessAndTheStartUpLineNamesTheBackends) {
    const RunResult plain = Start(RunSampleData(), {"-m", "lowres", "--headless"}, "",
                                  {{"TOLVENAR_GFX", ""}, {"TOLVENAR_AUDIO", ""}});
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_NE(plain.output.find("Start-up: "), std::string::npos) << plain.output;
    EXPECT_NE(plain.output.find(" (graphics recording, sound headless)\n"), std::string::npos)
        << plain.output;
    const RunResult egl =
        Start(RunSampleData(), {"-m", "lowres", "--headless"}, "", {{"TOLVENAR_GFX", "egl"}});
    if (egl.output.find("Graphics: ") != std::string::npos && !RunInCi())
        GTEST_SKIP() << "no OpenGL on EGL here: " << egl.output;
    EXPECT_EQ(egl.exitCode, 0) << egl.output;
    EXPECT_NE(egl.output.find(" (graphics OpenGL on EGL, sound headless)\n"), std::string::npos)
        << egl.output;
}

namespace {

// The text of a file.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes every object out of a level script that the renderer would draw, but those named in
// `keep`: what is left runs the level (triggers, actions, objectives, speech, the camera, the
// player, waypoints, lights) but draws nothing of its own. The classes are listed by what they
// are rather than the objects by name, so a drawn object added to the level later is left out
// as well.
void KeepOnlyUndrawn(std::string& text, const std::vector<std::string>& keep) {
    static const char* const kUndrawn[] = {
        "AIA_", "AIC_", "Objective", "SubObjective", "ChatScript", "ChatLine", "AITrigger",
        "AISpawn", "AIMarkerBox", "AISquad", "AICounter", "AmbientSoundObject", "EventCollider",
        "AICamera", "AIPlayer", "AIConversation", "AIHotspot", "AIFakeTarget", "AIWaypoint",
        "AIMultiLinkWaypoint", "WorldObjectLight", "WorldObjectPortal", "WorldObjectContext",
        "Navigator", "AIActionList", "ResourceOverrider", "LightModifier", "AudioTweaks",
        "Atmospherics", "AIHeightMap", "AIEntityNonPhysicalPresence", "AIEntityHealthAction"};
    const std::string all = "\n" + text;
    std::string kept;
    for (size_t at = 0;;) {
        const size_t start = all.find("\nclass_", at);
        if (start == std::string::npos) break;
        const size_t end = all.find("\n}\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string block = all.substr(start + 1, end + 3 - start - 1);
        const std::string name = block.substr(6, block.find(':') - 6);
        const size_t guid = block.find("__GUID: { \"");
        const std::string id =
            guid == std::string::npos ? "" : block.substr(guid + 11, block.find('"', guid + 11) - guid - 11);
        const bool undrawn = std::any_of(std::begin(kUndrawn), std::end(kUndrawn),
                                         [&](const char* prefix) { return name.rfind(prefix, 0) == 0; });
        if (undrawn || std::find(keep.begin(), keep.end(), id) != keep.end()) kept += block;
        at = end + 2;
    }
    text = kept;
}

// A point of a block's group ("Pos", "Position") in a level script.
Vec3 ScriptPoint(const std::string& text, const std::string& name, const std::string& group) {
    const size_t guid = text.find("__GUID: { \"" + name + "\" }");
    const size_t at = guid == std::string::npos ? guid : text.find(group + ":", guid);
    auto value = [&](const char* axis) {
        const size_t v = at == std::string::npos ? at : text.find(std::string(axis) + ": { \"", at);
        return v == std::string::npos ? std::nanf("") : std::stof(text.substr(v + 6));
    };
    return {value("x"), value("y"), value("z")};
}

}  // namespace

// Two pictures of the overlook's flight on EGL, taken with F12 at 1 s and 5 s of the script's
// clock: the camera flies its path at its speed looking at the standing stone, so each picture
// shows the stone where the view computed here for the picture's game time puts it. The copy of
// the level keeps the stone alone of what is drawn, the ground included, so that every pixel
// drawn is the stone's.
TEST_F(GameRunTest, OnEglTheOverlooksFlightShowsTheStoneWhereItsPathPutsIt) {
    SampleDataCopy data("overlookpictures", SampleDataCopy::From::kCompiled);
    const fs::path scripts = fs::path(data.Path()) / "OV/Level_Cinderholt/Scripts";
    std::string instances = ReadText(scripts / "Level_Cinderholt.instances");
    KeepOnlyUndrawn(instances, {"Cinderholt_Cairnstone"});
    if (HasFatalFailure()) return;
    // Nor the player's drop pod, which stands by the well.
    const std::string pod = "StartInDropPod: { \"1\" }";
    ASSERT_NE(instances.find(pod), std::string::npos);
    instances.replace(instances.find(pod), pod.size(), "StartInDropPod: { \"0\" }");
    std::ofstream(scripts / "Level_Cinderholt.instances", std::ios::binary | std::ios::trunc)
        << instances;
    std::string statics = ReadText(scripts / "Level_Cinderholt.instancesstatic");
    KeepOnlyUndrawn(statics, {});
    if (HasFatalFailure()) return;
    std::ofstream(scripts / "Level_Cinderholt.instancesstatic", std::ios::binary | std::ios::trunc)
        << statics;
    // With the ground gone the player falls all through the flight: the kill plane off, he does
    // not die (and end the flight) once he is below it.
    data.Replace("OV/Globals/Scripts/Misc_global_tds.instances", "KillPlaneHeight: { \"-60\" }",
                 "KillPlaneHeight: { \"1\" }");

    // The flight as the level gives it: from the camera through its waypoints, at its speed,
    // looking at the centre of the stone's box (a 1.4 by 2 by 1.4 stone standing on its place).
    std::vector<Vec3> path = {ScriptPoint(instances, "Camera_Overlook", "Position")};
    for (const char* waypoint : {"Cinderholt_Overlook_1", "Cinderholt_Overlook_2",
                                 "Cinderholt_Overlook_3", "Cinderholt_Overlook_4"})
        path.push_back(ScriptPoint(statics, waypoint, "Pos"));
    const std::string camera = instances.substr(instances.find("__GUID: { \"Camera_Overlook\" }"));
    ASSERT_NE(camera.find("Target: { \"Cinderholt_Cairnstone\" }"), std::string::npos);
    const float speed = std::stof(camera.substr(camera.find("Movement_Speed: { \"") + 19));
    const Vec3 stone = ScriptPoint(instances, "Cinderholt_Cairnstone", "Position");
    const float heading = 30.0f * 0.017453292f;
    const Vec3 centre = stone + Vec3{0, 1, 0};

    const std::string script = m_Home.Path() + "/input.txt";
    // Return leaves the briefing first.
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "1000 keyboard 88 press\n1200 keyboard 88 release\n"
                             "5000 keyboard 88 press\n5200 keyboard 88 release\n"
                             "5600 keyboard 1 press\n5700 keyboard 1 release\n";
    Background game(
        data.Path(),
        {"TOLVENAR_GFX=egl", "TOLVENAR_AUDIO=headless", "TOLVENAR_DATA_ROOT=" + data.Path(),
         "TOLVENAR_DOCUMENTS=" + Docs(), "TOLVENAR_RUNTIME_DIR=" + m_Home.Path() + "/run",
         "HOME=" + m_Home.Path() + "/home", "TOLVENAR_GFX_CONFIG=" + m_Home.Path() + "/gfx.cfg",
         "TOLVENAR_INPUT_SCRIPT=" + script},
        "-m lowres -l " + std::string(kSampleLevel));
    const bool ended = game.WaitFor("Shut-down: ", 300);
    if (!ended && game.Output().find("Graphics: ") != std::string::npos && !RunInCi())
        GTEST_SKIP() << "no OpenGL on EGL here: " << game.Output();
    ASSERT_TRUE(ended) << game.Output();
    EXPECT_EQ(game.Stop(0, 30), 0) << game.Output();

    // Each picture with the game time it shows.
    std::vector<std::pair<std::string, double>> shots;
    for (size_t at = 0; (at = game.Output().find("Screenshot: ", at)) != std::string::npos; ++at) {
        const size_t end = game.Output().find(" (game time ", at);
        ASSERT_NE(end, std::string::npos) << game.Output();
        shots.emplace_back(game.Output().substr(at + 12, end - at - 12),
                           std::stod(game.Output().substr(end + 12)));
    }
    ASSERT_EQ(shots.size(), 2u) << game.Output();
    for (const auto& [file, time] : shots) {
        SCOPED_TRACE(file);
        // Where the camera is: speed x game time along the path.
        double left = double(speed) * time;
        Vec3 eye = path.back();
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const double length = std::sqrt(double(Vec3LengthSq(path[i + 1] - path[i])));
            if (left <= length) {
                eye = path[i] + (path[i + 1] - path[i]) * float(length > 0 ? left / length : 0.0);
                break;
            }
            left -= length;
        }
        Matrix44 world, view;
        MatrixLookAlong(world, eye, centre);
        ASSERT_TRUE(MatrixInverse(view, nullptr, world));
        const Matrix44 viewProjection =
            view * MatrixPerspectiveFovLH(GameView::kFieldOfView, 4.0f / 3.0f, GameView::kNearPlane,
                                          GameView::kDefaultFarPlane);
        testsupport::Picture picture;
        ASSERT_TRUE(testsupport::ReadPng(file, picture));
        ASSERT_EQ(picture.width, 2560u);
        // The stone's corners on the picture.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int c = 0; c < 8; ++c) {
            const Vec3 local{c & 1 ? 0.7f : -0.7f, c & 2 ? 2.0f : 0.0f, c & 4 ? 0.7f : -0.7f};
            const Vec3 corner =
                stone + Vec3{local.x * std::cos(heading) + local.z * std::sin(heading), local.y,
                             -local.x * std::sin(heading) + local.z * std::cos(heading)};
            const Vec3 p = Vec3TransformCoord(corner, viewProjection);
            const float px = (p.x + 1.0f) * 0.5f * float(picture.width),
                        py = (1.0f - p.y) * 0.5f * float(picture.height);
            x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py),
            y1 = std::max(y1, py);
        }
        // Every lit pixel lies on the stone's place (widened by 2 % of the picture for the edges'
        // smoothing), and the stone fills a good part of it.
        const float margin = 0.02f * float(picture.width);
        size_t lit = 0, inside = 0, onStone = 0;
        for (uint32_t y = 0; y < picture.height; ++y)
            for (uint32_t x = 0; x < picture.width; ++x) {
                const uint8_t* p = picture.At(x, y);
                const bool inBox = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                if (std::max({p[0], p[1], p[2]}) <= 4) continue;
                ++lit;
                inside +=
                    x + margin >= x0 && x <= x1 + margin && y + margin >= y0 && y <= y1 + margin;
                onStone += inBox;
            }
        const double area = double(x1 - x0) * double(y1 - y0);
        std::printf(
            "[ overlook] %.3f s: the stone's place %.0f..%.0f x %.0f..%.0f, %zu pixels lit, %.1f "
            "%% of them on it, "
            "%.1f %% of it lit\n",
            time, x0, x1, y0, y1, lit, lit ? 100.0 * double(inside) / double(lit) : 0.0,
            area > 0 ? 100.0 * double(onStone) / area : 0.0);
        EXPECT_GT(lit, 1000u);
        EXPECT_GE(double(inside), 0.99 * double(lit));
        EXPECT_GE(double(onStone), 0.3 * area);
    }
}

// The watch on EGL: the four soldiers stand at the well with their carbines. The copy of the
// level draws nothing but them and the carbine lying at the well, and the opening's camera stays
// put south-east of the well looking at that carbine; F12 pictures it a second in. Every lit
// pixel lies on a soldier's place or the carbine's, and every soldier's place is drawn.
TEST_F(GameRunTest, OnEglTheWatchStandsAtTheWell) {
    SampleDataCopy data("watchpicture", SampleDataCopy::From::kCompiled);
    const fs::path scripts = fs::path(data.Path()) / "OV/Level_Cinderholt/Scripts";
    const std::vector<std::string> soldiers = {"Cinderholt_Warden_1", "Cinderholt_Warden_2", "Cinderholt_Warden_3",
                                               "Cinderholt_Sergeant"};
    std::string instances = ReadText(scripts / "Level_Cinderholt.instances");
    std::vector<std::string> keep = soldiers;
    keep.push_back("Cinderholt_WellCarbine");
    KeepOnlyUndrawn(instances, keep);
    if (HasFatalFailure()) return;
    auto replace = [&](const std::string& from, const std::string& to, size_t after) {
        const size_t at = instances.find(from, after);
        ASSERT_NE(at, std::string::npos) << from;
        instances.replace(at, from.size(), to);
    };
    // The player starts on foot, far behind the camera; the camera holds its place.
    replace("StartInDropPod: { \"1\" }", "StartInDropPod: { \"0\" }", 0);
    auto place = [&](const std::string& name, const char* x, const char* y, const char* z) {
        const size_t guid = instances.find("__GUID: { \"" + name + "\" }");
        ASSERT_NE(guid, std::string::npos) << name;
        const size_t position = instances.find("\tPosition:", guid);
        const size_t end = instances.find("\n\t}", position);
        ASSERT_LT(end, instances.find("\n}\n", guid)) << name;
        instances.replace(position, end + 3 - position,
                          std::string("\tPosition:\n\t{\n\t\tx: { \"") + x + "\" }\n\t\ty: { \"" + y +
                              "\" }\n\t\tz: { \"" + z + "\" }\n\t}");
    };
    place("AIPlayer_0001", "40", "0", "10");
    place("Camera_Overlook", "31", "3", "22");
    const Vec3 eye{31.0f, 3.0f, 22.0f};
    const size_t camera = instances.find("__GUID: { \"Camera_Overlook\" }");
    replace("\t\tNext_Waypoint: { \"Cinderholt_Overlook_1\" }\n", "", camera);
    replace("Target: { \"Cinderholt_Cairnstone\" }", "Target: { \"Cinderholt_WellCarbine\" }\n\tFollow Target: { \"1\" }",
            camera);
    if (HasFatalFailure()) return;
    std::ofstream(scripts / "Level_Cinderholt.instances", std::ios::binary | std::ios::trunc) << instances;
    std::string statics = ReadText(scripts / "Level_Cinderholt.instancesstatic");
    KeepOnlyUndrawn(statics, {});
    if (HasFatalFailure()) return;
    std::ofstream(scripts / "Level_Cinderholt.instancesstatic", std::ios::binary | std::ios::trunc) << statics;

    const std::string script = m_Home.Path() + "/input.txt";
    // Return leaves the briefing first.
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "1000 keyboard 88 press\n1200 keyboard 88 release\n"
                             "1600 keyboard 1 press\n1700 keyboard 1 release\n";
    Background game(
        data.Path(),
        {"TOLVENAR_GFX=egl", "TOLVENAR_AUDIO=headless", "TOLVENAR_DATA_ROOT=" + data.Path(),
         "TOLVENAR_DOCUMENTS=" + Docs(), "TOLVENAR_RUNTIME_DIR=" + m_Home.Path() + "/run",
         "HOME=" + m_Home.Path() + "/home", "TOLVENAR_GFX_CONFIG=" + m_Home.Path() + "/gfx.cfg",
         "TOLVENAR_INPUT_SCRIPT=" + script},
        "-m lowres -l " + std::string(kSampleLevel));
    const bool ended = game.WaitFor("Shut-down: ", 300);
    if (!ended && game.Output().find("Graphics: ") != std::string::npos && !RunInCi())
        GTEST_SKIP() << "no OpenGL on EGL here: " << game.Output();
    ASSERT_TRUE(ended) << game.Output();
    EXPECT_EQ(game.Stop(0, 30), 0) << game.Output();
    const size_t shot = game.Output().find("Screenshot: ");
    ASSERT_NE(shot, std::string::npos) << game.Output();
    const std::string file =
        game.Output().substr(shot + 12, game.Output().find(" (game time ", shot) - shot - 12);
    std::printf("[ watch] %s\n", file.c_str());

    // The camera looks from its place at the middle of the carbine lying at the well.
    const Vec3 carbine = ScriptPoint(instances, "Cinderholt_WellCarbine", "Position");
    Matrix44 world, view;
    MatrixLookAlong(world, eye, carbine + Vec3{0, 0.05f, 0});
    ASSERT_TRUE(MatrixInverse(view, nullptr, world));
    const Matrix44 viewProjection =
        view * MatrixPerspectiveFovLH(GameView::kFieldOfView, 4.0f / 3.0f, GameView::kNearPlane,
                                      GameView::kDefaultFarPlane);
    testsupport::Picture picture;
    ASSERT_TRUE(testsupport::ReadPng(file, picture));
    // A place on the picture: the box around a point, `half` wide and `height` tall.
    struct Place {
        float x0, y0, x1, y1;
    };
    auto placeOf = [&](const Vec3& foot, float half, float height) {
        Place place{1e9f, 1e9f, -1e9f, -1e9f};
        for (int c = 0; c < 8; ++c) {
            const Vec3 corner = foot + Vec3{c & 1 ? half : -half, c & 2 ? height : 0.0f, c & 4 ? half : -half};
            const Vec3 p = Vec3TransformCoord(corner, viewProjection);
            const float px = (p.x + 1.0f) * 0.5f * float(picture.width), py = (1.0f - p.y) * 0.5f * float(picture.height);
            place = {std::min(place.x0, px), std::min(place.y0, py), std::max(place.x1, px), std::max(place.y1, py)};
        }
        return place;
    };
    std::vector<Place> places;
    for (const std::string& soldier : soldiers) places.push_back(placeOf(ScriptPoint(instances, soldier, "Position"), 0.9f, 2.0f));
    places.push_back(placeOf(carbine, 0.6f, 0.3f));
    // Edges are smoothed and a soldier may have shifted its feet: 3 % of the picture around each.
    const float margin = 0.03f * float(picture.width);
    std::vector<size_t> drawn(places.size(), 0);
    size_t lit = 0, onPlaces = 0;
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            if (std::max({p[0], p[1], p[2]}) <= 4) continue;
            ++lit;
            bool on = false;
            for (size_t i = 0; i < places.size(); ++i) {
                const Place& place = places[i];
                if (x + margin >= place.x0 && x <= place.x1 + margin && y + margin >= place.y0 && y <= place.y1 + margin) on = true;
                if (x >= place.x0 && x <= place.x1 && y >= place.y0 && y <= place.y1) ++drawn[i];
            }
            onPlaces += on;
        }
    std::printf("[ watch] %zu pixels lit, %.1f %% of them on the soldiers' and the carbine's places\n", lit,
                lit ? 100.0 * double(onPlaces) / double(lit) : 0.0);
    EXPECT_GT(lit, 1000u);
    EXPECT_GE(double(onPlaces), 0.99 * double(lit));
    for (size_t i = 0; i < soldiers.size(); ++i) {
        const Place& place = places[i];
        const double area = double(place.x1 - place.x0) * double(place.y1 - place.y0);
        std::printf("[ watch] %s: %.0f..%.0f x %.0f..%.0f, %.1f %% of it lit\n", soldiers[i].c_str(), place.x0,
                    place.x1, place.y0, place.y1, area > 0 ? 100.0 * double(drawn[i]) / area : 0.0);
        // A soldier is a narrow figure in a box as wide as his arms reach: a tenth of it lit at least.
        EXPECT_GE(double(drawn[i]), 0.1 * area) << soldiers[i];
    }
}

TEST_F(GameRunTest, TheWatchMustersAtTheWellArmedAndIsKeptInTheSave) {
    SampleDataCopy data("gamedata", SampleDataCopy::From::kCompiled);
    const RunResult run = Start(data.Path(), {"-m", "lowres", "-l", kSampleLevel}, "",
                                {{"TOLVENAR_SAVE_GAME", "Watch"}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    FileDataRef state = OpenCompressedScript(User() + "/Saves/Watch");
    ASSERT_TRUE(state);
    const std::string text(reinterpret_cast<const char*>(state->GetData()), state->GetSize());
    state.Reset();
    const struct {
        const char* name;
        const char* type;
        const char* character;
        const char* group;
    } soldiers[] = {
        {"Cinderholt_Warden_1", "AIHUMAN_KELTAN_GRUNT", "Cinderholt_Ossler", "Cinderholt_Squad_Ashward"},
        {"Cinderholt_Warden_2", "AIHUMAN_KELTAN_GRUNT", "Cinderholt_Ossler", "Cinderholt_Squad_Ashward"},
        {"Cinderholt_Warden_3", "AIHUMAN_KELTAN_GRUNT", "Cinderholt_Ossler", "Cinderholt_Squad_Ashward"},
        {"Cinderholt_Sergeant", "AIHUMAN_KELTAN_SERGEANT", "Cinderholt_Brannoc", "Cinderholt_WatchSquad"},
    };
    for (const auto& soldier : soldiers) {
        SCOPED_TRACE(soldier.name);
        const size_t at = text.find(std::string("__GUID: { \"") + soldier.name + "\" }");
        ASSERT_NE(at, std::string::npos);
        const size_t end = text.find("\nclass_", at);
        const std::string object = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        EXPECT_NE(object.find(std::string("Human_Type: { \"") + soldier.type + "\" }"), std::string::npos) << object;
        EXPECT_NE(object.find(std::string("Character: { \"") + soldier.character + "\" }"), std::string::npos);
        EXPECT_NE(object.find(std::string("Group: { \"") + soldier.group + "\" }"), std::string::npos);
        // The start weapon was made: its flag is spent and the carbine is in hand.
        EXPECT_NE(object.find("AIWT_MORITIA_MK2_CARBINE: { \"0\" }"), std::string::npos);
        EXPECT_EQ(object.find("Weapon_Active: { \"_NULL_\" }"), std::string::npos);
    }
    // The player starts armed too: its one start weapon, the carbine, in hand, and no sight
    // rifle carried (its type, the lower, would come to hand before the carbine's).
    {
        SCOPED_TRACE("AIPlayer_0001");
        const size_t at = text.find("__GUID: { \"AIPlayer_0001\" }");
        ASSERT_NE(at, std::string::npos);
        const std::string player = text.substr(at, text.find("\nclass_", at) - at);
        const std::string inHand = "Weapon_Active: { \"";
        const size_t held = player.find(inHand);
        ASSERT_NE(held, std::string::npos) << player;
        const size_t id = held + inHand.size();
        const std::string weapon = player.substr(id, player.find('"', id) - id);
        const size_t block = text.find("__GUID: { \"" + weapon + "\" }");
        ASSERT_NE(block, std::string::npos) << weapon;
        const size_t kind = text.rfind("\nclass_", block);
        ASSERT_NE(kind, std::string::npos);
        EXPECT_EQ(text.substr(kind + 1, text.find(':', kind) - kind - 1), "class_AIWeaponMoritiaMk2Carbine");
        EXPECT_NE(player.find("Weapon_Stowed5: { \"\" }"), std::string::npos) << player;
    }
    EXPECT_NE(text.find("CharacterNames_StringTable:SERGEANT_BRANNOC"), std::string::npos);
}

// F5 during the opening (the view is the overlook's) saves nothing; F5 once the opening
// exchange has handed the view to the player writes a quick save holding the player's
// quick-save members, and F9 loads it back: the run's own save at the end holds the game time
// the quick save had, moved on only by the frames after the load.
TEST_F(GameRunTest, AQuickSaveWaitsForThePlayersViewAndHoldsThePlayer) {
    SampleDataCopy data("quicksave", SampleDataCopy::From::kCompiled);
    const std::string script = m_Home.Path() + "/input.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "1500 keyboard 63 press\n1600 keyboard 63 release\n"
                             "30000 keyboard 63 press\n30100 keyboard 63 release\n"
                             "34000 keyboard 67 press\n34100 keyboard 67 release\n"
                             "35000 keyboard 57 press\n35100 keyboard 57 release\n";
    const RunResult run = Start(data.Path(), {"-m", "lowres", "-l", kSampleLevel}, script,
                                {{"TOLVENAR_SAVE_GAME", "AtTheEnd"}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<fs::path> quick;
    // A save is its state file and its picture, named after the save ("AtTheEnd" is the run's
    // own at the end).
    for (const auto& entry : fs::directory_iterator(User() + "/Saves"))
        if (entry.path().extension() == ".SAV" && entry.path().stem() != "AtTheEnd")
            quick.push_back(entry.path().parent_path() / entry.path().stem());
    ASSERT_EQ(quick.size(), 1u) << run.output;  // the press during the opening saved nothing
    const auto Text = [](const fs::path& path) {
        FileDataRef state = OpenCompressedScript(path.string());
        return state ? std::string(reinterpret_cast<const char*>(state->GetData()), state->GetSize()) : std::string();
    };
    const std::string saved = Text(quick[0]);
    const size_t at = saved.find("__GUID: { \"AIPlayer_0001\" }");
    ASSERT_NE(at, std::string::npos) << quick[0];
    const std::string player = saved.substr(at, saved.find("\nclass_", at) - at);
    EXPECT_NE(player.find("QUICKSAVE_AIPlayer"), std::string::npos) << player;
    for (const char* member : {"m_ViewPitch", "m_ShieldVal", "m_bEvilEyeOn"})
        EXPECT_NE(player.find(member), std::string::npos) << member;
    EXPECT_NE(player.find("Bullet: { \"300\" }"), std::string::npos) << player;
    // The load put the clock back to the quick save's time.
    const auto GameTime = [](const std::string& text) {
        const size_t key = text.find("GameTime: { \"");
        return key == std::string::npos ? -1.0 : std::stod(text.substr(key + 13));
    };
    const double savedTime = GameTime(saved);
    const double endTime = GameTime(Text(User() + "/Saves/AtTheEnd"));
    ASSERT_GT(savedTime, 0.0);
    // Without the load the clock would stand four seconds further on.
    EXPECT_LT(endTime, savedTime + 3.0) << savedTime << " " << endTime;
    std::printf("[ quick save] at %.2f s of game time; the run ended at %.2f s after the load\n", savedTime, endTime);
}

// The player kicked in the program: in this copy the opening's end, as it hands the player the
// view, also runs three kicks of a script (each a blast of 150 at the player, a second and a half
// apart from four seconds on, all within the shield's five seconds before it recharges). F5 between the first and the second quick-saves the shield the first
// left, 1 - 150 / 180 (the blast over the shield's toughness); the second empties the shield and
// the third, on the health, kills. The recording (every other sound of the copy silenced, the
// shield's empty alarm too, which would sound over the third) holds the blast's damage sound at
// each kick, a second and a half apart.
TEST_F(GameRunTest, AKickedPlayersQuickSaveHoldsTheShieldItLostAndEveryKickIsHeard) {
    SampleDataCopy data("playerkicked", SampleDataCopy::From::kCompiled);
    data.SilenceAllButThePlayer();
    data.Replace("OV/Globals/Scripts/Global_SFXPlayer.resources", "PSFXT_SHIELDATZERO: { \"SndPlayerShieldAtZero\" }",
                 "PSFXT_SHIELDATZERO: { \"\" }");
    const std::string viewed = "\"Cinderholt_ShowHUD\" ] }";
    data.Replace("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances", viewed,
                 "\"Cinderholt_ShowHUD\" , \"Kick_1\" , \"Kick_2\" , \"Kick_3\" ] }");
    {
        std::ofstream statics(fs::path(data.Path()) / "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic",
                              std::ios::binary | std::ios::app);
        for (int kick = 1; kick <= 3; ++kick)
            statics << "\nclass_AIA_PhysicsKicker:\n{\n\t__GUID: { \"Kick_" << kick
                    << "\" }\n\tTarget: { \"AIPlayer_0001\" }\n\tOffset:\n\t{\n\t\tx: { \"0\" }\n\t\ty: { \"1\" }\n"
                       "\t\tz: { \"-2\" }\n\t}\n\tForce: { \"150\" }\n\tDelay_Min: { \""
                    << 2.5 + 1.5 * kick << "\" }\n\tDelay_Max: { \"" << 2.5 + 1.5 * kick << "\" }\n}\n";
    }
    // Return leaves the briefing; the view is the player's 2.5 s into the script's clock, so the
    // kicks fall at 6.5, 8 and 9.5 s; F5 (63) at 7 s.
    const std::string script = m_Home.Path() + "/input.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "7000 keyboard 63 press\n7050 keyboard 63 release\n"
                             "11000 keyboard 42 press\n11050 keyboard 42 release\n";
    const std::string capture = m_Home.Path() + "/run.wav";
    const RunResult run = Start(data.Path(), {"-m", "lowres", "-l", kSampleLevel}, script,
                                {{"TOLVENAR_SAVE_GAME", "AtTheEnd"}, {"TOLVENAR_AUDIO_CAPTURE", capture}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto Player = [](const fs::path& path) {
        FileDataRef state = OpenCompressedScript(path.string());
        if (!state) return std::string();
        const std::string text(reinterpret_cast<const char*>(state->GetData()), state->GetSize());
        const size_t at = text.find("__GUID: { \"AIPlayer_0001\" }");
        return at == std::string::npos ? std::string() : text.substr(at, text.find("\nclass_", at) - at);
    };
    std::vector<fs::path> quick;
    for (const auto& entry : fs::directory_iterator(User() + "/Saves"))
        if (entry.path().extension() == ".SAV" && entry.path().stem() != "AtTheEnd")
            quick.push_back(entry.path().parent_path() / entry.path().stem());
    ASSERT_EQ(quick.size(), 1u) << run.output;
    const std::string saved = Player(quick[0]);
    const std::string shield = "m_ShieldVal: { \"";
    const size_t at = saved.find(shield);
    ASSERT_NE(at, std::string::npos) << saved;
    EXPECT_NEAR(std::stod(saved.substr(at + shield.size())), 1.0 - 150.0 / 180.0, 1e-5) << saved;
    const std::string dead = Player(User() + "/Saves/AtTheEnd");
    EXPECT_NE(dead.find("MovementMode: { \"AIMODE_DEAD\" }"), std::string::npos) << dead;
    EXPECT_NE(dead.find("\tHealth: { \"0\" }"), std::string::npos) << dead;

    const std::vector<int16_t> mix = testsupport::WavSamples(capture);
    const std::vector<size_t> blasts = testsupport::SoundStarts(
        mix, testsupport::WavSamples(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Sounds/FX/Player/damage_blast.wav"),
        0, 441, 0, mix.size() / 2);
    ASSERT_EQ(blasts.size(), 3u) << mix.size() / 2 << " frames";
    for (size_t k = 1; k < blasts.size(); ++k)
        EXPECT_NEAR(testsupport::MixSeconds(blasts[k] - blasts[k - 1]), 1.5, 1.0 / 30.0) << k;
    EXPECT_GT(testsupport::MixSeconds(blasts[0]), 6.0);
    EXPECT_LT(testsupport::MixSeconds(blasts[0]), 7.0);
}

// The player walks, jumps, fires and throws in the program, and is heard doing it: once the view
// is its own (the opening exchange has handed it over by 13 s of the script's clock, which a
// scripted run moves with the frames), forward is held for three seconds and then the player
// jumps from standing; it takes the carbine by its key, holds fire for a second and taps the
// grenade key. The save at the end has it the run speed's three seconds along its heading
// (turned south in this copy, over open ground) and standing again, its drop pod long burst,
// and the carbine's magazine down by the shots. The copy's other sounds are silenced (bar the
// crate's splinter at four seconds of game time, the clock the pod's keys are read on), so the
// recording holds the player's alone: the pod's burst as its key curve ends, a footstep at
// every stride walked, the take-off and the landing, the carbine's shots eleven a second and its
// tail-off, the thrown grenade and its explosion five seconds later.
TEST_F(GameRunTest, ThePlayerWalksWhereItFacesAndStandsAgainAfterAJump) {
    SampleDataCopy data("playerwalk", SampleDataCopy::From::kCompiled);
    data.SilenceAllButThePlayer();
    const fs::path scripts = fs::path(data.Path()) / "OV/Level_Cinderholt/Scripts";
    std::string instances = ReadText(scripts / "Level_Cinderholt.instances");
    const size_t player = instances.find("__GUID: { \"AIPlayer_0001\" }");
    ASSERT_NE(player, std::string::npos);
    const std::string heading = "Heading: { \"90\" }";
    const size_t turn = instances.find(heading, player);
    ASSERT_NE(turn, std::string::npos);
    instances.replace(turn, heading.size(), "Heading: { \"180\" }");
    std::ofstream(scripts / "Level_Cinderholt.instances", std::ios::binary | std::ios::trunc) << instances;
    const Vec3 start = ScriptPoint(instances, "AIPlayer_0001", "Position");

    // Keys: W 17, space 57, the carbine's weapon key 7 (the sixth), G 34; the left mouse button
    // fires. The last event (shift, 42) ends the run.
    const std::string script = m_Home.Path() + "/input.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "13000 keyboard 17 press\n16000 keyboard 17 release\n"
                             "16600 keyboard 57 press\n16700 keyboard 57 release\n"
                             "17800 keyboard 7 press\n17850 keyboard 7 release\n"
                             "20000 mouse 0 press\n21000 mouse 0 release\n"
                             "22500 keyboard 34 press\n22550 keyboard 34 release\n"
                             "29000 keyboard 42 press\n29050 keyboard 42 release\n";
    const std::string capture = m_Home.Path() + "/run.wav";
    std::string text;
    const std::string saved = PlayAndSavePlayer(data.Path(), script, capture, text);
    ASSERT_FALSE(saved.empty());
    const Vec3 end = ScriptPoint(saved, "AIPlayer_0001", "Position");
    // Heading 180: forward is -z. Three seconds at the run speed, the lag taking at the start
    // what it gives back at the end; the ridge's slopes shorten the horizontal a little.
    const float runSpeed = 5.0f;
    EXPECT_NEAR(start.z - end.z, 3.0f * runSpeed, 0.1f * 3.0f * runSpeed) << saved;
    EXPECT_NEAR(end.x, start.x, 0.3f) << saved;
    EXPECT_NE(saved.find("m_bDropping: { \"0\" }"), std::string::npos) << saved;
    EXPECT_NE(saved.find("StartInDropPod: { \"0\" }"), std::string::npos) << saved;
    std::printf("[ walk     ] from (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f)\n", start.x, start.y, start.z, end.x, end.y,
                end.z);

    using testsupport::MixFrame;
    using testsupport::MixSeconds;
    using testsupport::SoundStarts;
    const std::vector<int16_t> mix = testsupport::WavSamples(capture);
    ASSERT_GT(mix.size(), 2 * MixFrame(28.0)) << "the recording is too short: " << mix.size() / 2 << " frames";
    const size_t all = mix.size() / 2;
    const auto sound = [](const std::string& file) {
        return testsupport::WavSamples(std::string(ENGINE_SOURCE_DIR) + "/data/OV/" + file);
    };
    const std::string own = "Globals/Sounds/FX/Player/", weapons = "Globals/Sounds/FX/Weapons/";
    constexpr size_t kSpan = 441;            // 10 ms of a sound is enough to know it
    constexpr double kFrame = 1.0 / 30.0;    // the longest frame of the run
    const auto seconds = [](const std::vector<size_t>& frames) {
        std::vector<double> out;
        for (size_t f : frames) out.push_back(MixSeconds(f));
        return out;
    };

    // The pod bursts as its key curve ends (its last key at 3.5 s of game time), half a second
    // before the crate by the smithy splinters (at 4 s).
    const std::vector<size_t> burst = SoundStarts(mix, sound(own + "drop_pod_burst.wav"), 0, kSpan, 0, all);
    const std::vector<size_t> splinter =
        SoundStarts(mix, sound("Level_Cinderholt/Sounds/FX/crate_splinter.wav"), 0, kSpan, 0, all);
    ASSERT_EQ(burst.size(), 1u) << ::testing::PrintToString(seconds(burst));
    ASSERT_EQ(splinter.size(), 1u) << ::testing::PrintToString(seconds(splinter));
    EXPECT_NEAR(MixSeconds(splinter[0]) - MixSeconds(burst[0]), 0.5, kFrame);

    // A footstep at every stride walked (a third of the run speed): as many as the strides in
    // the way walked, a third of a second apart at full speed; then the take-off and one landing.
    const std::vector<size_t> takeoff = SoundStarts(mix, sound(own + "jump_takeoff.wav"), 0, kSpan, 0, all);
    const std::vector<size_t> landing = SoundStarts(mix, sound(own + "jump_land.wav"), 0, kSpan, 0, all);
    ASSERT_EQ(takeoff.size(), 1u) << ::testing::PrintToString(seconds(takeoff));
    ASSERT_EQ(landing.size(), 1u) << ::testing::PrintToString(seconds(landing));
    EXPECT_GT(landing[0], takeoff[0]);
    EXPECT_LT(MixSeconds(landing[0] - takeoff[0]), 1.5);
    std::vector<size_t> steps;
    for (const char* step : {"step_rock_a.wav", "step_rock_b.wav", "step_ash_a.wav", "step_ash_b.wav"})
        for (size_t f : SoundStarts(mix, sound(own + step), 0, kSpan, 0, takeoff[0])) steps.push_back(f);
    std::sort(steps.begin(), steps.end());
    const float stride = runSpeed / 3.0f;
    const float walked = std::hypot(end.x - start.x, end.z - start.z);
    EXPECT_NEAR(double(steps.size()), std::floor(walked / stride), 1.0) << ::testing::PrintToString(seconds(steps));
    for (size_t i = 2; i + 2 < steps.size(); ++i)
        EXPECT_NEAR(MixSeconds(steps[i + 1] - steps[i]), stride / runSpeed, kFrame) << i;

    // The carbine's shots: 11 a second from the press, each within a frame of its time, the
    // magazine down by as many, and the tail-off once fire is let go. A shot lasts longer than
    // the time between two, so it is known past the previous one's end.
    const std::vector<int16_t> shot = sound(weapons + "carbine_shot_primary.wav");
    const std::vector<size_t> shots = SoundStarts(mix, shot, shot.size() / 3, kSpan, landing[0], all);
    ASSERT_GE(shots.size(), 11u) << ::testing::PrintToString(seconds(shots));
    EXPECT_LE(shots.size(), 12u) << ::testing::PrintToString(seconds(shots));
    for (size_t k = 0; k < shots.size(); ++k)
        EXPECT_NEAR(MixSeconds(shots[k] - shots[0]), double(k) / 11.0, kFrame) << k;
    const std::vector<int16_t> tailoff = sound(weapons + "carbine_tailoff_primary.wav");
    const std::vector<size_t> tail = SoundStarts(mix, tailoff, shot.size(), kSpan, shots[0], all);
    ASSERT_EQ(tail.size(), 1u) << ::testing::PrintToString(seconds(tail));
    EXPECT_GT(tail[0], shots.back());
    EXPECT_LT(MixSeconds(tail[0] - shots.back()), 0.2);
    const std::string inHand = "Weapon_Active: { \"";
    const size_t held = saved.find(inHand);
    ASSERT_NE(held, std::string::npos);
    const size_t id = held + inHand.size();
    const std::string carbine = saved.substr(id, saved.find('"', id) - id);
    const size_t block = text.find("__GUID: { \"" + carbine + "\" }");
    ASSERT_NE(block, std::string::npos) << carbine;
    const std::string weapon = text.substr(block, text.find("\nclass_", block) - block);
    ASSERT_NE(weapon.find("AIModel_MoritiaMk2Carbine"), std::string::npos) << weapon;
    // It came to hand with a full magazine of 150.
    EXPECT_NE(weapon.find("AmmoBullet: { \"" + std::to_string(150 - shots.size()) + "\" }"), std::string::npos)
        << weapon;

    // The thrown grenade, heard in flight (past the throw's own sound, which starts with it) in
    // one of the two whooshes its throw picks from, and its explosion five seconds on (its fuse
    // is looked at every tenth of a second).
    const size_t past = MixFrame(0.3);
    std::vector<size_t> thrown;
    for (const char* variant : {"hand_grenade_flight.wav", "hand_grenade_flight_whistle.wav"}) {
        const std::vector<int16_t> flight = sound(weapons + variant);
        ASSERT_GT(flight.size(), past + kSpan) << variant;
        for (size_t start : SoundStarts(mix, flight, past, kSpan, tail[0], all)) thrown.push_back(start);
    }
    const std::vector<size_t> blast = SoundStarts(mix, sound(weapons + "hand_grenade_explode.wav"), 0, kSpan, tail[0], all);
    ASSERT_EQ(thrown.size(), 1u) << ::testing::PrintToString(seconds(thrown));
    ASSERT_EQ(blast.size(), 1u) << ::testing::PrintToString(seconds(blast));
    const double fuse = MixSeconds(blast[0] - thrown[0]);
    EXPECT_GE(fuse, 5.0 - kFrame);
    EXPECT_LE(fuse, 5.1 + kFrame);
    std::printf("[ heard    ] pod burst %.3f s, %zu steps, landing %.3f s, %zu shots from %.3f s, grenade %.3f s, "
                "blast %.3f s later\n",
                MixSeconds(burst[0]), steps.size(), MixSeconds(landing[0]), shots.size(), MixSeconds(shots[0]),
                MixSeconds(thrown[0]), fuse);
}

// The ladder up to the shaft's cage: the player, set on the shaft floor before the door's edge
// of the cage and facing the ladder, walks into it and climbs while forward is held, at half
// the speed it runs (in the shaft's ash, where it wades), and hangs where it let go. The save holds it on the ladder, on the line half a
// unit before the rungs' box; the capture holds a ladder step at every 0.8 climbed.
TEST_F(GameRunTest, ThePlayerWalksOntoTheShaftLadderAndClimbsWhileForwardIsHeld) {
    SampleDataCopy data("playerladder", SampleDataCopy::From::kCompiled);
    data.SilenceAllButThePlayer();
    const std::string instances = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
    data.Replace(instances,
                 "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"16\" }\n\t\ty: { \"0\" }\n\t\tz: { \"30\" }\n"
                 "\t}\n\tAngle:\n\t{\n\t\tHeading: { \"90\" }",
                 "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"70\" }\n\t\ty: { \"-29.9\" }\n\t\tz: { \"69.9\" }\n"
                 "\t}\n\tAngle:\n\t{\n\t\tHeading: { \"0\" }");
    data.Replace(instances, "StartInDropPod: { \"1\" }", "StartInDropPod: { \"0\" }");
    const std::string text = ReadText(fs::path(data.Path()) / instances);
    ASSERT_NE(text.find("Heading: { \"0\" }"), std::string::npos);
    const Vec3 start = ScriptPoint(text, "AIPlayer_0001", "Position");

    // W (17) held four seconds once the view is the player's; shift (42) ends the run.
    const std::string script = m_Home.Path() + "/input.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "13000 keyboard 17 press\n17000 keyboard 17 release\n"
                             "19000 keyboard 42 press\n19050 keyboard 42 release\n";
    const std::string capture = m_Home.Path() + "/run.wav";
    std::string saves;
    const std::string saved = PlayAndSavePlayer(data.Path(), script, capture, saves);
    ASSERT_FALSE(saved.empty());
    const Vec3 end = ScriptPoint(saved, "AIPlayer_0001", "Position");
    EXPECT_NE(saved.find("m_pLadder: { \"Cinderholt_ShaftLadder\" }"), std::string::npos) << saved;
    // The box's face (angle 0: facing -z) is its least z, 72.1; the line is half a unit before it.
    EXPECT_NEAR(end.x, 70.0f, 0.05f) << saved;
    EXPECT_NEAR(end.z, 71.6f, 0.05f) << saved;
    // Four seconds of forward, less the few tenths walked to the rungs, up from the shaft floor
    // at the line (-30). The ladder's foot stands in the ash drifted down the shaft, where the
    // player moves at six tenths of its speed (the level's wade box, up to -18): the climb's 2.5
    // a second is 1.5 there.
    constexpr float kClimbRate = 2.5f * 0.6f;
    const float climbed = end.y + 30.0f;
    EXPECT_GT(climbed, kClimbRate * 3.0f) << saved;
    EXPECT_LT(climbed, kClimbRate * 4.0f + 0.2f) << saved;
    std::printf("[ ladder   ] from (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f), %.2f climbed\n", start.x, start.y,
                start.z, end.x, end.y, end.z, climbed);

    using testsupport::MixSeconds;
    using testsupport::SoundStarts;
    const std::vector<int16_t> mix = testsupport::WavSamples(capture);
    const size_t all = mix.size() / 2;
    const auto sound = [](const std::string& file) {
        return testsupport::WavSamples(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Sounds/FX/Player/" + file);
    };
    // A clack is a dying tone, so its later periods match its start at a lower gain: starts
    // within its length (0.1 s) of the one before are that one.
    std::vector<size_t> starts, steps;
    for (const char* step : {"ladder_step_left.wav", "ladder_step_right.wav"})
        for (size_t f : SoundStarts(mix, sound(step), 0, 441, 0, all)) starts.push_back(f);
    std::sort(starts.begin(), starts.end());
    for (size_t f : starts)
        if (steps.empty() || MixSeconds(f - steps.back()) > 0.1) steps.push_back(f);
    // The mine shaft's own sounds (its pump engine, heard only inside) may cover a step or two
    // where they sound with it; every step heard keeps the climb's pace, 0.8 / 1.5 s apart.
    std::vector<double> heard;
    for (size_t f : steps) heard.push_back(MixSeconds(f));
    const double strides = std::floor(climbed / 0.8f);
    EXPECT_GE(double(steps.size()), strides - 3.0) << ::testing::PrintToString(heard);
    EXPECT_LE(double(steps.size()), strides + 1.0) << ::testing::PrintToString(heard);
    for (size_t i = 1; i + 1 < steps.size(); ++i) {
        const double apart = MixSeconds(steps[i + 1] - steps[i]);
        const double stride = 0.8 / kClimbRate;
        EXPECT_NEAR(apart / stride, std::round(apart / stride), 0.11) << ::testing::PrintToString(heard);
    }
}

// The marauder landed on its drop field, on EGL. A camera placed east of the landing point looks
// at it from the start (the view is the camera's, not the rider's, whose eyes face away from the
// craft once out), without the HUD. F12 pictures the field as the flight begins, the craft far
// off, and again a second and a half after the craft has sunk onto its landing point (before the
// drop's end fades the view); the run's save then holds it landed. What changed between the two
// pictures is the craft: it lies on the craft's place as the save puts it, fills much of that
// place, and reaches down to the ground.
TEST_F(GameRunTest, OnEglTheMarauderStandsLandedOnItsField) {
    SampleDataCopy data("marauderpicture", SampleDataCopy::From::kCompiled);
    const fs::path level = fs::path(data.Path()) / "OV/Level_Velloran";
    // The camera east of the landing point, looking at the craft's middle as it stands there.
    const Vec3 eye{20.0f, 4.0f, -2.0f}, look{0.0f, 1.5f, -12.0f};
    const Vec3 along = look - eye;
    const float heading = std::atan2(along.x, along.z) * 57.29578f;
    const float pitch = -std::asin(along.y / Vec3Length(along)) * 57.29578f;
    std::string instances = ReadText(level / "Scripts/Level_Velloran.instances");
    instances += "\nclass_AICamera:\n{\n\t__GUID: { \"Velloran_Watch\" }\n\tPosition:\n\t{\n\t\tx: { \"20\" }\n"
                 "\t\ty: { \"4\" }\n\t\tz: { \"-2\" }\n\t}\n\tAngle:\n\t{\n\t\tHeading: { \"" +
                 std::to_string(heading) + "\" }\n\t\tPitch: { \"" + std::to_string(pitch) + "\" }\n\t}\n}\n";
    std::ofstream(level / "Scripts/Level_Velloran.instances", std::ios::binary | std::ios::trunc) << instances;
    std::string statics = ReadText(level / "Scripts/Level_Velloran.instancesstatic");
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = statics.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        statics.replace(at, from.size(), to);
    };
    replace("__GUID: { \"Velloran_ViewFromPlayer\" }\n\tEntity: { \"AIPlayer_0001\" }",
            "__GUID: { \"Velloran_ViewFromPlayer\" }\n\tEntity: { \"Velloran_Watch\" }");
    replace("__GUID: { \"Velloran_ShowHUD\" }\n\tShow: { \"1\" }", "__GUID: { \"Velloran_ShowHUD\" }\n\tShow: { \"0\" }");
    if (HasFatalFailure()) return;
    std::ofstream(level / "Scripts/Level_Velloran.instancesstatic", std::ios::binary | std::ios::trunc) << statics;

    const std::string script = m_Home.Path() + "/input.txt";
    // Return leaves the briefing; the second picture waits for the craft on its landing point.
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "1000 keyboard 88 press\n1200 keyboard 88 release\n"
                             "1500 wait near Velloran_Marauder 0 -12 0.2 within 120000\n"
                             "3000 keyboard 88 press\n3200 keyboard 88 release\n"
                             "3500 keyboard 1 press\n3600 keyboard 1 release\n";
    Background game(
        data.Path(),
        {"TOLVENAR_GFX=egl", "TOLVENAR_AUDIO=headless", "TOLVENAR_DATA_ROOT=" + data.Path(),
         "TOLVENAR_DOCUMENTS=" + Docs(), "TOLVENAR_RUNTIME_DIR=" + m_Home.Path() + "/run",
         "HOME=" + m_Home.Path() + "/home", "TOLVENAR_GFX_CONFIG=" + m_Home.Path() + "/gfx.cfg",
         "TOLVENAR_INPUT_SCRIPT=" + script, "TOLVENAR_SAVE_GAME=Landed"},
        "-m lowres -l Level_Velloran");
    const bool ended = game.WaitFor("Shut-down: ", 600);
    if (!ended && game.Output().find("Graphics: ") != std::string::npos && !RunInCi())
        GTEST_SKIP() << "no OpenGL on EGL here: " << game.Output();
    ASSERT_TRUE(ended) << game.Output();
    EXPECT_EQ(game.Stop(0, 30), 0) << game.Output();
    std::vector<std::string> files;
    for (size_t at = 0; (at = game.Output().find("Screenshot: ", at)) != std::string::npos; ++at)
        files.push_back(game.Output().substr(at + 12, game.Output().find(" (game time ", at) - at - 12));
    ASSERT_EQ(files.size(), 2u) << game.Output();

    // Where the save has the craft: landed, at its place and heading.
    FileDataRef state = OpenCompressedScript(User() + "/Saves/Landed");
    ASSERT_TRUE(state);
    const std::string saved(reinterpret_cast<const char*>(state->GetData()), state->GetSize());
    state.Reset();
    const size_t craft = saved.find("__GUID: { \"Velloran_Marauder\" }");
    ASSERT_NE(craft, std::string::npos);
    const std::string block = saved.substr(craft, saved.find("\nclass_", craft) - craft);
    EXPECT_NE(block.find("m_FVSpecialMode: { \"AIFVSM_OLDLANDED\" }"), std::string::npos) << block.substr(0, 600);
    const Vec3 at = ScriptPoint(saved, "Velloran_Marauder", "Position");
    const size_t headingAt = block.find("Heading: { \"");
    ASSERT_NE(headingAt, std::string::npos);
    const float craftHeading = std::stof(block.substr(headingAt + 12)) * 0.017453292f;
    EXPECT_NEAR(at.y, 0.22f, 0.05f) << "resting on the ash";

    Matrix44 world = MatrixRotationYawPitchRoll(heading * 0.017453292f, pitch * 0.017453292f, 0.0f);
    world.m[3][0] = eye.x;
    world.m[3][1] = eye.y;
    world.m[3][2] = eye.z;
    Matrix44 viewMatrix;
    ASSERT_TRUE(MatrixInverse(viewMatrix, nullptr, world));
    const Matrix44 viewProjection =
        viewMatrix * MatrixPerspectiveFovLH(GameView::kFieldOfView, 4.0f / 3.0f, GameView::kNearPlane,
                                            GameView::kDefaultFarPlane);
    testsupport::Picture before, after;
    ASSERT_TRUE(testsupport::ReadPng(files[0], before));
    ASSERT_TRUE(testsupport::ReadPng(files[1], after));
    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.height, after.height);
    auto project = [&](const Vec3& p) {
        const Vec3 q = Vec3TransformCoord(p, viewProjection);
        return Vec3{(q.x + 1.0f) * 0.5f * float(after.width), (1.0f - q.y) * 0.5f * float(after.height), 0.0f};
    };
    // The craft's extent in its own frame: wing tip to wing tip, floor to cockpit, ramp to nose
    // (scripts/make_models.cpp).
    const Vec3 low{-5.0f, 0.0f, -11.0f}, high{5.0f, 3.9f, 5.6f};
    const float c = std::cos(craftHeading), s = std::sin(craftHeading);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int k = 0; k < 8; ++k) {
        const Vec3 local{k & 1 ? high.x : low.x, k & 2 ? high.y : low.y, k & 4 ? high.z : low.z};
        const Vec3 p = project(at + Vec3{local.x * c + local.z * s, local.y, -local.x * s + local.z * c});
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // A unit above the ground under the craft's middle.
    const float unitUpRow = project(Vec3{at.x, 1.0f, at.z}).y;
    const float margin = 0.03f * float(after.width);
    size_t changed = 0, inside = 0, onPlace = 0;
    float lowest = -1.0f;
    for (uint32_t y = 0; y < after.height; ++y)
        for (uint32_t x = 0; x < after.width; ++x) {
            const uint8_t *p = after.At(x, y), *q = before.At(x, y);
            if (std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])}) <= 12) continue;
            ++changed;
            if (x + margin >= x0 && x <= x1 + margin && y + margin >= y0 && y <= y1 + margin) ++inside;
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1) {
                ++onPlace;
                lowest = std::max(lowest, float(y));
            }
        }
    const double area = double(x1 - x0) * double(y1 - y0);
    std::printf("[ marauder] landed at (%.2f, %.2f, %.2f) heading %.1f; place %.0f..%.0f x %.0f..%.0f; %zu changed, "
                "%.1f %% on the place, %.1f %% of it changed; lowest changed row %.0f, a unit up %.0f\n",
                at.x, at.y, at.z, craftHeading * 57.29578f, x0, x1, y0, y1, changed,
                changed ? 100.0 * double(inside) / double(changed) : 0.0,
                area > 0 ? 100.0 * double(onPlace) / area : 0.0, lowest, unitUpRow);
    EXPECT_GT(changed, 1000u);
    EXPECT_GE(double(inside), 0.9 * double(changed));
    EXPECT_GE(double(onPlace), 0.2 * area);
    // Drawn down to within a unit of the ground: not hovering over it.
    EXPECT_GT(lowest, unitUpRow);
}

namespace {

// The sample installation's global scripts, as one text.
std::string GlobalScripts() {
    std::string text;
    for (const auto& entry :
         fs::directory_iterator(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Scripts"))
        if (entry.path().extension() == ".resources") text += ReadText(entry.path()) + "\n";
    return text;
}

// The object's block of a script text; empty when the text has no object of that name.
std::string ObjectBlock(const std::string& text, const std::string& name) {
    const size_t at = text.find("__GUID: { \"" + name + "\" }");
    return at == std::string::npos ? std::string()
                                   : text.substr(at, text.find("\nclass_", at) - at);
}

// The text of a property of the object's block ("" when it has none).
std::string PropertyText(const std::string& block, const std::string& property) {
    const std::string key = "\t" + property + ": { \"";
    const size_t at = block.find(key);
    if (at == std::string::npos) return {};
    const size_t from = at + key.size();
    return block.substr(from, block.find('"', from) - from);
}

// The files below data/OV/ of the sound an effect resource names for a role, followed through
// the scripts: the sound's own file, or each variant's of a randomised sound.
std::vector<std::string> RoleFiles(const std::string& scripts, const std::string& resource,
                                   const std::string& role) {
    std::vector<std::string> files;
    const std::string sound = PropertyText(ObjectBlock(scripts, resource), role);
    const std::string block = ObjectBlock(scripts, sound);
    std::vector<std::string> sounds;
    const std::string list = "Sounds: { [";
    if (const size_t at = block.find(list); at != std::string::npos) {
        const std::string names = block.substr(at, block.find(']', at) - at);
        for (size_t q = names.find('"'); q != std::string::npos;
             q = names.find('"', names.find('"', q + 1) + 1))
            sounds.push_back(names.substr(q + 1, names.find('"', q + 1) - q - 1));
    } else if (!sound.empty()) {
        sounds.push_back(sound);
    }
    for (const std::string& name : sounds) {
        std::string file = PropertyText(ObjectBlock(scripts, name), "Filename");
        for (size_t s = file.find("\\\\"); s != std::string::npos; s = file.find("\\\\", s))
            file.replace(s, 2, "/");
        if (file.rfind("OV/", 0) == 0) files.push_back(file.substr(3));
    }
    return files;
}

}  // namespace

// The effect resources heard at their events in the program: the player's view once its own, it
// jumps from standing (its take-off and landing, the player's resource), takes the carbine and
// fires, takes the sighted rifle and fires (each weapon's shot and tail-off, from its own
// resource), then holds the grenade key two seconds and lets go (the count-down it speaks in the
// hand and the throw, the grenade's resource, the throw in either of its randomised variants).
// Every sound looked for is the one the effect resource names, followed through the sample's
// scripts.
TEST_F(GameRunTest, EachEffectResourceIsHeardAtItsEntitysEvents) {
    SampleDataCopy data("effectsheard", SampleDataCopy::From::kCompiled);
    data.SilenceAllButThePlayer();
    // The sight rifle carried from the start as well (the sample leaves it on the overlook).
    data.SetPlayerStartWeapons("AIWT_MORITIA_MK2_CARBINE", "AIWT_MORITIA_MK2_ZOOM");
    // Keys: space 57, the carbine's weapon key 7 (type 5), the sighted rifle's 6 (type 4), G 34;
    // the left mouse button fires. The last event (shift, 42) ends the run.
    const std::string script = m_Home.Path() + "/input.txt";
    std::ofstream(script) << "600 keyboard 28 press\n650 keyboard 28 release\n"
                             "13500 keyboard 57 press\n13600 keyboard 57 release\n"
                             "15000 keyboard 7 press\n15050 keyboard 7 release\n"
                             "17000 mouse 0 press\n17600 mouse 0 release\n"
                             "19000 keyboard 6 press\n19050 keyboard 6 release\n"
                             "21500 mouse 0 press\n22100 mouse 0 release\n"
                             "23500 keyboard 34 press\n25500 keyboard 34 release\n"
                             "33000 keyboard 42 press\n33050 keyboard 42 release\n";
    const std::string capture = m_Home.Path() + "/run.wav";
    std::string state;
    ASSERT_FALSE(PlayAndSavePlayer(data.Path(), script, capture, state).empty());

    using testsupport::MixSeconds;
    using testsupport::SoundStarts;
    const std::vector<int16_t> mix = testsupport::WavSamples(capture);
    const size_t all = mix.size() / 2;
    constexpr size_t kSpan = 441;
    const std::string scripts = GlobalScripts();
    const auto heard = [&](const std::string& resource, const std::string& role, size_t skip,
                           size_t from) {
        const std::vector<std::string> files = RoleFiles(scripts, resource, role);
        EXPECT_FALSE(files.empty()) << resource << " names no sound for " << role;
        std::vector<size_t> starts;
        for (const std::string& file : files) {
            const std::vector<int16_t> sound =
                testsupport::WavSamples(std::string(ENGINE_SOURCE_DIR) + "/data/OV/" + file);
            if (sound.size() < skip + kSpan) {
                ADD_FAILURE() << file << " is too short";
                continue;
            }
            for (size_t at : SoundStarts(mix, sound, skip, kSpan, from, all)) starts.push_back(at);
        }
        std::sort(starts.begin(), starts.end());
        std::printf("[ heard    ] %s %s: %zu, first at %.3f s\n", resource.c_str(), role.c_str(),
                    starts.size(), starts.empty() ? -1.0 : MixSeconds(starts[0]));
        return starts;
    };

    // A tail-off starts as the last shot still sounds: it is known past the shot's length.
    const auto length = [&](const std::string& resource, const std::string& role) {
        const std::vector<std::string> files = RoleFiles(scripts, resource, role);
        return files.empty() ? size_t(0)
                             : testsupport::WavSamples(std::string(ENGINE_SOURCE_DIR) +
                                                       "/data/OV/" + files[0])
                                   .size();
    };

    const std::vector<size_t> takeoff =
        heard("AIResourceObjectSFXPlayer", "PSFXT_JUMPTAKEOFF", 0, 0);
    ASSERT_EQ(takeoff.size(), 1u);
    const std::vector<size_t> landing =
        heard("AIResourceObjectSFXPlayer", "PSFXT_JUMPLAND", 0, takeoff[0]);
    ASSERT_GE(landing.size(), 1u);

    const std::vector<size_t> carbine =
        heard("AIResourceObjectSFXMoritiaMk2Carbine", "SoundShotPrimary", 0, landing[0]);
    ASSERT_GE(carbine.size(), 2u);
    const std::vector<size_t> carbineTail =
        heard("AIResourceObjectSFXMoritiaMk2Carbine", "SoundTailoffPrimary",
              length("AIResourceObjectSFXMoritiaMk2Carbine", "SoundShotPrimary"), carbine[0]);
    ASSERT_EQ(carbineTail.size(), 1u);
    EXPECT_GT(carbineTail[0], carbine.back());

    const std::vector<size_t> rifle =
        heard("AIResourceObjectSFXMoritiaMk2Zoom", "SoundShotPrimary", 0, carbineTail[0]);
    ASSERT_GE(rifle.size(), 2u);
    const std::vector<size_t> rifleTail =
        heard("AIResourceObjectSFXMoritiaMk2Zoom", "SoundTailoffPrimary",
              length("AIResourceObjectSFXMoritiaMk2Zoom", "SoundShotPrimary"), rifle[0]);
    ASSERT_EQ(rifleTail.size(), 1u);
    EXPECT_GT(rifleTail[0], rifle.back());

    const std::vector<size_t> countdown =
        heard("AIResourceObjectSFXHandGrenade", "SoundInHand", 0, rifleTail[0]);
    ASSERT_EQ(countdown.size(), 1u);
    // Past the throw's own first moments, which other sounds of the throw share.
    const std::vector<size_t> thrown = heard("AIResourceObjectSFXHandGrenade", "SoundThrown",
                                             testsupport::MixFrame(0.3), countdown[0]);
    ASSERT_EQ(thrown.size(), 1u);
    // The key let go two seconds after it went down, the count-down begun as the grenade came up.
    EXPECT_GT(MixSeconds(thrown[0] - countdown[0]), 1.0);
    EXPECT_LT(MixSeconds(thrown[0] - countdown[0]), 2.5);
}
