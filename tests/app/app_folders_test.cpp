/*
 * Checks where the application places its folders and what it does to the disk when it sets them
 * up. Most tests build a TestApp over two temporary folders, one standing for the installation and
 * one for the user's home, hand it a documents path through its services and then call
 * SetUserFolders(), which makes the user's directories and clears leftovers. Node paths are
 * compared as text with backslashes, while checks on the disk use forward slashes. The language
 * and the environment variables belong to the whole process, so whatever a test changes there has
 * to be put back for the next one.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Language.h"
#include "platform/os/Os.h"
#include "tests/app/AppGameTestSupport.h"
#include "tests/game/PackWriter.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class AppFoldersTest : public ::testing::Test {
protected:
    void SetUp() override { Language::Instance().SetIndex(0); }
    // Runs after a failed assertion too, so the language index 2 that LocalisedFolders selects
    // cannot leak into a later test through the singleton.
    void TearDown() override {
        Language::Instance().SetIndex(0);
        Language::Instance().SetProductFolder("");
    }

    std::string Root() const { return m_Data.Path(); }
    // Only names the folder and does not create it. Tests that need it on disk make it themselves
    // or leave that to the code under test.
    std::string Docs() const { return m_Home.Path() + "/Documents"; }
    // Makes missing parents first, because opening an ofstream does not create directories. The
    // temporary stream closes at the end of its statement, so the file is complete on return.
    void Touch(const std::string& relative) const {
        const fs::path p = fs::path(Root()) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }

    TempFolder m_Data{"appdata"};
    TempFolder m_Home{"apphome"};
    // Declared after m_Data because its initialiser uses that folder's path. Members are destroyed
    // in reverse order, so the guard ends while m_Data still exists.
    DataRootGuard m_Guard{m_Data.Path()};
};

}  // namespace

TEST_F(AppFoldersTest, BothTreesWithTheirNames) {
    TestApp app;
    // Has to come before SetUserFolders(), which takes the documents path from the services as it
    // stands at that moment.
    app.Services().documents = Docs();
    app.SetUserFolders();
    // The level is named after the folders are set up, so the paths of the nodes below it have to
    // follow a later change of name.
    app.GetLevelFolder().SetName("Level_Ashfall");
    const std::string r = Root() + "\\";
    const std::string d = Docs() + "\\";
    const struct {
        // A reference to the application's own node, not a copy. The path is asked for in the loop
        // below, so the application must outlive the table.
        const DirectoryNode& node;
        std::string path;
    } cases[] = {
        {app.GetProductFolder(), r + "OV\\"},
        {app.GetGlobalsFolder(), r + "OV\\Globals\\"},
        {app.GetGlobalScriptsFolder(), r + "OV\\Globals\\Scripts\\"},
        {app.GetLevelFolder(), r + "OV\\Level_Ashfall\\"},
        {app.GetLevelModelsFolder(), r + "OV\\Level_Ashfall\\Models\\"},
        {app.GetLevelScriptsFolder(), r + "OV\\Level_Ashfall\\Scripts\\"},
        {app.GetLevelBackupFolder(), r + "OV\\Level_Ashfall\\Scripts\\Backup\\"},
        {app.GetLevelTempFolder(), r + "OV\\Level_Ashfall\\Scripts\\Temp\\"},
        {app.GetNewLevelFolder(), r + "OV\\NewLevel\\"},
        {app.GetNewLevelScriptsFolder(), r + "OV\\NewLevel\\Scripts\\"},
        {app.GetPackRootFolder(), r + "OV\\"},
        {app.GetQuicksaveFolder(), r + "_Quicksave\\"},
        {app.GetArtAssetsFolder(), r + "ArtAssets\\"},
        {app.GetArtGlobalsFolder(), r + "ArtAssets\\Globals\\"},
        {app.GetUserInterfaceFolderNode(), r + "ArtAssets\\Globals\\UserInterface\\"},
        {app.GetTexturesFolder(), r + "ArtAssets\\Globals\\Textures\\"},
        {app.GetDecalsFolder(), r + "ArtAssets\\Globals\\Textures\\Decals\\"},
        {app.GetSettingOverridesFolder(), r + "SettingOverrides\\"},
        {app.GetUserFolder(), d},
        {app.GetPublisherFolder(), d + "Tolvenar\\"},
        {app.GetUserProductFolder(), d + "Tolvenar\\OVS\\"},
        {app.GetProfilesFolder(), d + "Tolvenar\\OVS\\Profiles\\"},
        {app.GetSavesFolder(), d + "Tolvenar\\OVS\\Saves\\"},
        {app.GetSettingsFolder(), d + "Tolvenar\\OVS\\Settings\\"},
        {app.GetScreenshotsFolder(), d + "Tolvenar\\OVS\\Screenshots\\"},
        {app.GetMovieStillsFolder(), d + "Tolvenar\\OVS\\MovieStills\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.node.GetFullPath(), c.path);

    // The user's folders exist after the first start; none of the installation's is made.
    for (const char* folder : {"Profiles", "Saves", "Settings", "Screenshots", "MovieStills"})
        EXPECT_TRUE(fs::is_directory(Docs() + "/Tolvenar/OVS/" + folder)) << folder;
    EXPECT_FALSE(fs::exists(Root() + "/OV"));
    // Comparing vectors checks the order as well: profiles, saves, settings. The screenshots and
    // movie stills folders are made too but are not part of this list.
    const std::vector<std::string> settingsFolders = {d + "Tolvenar\\OVS\\Profiles\\",
                                                      d + "Tolvenar\\OVS\\Saves\\",
                                                      d + "Tolvenar\\OVS\\Settings\\"};
    EXPECT_EQ(app.Services().settingsFolders, settingsFolders);
    // Records the game writes for itself go in the user's folder.
    EXPECT_EQ(app.GetUserRecordFileName(AppGame::kMemoryStatsFileName),
              d + "Tolvenar\\OVS\\AppMemStats.csv");
}

TEST_F(AppFoldersTest, WithoutADocumentsFolderNoUserFolderIsOffered) {
    TestApp app;
    // Must exist before SetUserFolders() runs to catch its message. The whole text is compared, so
    // an extra line on standard error fails the test too.
    StderrCapture said;
    app.SetUserFolders();  // the services know no documents folder
    EXPECT_EQ(said.Text(),
              "User folders: the documents folder is not known; no settings, profiles, saves or "
              "screenshots will be written\n");
    const std::string r = Root() + "\\";
    EXPECT_EQ(app.GetSavesFolder().GetFullPath(), r + "Saves\\");
    EXPECT_EQ(app.GetUserFolder().GetFullPath(), r + "<setuserdir>\\");
    // The nodes stay below the data root, but no writer is given them: nothing of the user's
    // is ever written into the installation.
    EXPECT_FALSE(app.HasUserFolders());
    // GetFullPath() still gives a plausible path for these nodes, so code that writes has to ask
    // GetUserFolderPath(), whose empty answer means that nothing may be written.
    for (const DirectoryNode* node :
         {&app.GetUserProductFolder(), &app.GetProfilesFolder(), &app.GetSavesFolder(),
          &app.GetSettingsFolder(), &app.GetScreenshotsFolder(), &app.GetMovieStillsFolder()})
        EXPECT_EQ(app.GetUserFolderPath(*node), "") << node->GetFullPath();
    // The answer must be wholly empty. A bare file name would put the record in the current
    // directory.
    EXPECT_EQ(app.GetUserRecordFileName(AppGame::kMemoryStatsFileName), "");
    EXPECT_TRUE(fs::is_empty(Root()));
    EXPECT_TRUE(app.Services().settingsFolders.empty());
}

TEST_F(AppFoldersTest, AFolderThatCannotBeMadeStopsOnlyWhatLiesBelowIt) {
    // A file where the game's folder should be: nothing below it can be made, and the
    // settings' check gives up at its first folder.
    fs::create_directories(Docs() + "/Tolvenar");
    // A regular file used as a parent directory makes the system refuse with "Not a directory",
    // the reason quoted in the expected message.
    std::ofstream(Docs() + "/Tolvenar/OVS") << "in the way";
    TestApp app;
    app.Services().documents = Docs();
    StderrCapture said;
    app.SetUserFolders();
    EXPECT_EQ(said.Text(), "User folders: " + Docs() +
                               "/Tolvenar/OVS cannot be made (Not a directory); no settings, "
                               "profiles, saves or screenshots will be written\n");
    EXPECT_TRUE(fs::is_regular_file(Docs() + "/Tolvenar/OVS"));
    // All three paths reached the check even though none of the folders could be made.
    EXPECT_EQ(app.Services().settingsFolders.size(), 3u);
    EXPECT_FALSE(app.HasUserFolders());
    EXPECT_EQ(app.GetUserFolderPath(app.GetSettingsFolder()), "");
}

TEST_F(AppFoldersTest, TemporariesOfInterruptedWritesGoAtTheNextStart) {
    const std::string user = Docs() + "/Tolvenar/OVS/";
    // A leftover is recognised by a leading dot, the final name, ".tmp-" and exactly six letters
    // or digits. "Ab12Cd" fits and goes; "Ab12C" has five characters, "9xYz0!" holds a sign, and a
    // name without the leading dot does not match, so those three stay.
    const struct {
        std::string file;
        bool stays;
    } cases[] = {
        {"Settings/.global.settings.tmp-Ab12Cd", false},
        {"Profiles/.Ysolde.tmp-9xYz01", false},
        {"Saves/.Fenmoor_0001.SAV.tmp-QQQQQQ", false},
        {"Screenshots/.ovs_hires_4096x3072_000.png.tmp-a1b2c3", false},
        {"MovieStills/.moviestill_00000.bmp.tmp-zzzzzz", false},
        {".LevelParTimes.csv.tmp-000000", false},
        // Names that only look alike are the user's own.
        {"Settings/global.settings", true},
        {"Settings/.global.settings.tmp-Ab12C", true},
        {"Settings/global.settings.tmp-Ab12Cd", true},
        {"Profiles/.Ysolde.tmp-9xYz0!", true},
        {"Profiles/Ysolde", true},
    };
    // The files are planted before the application exists, as an earlier run would have left them.
    for (const auto& c : cases) {
        fs::create_directories(fs::path(user + c.file).parent_path());
        std::ofstream(user + c.file) << "left";
    }
    fs::create_directories(user + "Saves/.folder.tmp-abcdef");  // a folder is never ours
    TestApp app;
    app.Services().documents = Docs();
    app.SetUserFolders();
    // Stops here if the folders were not set up, since the checks on removed files would then say
    // nothing about the clearing.
    ASSERT_TRUE(app.HasUserFolders());
    for (const auto& c : cases) EXPECT_EQ(fs::exists(user + c.file), c.stays) << c.file;
    EXPECT_TRUE(fs::is_directory(user + "Saves/.folder.tmp-abcdef"));
}

TEST_F(AppFoldersTest, SettingsFolderCheckStopsAtTheFirstFailure) {
    AppServices services;
    const std::string base = m_Home.Path() + "\\";
    // The parent "missing" does not exist and the check does not make it, so the first folder
    // fails and Saves is not attempted.
    EXPECT_FALSE(services.CheckSettingsFolders(base + "missing\\Profiles\\", base + "Saves\\",
                                               base + "Settings\\"));
    EXPECT_FALSE(fs::exists(m_Home.Path() + "/Saves"));
    // A file already bearing the folder's name is accepted and left as it is, and the check goes
    // on to make Settings.
    std::ofstream(m_Home.Path() + "/Saves") << "a file counts as there";
    EXPECT_TRUE(
        services.CheckSettingsFolders(base + "Profiles\\", base + "Saves\\", base + "Settings\\"));
    EXPECT_TRUE(fs::is_directory(m_Home.Path() + "/Profiles"));
    EXPECT_TRUE(fs::is_regular_file(m_Home.Path() + "/Saves"));
    EXPECT_TRUE(fs::is_directory(m_Home.Path() + "/Settings"));
}

TEST_F(AppFoldersTest, DefaultServicesFindTheDocumentsFolderTheEnvironmentNames) {
    const char* saved = getenv("TOLVENAR_DOCUMENTS");
    // Copied before setenv(), which may invalidate the pointer getenv() returned. After that, the
    // pointer only tells whether the variable was set.
    const std::string keep = saved ? saved : "";
    setenv("TOLVENAR_DOCUMENTS", Docs().c_str(), 1);
    AppServices services;
    std::string found;
    EXPECT_TRUE(services.FindDocumentsFolder(found));
    EXPECT_EQ(found, Docs());
    EXPECT_TRUE(fs::is_directory(Docs()));  // made when missing
    // A variable that was unset is removed again rather than set to empty. The checks above are
    // EXPECT, not ASSERT, so a failure still reaches this restore.
    if (saved)
        setenv("TOLVENAR_DOCUMENTS", keep.c_str(), 1);
    else
        unsetenv("TOLVENAR_DOCUMENTS");
}

TEST_F(AppFoldersTest, LocalisedFolders) {
    TestApp app;
    app.SetUserFolders();
    Language::Instance().SetIndex(2);
    const std::string ui = Root() + "\\ArtAssets\\Globals\\UserInterface\\";
    EXPECT_EQ(app.GetUserInterfaceFolder(), ui);
    // The first flag asks for a leading backslash, the second for a trailing one. The name stays
    // English although index 2 is selected.
    EXPECT_EQ(AppGame::GetLanguageFolderName(true, false), "\\lang_english");
    EXPECT_EQ(AppGame::GetLanguageFolderName(false, true), "lang_english\\");
    // The string tables and pictures keep the first language; the movies follow the selected.
    EXPECT_EQ(app.GetStringTableFolder(), Root() + "\\strings\\lang_english\\");
    EXPECT_EQ(app.GetLoadingImageFolder(), ui + "lang_english\\loading\\");
    EXPECT_EQ(app.GetLevelImageFolder(), ui + "lang_english\\levels\\");
    EXPECT_EQ(app.GetMovieFolder(), ui + "lang_german\\movies\\");
    EXPECT_EQ(app.GetCreditsFolder(), ui + "credits\\");
}

TEST_F(AppFoldersTest, DemonstrationExitMovieForgetsTheCommandLineLevel) {
    TestApp app;
    app.SetUserFolders();
    app.ParseCommandLine("-l Level_X");
    // Without "-d" this call changes nothing: no movie is set and the level still counts as given
    // on the command line.
    app.SetDemoExitMovie();
    EXPECT_TRUE(app.GetDemoExitMovie().empty());
    EXPECT_TRUE(app.IsLevelFromCommandLine());
    app.ParseCommandLine("-d");
    app.SetDemoExitMovie();
    EXPECT_EQ(app.GetDemoExitMovie(), app.GetUserInterfaceFolder() + "demo_exit.avi");
    EXPECT_FALSE(app.IsLevelFromCommandLine());
}

TEST_F(AppFoldersTest, LevelsOfTheInstallation) {
    Touch("OV/Level_A/Level_A.brsk");         // packed
    Touch("OV/Level_B/Scripts/x.instances");  // loose files
    Touch("OV/Globals/Scripts/y.instances");  // never a level
    Touch("OV/Level_C.level");                // a level file
    Touch("OV/.hidden/Scripts/z.instances");  // a dot folder is no level
    Touch("OV/Notes/readme.txt");             // a folder without scripts
    TestApp app;
    app.SetUserFolders();
    // Names come without extension, so Level_C.level is listed as Level_C, and comparing vectors
    // fixes their order too.
    EXPECT_EQ(app.ListLevelNames(), (std::vector<std::string>{"Level_A", "Level_B", "Level_C"}));
    EXPECT_TRUE(app.IsLevelEntry("Level_A"));
    EXPECT_TRUE(app.IsLevelEntry("level_b"));  // names ignore letter case
    // Globals is refused by its name, although it has a Scripts folder with an instances file just
    // like Level_B.
    EXPECT_FALSE(app.IsLevelEntry("Globals"));
    EXPECT_FALSE(app.IsLevelEntry("Notes"));
}

TEST_F(AppFoldersTest, LevelsWhoseScriptsLieOnlyInAPack) {
    const std::string root = Root() + "\\";
    packwriter::WritePack(root + "OV\\Common.brsk", root,
                          {{"OV\\Level_Packed\\Scripts\\Level_Packed.instances", "x"}});
    // On disk the level has only Models, so its scripts can be found solely through the pack. The
    // entry therefore counts as a level while the pack set is open and stops counting once it is
    // deleted.
    Touch("OV/Level_Packed/Models/m.x");
    TestApp app;
    app.SetUserFolders();
    app.OpenCommonPackSet();
    ASSERT_NE(app.GetCommonPackSet(), nullptr);
    EXPECT_TRUE(app.IsLevelEntry("Level_Packed"));
    app.DeleteCommonAndLevelPackSets();
    EXPECT_FALSE(app.IsLevelEntry("Level_Packed"));
}

TEST_F(AppFoldersTest, StartUpPicksTheLevelToRun) {
    const char* saved = getenv("TOLVENAR_DATA_ROOT");
    const std::string keep = saved ? saved : "";
    setenv("TOLVENAR_DATA_ROOT", Root().c_str(), 1);
    // The data root is empty, so accepting Level_X does not depend on the level being there. With
    // "-l -skipmov" the second option is not taken as the level's name, yet the level still counts
    // as coming from the command line.
    const struct {
        const char* line;
        bool accepted;
        const char* level;
        bool fromLine;
    } cases[] = {
        {"", true, "Level_UserInterface", false},
        {"-l Level_X", true, "Level_X", true},
        {"-l Level_X -d", true, "Level_UserInterface", false},  // the demonstration forgets "-l"
        // A forgotten level name is refused, not taken for the menus' level.
        {"-l", false, "", true},
        {"-l -skipmov", false, "", true},
    };
    for (const auto& c : cases) {
        TestApp app;
        // Shown messages outlast each application. Without clearing them, the last row could pass
        // on the usage text left by the row before it.
        plat::ClearShownMessages();
        EXPECT_EQ(app.Init(c.line), c.accepted) << c.line;
        EXPECT_EQ(app.GetLevelName(), c.level) << c.line;
        EXPECT_EQ(app.IsLevelFromCommandLine(), c.fromLine) << c.line;
        // The emptiness test must come first, because back() on an empty container is undefined.
        const bool usage =
            !plat::ShownMessages().empty() &&
            plat::ShownMessages().back().text.find("usage: -l <level>") != std::string::npos;
        EXPECT_EQ(usage, !c.accepted) << c.line;
    }
    // The installation is only read: no folder of the user appears in it.
    EXPECT_TRUE(fs::is_empty(Root()));
    if (saved)
        setenv("TOLVENAR_DATA_ROOT", keep.c_str(), 1);
    else
        unsetenv("TOLVENAR_DATA_ROOT");
}
