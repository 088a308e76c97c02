// Game infos and the level list: reading a ".gameinfo", the lists by kind and number, the
// look-ups, and the sample installation's levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/PQVariablePath.h"
#include "core/TextObjectReader.h"
#include "game/GameInfo.h"
#include "game/LevelStats.h"
#include "objectives/ObjectiveManager.h"
#include "game/objects/PackageManager.h"
#include "resources/ResourceManager.h"
#include "session_support.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Writes a game info as file text. A null type or an empty preview leaves that member out
// altogether, which lets a test see the default. The strings go in unchanged, so callers pass
// backslashes doubled as the text needs them.
std::string GameInfoText(const std::string& guid, const char* type, int id,
                         const std::string& directory, const std::string& preview = "") {
    std::string text = "class_GameInfo:\n{\n\t__GUID: { \"" + guid + "\" }\n";
    if (type) text += "\tGameInfoType: { \"" + std::string(type) + "\" }\n";
    text += "\tID: { \"" + std::to_string(id) + "\" }\n";
    text += "\tFilesDirs:\n\t{\n\t\tDirectory: { \"" + directory + "\" }\n";
    if (!preview.empty()) text += "\t\tPreviewImage: { \"" + preview + "\" }\n";
    return text + "\t}\n}\n";
}

class GameInfoTest : public ::testing::Test {
protected:
    // The list of loaded objects is shared by the whole process. Anything left in it by another
    // test would be picked up by Read as if it came from the text.
    void SetUp() override { LoadedObjectList().clear(); }
    void TearDown() override {
        // The name source is taken away as well as the managers: left in place, it would put its
        // level's name into every game info written by later tests.
        GameInfo::SetRunningLevelNameSource(nullptr);
        GameInfoManager::DestroyInstance();
        LoadedObjectList().clear();
        ResourceManager::DestroyInstance();
        PackageManager::DestroyInstance();
    }

    // Builds the game infos of a text and reflects them as the level list does.
    static std::vector<GameInfo*> Read(const std::string& text) {
        std::vector<GameInfo*> infos;
        // A failed read is reported but does not stop the helper, so callers check the number of
        // infos before they index the result.
        EXPECT_TRUE(LoadScriptText("test.gameinfo", text));
        for (Abstract* object : LoadedObjectList())
            if (auto* info = dynamic_cast<GameInfo*>(object)) infos.push_back(info);
        ReflectLoadedObjects(true);
        // Clearing drops the list's pointers and not the objects. The infos now belong to the
        // test, which deletes them.
        LoadedObjectList().clear();
        return infos;
    }

    // Writes a level's ".gameinfo" where the level list looks for it.
    void WriteLevel(const std::string& level, const std::string& text) {
        // The level's name appears twice: Level_Bonus is looked for at
        // OV/Level_Bonus/Scripts/Level_Bonus.gameinfo. Tests may also write text here that is no
        // game info.
        const fs::path scripts = fs::path(m_Root.Path()) / "OV" / level / "Scripts";
        fs::create_directories(scripts);
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the level list is built.
        std::ofstream(scripts / (level + ".gameinfo"), std::ios::binary) << text;
    }
    // A data path with backslashes and one at the end, unlike the system path WriteLevel uses.
    // Both must lead to the same folder.
    std::string ProductFolder() const { return m_Root.Path() + "\\OV\\"; }

    TempFolder m_Root{"game_info"};
};

TEST_F(GameInfoTest, ANewGameInfoIsAnExtraLevelWithoutANumber) {
    GameInfo info;
    EXPECT_EQ(info.GetType(), GITYPE_SINGLEPLAYER_EXTRAS);
    EXPECT_EQ(info.GetID(), -1);
    EXPECT_EQ(info.GetMultiplayerGameType(), 0);
    EXPECT_FALSE(info.IsAllowedInLevelAttack());
    EXPECT_FALSE(info.IsPlayableInDemo());
    EXPECT_EQ(info.GetDirectory(), "");
    // No display text is set, so the key between the brackets is empty.
    EXPECT_EQ(info.GetDisplayString(), L"[]");

    std::vector<std::string> names;
    // Compares names, types and order of the members in one go. A member added, renamed or moved
    // in the class has to be changed here too.
    for (const PQVariable* member : info.GetVariableSet()->GetMembers())
        names.push_back(member->GetName() + ":" + member->GetTypeName());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "GameInfoType:enum", "ID:int", "MULTIPLAYERGAMETYPE:int",
                         "DisplayString:PQVariableStringTableEntry", "AllowedInLevelAttack:bool",
                         "PlayableInDemo:bool", "FilesDirs:PQVariableSet"}));
    auto* files = info.GetVariableSet()->FindAs<PQVariableSet>("FilesDirs");
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->Find("Directory")->GetTypeName(), "dir");
    EXPECT_EQ(files->Find("PreviewImage")->GetTypeName(), "file");
    // The enum is written by the name of its constant, not by its number.
    EXPECT_EQ(info.GetVariableSet()->Find("GameInfoType")->ToString(),
              "GITYPE_SINGLEPLAYER_EXTRAS");
}

TEST_F(GameInfoTest, DirectoryAndPreviewKeepTheirLastComponent) {
    // Gives the absolute case a data root that it lies under.
    DataRootGuard root("C:\\Game");
    struct Case {
        const char* given;
        const char* kept;
    };
    // Each path is cut after its last separator, whichever of the two slashes it is. "Levels"
    // followed by a separator therefore keeps nothing, while a bare name stays whole.
    const Case cases[] = {
        {"Levels\\\\Redoubt", "Redoubt"},
        {"Levels\\\\", ""},
        {"Levels/Quarry12", "Quarry12"},
        {"C:\\\\Game\\\\OV\\\\Level_Saltmarsh", "Level_Saltmarsh"},
        {"Level_Saltmarsh", "Level_Saltmarsh"},
        {"previews\\\\saltmarsh.final.tga", "saltmarsh.final.tga"},  // no extension removed
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // Every case gets a GUID of its own.
        const std::string guid = "CutInfo" + std::to_string(n++);
        // The same path is passed as directory and as preview, so one expected value serves for
        // both.
        std::vector<GameInfo*> infos =
            Read(GameInfoText(guid, "GITYPE_SINGLEPLAYER", 7, c.given, c.given));
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0]->GetDirectory(), c.kept);
        EXPECT_EQ(infos[0]->GetPreviewImage(), c.kept);
        EXPECT_EQ(infos[0]->GetType(), GITYPE_SINGLEPLAYER);
        EXPECT_EQ(infos[0]->GetID(), 7);
        delete infos[0];
    }
}

TEST_F(GameInfoTest, TheDirectoryRefusesEditsButTakesItsFile) {
    std::vector<GameInfo*> infos = Read(GameInfoText("LockedInfo", nullptr, 3, "Level_Fenmoor"));
    ASSERT_EQ(infos.size(), 1u);
    GameInfo* info = infos[0];
    EXPECT_EQ(info->GetDirectory(), "Level_Fenmoor");
    EXPECT_EQ(info->GetType(), GITYPE_SINGLEPLAYER_EXTRAS);  // no type in the file

    auto* directory = info->GetVariableSet()->FindAs<PQVariableSet>("FilesDirs")->Find("Directory");
    try {
        // The second argument tells an edit from a value read from the file. False is an edit,
        // which the lock answers by throwing a string; the line after it is reached just when the
        // edit was wrongly taken.
        directory->FromString("Level_Elsewhere", false);
        ADD_FAILURE() << "an edit of the directory was taken";
    } catch (const std::string& message) {
        EXPECT_EQ(message, "Variable locked - cannot assign by validation\n");
    }
    // The same assignment goes through when it comes as the file's own value. Without this
    // exception the lock would also keep a game info from being loaded.
    EXPECT_TRUE(directory->FromString("Level_Elsewhere", true));
    delete info;
}

TEST_F(GameInfoTest, WrittenWhileALevelRunsItNamesThatLevel) {
    GameInfo info;
    info.SetDirectory("Level_Fenmoor");
    info.SetID(12);
    info.SetType(GITYPE_MULTIPLAYER);
    std::ostringstream idle;
    // With no name source set, the info writes the directory it holds.
    info.WriteText(idle, 0);
    EXPECT_NE(idle.str().find("Directory: { \"Level_Fenmoor\" }"), std::string::npos);
    EXPECT_NE(idle.str().find("GameInfoType: { \"GITYPE_MULTIPLAYER\" }"), std::string::npos);

    // From here on a level counts as running. WriteText asks this source for its name and puts it
    // in place of the stored directory.
    GameInfo::SetRunningLevelNameSource([] { return std::string("Level_Quarry12"); });
    std::ostringstream running;
    info.WriteText(running, 0);
    EXPECT_NE(running.str().find("Directory: { \"Level_Quarry12\" }"), std::string::npos);
    // Writing changes the info itself and not just the text: the earlier directory is lost. The
    // number stays as it was.
    EXPECT_EQ(info.GetDirectory(), "Level_Quarry12");
    EXPECT_NE(running.str().find("ID: { \"12\" }"), std::string::npos);
}

TEST_F(GameInfoTest, WithoutAStringTableTheKeyShowsInBrackets) {
    GameInfo info;
    // The table is null but the key is still kept, which is what the brackets show to whoever
    // finds a text untranslated.
    info.SetDisplayText(
        ResourcePtr<ResourceStringTable>(nullptr, InternedName("UI_LEVEL_FENMOOR")));
    EXPECT_EQ(info.GetDisplayString(), L"[UI_LEVEL_FENMOOR]");
}

TEST_F(GameInfoTest, TheLevelListByKindInAscendingNumber) {
    WriteLevel("Level_Fenmoor",
               GameInfoText("GI_Fenmoor", "GITYPE_SINGLEPLAYER", 3, "OV\\\\Level_Fenmoor"));
    WriteLevel("Level_Quarry12",
               GameInfoText("GI_Quarry12", "GITYPE_SINGLEPLAYER", 1, "Level_Quarry12"));
    WriteLevel("Level_Saltmarsh",
               GameInfoText("GI_Saltmarsh", "GITYPE_SINGLEPLAYER", 2, "Level_Saltmarsh"));
    WriteLevel("Level_Arena7", GameInfoText("GI_Arena7", "GITYPE_MULTIPLAYER", 40, "Level_Arena7"));
    WriteLevel("Level_Bonus",
               GameInfoText("GI_Bonus", "GITYPE_SINGLEPLAYER_EXTRAS", 90, "Level_Bonus"));
    // Left out: a number already listed, no kind, a file that does not parse, an empty file, no
    // file at all.
    WriteLevel("Level_Twin", GameInfoText("GI_Twin", "GITYPE_SINGLEPLAYER", 2, "Level_Twin"));
    WriteLevel("Level_Nowhere",
               GameInfoText("GI_Nowhere", "GITYPE_NUM_TYPES", 50, "Level_Nowhere"));
    // The text ends before its braces are closed, so it cannot be parsed.
    WriteLevel("Level_Broken", "class_GameInfo:\n{\n\tID: { \"5\"");
    WriteLevel("Level_Empty", "");
    // The levels are handled in this order, which settles who keeps a repeated number and in what
    // order the messages come. It differs from the order by number that the lists must have.
    const std::vector<std::string> levels = {
        "Level_Arena7",  "Level_Bonus",   "Level_Broken",   "Level_Empty",     "Level_Fenmoor",
        "Level_Missing", "Level_Nowhere", "Level_Quarry12", "Level_Saltmarsh", "Level_Twin"};

    GameInfoManager* manager = GameInfoManager::Instance();
    // The capture has to start before the list is built, as the messages are written during the
    // build.
    StderrCapture said;
    manager->BuildLevelList(ProductFolder(), levels);
    // Each level left out is said, its file by its path on this system.
    const std::string scripts = m_Root.Path() + "/OV/";
    // Four messages for five levels left out: Level_Missing, which has no file, is passed over in
    // silence. An unreadable or empty file is named by its path, a refused game info by its
    // directory and number.
    EXPECT_EQ(said.Text(),
              "Level list: " + scripts +
                  "Level_Broken/Scripts/Level_Broken.gameinfo cannot be read; the level is not "
                  "offered\n"
                  "Level list: " +
                  scripts +
                  "Level_Empty/Scripts/Level_Empty.gameinfo holds no game info; the level is not "
                  "offered\n"
                  "Level list: the game info of \"Level_Nowhere\" (ID 50) is of no kind the menus "
                  "offer; it is left out\n"
                  "Level list: the game info of \"Level_Twin\" (ID 2) repeats a level number "
                  "already listed; it is left out\n");
    // Asks the manager anew at each call, so the same helper serves before and after Clear.
    auto directories = [&](int type) {
        std::vector<std::string> names;
        for (const GameInfo* info : manager->GetList(type)) names.push_back(info->GetDirectory());
        return names;
    };
    EXPECT_EQ(directories(GITYPE_SINGLEPLAYER),
              (std::vector<std::string>{"Level_Quarry12", "Level_Saltmarsh", "Level_Fenmoor"}));
    EXPECT_EQ(directories(GITYPE_MULTIPLAYER), std::vector<std::string>{"Level_Arena7"});
    EXPECT_EQ(directories(GITYPE_SINGLEPLAYER_EXTRAS), std::vector<std::string>{"Level_Bonus"});
    EXPECT_TRUE(directories(GITYPE_MULTIPLAYER_EXTRAS).empty());
    // A kind outside the lists, above or below, gives an empty list instead of reading past them.
    EXPECT_TRUE(directories(GITYPE_NUM_TYPES).empty());
    EXPECT_TRUE(directories(-1).empty());

    ASSERT_NE(manager->FindByID(40), nullptr);
    EXPECT_EQ(manager->FindByID(40)->GetDirectory(), "Level_Arena7");
    EXPECT_EQ(manager->FindByID(2)->GetDirectory(), "Level_Saltmarsh");
    // The refused Level_Nowhere cannot be found by its number either. Minus one, the number of an
    // info that was given none, matches nothing.
    EXPECT_EQ(manager->FindByID(50), nullptr);
    EXPECT_EQ(manager->FindByID(-1), nullptr);
    // The search by name ignores case.
    EXPECT_EQ(manager->FindByName("level_fenmoor"), manager->FindByID(3));
    EXPECT_EQ(manager->FindByName("Level_Twin"), nullptr);
    EXPECT_EQ(manager->FindByName("Level_Missing"), nullptr);
    EXPECT_EQ(manager->FindByName(""), nullptr);
    // Building the list leaves nothing behind in the shared list, where the next load would come
    // across it.
    EXPECT_TRUE(LoadedObjectList().empty());

    // A game info that dies elsewhere is no longer found.
    delete manager->FindByID(1);
    EXPECT_EQ(manager->FindByName("Level_Quarry12"), nullptr);

    manager->Clear();
    for (int type = 0; type < GITYPE_NUM_TYPES; ++type) EXPECT_TRUE(directories(type).empty());
    EXPECT_EQ(manager->FindByID(40), nullptr);
}

// A game info file holds game infos. A session in one would retire the running level (the
// menus), statistics would take the running level's place, and an object of another class would
// belong to no one: all are left out.
TEST_F(GameInfoTest, AGameInfoFileBuildsNothingButItsGameInfos) {
    // One valid game info with three strays after it, in one file: the strays must go without
    // costing the level its place.
    WriteLevel("Level_Fenmoor",
               GameInfoText("GI_Fenmoor", "GITYPE_SINGLEPLAYER", 3, "Level_Fenmoor") +
                   "class_GameSession:\n{\n\t__GUID: { \"Stray_Session\" }\n}\n"
                   "class_LevelStats:\n{\n\t__GUID: { \"Stray_Stats\" }\n}\n"
                   "class_PlayerScore:\n{\n\t__GUID: { \"Stray_Score\" }\n}\n");
    // A running session with its statistics is in place before the file is read, so a stray that
    // took over would show in the comparisons below.
    auto* running = new GameSession;
    running->LoadLevelStats();
    LevelStats* stats = running->GetLevelStats();
    // Counted after the session and its statistics exist, so what the build adds is the whole
    // difference.
    const size_t live = ObjectRegistry::Instance().GetLiveCount();

    GameInfoManager* manager = GameInfoManager::Instance();
    manager->BuildLevelList(ProductFolder(), {"Level_Fenmoor"});
    EXPECT_EQ(GameSession::GetCurrent(), running);
    EXPECT_EQ(running->GetLevelStats(), stats);
    ASSERT_NE(manager->FindByID(3), nullptr);
    for (const char* stray : {"Stray_Session", "Stray_Stats", "Stray_Score"})
        EXPECT_EQ(ObjectRegistry::Instance().FindByName(stray), nullptr) << stray;
    // Four objects stand in the file and one is left: the game info.
    EXPECT_EQ(ObjectRegistry::Instance().GetLiveCount(), live + 1);

    // Clear destroys the infos the manager holds, which brings the count back to where it was.
    manager->Clear();
    EXPECT_EQ(ObjectRegistry::Instance().GetLiveCount(), live);
    // The session is this test's own and TearDown does not remove it. The phase is shared too, and
    // is set back to running for the tests that follow.
    GameSession::DestroyCurrent();
    session_test::DestroySessionManagers();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
}

// An objective in a game info file is left out like any stray object, and the objectives'
// manager its making called up goes with it; one already there stays.
TEST_F(GameInfoTest, AnObjectiveLeftOutLeavesNoObjectiveManagerBehind) {
    WriteLevel("Level_Fenmoor", GameInfoText("GI_Fenmoor", "GITYPE_SINGLEPLAYER", 3, "Level_Fenmoor") +
                                    "class_Objective:\n{\n\t__GUID: { \"Stray_Goal\" }\n}\n");
    // The check needs a start without the manager; otherwise its absence afterwards would say
    // nothing about clean-up.
    ASSERT_EQ(ObjectiveManager::FindInstance(), nullptr);
    // Taken before the build and compared after Clear, to show that the dropped objective leaves
    // no pending entry in the registry.
    const size_t pending = ObjectRegistry::Instance().GetPendingCount();
    {
        // Keeps the build's messages out of the test's output. They are not checked here, and the
        // scope ends the capture before the expectations report.
        const StderrCapture quiet;
        GameInfoManager::Instance()->BuildLevelList(ProductFolder(), {"Level_Fenmoor"});
    }
    EXPECT_NE(GameInfoManager::Instance()->FindByID(3), nullptr);
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Stray_Goal"), nullptr);
    EXPECT_EQ(ObjectiveManager::FindInstance(), nullptr);
    GameInfoManager::Instance()->Clear();
    EXPECT_EQ(ObjectRegistry::Instance().GetPendingCount(), pending);

    // Instance makes the manager if there is none, so this time one exists before the file is
    // read.
    ObjectiveManager& kept = ObjectiveManager::Instance();
    {
        const StderrCapture quiet;
        GameInfoManager::Instance()->BuildLevelList(ProductFolder(), {"Level_Fenmoor"});
    }
    // The address is compared, so a manager destroyed and made again would not pass for the one
    // kept.
    EXPECT_EQ(ObjectiveManager::FindInstance(), &kept);
    // TearDown does not destroy this manager, and the first check of this test needs it gone.
    ObjectiveManager::DestroyInstance();
}

TEST_F(GameInfoTest, TheSampleInstallationOffersItsLevels) {
    DataRootGuard root(std::string(ENGINE_SOURCE_DIR) + "/data");
    GameInfoManager* manager = GameInfoManager::Instance();
    // The path mixes both slashes and writes the folder in lower case, as data paths may; it is
    // resolved under the sample's data root.
    manager->BuildLevelList(std::string(ENGINE_SOURCE_DIR) + "/data\\ov\\",
                            {"Level_Cinderholt", "Level_UserInterface"});
    const GameInfo* menus = manager->FindByName("Level_UserInterface");
    ASSERT_NE(menus, nullptr);
    const GameInfo* campaign = manager->FindByName("Level_Cinderholt");
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(campaign->GetType(), GITYPE_SINGLEPLAYER);
    // Looking the campaign up by its own number must lead back to it, which fails if another level
    // had taken that number first.
    EXPECT_EQ(manager->FindByID(campaign->GetID()), campaign);
    EXPECT_EQ(campaign->GetPreviewImage(), "cinderholt_preview.tga");
    EXPECT_EQ(manager->GetList(GITYPE_SINGLEPLAYER).size(), 1u);
    // The menus' own level is offered by no list of levels and shares no campaign's number.
    EXPECT_EQ(menus->GetType(), GITYPE_MULTIPLAYER_EXTRAS);
    EXPECT_NE(menus->GetID(), campaign->GetID());
    // Goes through the three other kinds one by one. The menus are still found by name above, so
    // being left out of these lists does not make them unknown to the manager.
    for (int type : {GITYPE_SINGLEPLAYER, GITYPE_MULTIPLAYER, GITYPE_SINGLEPLAYER_EXTRAS})
        for (const GameInfo* level : manager->GetList(type)) EXPECT_NE(level, menus);
}

}  // namespace
