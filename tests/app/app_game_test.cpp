/*
 * Drives the application object through its start-up options, input devices, players, levels,
 * saves, profiles and error report, and checks the state it is left in. Most tests use a TestApp
 * whose RecordingServices answers with preset results, such as failDevices or saveResult, and
 * records what was asked of it; a test sets the result, makes the call, then reads the getters and
 * the records. The tests built on AppHooks run through the application's own services and real
 * files instead. Settings, shown messages, the registry phase and the default profile name outlive
 * a single test, so tests that change them clear or restore them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/AppGame.h"
#include "app/Settings.h"
#include "core/ObjectRegistry.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "platform/os/CRand.h"
#include "platform/os/Os.h"
#include "tests/app/AppGameTestSupport.h"
#include "tests/app/AppHooksSupport.h"

// ---- The singleton ---------------------------------------------------------------------------

TEST(AppGameInstanceTest, FirstUseSeedsTheCGeneratorOnceAndKeepsTheObject) {
    // This binary makes the singleton only here.
    ASSERT_EQ(AppGame::FindInstance(), nullptr);
    // Seed with another value first, so that the match with the 21332 sequence below can come only
    // from the seeding done inside Instance().
    plat::CSrand(1);
    AppGame* app = AppGame::Instance();
    ASSERT_NE(app, nullptr);
    const int first = plat::CRand();
    plat::CSrand(21332);
    EXPECT_EQ(first, plat::CRand());
    // Second number of the 21332 sequence. It is the marker for a repeated seeding, because a
    // fresh seed would bring back the first number instead.
    const int next = plat::CRand();

    plat::CSrand(21332);
    // Use up the first number, so the generator stands just before the value kept in next when
    // Instance() is called again.
    plat::CRand();
    EXPECT_EQ(AppGame::Instance(), app);  // no second object and no second seeding
    EXPECT_EQ(plat::CRand(), next);
    EXPECT_EQ(AppGame::FindInstance(), app);
}

// ---- Command-line options --------------------------------------------------------------------

TEST(AppGameOptionsTest, EachOptionSetsItsField) {
    // One row per command line with the full state expected afterwards. The level name and its
    // source are separate columns because a trailing "-l" gives an empty name yet still counts as
    // a level from the line. The upper-case row shows that option letters are case-sensitive, and
    // the last row that order does not matter and that unknown words are passed over.
    const struct {
        const char* line;
        const char* level;
        bool levelFromLine;
        const char* displayMode;
        bool demo, stress, skipMovies, devUser, packsOnly;
    } cases[] = {
        {"", "", false, "", false, false, false, false, false},
        {"-l Level_Ashfall", "Level_Ashfall", true, "", false, false, false, false, false},
        {"-l Level_X -d", "Level_X", true, "", true, false, false, false, false},
        {"-l", "", true, "", false, false, false, false, false},  // last word: empty value
        {"-m hires", "", false, "hires", false, false, false, false, false},
        {"-m", "", false, "", false, false, false, false, false},
        {"-M hires -L Level_X -D", "", false, "", false, false, false, false, false},
        {"-stresstest", "", false, "", false, true, false, false, false},
        {"-skipmov", "", false, "", false, false, true, false, false},
        {"-devuser", "", false, "", false, false, false, true, false},
        {"-p", "", false, "", false, false, false, false, true},
        {"-unknown 5 -p -skipmov -m lowres -devuser -stresstest -d -l Level_Brine", "Level_Brine",
         true, "lowres", true, true, true, true, true},
    };
    for (const auto& c : cases) {
        // A new app for each row, because switches stay set from one parsed line to the next and
        // would leak into later rows.
        TestApp app;
        app.ParseCommandLine(c.line);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(app.GetLevelName(), c.level);
        EXPECT_EQ(app.IsLevelFromCommandLine(), c.levelFromLine);
        EXPECT_EQ(app.GetDisplayModeOption(), c.displayMode);
        EXPECT_EQ(app.IsDemoMode(), c.demo);
        EXPECT_EQ(app.IsStressTest(), c.stress);
        EXPECT_EQ(app.IsSkipMovies(), c.skipMovies);
        EXPECT_EQ(app.IsDevUser(), c.devUser);
        EXPECT_EQ(app.IsPackFilesOnly(), c.packsOnly);
    }
}

// The second line has neither "-p" nor "-l". Demo mode survives it, while packs-only and the level
// source drop back to false. The level name itself is kept, so after this a name can be set
// although IsLevelFromCommandLine() is false.
TEST(AppGameOptionsTest, SwitchesStaySetButPacksOnlyAndLevelSourceFollowEachLine) {
    TestApp app;
    app.ParseCommandLine("-d -p -l Level_Ashfall");
    app.ParseCommandLine("-skipmov");
    EXPECT_TRUE(app.IsDemoMode());
    EXPECT_TRUE(app.IsSkipMovies());
    EXPECT_FALSE(app.IsPackFilesOnly());
    EXPECT_FALSE(app.IsLevelFromCommandLine());
    EXPECT_EQ(app.GetLevelName(), "Level_Ashfall");
}

// ---- Devices ---------------------------------------------------------------------------------

TEST(AppGameDeviceTest, OneDevicePerWindow) {
    TestApp app;
    RecordingServices& services = app.Services();
    EXPECT_EQ(app.GetKeyboard(), nullptr);  // no window stored yet

    // Asking with a window stores that window, which is why the call without an argument two
    // checks later finds the same device. Repeating window 11 must not create a second one, hence
    // the single creation record.
    DIDevice* first = app.GetKeyboard(11);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app.GetKeyboard(11), first);
    EXPECT_EQ(app.GetKeyboard(), first);
    ASSERT_EQ(services.created.size(), 1u);
    EXPECT_EQ(services.created[0].cooperativeLevel, 5);
    EXPECT_EQ(services.created[0].bufferSize, 32);

    // A different window replaces the device: the one for window 11 is handed back for deletion
    // and a new one is made for 12.
    DIDevice* second = app.GetKeyboard(12);
    EXPECT_NE(second, first);
    ASSERT_EQ(services.deleted.size(), 1u);
    EXPECT_EQ(services.deleted[0], first);

    // The joystick has no event buffer.
    app.GetJoystick(12);
    EXPECT_EQ(services.created.back().kind, INPUTDEVICE_JOYSTICK);
    EXPECT_EQ(services.created.back().bufferSize, 0);
}

TEST(AppGameDeviceTest, FailedCreationKeepsTheOldWindowSoTheNextCallTriesAgain) {
    TestApp app;
    RecordingServices& services = app.Services();
    DIDevice* first = app.GetMouse(11);
    ASSERT_NE(first, nullptr);
    services.failDevices = true;
    // The old device is deleted before the new one is known to exist, so a failure leaves no mouse
    // at all. Window 12 must not be stored at this point, or the retry below would take the empty
    // device as already made for it.
    EXPECT_EQ(app.GetMouse(12), nullptr);
    EXPECT_EQ(services.deleted.size(), 1u);  // the old window's device is gone
    EXPECT_EQ(app.GetMouse(), nullptr);
    services.failDevices = false;
    EXPECT_NE(app.GetMouse(12), nullptr);
    // Just two calls returned a device, so the third record is a failed attempt; the recorder
    // counts those as well.
    EXPECT_EQ(services.created.size(), 3u);
}

TEST(AppGameDeviceTest, DevicesThatNeverComeEndTheWaitWithAReport) {
    // The message list is shared by the tests, so it is emptied before and after. Otherwise the
    // count of one below would include messages from elsewhere.
    plat::ClearShownMessages();
    TestApp app;
    RecordingServices& services = app.Services();
    // More than a thousand million checks, far beyond the wait, so the devices exist but are never
    // acquired.
    services.acquireAfterChecks = 1 << 30;
    EXPECT_FALSE(app.AttachWindowDevices(3, nullptr));
    // One sleep per step, so the wait is bounded at kDeviceWaitSteps times kDeviceWaitStepMs
    // milliseconds. When it runs out, the attach stops before the render device, shows one message
    // and asks the program to quit.
    EXPECT_EQ(services.slept.size(), size_t(AppGame::kDeviceWaitSteps));
    EXPECT_EQ(services.slept.front(), uint32_t(AppGame::kDeviceWaitStepMs));
    EXPECT_FALSE(services.renderDeviceMade);
    EXPECT_TRUE(app.IsQuit());
    ASSERT_EQ(plat::ShownMessages().size(), 1u);
    EXPECT_EQ(plat::ShownMessages()[0].caption, "Error");
    plat::ClearShownMessages();
}

TEST(AppGameDeviceTest, MissingDevicesAreReportedWithoutWaiting) {
    plat::ClearShownMessages();
    TestApp app;
    app.Services().failDevices = true;
    EXPECT_FALSE(app.AttachWindowDevices(3, nullptr));
    // With no device created there is nothing to wait for, so the failure is reported without a
    // single sleep, unlike the case above where the devices exist.
    EXPECT_TRUE(app.Services().slept.empty());
    EXPECT_FALSE(app.Services().renderDeviceMade);
    EXPECT_EQ(plat::ShownMessages().size(), 1u);
    EXPECT_TRUE(app.IsQuit());
    plat::ClearShownMessages();
}

TEST(AppGameDeviceTest, AcquiredDevicesLeadToTheRenderDeviceAndControllers) {
    TestApp app;
    RecordingServices& services = app.Services();
    services.acquireAfterChecks = 3;
    EXPECT_TRUE(app.AttachWindowDevices(3, nullptr));
    // Three checks fail and each is followed by one sleep; the wait then ends and attaching goes
    // on to the render device and the controllers.
    EXPECT_EQ(services.slept.size(), 3u);
    EXPECT_TRUE(services.renderDeviceMade);
    EXPECT_TRUE(services.controllersMade);
    EXPECT_EQ(app.GetMainWindow(), 3u);
    EXPECT_FALSE(app.IsQuit());
}

// ---- Players, levels and saved games ---------------------------------------------------------

TEST(AppGamePlayersTest, PlayersAreFoundCountingFromOne) {
    TestApp app;
    EXPECT_EQ(app.FindPlayer(1), nullptr);  // empty list
    app.CreatePlayers();
    // Ids run from 1 to 32, so the next free id is 33. FindPlayer(n) gives the entry at index n -
    // 1, and both 0 and 33 lie just outside the range and give null.
    ASSERT_EQ(app.GetPlayers().size(), 32u);
    EXPECT_EQ(app.GetNextPlayerId(), 33);
    EXPECT_EQ(app.Services().playerIds.front(), 1);
    EXPECT_EQ(app.Services().playerIds.back(), 32);
    EXPECT_EQ(app.FindPlayer(0), nullptr);
    EXPECT_EQ(app.FindPlayer(1), app.GetPlayers().front());
    EXPECT_EQ(app.FindPlayer(32), app.GetPlayers().back());
    EXPECT_EQ(app.FindPlayer(33), nullptr);
    app.DeletePlayers();
    EXPECT_TRUE(app.GetPlayers().empty());
    EXPECT_EQ(app.Services().deletedPlayers.size(), 32u);
}

TEST(AppGameLevelsTest, SelectingLevelsAndSavedGames) {
    TestApp app;
    RecordingServices& services = app.Services();
    EXPECT_FALSE(app.SelectLevel("Level_Nowhere"));
    EXPECT_EQ(app.GetCurrentGameInfo(), nullptr);
    EXPECT_TRUE(app.SelectLevel("Level_Ashfall"));
    EXPECT_EQ(app.GetCurrentGameInfo(), services.level);

    // Clear the level chosen above, so that the null check after the failed save shows that
    // SelectSaveGame set nothing.
    app.SetCurrentGameInfo(nullptr);
    // A nonzero result from reading the save is passed on unchanged, and no level is selected.
    services.saveResult = 3;
    EXPECT_EQ(app.SelectSaveGame("gone"), 3);
    EXPECT_EQ(app.GetCurrentGameInfo(), nullptr);

    services.saveResult = 0;
    services.saveHeader.levelNumber = 7;
    services.saveHeader.quickSave = 0;
    EXPECT_EQ(app.SelectSaveGame("slot1"), 0);
    EXPECT_EQ(app.GetCurrentGameInfo(), services.level);
    EXPECT_FALSE(app.IsLoadFromSave());
    // Both headers select the level and answer 0; quickSave alone decides whether the level is
    // marked to be loaded from the save.
    services.saveHeader.quickSave = 1;
    EXPECT_EQ(app.SelectSaveGame("quick"), 0);
    EXPECT_TRUE(app.IsLoadFromSave());
}

TEST(AppGameLevelsTest, DifficultyWordOfTheFirstProfile) {
    TestApp app;
    // Settings is shared by the process, so start without profiles left by other tests.
    Settings::DestroyInstance();
    EXPECT_EQ(app.GetDifficultyName(), "mediumdiff");  // no profile
    // The pointer stays in use after AddProfile: the loop changes the difficulty through it, and
    // the app sees each change because the settings hold this same object.
    auto* profile = new PlayerProfile;
    Settings::Instance()->AddProfile(profile);
    // Values outside 0 to 2, above or below, fall back to the medium word, the same answer as with
    // no profile.
    const struct {
        int difficulty;
        const char* word;
    } cases[] = {
        {0, "easydiff"}, {1, "mediumdiff"}, {2, "harddiff"}, {3, "mediumdiff"}, {-4, "mediumdiff"}};
    for (const auto& c : cases) {
        profile->SetDifficulty(c.difficulty);
        EXPECT_EQ(app.GetDifficultyName(), c.word) << c.difficulty;
    }
    Settings::DestroyInstance();
}

TEST(AppGameSessionTest, DeletingTheSessionEntersTheSessionPhase) {
    TestApp app;
    EXPECT_TRUE(app.IsGameViewSuppressed());
    // Start from another phase, so that PHASE_SESSION below can come only from DeleteSession().
    // The registry is shared, so the running phase is put back at the end.
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    app.DeleteSession();
    EXPECT_EQ(ObjectRegistry::Instance().GetPhase(), PHASE_SESSION);
    EXPECT_EQ(app.GetSession(), nullptr);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
}

// ---- Version, frame times, error report ------------------------------------------------------

TEST(AppGameVersionTest, EachPartShowsItsLowByte) {
    // Each 32-bit number holds two parts, the high 16 bits first: 0x00010002 gives 1 and 2,
    // 0x00030004 gives 3 and 4.
    EXPECT_EQ(FormatFileVersion({0x00010002, 0x00030004}), "1.2.3.4");
    // The high half 0x01FF keeps its low byte 0xFF, which is 255, and the low half 0x0102 keeps 2.
    EXPECT_EQ(FormatFileVersion({0x01FF0102, 0x00000000}), "255.2.0.0");
    TestApp app;
    EXPECT_EQ(app.GetVersionString(), "Unknown");  // before the version is read
    // The build's version, the project's four parts, then the commit in brackets when known.
    app.ReadVersionInfo();
    const std::string version = app.GetVersionString();
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(version.rfind("1.0.0.0", 0), 0u) << version;
    EXPECT_TRUE(version == "1.0.0.0" || (version.size() > 10 && version.substr(7, 2) == " (" && version.back() == ')'))
        << version;
}

TEST(AppGameFrameStatsTest, KeepsCountTotalLongestAndShortest) {
    FrameTimeStats stats;
    // The start value is far above a real frame time, so the first recorded time replaces it.
    EXPECT_EQ(stats.shortest, 100000000000.0);
    for (double t : {0.02, 0.05, 0.01, 0.05}) stats.Record(t);
    EXPECT_EQ(stats.frames, 4);
    // The total is a rounded sum (0.02 + 0.05 + 0.01 + 0.05), so it is compared with a tolerance.
    // Longest and shortest are recorded values kept as they came and can be compared exactly.
    EXPECT_DOUBLE_EQ(stats.total, 0.13);
    EXPECT_EQ(stats.longest, 0.05);
    EXPECT_EQ(stats.shortest, 0.01);
}

TEST(AppGameErrorTest, ShowErrorShowsTheMessageAndQuits) {
    plat::ClearShownMessages();
    TestApp app;
    app.ShowError("Your graphics card does not support pixel shaders");
    ASSERT_EQ(plat::ShownMessages().size(), 1u);
    EXPECT_EQ(plat::ShownMessages()[0].caption, "Error");
    EXPECT_EQ(plat::ShownMessages()[0].text, "Your graphics card does not support pixel shaders");
    EXPECT_TRUE(app.IsQuit());
    plat::ClearShownMessages();
}

// ---- Saved games through the application's own services -------------------------------------

// The program's save and load screens' path: a save written through the application is read
// back as the header that starts its level; a name taken, an unknown name and another
// profile's save each answer their code.
TEST(AppGameSavesWiring, SavesAreWrittenAndChosenThroughTheSaveGameManager) {
    AppHooks hooks;
    // The header stores a level number, not a directory, so the level list has to exist for the
    // number to lead back to Level_Cinderholt.
    hooks.BuildLevelList();
    AppGame& app = hooks.Get();
    PlayerProfile& profile = hooks.SelectNewProfile("Wren Hollis");
    profile.SetDifficulty(2);
    profile.GetScore()->m_TotalCampaignScore = 900;
    profile.GetScore()->m_TotalCampaignBugsKilled = 31;
    app.SetSession(new GameSession);
    app.GetSession()->SetLevelName("Level_Cinderholt");
    EXPECT_EQ(app.SaveGameByName("Before the Gate"), 1);  // no picture to keep with it
    // Remove anything the failed attempt left under this name, so the next save cannot be answered
    // with 2, name taken.
    SaveGameManager::Instance()->DeleteSaveFiles("Before the Gate");
    // The stream is a temporary, closed at the end of this statement, so the picture is completely
    // written before the save needs it.
    std::ofstream(AppHooks::Path(app.GetSavesFolder()) + "/" + SaveGameManager::kThumbnailSource)
        << "picture";
    EXPECT_EQ(app.SaveGameByName("Before the Gate"), 0);
    EXPECT_EQ(app.SaveGameByName("Before the Gate"), 2);

    EXPECT_EQ(app.SelectSaveGame("Nowhere"), 3);
    EXPECT_FALSE(app.IsLoadFromSave());
    EXPECT_EQ(app.SelectSaveGame("Before the Gate"), 0);
    ASSERT_NE(app.GetCurrentGameInfo(), nullptr);
    EXPECT_EQ(app.GetCurrentGameInfo()->GetDirectory(), "Level_Cinderholt");
    EXPECT_TRUE(app.IsLoadFromSave());
    SaveHeaderSummary header;
    EXPECT_EQ(app.GetServices().ReadSaveHeader("Before the Gate", header), 0);
    EXPECT_EQ(header.saveName, "Before the Gate");
    EXPECT_EQ(header.levelNumber, 1);
    // A save made by name carries quickSave 1, which is why selecting it above turned
    // IsLoadFromSave() on. The difficulty, score and bug count below are the values set on the
    // profile before saving.
    EXPECT_EQ(header.quickSave, 1);
    EXPECT_EQ(header.difficulty, 2);
    EXPECT_EQ(header.campaignScore, 900);
    EXPECT_EQ(header.campaignBugsKilled, 31);

    // Reset the flag left by the successful selection, so the last check shows that a refused save
    // does not set it.
    app.SetLoadFromSave(false);
    hooks.SelectNewProfile("Other Player");
    EXPECT_EQ(app.SelectSaveGame("Before the Gate"), 4);
    EXPECT_FALSE(app.IsLoadFromSave());
}

// A first run (no profiles yet) whose default profile is not called "DEFAULT": the name check
// makes "DEFAULT" first, yet the default profile is the current one, as on every later run, so
// the first run's saves are listed for the same profile afterwards.
TEST(AppGameProfilesWiring, TheDefaultProfileIsCurrentFromTheFirstRun) {
    AppHooks hooks;
    // DefaultProfileName() returns a reference to a shared value. Keep a copy here, not a
    // reference, so the old name can be put back at the end.
    const std::string savedName = AppGame::DefaultProfileName();
    AppGame::DefaultProfileName() = "Sable Quint";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Empties the list in memory before each pass. The first pass has to make the default
        // profile; the second meets what the first one left behind.
        Settings::Instance()->ClearProfiles();
        hooks.Get().LoadOrCreateDefaultProfile();
        ASSERT_NE(Settings::Instance()->GetProfile(0), nullptr);
        EXPECT_EQ(Settings::Instance()->GetProfile(0)->GetName(), "Sable Quint");
        // "DEFAULT", made on the way in the first run, must not remain as a second entry in the
        // list.
        EXPECT_EQ(Settings::Instance()->GetProfileList().GetProfileCount(), 1);
    }
    AppGame::DefaultProfileName() = savedName;
}

// The default profile a run picks for itself (a level from the command line, a stress test)
// is not the player's choice: the last-used profile stays what it was, in the settings and in
// their file, on the first run (no default profile yet) and on later ones.
TEST(AppGameProfilesWiring, TheDefaultProfileLeavesThePlayersLastUsedProfileAsItWas) {
    AppHooks hooks;
    const std::string savedName = AppGame::DefaultProfileName();
    AppGame::DefaultProfileName() = "Sable Quint";
    Settings* settings = Settings::Instance();
    const std::string file = AppHooks::Path(hooks.Get().GetSettingsFolder()) + "/global.settings";
    // Covers both a player who has a last-used profile and one who has none; the empty name must
    // stay empty rather than be filled with the default profile's.
    for (const char* lastUsed : {"Hesper Drumm", ""}) {
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(std::string(lastUsed) + ", run " + std::to_string(run));
            settings->ClearProfiles();
            settings->SetLastUsedPlayerProfile(lastUsed);
            hooks.Get().LoadOrCreateDefaultProfile();
            ASSERT_NE(settings->GetProfile(0), nullptr);
            EXPECT_EQ(settings->GetProfile(0)->GetName(), "Sable Quint");
            EXPECT_EQ(settings->GetLastUsedPlayerProfile(), lastUsed);
            // Opened anew in each pass, so it reads the settings file as it stands after this
            // call.
            std::ifstream in(file);
            // The extra brackets round the first argument keep this from being parsed as a
            // function declaration.
            const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(written.find("Sable Quint"), std::string::npos) << written;
        }
    }
    AppGame::DefaultProfileName() = savedName;
}
