// The settings file at start-up: the user's file or the first-run overrides per adapter, the
// unreadable file kept aside, atomic saving, and the choice of the display mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Settings.h"
#include "app/SettingsFile.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "ai/ScoreValues.h"
#include "platform/os/Os.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// An adapter list of the test's own making.
class FakeAdapters : public DisplayAdapters {
public:
    bool identified = true;
    // Vendor 4318 and device 65 give the two keys the tests use: "4318_ALL" for the whole vendor
    // and "4318_65" for this one device.
    AdapterIdentifier identifier{4318, 65};
    // Mutable: a window mode joins the list, as it joins the render device's.
    mutable std::vector<std::vector<DisplayMode>> modes{{}};
    int current = 0;
    // The index of the mode the device starts in; -1 stands for none.
    int start = -1;

    int GetStartMode() const override { return start; }
    // Appends the size at 60 Hz in format 22 and returns its index: on an adapter with two modes
    // the answer is 2. An unknown adapter or a size that is not positive gives -1 and leaves the
    // list alone.
    int AddWindowMode(int adapter, int32_t width, int32_t height) const override {
        if (adapter < 0 || adapter >= static_cast<int>(modes.size()) || width <= 0 || height <= 0) return -1;
        modes[adapter].push_back({width, height, 60, 22});
        return static_cast<int>(modes[adapter].size()) - 1;
    }
    bool GetAdapterIdentifier(int adapter, AdapterIdentifier& out) const override {
        // Only adapter 0 can be identified. With the flag off it fails as well, and `out` stays
        // untouched.
        if (!identified || adapter != 0) return false;
        out = identifier;
        return true;
    }
    std::vector<DisplayMode> GetDisplayModes(int adapter) const override {
        // An adapter out of range has no modes; it is answered with an empty list and not with an
        // error.
        if (adapter < 0 || adapter >= static_cast<int>(modes.size())) return {};
        return modes[adapter];
    }
    int GetCurrentAdapter() const override { return current; }
};

// Binary, so "\r\n" and every other byte can be compared as written. A missing file reads as empty
// text.
std::string SettingsFileReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the file. The stream is a temporary and closes at the end of the statement, so the text
// is on disk before the caller goes on.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A settings block that sets one Graphics key.
std::string SettingsText(const std::string& key, int value) {
    // The braces and the GUID make a complete object. Two such blocks can stand one after the
    // other in a file, and both then set values on the same settings object.
    return "class_Settings:\n{\n\t__GUID: { \"GlobalSettings\" }\n\tGraphics:\n\t{\n\t\t" + key +
           ": { \"" + std::to_string(value) + "\" }\n\t}\n}\n";
}

// Counters at namespace level, raised by the hooks; SetUp sets them back, so a number belongs to
// one test.
int g_BindingsApplied = 0;
int g_ProfilesSaved = 0;

// Gives each test a folder tree of its own, settings at their defaults and hooks that only count.
// The loader is reached through folder names and the fake adapter list, so no real display or
// installation takes part.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The singleton and the list of loaded objects outlive a test. Both are emptied here so
        // that nothing read before can answer for this test.
        Settings::DestroyInstance();
        LoadedObjectList().clear();
        fs::create_directories(SettingsDir());
        fs::create_directories(OverridesDir());
        g_BindingsApplied = 0;
        g_ProfilesSaved = 0;
        SettingsFileHooks hooks;
        hooks.applyProfileBindings = [] { ++g_BindingsApplied; };
        hooks.saveAllProfiles = [] { ++g_ProfilesSaved; };
        SetSettingsFileHooks(hooks);
    }
    void TearDown() override {
        Settings::DestroyInstance();
        // Empty hooks replace the counting ones, so later tests do not raise these counters.
        SetSettingsFileHooks(SettingsFileHooks());
        LoadedObjectList().clear();
    }

    fs::path SettingsDir() const { return fs::path(m_Root.Path()) / "Settings"; }
    fs::path OverridesDir() const { return fs::path(m_Root.Path()) / "SettingOverrides"; }
    fs::path UserFile() const { return SettingsDir() / "global.settings"; }
    // Written with backslashes and a closing separator, the way the game's data names folders. The
    // loader has to turn this into a real path; the other helpers here use the real path directly.
    SettingsFolders Folders() const {
        return {m_Root.Path() + "\\Settings\\", m_Root.Path() + "\\SettingOverrides\\"};
    }
    // The user's file in data-name form, as the game names it.
    std::string SettingsFolder() const { return Folders().settings; }

    TempFolder m_Root{"settings_file"};
    FakeAdapters m_Adapters;
};

// ---- The override map -------------------------------------------------------------------------

TEST(OverrideMap, LinesAsTheMapIsRead) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* text;
        Pairs pairs;
    };
    // The pairs come sorted by key, so "4318_65" stands before "4318_ALL" ('6' sorts before 'A'),
    // while equal keys keep the order of their lines. Blanks, tabs and commas separate, and what
    // follows the first value is ignored: "4318_ALL ,\t, x,y z" gives "x". A "#" ends the line
    // even inside a word, so "x#y" gives "x" too. A key without a value gives no pair.
    const Case cases[] = {
        {"4318_ALL cm_common.settings\n4318_65 cm_low.settings\n",
         {{"4318_65", "cm_low.settings"}, {"4318_ALL", "cm_common.settings"}}},
        {"4318_ALL cm_common.settings\r\n4318_65\tcm_low.settings\r\n",
         {{"4318_65", "cm_low.settings"}, {"4318_ALL", "cm_common.settings"}}},
        {"# 4318_ALL x\n", {}},
        {"4318_ALL,x # note\n", {{"4318_ALL", "x"}}},
        {"4318_ALL ,\t, x,y z\n", {{"4318_ALL", "x"}}},
        {"4318_ALL x#y\n", {{"4318_ALL", "x"}}},
        {"  \t\n\n  # indented comment\n\t4318_ALL x", {{"4318_ALL", "x"}}},
        {"4318_ALL\n4318_65 y\n", {{"4318_65", "y"}}},  // a key alone on its line
        {"4318_ALL #x\n", {}},
        {"7 a\n7 b\n7 c\n", {{"7", "a"}, {"7", "b"}, {"7", "c"}}},  // every line, in order
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const OverrideMap map = ParseOverrideMap(c.text);
        // Copied into a vector so that order and repeated keys count in the comparison.
        EXPECT_EQ(Pairs(map.begin(), map.end()), c.pairs);
    }
}

TEST(OverrideMap, VendorFilesFirstThenDeviceFiles) {
    const OverrideMap map = ParseOverrideMap(
        "4318_65 cm_low.settings\n4318_ALL cm_common.settings\n4318_ALL cm_shared.settings\n"
        "4318_66 other.settings\n99_ALL stranger.settings\n");
    // First the vendor's map lines in their order, then the vendor's own key file, then the same
    // two steps for the device. The settings read last win, so the device overrules the vendor.
    // The lines for device 66 and vendor 99 do not apply.
    const std::vector<std::string> expected = {"cm_common.settings", "cm_shared.settings",
                                               "4318_ALL.settings", "cm_low.settings",
                                               "4318_65.settings"};
    EXPECT_EQ(ListOverrideFiles(map, {4318, 65}), expected);
    // An empty map still gives the two key files. Device 0 is a number like any other and not a
    // sign for "none".
    EXPECT_EQ(ListOverrideFiles(OverrideMap(), {4098, 0}),
              (std::vector<std::string>{"4098_ALL.settings", "4098_0.settings"}));
}

// ---- Loading ----------------------------------------------------------------------------------

TEST_F(SettingsFileTest, FirstRunReadsTheOverridesInOrderEachWhenPresent) {
    // The device's line stands between lines of the vendor, so the file order cannot be mistaken
    // for the reading order. The last line points back into the settings folder.
    WriteFile(OverridesDir() / "dev_id.map",
              "# overrides\r\n4318_ALL cm_common.settings\r\n4318_65 cm_low.settings\r\n"
              "4318_ALL ..\\Settings\\escape.settings\r\n");
    // A map line may not reach out of the overrides folder.
    WriteFile(SettingsDir() / "escape.settings", SettingsText("ScreenYRes", 480));
    // Each file sets ScreenXRes to its own number, and its own key so that it can be seen
    // alone; the one read last wins ScreenXRes.
    const std::vector<std::pair<std::string, const char*>> files = {
        {"cm_common.settings", "ShaderQuality"},
        {"4318_ALL.settings", "TextureQuality"},
        {"cm_low.settings", "AAQuality"},
        {"4318_65.settings", "GraphicsDynamicLights"},
    };
    struct Case {
        std::vector<int> present;  // indexes into files
        int screenX;
    };
    // File i writes 100 + i, so the width tells which file was read last. {3, 0} gives 103,
    // because the order of reading counts and not the order in this table. With no file at all,
    // the default 1024 stays.
    const Case cases[] = {
        {{0, 1, 2, 3}, 103}, {{0, 1, 2}, 102}, {{3, 0}, 103}, {{1, 2}, 102},
        {{0}, 100},          {{1}, 101},       {{}, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present.size() << " files, last " << c.screenX);
        Settings::DestroyInstance();
        // Files of the round before are removed first; one left over would be read and change the
        // winner.
        for (const auto& file : files) fs::remove(OverridesDir() / file.first);
        std::vector<std::string> expected;
        // The outer loop runs in reading order, so `expected` comes out right even for {3, 0},
        // which is listed backwards.
        for (size_t i = 0; i < files.size(); ++i) {
            for (int present : c.present) {
                if (present != static_cast<int>(i)) continue;
                // Two blocks in one file: the shared width, and a key of the file's own set to 7.
                // The second shows that a file was read even when a later one has replaced its
                // width.
                WriteFile(OverridesDir() / files[i].first,
                          SettingsText("ScreenXRes", 100 + static_cast<int>(i)) +
                              SettingsText(files[i].second, 7));
                expected.push_back(files[i].first);
            }
        }
        const SettingsLoadReport report = LoadSettings(Folders(), &m_Adapters);
        EXPECT_FALSE(report.readUserFile);
        EXPECT_EQ(report.overridesRead, expected);
        const Settings* settings = Settings::Instance();
        EXPECT_EQ(settings->GetScreenXRes(), c.screenX);
        EXPECT_EQ(settings->GetScreenYRes(), 768);  // named by no file
        for (size_t i = 0; i < files.size(); ++i) {
            bool present = false;
            for (int p : c.present) present = present || p == static_cast<int>(i);
            // The variable set is held by the settings between calls. It is dropped here so that
            // the next one asked for shows the values just loaded.
            Settings::Instance()->FreeVariableSet();
            const std::string value = Settings::Instance()
                                          ->GetVariableSet()
                                          ->FindAs<PQVariableSet>("Graphics")
                                          ->Find(files[i].second)
                                          ->ToString();
            // Checked both ways: 7 where the file was there, and something else where it was not.
            EXPECT_EQ(value == "7", present) << files[i].second;
        }
    }
    EXPECT_FALSE(fs::exists(UserFile()));  // loading writes nothing
    // No user file was read, so no bindings were applied, although overrides were.
    EXPECT_EQ(g_BindingsApplied, 0);
}

TEST_F(SettingsFileTest, AnOverrideThatDoesNotReadIsSkippedAndSaidOnce) {
    // Named twice by the map: read twice, said once.
    WriteFile(OverridesDir() / "dev_id.map",
              "4318_ALL cm_broken.settings\n4318_65 cm_broken.settings\n4318_65 cm_low.settings\n");
    // The braces are left open, so the file cannot be read as a whole object.
    WriteFile(OverridesDir() / "cm_broken.settings", "class_Settings:\n{\n\tGraphics:\n");
    WriteFile(OverridesDir() / "cm_low.settings", SettingsText("ScreenXRes", 640));
    StderrCapture said;
    const SettingsLoadReport report = LoadSettings(Folders(), &m_Adapters);
    // The whole text is compared: a second message for the second mention would fail here. The
    // path is given in full so that the user can find the file.
    EXPECT_EQ(said.Text(), "Settings: " + (OverridesDir() / "cm_broken.settings").string() +
                               " cannot be read; the override is skipped\n");
    // Only files that were read are reported. The good file is still reached after the broken one.
    EXPECT_EQ(report.overridesRead, std::vector<std::string>{"cm_low.settings"});
    EXPECT_EQ(Settings::Instance()->GetScreenXRes(), 640);
}

// A damaged, empty or unreadable map, an empty override file and a map line that leaves the
// folder are each said in one line naming the file and what was done; the rest is read.
TEST_F(SettingsFileTest, DamagedAndEmptyOverrideFilesAreSaid) {
    // The same paths are used to write the files and to build the messages, so the text is checked
    // with its full path.
    const std::string map = (OverridesDir() / "dev_id.map").string();
    const std::string low = (OverridesDir() / "cm_low.settings").string();
    struct Case {
        const char* what;
        std::string mapText;
        std::string lowText;
        std::string said;
        std::vector<std::string> read;
    };
    const std::string lowSettings = SettingsText("ScreenXRes", 640);
    const Case cases[] = {
        {"an empty map",
         "",
         lowSettings,
         "Settings: " + map + " is empty; only the adapter's own override files are read\n",
         {}},
        {"a map of blanks",
         " \r\n\t\n",
         lowSettings,
         "Settings: " + map + " is empty; only the adapter's own override files are read\n",
         {}},
        {"a key without its value, and a line of junk bytes",
         "4318_65 cm_low.settings\n4318_ALL\n\x01\x02\x7f junk\n",
         lowSettings,
         "Settings: " + map +
             " has 2 damaged lines (the first is line 2); each is read as far as it goes\n",
         {"cm_low.settings"}},
        {"a line leaving the folder",
         "4318_65 ..\\..\\escape.settings\n4318_65 cm_low.settings\n",
         lowSettings,
         "Settings: " + map +
             " names \"..\\..\\escape.settings\" outside its folder; that entry is skipped\n",
         {"cm_low.settings"}},
        {"an empty override file",
         "4318_65 cm_low.settings\n",
         "\r\n",
         "Settings: " + low + " is empty; the override is skipped\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case begins with new settings, and both files are written over, so no text is
        // carried from one case to the next.
        Settings::DestroyInstance();
        WriteFile(OverridesDir() / "dev_id.map", c.mapText);
        WriteFile(OverridesDir() / "cm_low.settings", c.lowText);
        StderrCapture said;
        const SettingsLoadReport report = LoadSettings(Folders(), &m_Adapters);
        // Equality, not a search: one damaged thing gives one line, and no other warning may
        // appear beside it.
        EXPECT_EQ(said.Text(), c.said);
        EXPECT_EQ(report.overridesRead, c.read);
    }
}

TEST_F(SettingsFileTest, TheSampleInstallationsOverridesOnAFirstRun) {
    SettingsFolders folders = Folders();
    // The folder is spelled in lower case with mixed separators, while the next test writes
    // "SettingOverrides". Both have to lead to the same folder.
    folders.overrides = std::string(ENGINE_SOURCE_DIR) + "/data\\settingoverrides\\";
    const SettingsLoadReport report = LoadSettings(folders, &m_Adapters);
    // The same file is named twice and is then read twice. The report keeps both entries, since it
    // lists readings and not files.
    EXPECT_EQ(report.overridesRead,
              (std::vector<std::string>{"modest_adapter.settings", "modest_adapter.settings"}));
    EXPECT_EQ(Settings::Instance()->GetScreenXRes(), 800);
    EXPECT_EQ(Settings::Instance()->GetShadows(), 0);
    EXPECT_EQ(Settings::Instance()->GetTextureQuality(), 2);

    Settings::DestroyInstance();
    // With another vendor neither a map line nor a key file fits, so nothing is read and the
    // default width stays.
    m_Adapters.identifier = {4098, 1};  // an adapter the map does not name
    EXPECT_TRUE(LoadSettings(folders, &m_Adapters).overridesRead.empty());
    EXPECT_EQ(Settings::Instance()->GetScreenXRes(), 1024);
}

// The sample installation's "ShaderQuality" per adapter: the adapters the sample runs use (OpenGL
// names no vendor, the recording adapter is vendor 4660) start on the full pipeline, the modest
// vendor on the oldest, an adapter the map does not name on the setting's default.
TEST_F(SettingsFileTest, TheSampleInstallationsShaderQualityPerAdapter) {
    SettingsFolders folders = Folders();
    folders.overrides = std::string(ENGINE_SOURCE_DIR) + "/data\\SettingOverrides\\";
    struct Case {
        const char* what;
        AdapterIdentifier identifier;
        int shaderQuality;
    };
    // The hexadecimal 0x1234 is the vendor 4660. Devices 1 and 7 of it give the same quality, so
    // the choice there goes by vendor. The last row has no entry and shows the default of 2.
    const Case cases[] = {
        {"OpenGL adapter", {0, 0}, 3},
        {"recording adapter", {0x1234, 0x0001}, 3},
        {"recording adapter, another device", {0x1234, 7}, 3},
        {"modest vendor", {4318, 65}, 1},
        {"unnamed vendor", {4098, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::DestroyInstance();
        m_Adapters.identifier = c.identifier;
        LoadSettings(folders, &m_Adapters);
        EXPECT_EQ(Settings::Instance()->GetShaderQuality(), c.shaderQuality);
    }
    // The default itself stays 2.
    Settings::DestroyInstance();
    // Read from a new instance without loading, so the 2 cannot come from a file.
    EXPECT_EQ(Settings::Instance()->GetShaderQuality(), 2);
}

TEST_F(SettingsFileTest, AUserFileIsReadAloneAndNoOverrideApplies) {
    // A map line and a key file both stand ready for this adapter. Either would show if it were
    // read: the width would be 640, or the shadows 0.
    WriteFile(OverridesDir() / "dev_id.map", "4318_ALL cm_common.settings\n");
    WriteFile(OverridesDir() / "cm_common.settings", SettingsText("ScreenXRes", 640));
    WriteFile(OverridesDir() / "4318_65.settings", SettingsText("Shadows", 0));
    WriteFile(UserFile(), SettingsText("ScreenYRes", 1050));

    const SettingsLoadReport report = LoadSettings(Folders(), &m_Adapters);
    EXPECT_TRUE(report.readUserFile);
    EXPECT_TRUE(report.overridesRead.empty());
    EXPECT_EQ(Settings::Instance()->GetScreenYRes(), 1050);
    // The user's file names only the height. The width must come from the defaults and not from
    // the override, even though the user's file is silent about it.
    EXPECT_EQ(Settings::Instance()->GetScreenXRes(), 1024);
    EXPECT_EQ(Settings::Instance()->GetShadows(), 1);
    // After a user file the bindings are applied once. On a first run this count stays at 0.
    EXPECT_EQ(g_BindingsApplied, 1);
}

// A settings file (the user's or an override) that also holds other objects gives the settings
// and nothing else: no stray profile or score lives on after the read.
TEST_F(SettingsFileTest, OnlyTheSettingsOutliveASettingsFile) {
    // Two complete objects that the reader can build, so the test is about what is kept and not
    // about text that fails to parse.
    const std::string strays =
        "class_PlayerProfile:\n{\n\t__GUID: { \"Marrow\" }\n}\n"
        "class_PlayerScore:\n{\n\t__GUID: { \"LooseScore\" }\n}\n";
    // The override is present in both cases. With a user file the shadows are still 1, which shows
    // that it was not read then.
    WriteFile(OverridesDir() / "4318_ALL.settings", SettingsText("Shadows", 3) + strays);
    struct Case {
        const char* what;
        bool userFile;
    };
    // These values stay alive once made. Made during the load, they would raise the live count by
    // objects that are no strays.
    ScoreValues::Instance();  // made with the first profile and kept
    for (const Case c : {Case{"user file", true}, Case{"override", false}}) {
        SCOPED_TRACE(c.what);
        Settings::DestroyInstance();
        fs::remove(UserFile());
        if (c.userFile) WriteFile(UserFile(), SettingsText("ScreenYRes", 1050) + strays);
        // Counted after the settings were destroyed, so the one object more at the end is the new
        // settings object.
        const size_t before = ObjectRegistry::Instance().GetLiveCount();
        const SettingsLoadReport report = LoadSettings(Folders(), &m_Adapters);
        EXPECT_EQ(report.readUserFile, c.userFile);
        EXPECT_EQ(Settings::Instance()->GetScreenYRes(), c.userFile ? 1050 : 768);
        EXPECT_EQ(Settings::Instance()->GetShadows(), c.userFile ? 1 : 3);
        EXPECT_EQ(ObjectRegistry::Instance().FindByName("Marrow"), nullptr);
        EXPECT_EQ(ObjectRegistry::Instance().FindByName("LooseScore"), nullptr);
        EXPECT_EQ(ObjectRegistry::Instance().GetLiveCount(), before + 1);  // the settings
    }
}

TEST_F(SettingsFileTest, WithoutAnAdapterIdentifierTheDefaultsStay) {
    WriteFile(OverridesDir() / "4318_ALL.settings", SettingsText("ScreenXRes", 640));
    m_Adapters.identified = false;
    // Without an identifier no key can be formed, so not even the matching key file is read.
    EXPECT_TRUE(LoadSettings(Folders(), &m_Adapters).overridesRead.empty());
    // A null adapter list is accepted and handled like an adapter that cannot be identified.
    EXPECT_TRUE(LoadSettings(Folders(), nullptr).overridesRead.empty());
    EXPECT_EQ(Settings::Instance()->GetScreenXRes(), 1024);
    // No map at all: the key files are still read.
    m_Adapters.identified = true;
    EXPECT_EQ(LoadSettings(Folders(), &m_Adapters).overridesRead,
              std::vector<std::string>{"4318_ALL.settings"});
    EXPECT_EQ(Settings::Instance()->GetScreenXRes(), 640);
}

TEST_F(SettingsFileTest, AnUnreadableUserFileIsKeptAsideNotOverwritten) {
    // Cut off in the middle of a value, as a write that broke off would leave it. The 1600 in it
    // must not reach the settings.
    const std::string broken = "class_Settings:\n{\n\tGraphics:\n\t{\n\t\tScreenXRes: { \"1600\"";
    WriteFile(UserFile(), broken);
    WriteFile(OverridesDir() / "4318_ALL.settings", SettingsText("ScreenXRes", 800));

    SettingsLoadReport report = LoadSettings(Folders(), &m_Adapters);
    EXPECT_FALSE(report.readUserFile);
    // The file is renamed, not deleted, and the report carries the new name so that the caller can
    // tell the user.
    EXPECT_EQ(fs::path(report.keptAsideAs).filename(), "global.settings.bad");
    EXPECT_EQ(SettingsFileReadFile(SettingsDir() / "global.settings.bad"), broken);
    // The old name is free again. Were the file left in place, the next save would replace what
    // the user had in it.
    EXPECT_FALSE(fs::exists(UserFile()));
    // The start counts as a first run.
    EXPECT_EQ(report.overridesRead, std::vector<std::string>{"4318_ALL.settings"});
    EXPECT_EQ(Settings::Instance()->GetScreenXRes(), 800);

    // The save writes a new global.settings beside the one kept aside; the second argument leaves
    // the profiles out.
    EXPECT_TRUE(SaveSettings(SettingsFolder(), false));
    EXPECT_EQ(SettingsFileReadFile(SettingsDir() / "global.settings.bad"), broken);

    // Another broken file later takes the next free name.
    WriteFile(UserFile(), "not a settings file {");
    // By now a good file had been saved and was replaced by another broken one. The name ".bad" is
    // in use, so the next is ".bad2", and the first copy keeps its text.
    report = LoadSettings(Folders(), &m_Adapters);
    EXPECT_EQ(fs::path(report.keptAsideAs).filename(), "global.settings.bad2");
    EXPECT_EQ(SettingsFileReadFile(SettingsDir() / "global.settings.bad"), broken);
    EXPECT_EQ(SettingsFileReadFile(SettingsDir() / "global.settings.bad2"), "not a settings file {");
}

// ---- Saving -----------------------------------------------------------------------------------

TEST_F(SettingsFileTest, WrittenAndReadBackEveryKeyIsEqual) {
    Settings* settings = Settings::Instance();
    // Every property given a value other than its default, through its text.
    int n = 0;
    for (PQVariable* group : settings->GetVariableSet()->GetMembers()) {
        // The members at the top level are groups and those inside are keys, which is what makes
        // the cast valid. A plain key placed at the top level would break it.
        for (PQVariable* key : static_cast<PQVariableSet*>(group)->GetMembers()) {
            const std::string type = key->GetTypeName();
            ++n;
            // A bool has only two values, so it is flipped; the other types get a text made from
            // the running number, which is different for every key. Two keys mixed up in writing
            // or reading would therefore show.
            if (type == "bool") {
                key->FromString(key->ToString() == "1" ? "0" : "1", true);
            } else if (type == "string") {
                key->FromString("Orla Venhart the " + std::to_string(n), true);
            } else if (type == "float") {
                // A fraction of .25 is exact in binary, so it can be written and read back without
                // rounding.
                key->FromString(std::to_string(n) + ".25", true);
            } else {
                key->FromString(std::to_string(1000 + n), true);
            }
        }
    }
    // The changes so far are in the variables; this call takes them over into the settings' own
    // fields, from which the text is written.
    settings->ReadVariables();
    std::ostringstream before;
    settings->WriteText(before, 0);
    EXPECT_EQ(settings->GetLastUsedPlayerProfile().rfind("Orla Venhart the ", 0), 0u);
    // The number is 1000 plus the key's place in the walk, here the 65th. A property added before
    // it moves the place, and this line has to move with it.
    EXPECT_EQ(settings->GetEditorBackgroundColour(), 1000u + 65u);

    ASSERT_TRUE(SaveSettings(SettingsFolder(), true));
    // Passing true saves the profiles together with the settings, once. Saves made with false
    // leave this counter alone.
    EXPECT_EQ(g_ProfilesSaved, 1);
    EXPECT_EQ(g_BindingsApplied, 1);
    // The text goes to a temporary file first and is then renamed, so a finished save leaves no
    // temporary behind.
    EXPECT_FALSE(fs::exists(SettingsDir() / "global.settings.tmp"));

    // The instance has to go before the load; otherwise the values still in memory would make the
    // comparison pass without the file.
    Settings::DestroyInstance();
    ASSERT_TRUE(LoadSettings(Folders(), &m_Adapters).readUserFile);
    std::ostringstream after;
    Settings::Instance()->WriteText(after, 0);
    EXPECT_EQ(after.str(), before.str());
    // The file holds exactly what WriteText gives, with nothing before or after it.
    EXPECT_EQ(SettingsFileReadFile(UserFile()), before.str());
}

TEST_F(SettingsFileTest, AFailedSaveLeavesTheOldFileWhole) {
    WriteFile(UserFile(), SettingsText("ScreenXRes", 1280));
    const std::string old = SettingsFileReadFile(UserFile());
    // A file-size limit far below the settings text makes the write fail before the rename
    // (a full disk, without needing one).
    Settings::Instance()->SetScreenXRes(320);
    {
        // The limit holds for this block only. It has to be lifted before the rest of the test
        // touches files again.
        FileSizeLimit full;
        EXPECT_FALSE(SaveSettings(SettingsFolder(), false));
    }
    // No temporary may stay after the failure either: the old file is the one entry allowed.
    for (const auto& entry : fs::directory_iterator(SettingsDir()))
        EXPECT_EQ(entry.path().filename(), "global.settings") << "left behind: " << entry.path();
    EXPECT_EQ(SettingsFileReadFile(UserFile()), old);
    EXPECT_EQ(Settings::Instance()->GetScreenXRes(), 320);  // memory stays as it is
    // A folder that is not there makes the save answer false.
    EXPECT_FALSE(SaveSettings(m_Root.Path() + "\\Missing\\", false));
}

// ---- Display mode -----------------------------------------------------------------------------

TEST(DisplayModes, FirstMatchingModeOrNone) {
    const std::vector<DisplayMode> modes = {
        {640, 480, 60, 23}, {640, 480, 70, 22}, {1024, 768, 60, 22}, {1024, 768, 70, 22}};
    struct Case {
        int32_t width, height, refresh, format;
        int index;
    };
    // A refresh rate or format of 0 accepts any value, and the first match wins: 640x480 with rate
    // 0 and format 22 skips index 0, which has format 23, and gives 1. A rate that is asked for
    // must fit exactly, so 75 finds nothing among 60 and 70. Width and height are not
    // interchangeable.
    const Case cases[] = {
        {640, 480, 70, 22, 1},  {640, 480, 0, 0, 0},     {640, 480, 0, 22, 1},
        {1024, 768, 70, 0, 3},  {1024, 768, 75, 22, -2}, {800, 600, 0, 0, -2},
        {480, 640, 60, 23, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindDisplayMode(modes, c.width, c.height, c.refresh, c.format), c.index)
            << c.width << "x" << c.height << " " << c.refresh << " " << c.format;
    }
    EXPECT_EQ(FindDisplayMode({}, 640, 480, 0, 0), kNoDisplayMode);
}

TEST_F(SettingsFileTest, TheSettingsModeIsOpenedWrittenBackAndSaved) {
    // Two modes have the wanted size. The one at 75 Hz comes first in the list and is taken,
    // though another at 60 Hz follows.
    m_Adapters.modes = {{{800, 600, 60, 22}, {1280, 1024, 75, 22}, {1280, 1024, 60, 22}}};
    Settings::Instance()->SetScreenXRes(1280);
    Settings::Instance()->SetScreenYRes(1024);
    std::vector<std::pair<int, int>> opened;
    // Records what would be opened, so the test sees both the adapter and the mode index, and how
    // often it was called.
    auto open = [&](int adapter, int mode) { opened.emplace_back(adapter, mode); };

    ASSERT_TRUE(SelectDisplayMode("", m_Adapters, SettingsFolder(), open));
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{0, 1}}));
    // The settings now name the mode really used, rate and format included, and the reload further
    // down shows that this was also saved.
    EXPECT_EQ(Settings::Instance()->GetScreenRefreshRate(), 75);
    EXPECT_EQ(Settings::Instance()->GetScreenFormat(), 22);
    EXPECT_EQ(Settings::Instance()->GetShadows(), 1);
    EXPECT_EQ(g_ProfilesSaved, 1);
    Settings::DestroyInstance();
    ASSERT_TRUE(LoadSettings(Folders(), &m_Adapters).readUserFile);
    EXPECT_EQ(Settings::Instance()->GetScreenRefreshRate(), 75);

    // No mode of that size: start-up ends, nothing is opened or written, and the user is told
    // what was asked for and what there is.
    fs::remove(UserFile());
    // The height of 1024 and the rate of 75 remain from the mode chosen before. That is why the
    // message asks for 1920x1024 at 75 Hz.
    Settings::Instance()->SetScreenXRes(1920);
    opened.clear();
    plat::ClearShownMessages();
    EXPECT_FALSE(
        SelectDisplayMode("", m_Adapters, SettingsFolder(), open, "/home/u/global.settings"));
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(fs::exists(UserFile()));
    ASSERT_EQ(plat::ShownMessages().size(), 1u);
    EXPECT_EQ(plat::ShownMessages()[0].caption, "Display mode");
    // Modes of the same size and format are joined into one entry with their rates in list order,
    // "75, 60 Hz". Format 22 is shown as X8R8G8B8.
    EXPECT_EQ(plat::ShownMessages()[0].text,
              "No display mode matches 1920x1024 at 75 Hz in X8R8G8B8 (from the settings in "
              "/home/u/global.settings); the adapter offers 800x600 X8R8G8B8 at 60 Hz; 1280x1024 "
              "X8R8G8B8 at 75, 60 Hz");

    // The adapter in use lists fewer modes than adapter 0: no mode rather than a wrong index.
    Settings::Instance()->SetScreenXRes(1280);
    // The wanted size exists on adapter 0 at index 1, but adapter 1 is in use and has a single
    // mode. An index found in the wrong list would point past its end.
    m_Adapters.modes.push_back({{640, 480, 60, 22}});
    m_Adapters.current = 1;
    EXPECT_FALSE(SelectDisplayMode("", m_Adapters, SettingsFolder(), open));
    EXPECT_TRUE(opened.empty());
}

TEST_F(SettingsFileTest, ForcedModesAreNotSaved) {
    m_Adapters.modes = {
        {{640, 480, 60, 22}, {640, 480, 70, 22}, {1024, 768, 70, 23}, {1024, 768, 70, 22}}};
    m_Adapters.current = 1;  // a forced mode always takes adapter 0
    // The user's width of 800 differs from both forced sizes, so a forced choice that was saved
    // would change this file.
    WriteFile(UserFile(), SettingsText("ScreenXRes", 800));
    const std::string old = SettingsFileReadFile(UserFile());
    struct Case {
        const char* option;
        int mode;
        int32_t width;
    };
    // Forced modes ask for 70 Hz and format 22. For 640x480 that passes over index 0, which has 60
    // Hz, and gives 1; for 1024x768 it passes over index 2, which has format 23, and gives 3. The
    // letter case of the option does not matter.
    const Case cases[] = {{"LowRes", 1, 640}, {"HIRES", 3, 1024}, {"lowres", 1, 640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        Settings::DestroyInstance();
        std::vector<std::pair<int, int>> opened;
        ASSERT_TRUE(
            SelectDisplayMode(c.option, m_Adapters, SettingsFolder(),
                              [&](int adapter, int mode) { opened.emplace_back(adapter, mode); }));
        EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{0, c.mode}}));
        // The forced size is put into the settings in memory, while the file and the profiles stay
        // as they were.
        EXPECT_EQ(Settings::Instance()->GetScreenXRes(), c.width);
        EXPECT_EQ(Settings::Instance()->GetShadows(), 5);
        EXPECT_EQ(SettingsFileReadFile(UserFile()), old);
        EXPECT_EQ(g_ProfilesSaved, 0);
    }
    // Without a 32-bit mode of that size, the forced choice finds nothing, and says so.
    const struct {
        const char* option;
        std::vector<DisplayMode> modes;
        const char* said;
    } missing[] = {
        {"lowres",
         {{640, 480, 70, 23}, {800, 600, 70, 22}},
         "No display mode matches 640x480 at 70 Hz in X8R8G8B8 (asked by -m lowres); the adapter "
         "offers 640x480 R5G6B5 at 70 Hz; 800x600 X8R8G8B8 at 70 Hz"},
        {"HiRes",
         {},
         "No display mode matches 1024x768 at 70 Hz in X8R8G8B8 (asked by -m HiRes); the adapter "
         "offers no mode"},
    };
    for (const auto& c : missing) {
        m_Adapters.modes = {c.modes};
        plat::ClearShownMessages();
        // No function is given for opening, so the choice has to fail before it gets as far as
        // calling one.
        EXPECT_FALSE(SelectDisplayMode(c.option, m_Adapters, SettingsFolder(), nullptr));
        ASSERT_EQ(plat::ShownMessages().size(), 1u);
        EXPECT_EQ(plat::ShownMessages()[0].text, c.said);
    }
}

// A display that lacks the asked mode: a window opens at the asked size whatever the display
// lists; full screen, "-m" takes its size at the display's rate, and a first run the mode the
// device starts in, written for the user to edit. A user's own full-screen mode that is not
// there still ends the start.
TEST_F(SettingsFileTest, AModeTheDisplayLacksStillOpensWhereItCan) {
    // Neither mode is 1024x768, the size the default settings ask for. The larger one, at index 1,
    // also serves as the device's starting mode.
    const std::vector<DisplayMode> onlyLarge = {{800, 600, 60, 22}, {1280, 1024, 60, 22}};
    struct Case {
        const char* what;
        const char* option;
        // As the rows use it, the first flag stands for a window and the second for a first run.
        DisplayModeRun run;
        std::vector<DisplayMode> modes;
        bool opens;
        DisplayMode used;
        bool saved;
        std::string said;
    } cases[] = {
        {"a window at the settings' size", "", {true, false}, onlyLarge, true, {1024, 768, 60, 22}, true, ""},
        {"a window of a listed size at another rate", "", {true, false}, {{1024, 768, 75, 22}}, true,
         {1024, 768, 75, 22}, true, ""},
        {"-m hires in a window", "hires", {true, false}, onlyLarge, true, {1024, 768, 60, 22}, false, ""},
        {"-m hires full screen at the display's rate", "hires", {false, false},
         {{1024, 768, 60, 22}, {1024, 768, 75, 22}}, true, {1024, 768, 60, 22}, false,
         "Display: -m hires asks for 1024x768 at 70 Hz, which the display does not offer; 1024x768 at 60 Hz is used"},
        {"-m lowres full screen without its size", "lowres", {false, true}, onlyLarge, false, {}, false, ""},
        {"a first run full screen", "", {false, true}, onlyLarge, true, {1280, 1024, 60, 22}, true,
         "Display: the display does not offer 1024x768; its own mode 1280x1024 at 60 Hz is used and written to "
         "the settings"},
        {"the user's own mode full screen", "", {false, false}, onlyLarge, false, {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::DestroyInstance();
        // A file saved by the case before would make the check for `saved` pass or fail for the
        // wrong reason.
        fs::remove(UserFile());
        m_Adapters.modes = {c.modes};
        // Index 1 of `onlyLarge` is 1280x1024, the mode expected for the first run in full screen.
        m_Adapters.start = 1;
        plat::ClearShownMessages();
        std::vector<std::pair<int, int>> opened;
        // Starts with a text no case expects. Rows with nothing to report expect it empty, so the
        // function has to set it on success as well.
        std::string said = "untouched";
        const bool chosen =
            SelectDisplayMode(c.option, m_Adapters, SettingsFolder(),
                              [&](int adapter, int mode) { opened.emplace_back(adapter, mode); }, "", c.run,
                              &said);
        ASSERT_EQ(chosen, c.opens);
        EXPECT_EQ(fs::exists(UserFile()), c.saved);
        // A failed choice tells the user through one shown message and opens nothing. The
        // remaining checks need an opened mode, so the loop goes on to the next case.
        if (!c.opens) {
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(plat::ShownMessages().size(), 1u);
            continue;
        }
        ASSERT_EQ(opened.size(), 1u);
        // Looked up in the adapter's list and not in the case's: an added window mode is found
        // only there. With `onlyLarge` it gets index 2, behind the two listed modes.
        const DisplayMode& mode = m_Adapters.modes[0][opened[0].second];
        EXPECT_EQ(std::vector<int>({mode.width, mode.height, mode.refreshRate}),
                  std::vector<int>({c.used.width, c.used.height, c.used.refreshRate}));
        EXPECT_EQ(Settings::Instance()->GetScreenXRes(), c.used.width);
        EXPECT_EQ(said, c.said);
        // A replaced mode is no failure, so it is told through `said` and not through a message
        // that stops the start.
        EXPECT_TRUE(plat::ShownMessages().empty());
    }
    // A window of a size no device takes is no mode either.
    Settings::DestroyInstance();
    // A negative width makes AddWindowMode answer -1, so even in a window there is no mode to
    // open, and the null function is not called.
    Settings::Instance()->SetScreenXRes(-4);
    m_Adapters.modes = {onlyLarge};
    EXPECT_FALSE(SelectDisplayMode("", m_Adapters, SettingsFolder(), nullptr, "", {true, false}));
}

}  // namespace
