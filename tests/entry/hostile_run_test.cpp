// The game executable on hostile input: input scripts that take the devices away and give them
// back, damaged saves chosen from the load screen and with the quick-load key, and damaged
// level data. Every run must end by itself, said and, where the game can go on, with status 0.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "packages/CompressedScript.h"
#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A run that does not end by itself within this many seconds is killed and fails its test
// (exit code -1), instead of hanging the test program.
constexpr unsigned kRunLimitSeconds = 240;


class HostileRunTest : public ::testing::Test {
protected:
    GameRun Run(const std::string& script, std::vector<std::string> arguments = {},
                const std::vector<std::pair<std::string, std::string>>& variables = {}) {
        return RunScriptedGame(m_Data.Path(), m_Home.Path(), script, std::move(arguments), variables, kRunLimitSeconds);
    }
    std::string Saves() const { return m_Home.Path() + "/Documents/Tolvenar/OVS/Saves"; }

    TempFolder m_Home{"hostilerun"};
    SampleDataCopy m_Data{"hostilerundata"};
};

}  // namespace

// A device taken away and given back by the script: the run plays the rest of its script and
// ends by itself, whether or not the program reads the device while it is gone.
TEST_F(HostileRunTest, AScriptThatLosesAndRestoresADeviceEndsByItself) {
    for (const char* device : {"keyboard", "mouse"}) {
        const std::string name = device;
        const GameRun run = Run("1000 " + name + " lost\n1500 " + name + " restored\n2500 keyboard 1 press\n2550 keyboard 1 release\n",
                                {"-l", "Level_Cinderholt"});
        EXPECT_EQ(run.exitCode, 0) << device << ": " << run.output;
        EXPECT_EQ(run.output.find("Input script: stopped"), std::string::npos) << run.output;
    }
}

namespace {

constexpr int kHostileRunEscape = 1, kQuickLoadKey = 67;
// The menus' column and the one-line dialog's button, the pause screen's "Load game" row and
// the load screen's "Load" button under its list, in interface units.
constexpr float kHostileRunMenuX = 512.0f, kHostileRunDialogY = 315.0f, kPauseLoadY = 320.0f;
constexpr float kListX = 314.5f, kLoadY = 528.0f + 24.0f;

// The briefing's start, then play until the player's own view shows.
InputScript IntoPlay() {
    InputScript script;
    script.ClickAt(1500, 293.0f, 645.0f);
    return script;
}

// One byte in the middle of a file turned over.
void Damage(const std::string& path) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    ASSERT_GT(size, 40);
    file.seekg(size / 2);
    char byte = 0;
    file.get(byte);
    file.seekp(size / 2);
    file.put(static_cast<char>(byte ^ 0x5A));
}

}  // namespace

// A save whose state is damaged, chosen on the load screen from the pause screen and loaded
// with the quick-load key: each refusal is said in one line naming the file, the game goes on
// in the level it was playing, and the run ends as any other.
TEST_F(HostileRunTest, ADamagedSavesStateIsRefusedOnTheLoadScreenAndByQuickLoadAndTheGameGoesOn) {
    InputScript first = IntoPlay();
    first.Key(10000, kHostileRunEscape).Key(10500, kHostileRunEscape);
    const GameRun saved = Run(first.Text(), {"-l", "Level_Cinderholt"}, {{"TOLVENAR_SAVE_GAME", "Ridge"}});
    ASSERT_EQ(saved.exitCode, 0) << saved.output;
    ASSERT_TRUE(fs::exists(Saves() + "/Ridge.SAV")) << saved.output;
    Damage(Saves() + "/Ridge");
    const std::string line = "Saved game \"Ridge\" cannot be loaded: its state " + Saves() + "/Ridge does not read; the game goes on";

    InputScript menu = IntoPlay();
    menu.Key(12000, kHostileRunEscape)                 // the pause screen
        .ClickAt(13000, kHostileRunMenuX, kPauseLoadY)  // load game: the load screen, the save chosen
        .ClickAt(14500, kListX, kLoadY)       // load
        .ClickAt(16000, kHostileRunMenuX, kHostileRunDialogY)     // the notice's continue
        .Key(17000, kHostileRunEscape);
    const GameRun fromMenu = Run(menu.Text(), {"-l", "Level_Cinderholt"});
    EXPECT_EQ(fromMenu.exitCode, 0) << fromMenu.output;
    EXPECT_EQ(CountInOutput(fromMenu.output, line), 1) << fromMenu.output;
    EXPECT_EQ(CountInOutput(fromMenu.output, "Level Level_Cinderholt: loaded"), 1) << fromMenu.output;
    EXPECT_EQ(fromMenu.output.find("restored from the saved game"), std::string::npos) << fromMenu.output;

    InputScript quick = IntoPlay();
    quick.Key(12000, kQuickLoadKey);
    const GameRun fromKey = Run(quick.Text(), {"-l", "Level_Cinderholt"});
    EXPECT_EQ(fromKey.exitCode, 0) << fromKey.output;
    EXPECT_EQ(CountInOutput(fromKey.output, line), 1) << fromKey.output;
    EXPECT_EQ(fromKey.output.find("restored from the saved game"), std::string::npos) << fromKey.output;
    // The save itself is left as it was, for the player to see.
    EXPECT_TRUE(fs::exists(Saves() + "/Ridge.SAV"));

    // Its record with one bit turned over is left out of the load screen's list, said once.
    {
        std::fstream record(Saves() + "/Ridge.SAV", std::ios::binary | std::ios::in | std::ios::out);
        record.seekp(140);  // the month
        record.put(char(0x10 ^ 12));
    }
    const GameRun flipped = Run(menu.Text(), {"-l", "Level_Cinderholt"});
    EXPECT_EQ(flipped.exitCode, 0) << flipped.output;
    EXPECT_EQ(CountInOutput(flipped.output, "Saved game record " + Saves() + "/Ridge.SAV is left out: its month 28 is out of range"), 1)
        << flipped.output;

    // A state and a picture without their record, as a save stopped before its record leaves
    // them, go at the next start, said; the files of a record that is there stay, even of
    // one that does not read.
    ASSERT_TRUE(fs::copy_file(Saves() + "/Ridge", Saves() + "/Cut short"));
    ASSERT_TRUE(fs::copy_file(Saves() + "/Ridge.DDS", Saves() + "/Cut short.DDS"));
    const GameRun swept = Run(IntoPlay().Text(), {"-l", "Level_Cinderholt"});
    EXPECT_EQ(swept.exitCode, 0) << swept.output;
    EXPECT_FALSE(fs::exists(Saves() + "/Cut short")) << swept.output;
    EXPECT_FALSE(fs::exists(Saves() + "/Cut short.DDS")) << swept.output;
    EXPECT_EQ(CountInOutput(swept.output, Saves() + "/Cut short has no record"), 1) << swept.output;
    EXPECT_TRUE(fs::exists(Saves() + "/Ridge"));
    EXPECT_TRUE(fs::exists(Saves() + "/Ridge.DDS"));
}

namespace {

// A saved state's text with the names the game makes up for its objects (numbers that differ
// from run to run by design) put as "N", and its objects in the order of their texts: the state
// lists its objects in the order of their addresses, which the allocator chooses. The data
// block's four closing zero bytes are not the text's: left on, they would follow whichever object
// the allocator put last.
std::string StateText(const std::string& path) {
    std::vector<uint8_t> block;
    if (!ReadCompressedScript(path, block)) return std::string();
    while (!block.empty() && block.back() == 0) block.pop_back();
    const std::string text = std::regex_replace(std::string(block.begin(), block.end()), std::regex("[0-9]{12,}"), "N");
    const std::string separator = "// " + std::string(70, '-') + "\n";
    std::vector<std::string> objects;
    for (size_t at = 0; at < text.size();) {
        const size_t next = text.find(separator, at + 1);
        objects.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? text.size() : next;
    }
    std::sort(objects.begin(), objects.end());
    std::string sorted;
    for (const std::string& object : objects) sorted += object;
    return sorted;
}

std::string LoadedLine(const std::string& output) {
    std::smatch found;
    return std::regex_search(output, found, std::regex("Level Level_Cinderholt: loaded [0-9]+ objects")) ? found.str()
                                                                                                     : std::string();
}

}  // namespace

// The first start on a fresh installation compiles the models and cuts the terrain; every
// later one reads what it wrote. Both play the same fight: the same objects, and the same state
// after the same input.
TEST_F(HostileRunTest, TheFirstStartOnAFreshInstallationPlaysAsEveryLaterStart) {
    InputScript script = IntoPlay();
    script.Line(30000, "mouse x 0");
    const GameRun first = Run(script.Text(), {"-l", "Level_Cinderholt"}, {{"TOLVENAR_SAVE_GAME", "First"}});
    const GameRun later = Run(script.Text(), {"-l", "Level_Cinderholt"}, {{"TOLVENAR_SAVE_GAME", "Later"}});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(later.exitCode, 0) << later.output;
    ASSERT_NE(first.output.find("Cutting terrain"), std::string::npos) << first.output;
    ASSERT_NE(later.output.find("Loading compiled terrain"), std::string::npos) << later.output;
    EXPECT_EQ(LoadedLine(first.output), LoadedLine(later.output));
    const std::string firstState = StateText(Saves() + "/First"), laterState = StateText(Saves() + "/Later");
    ASSERT_FALSE(firstState.empty()) << first.output;
    EXPECT_TRUE(firstState == laterState) << "the first start's state differs from a later start's";
}

// Damaged copies of the level's objects file, each named with -l: the damage is said in one line
// naming the file and the object; a level that can still be played plays to its end (exit 0),
// one that cannot be won or played is not started and the run fails (exit 1).
TEST_F(HostileRunTest, DamagedLevelDataIsSaidAndALevelThatCannotBeWonIsNotStarted) {
    const std::string relative = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
    const std::string file = m_Data.Path() + "/" + relative;
    const std::string whole = m_Data.Read(relative);
    // The file without the objects of those names.
    const auto without = [&whole](const std::vector<std::string>& guids) {
        std::string text = whole;
        for (const std::string& guid : guids) {
            const size_t name = text.find("__GUID: { \"" + guid + "\" }");
            const size_t start = name == std::string::npos ? name : text.rfind("class_", name);
            const size_t end = name == std::string::npos ? name : text.find("\n}\n", name);
            if (start != std::string::npos && end != std::string::npos) text.erase(start, end + 3 - start);
        }
        return text;
    };
    const auto with = [&whole](const std::string& from, const std::string& to) {
        std::string text = whole;
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const std::string playerPlace = "__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"16\" }";
    struct Case {
        const char* what;
        std::string text;
        std::string said;
        int exitCode;
    };
    const Case cases[] = {
        {"an empty objects file", "", "The level file \"" + file + "\" is empty", 1},
        {"every objective deleted",
         without({"Cinderholt_Objective_Opening", "Cinderholt_Objective_Muster", "Cinderholt_Objective_Brood",
                  "Cinderholt_Objective_ShaftMouth", "Cinderholt_Objective_Dropship", "Cinderholt_Objective_Lost"}),
         file + ": the level has objective actions but no objective; it cannot be won", 1},
        {"the player placed at NaN", with(playerPlace, "__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"nan\" }"),
         file + ": the player \"AIPlayer_0001\" has no place (its Position.x does not read); the level cannot be played", 1},
        {"one objective deleted", without({"Cinderholt_Objective_Muster"}),
         file + ": \"Cinderholt_Sub_Well\" is a sub-objective of no objective (its objective is missing); it does nothing", 0},
        {"a reference to nothing", with("Actions: { [ \"Cinderholt_Dropship_Won\" ] }", "Actions: { [ \"Cinderholt_Dropship_Wonn\" ] }"),
         file + ": \"Cinderholt_Objective_Dropship\" Success.Actions names \"Cinderholt_Dropship_Wonn\", which is not in the level; it is left out of the list", 0},
        {"a reference of the wrong class", with("SubObjectives: { [ \"Cinderholt_Sub_Well\" ] }", "SubObjectives: { [ \"Cinderholt_Muster_Call\" ] }"),
         file + ": \"Cinderholt_Objective_Muster\" SubObjectives names \"Cinderholt_Muster_Call\", which is not a sub-objective; it is left out of the list", 0},
        {"an unknown name", with("FailState: { \"Partial failure\" }", "FailState: { \"Partial flailure\" }"),
         file + ": \"Cinderholt_Objective_Brood\" TimingInfo.FailState \"Partial flailure\" is not one of its names; it keeps \"Total failure\"", 0},
    };
    const std::string script = "2500 keyboard 1 press\n2550 keyboard 1 release\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.text, whole);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        const GameRun run = Run(script, {"-l", "Level_Cinderholt"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_EQ(CountInOutput(run.output, c.said), 1) << run.output;
        EXPECT_EQ(CountInOutput(run.output, "Level Level_Cinderholt: not loaded"), c.exitCode) << run.output;
    }
    // The whole level says none of it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
    const GameRun run = Run(script, {"-l", "Level_Cinderholt"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find(file + ":"), std::string::npos) << run.output;
}
