// The save and load screens over a paused level, on the recording device: what a save would
// keep and its picture, the name field's questions, the save's answers, the listed saves'
// information and pictures, loading (the level through the level loop) and deleting. Saves are
// real records in the fixture's "Saves" folder.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "game/SaveGameManager.h"
#include "render/screen/RenFont.h"
#include "render/textures/TextureHandle.h"
#include "tests/ai/AITestEntity.h"
#include "tests/ui/screens/LevelScreensFixture.h"
#include "ui/UIQuad.h"
#include "ui/screens/UIScreenLoadGame.h"
#include "ui/screens/UIScreenPause.h"
#include "ui/screens/UIScreenSaveGame.h"
#include "ui/screens/UIScreenSaveTexts.h"
#include "ui/widgets/UIWidgetInput.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

using Load = UIScreenLoadGame;
using Save = UIScreenSaveGame;

// Runs the save and load screens against real record files while the game's own saving and loading
// are replaced. SetUp builds one level with id 3, a profile on hard difficulty and a player at 75%
// health, then installs two hooks that log the call and return saveAnswer or loadAnswer. Listing
// and deleting go through SaveGameManager to the "Saves" folder, so a test writes its records and
// pictures before OpenFromPause, which fills the list. Results are read from the widgets, the
// dialog's lines, the log, the level calls and the files left on disk.
class SaveLoadScreensTest : public LevelScreensFixture {
protected:
    void SetUp() override {
        // The base comes first, as the levels, pictures, profile and hooks made below all rest on
        // it.
        LevelScreensFixture::SetUp();
        BuildLevels({{"Level_Emberfall", "GITYPE_SINGLEPLAYER_CAMPAIGN", 3, "emberfall_preview.tga"}});
        current = FindLevel("Level_Emberfall");
        Picture("emberfall_preview.tga", 256, 256);
        // Hard here and 1 in Record's difficulty, so a text taken from the wrong one of the two
        // would show.
        MakeProfile("ORWEN").SetDifficulty(PlayerProfile::DIFFICULTY_HARD);
        UIScreenHooks hooks = MakeHooks();
        // The hook reads saveAnswer when it is called, so a test can change the answer between
        // clicks without installing the hooks again. The one for loading works the same way with
        // loadAnswer.
        hooks.saveGameByName = [this](const std::string& name) {
            log.push_back("save as " + name);
            return saveAnswer;
        };
        hooks.selectSaveGame = [this](const std::string& fileName) {
            log.push_back("select " + fileName);
            return loadAnswer;
        };
        SetUIScreenHooks(hooks);
        player.SetHealth(0.75f);
        sessionHost.player = &player;
    }
    void TearDown() override {
        // The host only borrows the address of this object's player, so it is taken back before
        // the base tears the rest down.
        sessionHost.player = nullptr;
        LevelScreensFixture::TearDown();
    }

    // A record of the profile in the saves folder, made at 10:00 on the day given (later days
    // list first).
    SaveGameInfo Record(const std::string& name, const std::string& file, int day, int32_t kind = 1) {
        // The level id matches the level built in SetUp and the profile name the one made there; a
        // record must carry that profile name to be listed. Kind 1 is a save with its own
        // screenshot, kind 0 one made at a level's start.
        SaveGameInfo info;
        info.displayName = name;
        info.fileName = file;
        info.profileName = "ORWEN";
        info.kind = kind;
        info.levelId = 3;
        info.difficulty = 1;
        info.health = 0.5f;
        info.day = day;
        info.month = 6;
        info.year = 2026;
        info.hour = 10;
        return info;
    }
    static void Write(const SaveGameInfo& info) {
        // The assertion is fatal for this helper only: the calling test runs on after a failed
        // write.
        ASSERT_TRUE(SaveGameManager::Instance()->WriteSaveInfo(info, info.fileName + ".SAV"));
    }
    std::string SavesFile(const std::string& name) const { return m_Root.Path() + "/Saves/" + name; }
    // A picture of the interface folder copied into the saves folder under that name.
    void SavesPicture(const std::string& name) {
        Picture("copied.dds", 64, 32);
        // Overwriting lets the same name be used again in one test folder. The copy is needed
        // because Picture writes into the interface folder, while a save's picture is looked up
        // beside its record.
        std::filesystem::copy_file(m_Root.Path() + "/UI/copied.dds", SavesFile(name),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Opens the screen from the pause screen, as the program does, so that Back has it to go to.
    void OpenFromPause(int id) {
        Show(UIScreenPause::kScreenId);
        auto& pause = Screen<UIScreenPause>(UIScreenPause::kScreenId);
        // Every id other than the save screen's presses the Load button.
        UIWidgetTextButton& button = *pause.GetButton(id == Save::kScreenId ? UIScreenPause::kSave : UIScreenPause::kLoad);
        // The fixture's level has no player soldier the session would let save.
        button.SetDisabled(false);
        Click(button);
        // A failure here ends the helper but not the calling test.
        ASSERT_EQ(FollowTo(), id);
    }
    static Save& SaveScreen() { return Screen<Save>(Save::kScreenId); }
    static Load& LoadScreen() { return Screen<Load>(Load::kScreenId); }
    static void Type(const std::wstring& name) {
        SaveScreen().GetNameField()->text.SetText(name);
        Frame(0.05f);
    }
    static std::wstring Text(Load::Text text) { return LoadScreen().GetText(text)->text.text; }
    // Texture names are kept in capitals.
    static std::string TextureName(const UIQuad& quad) {
        // A quad without a texture gives an empty name, so a comparison fails cleanly instead of
        // reading through null.
        return quad.GetTexture() ? quad.GetTexture()->GetName() : std::string();
    }
    static std::string Capitals(std::string name) {
        // toupper is only defined for values of an unsigned char (and EOF), so a path byte above
        // 127 has to be converted before the call.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return name;
    }

    AITestEntity player;
    // 0 means saved, 2 that the name is taken, and 1 stands for the general error.
    int32_t saveAnswer = 0;
    // 0 means loaded, 3 that the save was not found, 4 that it belongs to another profile, and 1
    // stands for the general error.
    int32_t loadAnswer = 0;
};

}  // namespace

// ---- Saving ---------------------------------------------------------------------------------

TEST_F(SaveLoadScreensTest, SaveShowsThePausedPictureAndWhatASaveWouldKeep) {
    // The picture has to be in place before the screen opens, since the screen shows it from the
    // start.
    SavesPicture("_SAVTMP_.DDS");
    OpenFromPause(Save::kScreenId);
    Save& screen = SaveScreen();
    EXPECT_EQ(TextureName(screen.GetPicture()->GetQuad()), Capitals(SavesFile("_SAVTMP_.DDS")));
    EXPECT_EQ(screen.GetDifficultyText()->text.text, L"[UI_DIFFICULTY] [UI_DIFFICULTY_HARD]");
    EXPECT_EQ(screen.GetHealthText()->text.text, L"[UI_HEALTH] 75%");
    // The save list's 12 rows, the name field under its prompt, the buttons under the field.
    FloatRect list, field;
    screen.GetList()->GetBounds(list);
    screen.GetNameField()->GetBounds(field);
    // With a line height of 16, h would be 12: the middle of the field 30 units under the list,
    // Save 54 and Back 90. Back is thus two steps of 1.5 h below Save.
    const float h = 0.75f * UI().GetFont(UIManager::kSecondFont)->GetLineHeight();
    EXPECT_EQ(screen.GetList()->GetVisibleRows(), 12u);
    // The middle is worked out from the field's bounds, hence a tolerance of one unit in place of
    // an exact match.
    EXPECT_NEAR((field.top + field.bottom) / 2, list.bottom + 2.5f * h, 1.0f);
    EXPECT_FLOAT_EQ(screen.GetSaveButton()->label.y, list.bottom + 4.5f * h);
    EXPECT_FLOAT_EQ(screen.GetBackButton()->label.y, list.bottom + 7.5f * h);
    EXPECT_EQ(screen.GetNameField()->maximumLength, 19);
}

TEST_F(SaveLoadScreensTest, WithoutANameSaveIsDisabledAndBackOrEscapeLeaveAtOnceWithOneTheyAsk) {
    // The four cases are every pairing of a name typed or not with leaving by the button or by
    // Escape.
    struct Case {
        const char* what;
        bool typed, escape;
    } cases[] = {{"back, no name", false, false}, {"Escape, no name", false, true},
                 {"back with a name", true, false}, {"Escape with a name", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFromPause(Save::kScreenId);
        EXPECT_TRUE(SaveScreen().GetSaveButton()->disabled);
        // No saves: an empty list, nothing to delete.
        EXPECT_EQ(SaveScreen().GetList()->GetRowCount(), 0u);
        EXPECT_TRUE(SaveScreen().GetDeleteButton()->disabled);
        if (c.typed) Type(L"RIVERMARK");
        // The button follows the field: enabled as soon as there is a name, disabled without one.
        EXPECT_EQ(SaveScreen().GetSaveButton()->disabled, !c.typed);
        if (c.escape)
            Escape();
        else
            Click(*SaveScreen().GetBackButton());
        if (!c.typed) {
            EXPECT_EQ(UI().GetDialog(), nullptr);
            EXPECT_EQ(FollowTo(), 26);
        } else {
            EXPECT_EQ(DialogTexts(), (std::vector<std::wstring>{L"[UI_SAVE_GAME]", L"[UI_DLG_SAVEGAMENOTYETSAVED]",
                                                                 L"[UI_DLG_SAVEGAMERETURNNOSAVE]"}));
            // Yes leaves without saving.
            UI().SetDialog(nullptr);
            // The answer is handed to the screen directly in place of a click on Yes, so the
            // dialog is taken away by hand first.
            SaveScreen().OnDialogResult(Save::kLeaveYes);
            EXPECT_EQ(FollowTo(), 26);
        }
        // Neither way out may have called the save hook, even when a name was typed.
        EXPECT_TRUE(log.empty());
        UI().CloseUI(0);
        // Closing takes several frames. The next case opens the pause screen anew and must not
        // start while this one is still closing.
        ASSERT_TRUE(FramesUntilClosed());
    }
}

TEST_F(SaveLoadScreensTest, SavingAnswersWithItsLinesAndOnlySuccessGoesBack) {
    struct Case {
        int32_t answer;
        std::vector<std::wstring> lines;
        // The screen expected once the dialog is gone. Only the answer 0 leads away; the other two
        // keep the save screen so that another name can be tried.
        int screenAfter;
    } cases[] = {
        {0, {L"[UI_SAVE_GAME]", L"[UI_DLG_SAVEGAMESUCCESSFUL]"}, 26},
        {2, {L"[UI_SAVE_GAME]", L"[UI_DLG_SAVEGAMEALREADYEXISTS]", L"[UI_DLG_GENERIC_PLEASETRYAGAIN]"}, 28},
        {1, {L"[UI_SAVE_GAME]", L"[UI_DLG_SAVEGAMEGENERICERROR]", L"[UI_DLG_GENERIC_PLEASETRYAGAIN]"}, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        saveAnswer = c.answer;
        log.clear();
        OpenFromPause(Save::kScreenId);
        Type(L"RIVERMARK");
        Click(*SaveScreen().GetSaveButton());
        // The typed name reaches the hook unchanged, and a single click saves once whatever the
        // answer.
        EXPECT_EQ(log, std::vector<std::string>{"save as RIVERMARK"});
        EXPECT_EQ(DialogTexts(), c.lines);
        UI().SetDialog(nullptr);
        EXPECT_EQ(FollowTo(), c.screenAfter);
        UI().CloseUI(0);
        ASSERT_TRUE(FramesUntilClosed());
    }
}

TEST_F(SaveLoadScreensTest, DeletingFromTheSaveScreenRemovesTheFirstSaveOfTheNameAndRefillsTheList) {
    Write(Record("HARROW", "HARROW", 3));
    // Both records show the same name but have files of their own. Day 3 is listed before day 2,
    // so "HARROW" is the first match and the one to go, while "HARROW 2" must survive.
    Write(Record("HARROW", "HARROW 2", 2));
    OpenFromPause(Save::kScreenId);
    ASSERT_EQ(SaveScreen().GetList()->GetRowCount(), 2u);
    EXPECT_FALSE(SaveScreen().GetDeleteButton()->disabled);
    SaveScreen().OnDialogResult(Save::kDeleteYes);
    EXPECT_FALSE(std::filesystem::exists(SavesFile("HARROW.SAV")));
    EXPECT_TRUE(std::filesystem::exists(SavesFile("HARROW 2.SAV")));
    EXPECT_EQ(SaveScreen().GetList()->GetRowCount(), 1u);
}

// ---- Loading --------------------------------------------------------------------------------

TEST_F(SaveLoadScreensTest, TheChosenSaveShowsItsLevelNameDifficultyHealthAndDate) {
    // The percentage is cut off, not rounded: 0.995 gives 99.5 and shows as 99%. Days, months,
    // hours and minutes are padded to two digits, so 5 March at 9:07 becomes 05/03 and 09:07. An
    // empty healthText marks a record that must not be listed. In the last case all fields but the
    // health are ordinary, so NaN alone has to keep the record out, although it compares false
    // with every bound.
    struct Case {
        float health;
        int32_t difficulty;
        int day, month, year, hour, minute;
        std::wstring healthText, difficultyText, dateText;
    } cases[] = {
        {0.995f, 0, 5, 3, 2005, 9, 7, L"[UI_HEALTH] 99%", L"[UI_DIFFICULTY] [UI_DIFFICULTY_EASY]",
         L"[UI_DATETIME] 05/03/2005 - 09:07"},
        {1.0f, 2, 31, 12, 2026, 23, 59, L"[UI_HEALTH] 100%", L"[UI_DIFFICULTY] [UI_DIFFICULTY_HARD]",
         L"[UI_DATETIME] 31/12/2026 - 23:59"},
        // A record from a file may hold anything: one out of range is no record the game
        // wrote, and is left out of the list.
        {-3e38f, 7, -5, 1000, 123456, 2147483647, -1, L"", L"", L""},
        {std::numeric_limits<float>::quiet_NaN(), 1, 1, 1, 1, 1, 1, L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        // The file name is the same in every case, so each record replaces the one before and the
        // list never holds more than one.
        SaveGameInfo info = Record("LANTERN WATCH", "LANTERN WATCH", 1);
        info.health = c.health;
        info.difficulty = c.difficulty;
        info.day = c.day, info.month = c.month, info.year = c.year, info.hour = c.hour, info.minute = c.minute;
        Write(info);
        OpenFromPause(Load::kScreenId);
        if (c.healthText.empty()) {
            EXPECT_EQ(Text(Load::kName), L"");
            EXPECT_TRUE(LoadScreen().GetLoadButton()->disabled);
            UI().CloseUI(0);
            ASSERT_TRUE(FramesUntilClosed());
            continue;
        }
        EXPECT_EQ(Text(Load::kName), L"LANTERN WATCH");
        EXPECT_EQ(Text(Load::kHealth), c.healthText);
        EXPECT_EQ(Text(Load::kDifficulty), c.difficultyText);
        EXPECT_EQ(Text(Load::kDate), c.dateText);
        // The record holds just the level's id, 3; the shown name comes from the level found by
        // it.
        EXPECT_EQ(Text(Load::kLevel), FindLevel("Level_Emberfall")->GetDisplayString());
        EXPECT_FALSE(LoadScreen().GetLoadButton()->disabled);
        UI().CloseUI(0);
        ASSERT_TRUE(FramesUntilClosed());
    }
}

TEST_F(SaveLoadScreensTest, AScreenshotSaveShowsItsOwnPictureALevelStartSaveTheLevelsPreview) {
    Write(Record("SCREENSHOT", "SCREENSHOT", 9, 1));
    SavesPicture("SCREENSHOT.DDS");
    Write(Record("LEVEL START", "Emberfall 001", 8, 0));
    // Days 9, 8 and 7 put the three records in rows 0, 1 and 2. This last one names a level id
    // that was not built, so there is neither a preview nor a level name to show.
    SaveGameInfo unknown = Record("NOWHERE", "NOWHERE", 7, 0);
    unknown.levelId = 77;
    Write(unknown);
    OpenFromPause(Load::kScreenId);
    Load& screen = LoadScreen();
    // The reference is kept over the clicks below, so each check sees what the same quad shows
    // after the new choice.
    const UIQuad& quad = screen.GetThumbnail()->GetQuad();
    EXPECT_EQ(TextureName(quad), Capitals(SavesFile("SCREENSHOT.DDS")));
    // The save's own picture is used in full, unlike the preview further down, which is cut to its
    // upper three quarters.
    EXPECT_FLOAT_EQ(quad.u[2], 1.0f);
    EXPECT_FLOAT_EQ(quad.v[2], 1.0f);
    ClickRow(1);
    EXPECT_EQ(TextureName(quad), Capitals(Path("emberfall_preview.tga")));
    // The preview's 256 x 192 of its 256 x 256 texels.
    EXPECT_FLOAT_EQ(quad.v[2], 0.75f);
    ClickRow(2);
    // The picture of the row chosen before must not stay behind when the new one has none.
    EXPECT_EQ(quad.GetTexture(), nullptr);
    EXPECT_EQ(Text(Load::kLevel), L"");
}

TEST_F(SaveLoadScreensTest, LoadingActsOnTheFirstSaveOfTheNameAndStartsItsLevelInGame) {
    // The rows share a name and differ in day, so the newer one stands first, and its file is what
    // the hook must be given.
    Write(Record("HARROW", "HARROW NEW", 5));
    Write(Record("HARROW", "HARROW OLD", 4));
    OpenFromPause(Load::kScreenId);
    // Puts an entry into the history, so that finding it empty after the load shows that loading
    // cleared it.
    UI().PushScreenHistory(UI().FindScreen(16));
    TakeCalls();
    Click(*LoadScreen().GetLoadButton());
    EXPECT_EQ(log, std::vector<std::string>{"select HARROW NEW"});
    EXPECT_EQ(UI().mode, UIManager::kModeInGame);
    EXPECT_TRUE(UI().GetScreenHistory().empty());
    // Waits for the UI to go away, for at most 40 frames of 0.1, or 4 seconds, so a UI that stays
    // visible fails the next check and does not hang the test.
    for (int i = 0; i < 40 && UI().IsVisible(); ++i) Frame(0.1f);
    // The record's level id has been turned into the level's name, and the level is asked for
    // before the session is finished.
    EXPECT_EQ(TakeLevelCalls(), (std::vector<std::string>{"level \"Level_Emberfall\"", "finish session"}));
}

TEST_F(SaveLoadScreensTest, ALoadThatFailsSaysWhyAndTheScreenStays) {
    Write(Record("HARROW", "HARROW", 5));
    struct Case {
        int32_t answer;
        const wchar_t* line;
    } cases[] = {{3, L"[UI_DLG_SAVEGAMENOTFOUND]"}, {4, L"[UI_DLG_SAVEGAMEMISMATCHEDPROFILE]"},
                 {1, L"[UI_DLG_SAVEGAMEGENERICERROR]"}};
    // Opened once for all three answers: each failure must leave the screen fit for the next try.
    OpenFromPause(Load::kScreenId);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        loadAnswer = c.answer;
        Click(*LoadScreen().GetLoadButton());
        EXPECT_EQ(DialogTexts(),
                  (std::vector<std::wstring>{L"[UI_SAVE_GAME]", c.line, L"[UI_DLG_GENERIC_PLEASETRYAGAIN]"}));
        UI().SetDialog(nullptr);
        // One frame runs without the dialog, so a change of screen wrongly started by the failure
        // would show in the checks below.
        Frame(0.05f);
        EXPECT_EQ(UI().GetCurrentScreenId(), Load::kScreenId);
        EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
    }
}

TEST_F(SaveLoadScreensTest, DeletingTheLastSaveLeavesAnEmptyListWithLoadAndDeleteDisabled) {
    Write(Record("HARROW", "HARROW", 5));
    SavesPicture("HARROW.DDS");
    OpenFromPause(Load::kScreenId);
    Click(*LoadScreen().GetDeleteButton());
    EXPECT_EQ(DialogTexts(), (std::vector<std::wstring>{L"[UI_DELETE_SAVE_GAME]", L"[UI_ARE_YOU_SURE]"}));
    UI().SetDialog(nullptr);
    LoadScreen().OnDialogResult(Load::kDeleteYes);
    EXPECT_FALSE(std::filesystem::exists(SavesFile("HARROW.SAV")));
    // The picture beside the record goes with it.
    EXPECT_FALSE(std::filesystem::exists(SavesFile("HARROW.DDS")));
    EXPECT_EQ(LoadScreen().GetList()->GetRowCount(), 0u);
    EXPECT_TRUE(LoadScreen().GetLoadButton()->disabled);
    EXPECT_TRUE(LoadScreen().GetDeleteButton()->disabled);
    // The details of the deleted save must be emptied too, not only its row.
    EXPECT_EQ(Text(Load::kName), L"");
    EXPECT_EQ(LoadScreen().GetThumbnail()->GetQuad().GetTexture(), nullptr);
}

TEST_F(SaveLoadScreensTest, AListKeyNoLongerInTheManagersListShowsNothing) {
    Write(Record("HARROW", "HARROW", 5));
    Write(Record("TALLOW", "TALLOW", 4));
    OpenFromPause(Load::kScreenId);
    // Another listing behind the screen's back (the save screen's, another profile's).
    SaveGameManager::Instance()->EnumerateSaves("SOMEONE ELSE");
    ClickRow(1);
    EXPECT_EQ(Text(Load::kDate), L"");
    EXPECT_EQ(LoadScreen().GetThumbnail()->GetQuad().GetTexture(), nullptr);
}
