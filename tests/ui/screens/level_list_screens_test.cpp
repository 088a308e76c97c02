// The level lists: the levels offered (the kind the application lists in single player; the
// levels unlocked for level attack), the row the profile played last, the chosen row made the
// current level at once and remembered, the best score and time of level attack, the empty
// lists, and the ways out.
#include <gtest/gtest.h>

#include "tests/ui/screens/FrontEndFixture.h"
#include "ui/UIInput.h"
#include "ui/UIQuad.h"
#include "ui/screens/UIScreenDifficultySelect.h"
#include "ui/screens/UIScreenLevelLists.h"
#include "ui/screens/UIScreenMainMenu.h"
#include "ui/screens/UIScreenSingleplayer.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

// Drives the two level-list screens through the front-end fixture and checks what they write back.
// Each test prepares the fixture's shared state (the listed kind, the profile, the unlocked
// records), shows a screen, and then reads its widgets together with `current` and the profile's
// last-played name. That state has to be in place before the screen is shown, because the rows and
// the opening selection are checked straight afterwards. Clicks then go through the interface's
// own input, so the rows and buttons are tested as a player would use them.
class LevelListScreensTest : public FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        // Two campaign levels and two extras, none of them multiplayer. The expected keys below
        // rest on this order: 0 and 1 within each kind, 0 to 3 across both.
        BuildLevels({{"Level_Fenmoor", "GITYPE_SINGLEPLAYER", 1, "fenmoor_preview.tga"},
                     {"Level_Saltmarch", "GITYPE_SINGLEPLAYER", 2},
                     {"Level_Ashgrove", "GITYPE_SINGLEPLAYER_EXTRAS", 40},
                     {"Level_Brackwater", "GITYPE_SINGLEPLAYER_EXTRAS", 41}});
        MakeProfile("Vessa Quill");
    }
    UIScreenLevelSelect& LevelSelect() { return Screen<UIScreenLevelSelect>(UIScreenLevelSelect::kScreenId); }
    UIScreenLevelAttackSelect& LevelAttack() {
        return Screen<UIScreenLevelAttackSelect>(UIScreenLevelAttackSelect::kScreenId);
    }
    // Reads the key of each row from top to bottom. The key is read through the selected row, so
    // the selection is moved down the list and then put back; without that, the steps after it
    // would start from the last row. The const_cast is there for this temporary move.
    static std::vector<int32_t> Keys(const UIWidgetVScrollList& list) {
        std::vector<int32_t> keys;
        UIWidgetVScrollList& rows = const_cast<UIWidgetVScrollList&>(list);
        const uint32_t selected = rows.GetSelection();
        for (uint32_t i = 0; i < rows.GetRowCount(); ++i) {
            rows.SetSelection(i);
            keys.push_back(rows.GetSelectedKey());
        }
        rows.SetSelection(selected);
        return keys;
    }
};

}  // namespace

TEST_F(LevelListScreensTest, TheLevelListOffersTheListedKindAndOpensOnTheLastLevelPlayed) {
    // The keys count within the listed kind, so the extras are also 0 and 1 although they were
    // built third and fourth. "level_saltmarch" finds its level despite the case, and the profile
    // then holds the level's own spelling. Level_Fenmoor is not among the extras, so the first
    // row, Level_Ashgrove, is chosen and remembered in its place.
    struct Case {
        const char* what;
        int32_t kind;
        std::string last;
        std::vector<int32_t> keys;
        std::string chosen;
    } cases[] = {
        {"the campaign, last played in another case", 0, "level_saltmarch", {0, 1}, "Level_Saltmarch"},
        {"the extra levels, last played none of them", 2, "Level_Fenmoor", {0, 1}, "Level_Ashgrove"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        listKind = c.kind;
        profile->SetLastLevelPlayed(c.last);
        Show(UIScreenLevelSelect::kScreenId);
        UIScreenLevelSelect& screen = LevelSelect();
        EXPECT_EQ(Keys(*screen.GetList()), c.keys);
        // Fatal, since the lines below dereference the pointer.
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->GetDirectory(), c.chosen);
        EXPECT_EQ(profile->GetLastLevelPlayed(), c.chosen);
        EXPECT_EQ(screen.GetLevelName()->text.text, current->GetDisplayString());
        EXPECT_FALSE(screen.GetLoadButton()->disabled);
        EXPECT_FLOAT_EQ(screen.GetLoadButton()->label.x, 314.0f);
    }
    // The preview: the picture of the user-interface folder the level names.
    listKind = 0;
    // Level_Fenmoor is the only level built with a preview name, so it has to be the row the
    // screen opens on.
    profile->SetLastLevelPlayed("Level_Fenmoor");
    Picture("fenmoor_preview.tga", 256, 256);
    Show(UIScreenLevelSelect::kScreenId);
    const TextureHandle* preview = LevelSelect().GetPreview()->GetQuad().GetTexture();
    ASSERT_NE(preview, nullptr);
    // Choosing another row makes it current at once and remembers it.
    ClickRow(1);
    EXPECT_EQ(current->GetDirectory(), "Level_Saltmarch");
    EXPECT_EQ(profile->GetLastLevelPlayed(), "Level_Saltmarch");
    Click(*LevelSelect().GetLoadButton());
    EXPECT_EQ(UI().GetTarget(), UIScreenDifficultySelect::kScreenId);
}

TEST_F(LevelListScreensTest, TheLevelListIsEmptyOutsideSinglePlayerAndForAKindWithoutLevels) {
    // Two separate reasons for an empty list: kind 0 has levels but the mode is level attack,
    // while in campaign mode no level built here is of kind 1.
    for (auto [mode, kind] : {std::pair{GAMEMODE_LEVELATTACK, 0}, std::pair{GAMEMODE_CAMPAIGN, 1}}) {
        SCOPED_TRACE(mode);
        SetGameMode(mode);
        listKind = kind;
        // Cleared on each pass, so that the check for null below proves the screen chose nothing,
        // whatever was current before.
        current = nullptr;
        Show(UIScreenLevelSelect::kScreenId);
        UIScreenLevelSelect& screen = LevelSelect();
        EXPECT_EQ(screen.GetList()->GetRowCount(), 0u);
        EXPECT_TRUE(screen.GetLoadButton()->disabled);
        EXPECT_EQ(screen.GetLevelName()->text.text, L"[UI_NO_LEVELS_AVAILABLE]");
        EXPECT_EQ(current, nullptr);
        Click(*screen.GetLoadButton());
        // A click on the disabled button must not start a change of screen, so the interface is
        // still active rather than leaving.
        EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
    }
}

TEST_F(LevelListScreensTest, LevelAttackListsTheUnlockedLevelsWithTheirBests) {
    Unlock("Level_Saltmarch");
    LevelRecord& extra = Unlock("Level_Brackwater");
    extra.UpdateBestScore(4410);
    // 3725.7 s is one hour (3600), two minutes (120) and 5.7 s; the fraction is dropped, not
    // rounded, giving 01:02:05.
    extra.UpdateBestTime(3725.7f);
    // A record of another case is no record of the level.
    Unlock("level_fenmoor");
    // Unlike the record lookup, the last-played name is matched without regard to case, and is
    // stored again below in the level's own spelling.
    profile->SetLastLevelAttackLevelPlayed("LEVEL_BRACKWATER");
    Show(UIScreenLevelAttackSelect::kScreenId);
    UIScreenLevelAttackSelect& screen = LevelAttack();
    EXPECT_EQ(GetGameMode(), GAMEMODE_LEVELATTACK);
    // Keys are positions in campaign-then-extras order, with gaps for the levels left out.
    EXPECT_EQ(Keys(*screen.GetList()), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(current->GetDirectory(), "Level_Brackwater");
    EXPECT_EQ(profile->GetLastLevelAttackLevelPlayed(), "Level_Brackwater");
    EXPECT_EQ(screen.GetBestScore()->text.text, L"4410");
    EXPECT_EQ(screen.GetBestTime()->text.text, L"01:02:05");
    EXPECT_FLOAT_EQ(screen.GetBestTime()->text.y, 522.0f);
    EXPECT_FLOAT_EQ(screen.GetLoadButton()->label.x, 315.0f);
    // A level without a best time.
    ClickRow(0);
    EXPECT_EQ(current->GetDirectory(), "Level_Saltmarch");
    EXPECT_EQ(screen.GetBestScore()->text.text, L"0");
    EXPECT_EQ(screen.GetBestTime()->text.text, L"[UI_LEVELATTACK_LABELNOTIMESET]");
}

TEST_F(LevelListScreensTest, LevelAttackWithNothingUnlockedShowsThreeUnavailableTexts) {
    // The remembered name matches no level, and with no rows there is none to fall back on.
    profile->SetLastLevelAttackLevelPlayed("Level_Nowhere");
    Show(UIScreenLevelAttackSelect::kScreenId);
    UIScreenLevelAttackSelect& screen = LevelAttack();
    EXPECT_EQ(screen.GetList()->GetRowCount(), 0u);
    EXPECT_TRUE(screen.GetLoadButton()->disabled);
    for (const UIWidgetStaticText* text : {screen.GetLevelName(), screen.GetBestScore(), screen.GetBestTime()})
        EXPECT_EQ(text->text.text, L"[UI_UNAVAILABLE]");
}

TEST_F(LevelListScreensTest, EscapeOnLevelAttackReturnsToTheMainMenuWithTheHistoryCleared) {
    Unlock("Level_Fenmoor");
    Show(UIScreenMainMenu::kScreenId);
    Click(*Screen<UIScreenMainMenu>(UIScreenMainMenu::kScreenId).GetButton(UIScreenMainMenu::kSinglePlayer));
    ASSERT_EQ(FollowTo(), UIScreenSingleplayer::kScreenId);
    Click(*Screen<UIScreenSingleplayer>(UIScreenSingleplayer::kScreenId).GetButton(UIScreenSingleplayer::kLevelAttack));
    ASSERT_EQ(FollowTo(), UIScreenLevelAttackSelect::kScreenId);
    // The main menu and the single-player screen; the screen being shown is not counted.
    EXPECT_EQ(UI().GetScreenHistory().size(), 2u);
    Escape();
    // Checked before following the change of screen, as Escape itself empties the history.
    EXPECT_TRUE(UI().GetScreenHistory().empty());
    EXPECT_EQ(FollowTo(), UIScreenMainMenu::kScreenId);
}

TEST_F(LevelListScreensTest, ARowWhoseLevelHasGoneIsNeverFollowed) {
    listKind = 0;
    Show(UIScreenLevelSelect::kScreenId);
    UIScreenLevelSelect& screen = LevelSelect();
    ASSERT_EQ(screen.GetLevels().size(), 2u);
    // The level list rebuilt behind the screen's back: its copied pointers are dead.
    GameInfoManager::Instance()->Clear();
    // `current` pointed into the cleared list too. Null also lets the check below catch a click
    // that still made the lost level current.
    current = nullptr;
    ClickRow(1);
    EXPECT_EQ(current, nullptr);
    // The row can still be clicked, but the choice is turned down and loading is disabled with it.
    EXPECT_TRUE(screen.GetLoadButton()->disabled);
}
