// What a user meets when starting the game: the exit status and the one line that says why the
// program stopped, for the command line, the display mode, the single-instance lock and the
// user's folders. Each case starts the real executable on a copy of the sample installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/entry/GameProcess.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The sample installation, copied once for this program: a run writes into its installation
// (compiled terrain, settings) and the source tree must not change.
const std::string& SampleData() {
    static SampleDataCopy copy("exitdata", SampleDataCopy::From::kCompiled);
    return copy.Path();
}

// One start of the game: its own home, documents, runtime folder and, when given, graphics
// configuration.
struct Start {
    explicit Start(const std::string& prefix) : folder(prefix) {
        fs::create_directories(Home());
        env = {{"HOME", Home()},
               {"TOLVENAR_DATA_ROOT", SampleData()},
               {"TOLVENAR_DOCUMENTS", Docs()},
               {"TOLVENAR_RUNTIME_DIR", folder.Path() + "/run"},
               {"TOLVENAR_GFX_CONFIG", ""},
               {"TOLVENAR_INPUT_SCRIPT", ""}};
    }
    std::string Home() const { return folder.Path() + "/home"; }
    std::string Docs() const { return folder.Path() + "/Documents"; }
    std::string UserFolder() const { return Docs() + "/Tolvenar/OVS"; }
    // A file below the start's folder; '/' separated.
    std::string Write(const std::string& relative, const std::string& text) const {
        const fs::path path = folder.Path() + "/" + relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    void Set(const std::string& name, const std::string& value) {
        for (auto& entry : env)
            if (entry.first == name) entry.second = value;
    }
    GameRun Run(const std::vector<std::string>& arguments) const {
        return RunGameProcess(SampleData(), arguments, env);
    }

    TempFolder folder;
    std::vector<std::pair<std::string, std::string>> env;
};

std::string SettingsAsking(int width, int height) {
    return "class_Settings:\n{\n\t__GUID: { \"GlobalSettings\" }\n\tGraphics:\n\t{\n"
           "\t\tScreenXRes: { \"" +
           std::to_string(width) + "\" }\n\t\tScreenYRes: { \"" + std::to_string(height) +
           "\" }\n\t}\n}\n";
}

}  // namespace

TEST(ExitStatusTest, EachFailureIsSaidOnceAndEndsWithStatusOne) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::function<void(Start&)> prepare;  // may be empty
        int exitCode;
        std::string line;  // said exactly once; empty: no error line at all
    };
    const std::string lowresMissing =
        "[Display mode] No display mode matches 640x480 at 70 Hz in X8R8G8B8 (asked by -m "
        "lowres); the adapter offers 800x600 X8R8G8B8 at 60 Hz; 1024x768 X8R8G8B8 at 60, 75 Hz";
    const Case cases[] = {
        // The README's examples run as written on the default headless adapter.
        {"the menus", {}, nullptr, 0, ""},
        {"a level", {"-l", "Level_Cinderholt"}, nullptr, 0, ""},
        {"the low-resolution level",
         {"-m", "lowres", "-l", "Level_Cinderholt", "-skipmov"},
         nullptr,
         0,
         ""},
        {"the high-resolution menus", {"-m", "hires"}, nullptr, 0, ""},
        // No display mode: named with what there is.
        {"a forced mode the adapter lacks",
         {"-m", "lowres"},
         [](Start& s) {
             s.Set("TOLVENAR_GFX_CONFIG",
                   s.Write("gfx.cfg",
                           "adapter 1234 1 2.0 Small Adapter\nmode 800 600 60 X8R8G8B8\n"
                           "mode 1024 768 60 X8R8G8B8\nmode 1024 768 75 X8R8G8B8\n"));
         },
         1,
         lowresMissing},
        {"a settings mode the adapter lacks",
         {},
         [](Start& s) {
             s.Write("Documents/Tolvenar/OVS/Settings/global.settings", SettingsAsking(1600, 1200));
         },
         1,
         // The line names the settings file the mode came from.
         "/Tolvenar/OVS/Settings/global.settings); the adapter offers 640x480 X8R8G8B8 at 60, 70, "
         "75 Hz; 800x600 X8R8G8B8 at 60, 70, 75 Hz"},
        // No installation where the game looks: said with the place, whether named or current.
        {"an installation folder without the game",
         {},
         [](Start& s) { s.Set("TOLVENAR_DATA_ROOT", s.folder.Path() + "/home"); },
         1,
         "[Installation] No installation of the game was found in "},
        // Graphics asked for a display that cannot be had: said, not played unseen.
        {"a display that cannot be reached",
         {"-l", "Level_Cinderholt"},
         [](Start& s) {
             s.env.insert(s.env.end(), {{"DISPLAY", ":987"}, {"WAYLAND_DISPLAY", ""}, {"TOLVENAR_GFX", ""},
                                        {"SDL_VIDEODRIVER", ""}, {"TOLVENAR_AUDIO", "headless"}});
         },
         1,
         "Graphics: the game window could not be opened: no display could be reached (DISPLAY=\":987\", "
         "WAYLAND_DISPLAY not set)"},
        {"graphics in a window without a display",
         {"-l", "Level_Cinderholt"},
         [](Start& s) {
             s.env.insert(s.env.end(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"TOLVENAR_GFX", "gl"},
                                        {"SDL_VIDEODRIVER", ""}, {"TOLVENAR_AUDIO", "headless"}});
         },
         1,
         "Graphics: the game window could not be opened: no display could be reached (DISPLAY not set, "
         "WAYLAND_DISPLAY not set)"},
        // The command line keeps its words.
        {"an unknown level",
         {"-l", "Level_Nowhere"},
         nullptr,
         1,
         "[ERROR: Command line level load] \"Level_Nowhere\" is not a valid level name"},
        {"a level name holding a blank",
         {"-l", "Level Cinderholt"},
         nullptr,
         1,
         "\"Level Cinderholt\" is not a valid level name"},
        {"a level name outside ASCII",
         {"-l", "Level_\xC3\x96lm\xC3\xBC"},
         nullptr,
         1,
         "\"Level_\xC3\x96lm\xC3\xBC\" is not a valid level name"},
        {"-l without its level",
         {"-l"},
         nullptr,
         1,
         "[Command line] The option -l needs a level name; usage: -l <level>"},
        {"-l followed by another option",
         {"-l", "-skipmov"},
         nullptr,
         1,
         "The option -l needs a level name"},
        // A save asked for that cannot be had ends the run, whatever the reason.
        {"a save that does not exist",
         {},
         [](Start& s) {
             s.env.push_back({"TOLVENAR_LOAD_GAME", "Nowhere"});
         },
         1,
         "[Failed to load saved game] The saved game \"Nowhere\" cannot be loaded: there is no "},
        {"a save whose record is damaged",
         {},
         [](Start& s) {
             s.Write("Documents/Tolvenar/OVS/Saves/Torn.SAV", "not a record");
             s.env.push_back({"TOLVENAR_LOAD_GAME", "Torn"});
         },
         1,
         "Torn.SAV is not a saved game's record"},
        {"a second -l without its level",
         {"-l", "Level_Cinderholt", "-l"},
         nullptr,
         1,
         "[Command line] The option -l needs a level name; usage: -l <level>"},
        // A level that does not load when it was asked for by name.
        {"a level without its packs",
         {"-p", "-l", "Level_Cinderholt"},
         nullptr,
         1,
         "[Failed to load level] Failed to load packfile \"" + SampleData() +
             "/OV/Level_Cinderholt\""},
        // The lock is the user's own; one that cannot be taken is not another instance.
        {"a lock folder that cannot be made",
         {},
         [](Start& s) { s.Set("TOLVENAR_RUNTIME_DIR", s.Write("blocker", "") + "/run"); },
         1,
         "/blocker/run/tolvenar-Orvanta_Pellucor_Tolvenar.lock cannot be taken: Not a directory"},
        // No documents folder: said once, and the game plays on without writing.
        {"no documents folder",
         {"-l", "Level_Cinderholt"},
         [](Start& s) { s.Set("TOLVENAR_DOCUMENTS", s.Write("blocker", "") + "/Documents"); },
         0,
         "/blocker/Documents cannot be made (Not a directory); no settings, profiles, saves or "
         "screenshots will be written"},
    };
    // A first load of a level compiles its models and its terrain into the installation's
    // "CompiledAssets" once; later runs read those files and write nothing there.
    {
        Start warm("exitwarm");
        EXPECT_EQ(warm.Run({"-l", "Level_Cinderholt"}).exitCode, 0);
        EXPECT_EQ(warm.Run({}).exitCode, 0);  // the menus' level
    }
    const auto installation = SnapshotFolder(SampleData());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start start("exitstatus");
        if (c.prepare) c.prepare(start);
        const GameRun run = start.Run(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        if (c.line.empty()) {
            EXPECT_NE(run.output.find("Shut-down: "), std::string::npos) << run.output;
            for (const char* failure : {"[", "cannot", "Cannot"})
                EXPECT_EQ(run.output.find(failure), std::string::npos) << run.output;
        } else {
            EXPECT_EQ(CountInOutput(run.output, c.line), 1) << run.output;
        }
        // The installation is never written, whatever failed; the home folder stays empty.
        EXPECT_EQ(SnapshotFolder(SampleData()), installation);
        EXPECT_TRUE(fs::is_empty(start.Home()));
    }
}

// Options the game does not have, and "-m" without a mode, are said in one line each and passed
// over: the game plays as if they were not there.
TEST(ExitStatusTest, UnknownOptionsAndBadModesAreSaidAndPassedOver) {
    const std::string usage =
        "the options are -l <level>, -m hires|lowres, -d, -p, -stresstest, -skipmov and -devuser";
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> said;
    } cases[] = {
        {{"-m", "bogus"}, {"Command line: -m takes hires or lowres, not \"bogus\"; the settings' display mode is used"}},
        {{"-m"}, {"Command line: -m takes hires or lowres; the settings' display mode is used"}},
        {{"-x", "-skipmov", "-x", "-L", "Level_Cinderholt"},
         {"Command line: \"-x\" is no option of the game and is ignored; " + usage,
          "Command line: \"-L\" is no option of the game and is ignored; " + usage}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        Start start("badoption");
        const GameRun run = start.Run(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(CountInOutput(run.output, "Command line: "), static_cast<int>(c.said.size())) << run.output;
        for (const std::string& line : c.said) EXPECT_EQ(CountInOutput(run.output, line + "\n"), 1) << run.output;
        EXPECT_NE(run.output.find("Shut-down: "), std::string::npos) << run.output;
    }
}

TEST(ExitStatusTest, AStartOutsideTheInstallationSaysWhereItLooked) {
    Start start("noinstall");
    start.Set("TOLVENAR_DATA_ROOT", "");
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"-l", "Level_Cinderholt"}}) {
        const GameRun run = RunGameProcess(start.Home(), arguments, start.env);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_EQ(CountInOutput(run.output, "No installation of the game was found in " + start.Home() +
                                                " (it has no folder \"OV\"): start the game in its "
                                                "installation's folder, or name that folder with TOLVENAR_DATA_ROOT"),
                  1)
            << run.output;
        EXPECT_EQ(run.output.find("not a valid level name"), std::string::npos) << run.output;
    }
}

TEST(ExitStatusTest, WithoutADocumentsFolderNoUserFileIsWrittenAnywhere) {
    Start start("nodocs");
    const std::string blocker = start.Write("blocker", "");
    start.Set("TOLVENAR_DOCUMENTS", blocker + "/Documents");
    // F12 asks for a screenshot; nothing may be written for it.
    start.Set("TOLVENAR_INPUT_SCRIPT", start.Write("input.txt",
                                                   "1000 keyboard 88 press\n"
                                                   "1100 keyboard 88 release\n"));
    const GameRun run = start.Run({"-m", "lowres", "-l", "Level_Cinderholt"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountInOutput(run.output, "User folders: "), 1) << run.output;
    EXPECT_EQ(run.output.find("Screenshot: "), std::string::npos) << run.output;
    // Only what the test made is there, and the lock: no file of the user's anywhere.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(start.folder.Path()))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), start.folder.Path()).string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"blocker", "input.txt",
                                               "run/tolvenar-Orvanta_Pellucor_Tolvenar.lock"}));
}
