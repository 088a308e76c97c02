// The demonstration build's screens on the recording device, over a running level: the start
// screen's five seconds and its early way on, the main menu's play (and its level missing), its
// exit question, the pause menu's ways back, and the end screens' picture brought up from black
// before their buttons show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/screens/LevelScreensFixture.h"
#include "ui/UIDialog.h"
#include "ui/UIInput.h"
#include "ui/screens/demo/DemoUIScreens.h"

namespace {

class DemoScreensTest : public LevelScreensFixture {
protected:
    // Sets the demonstration flag and registers the offer through which the UI gets the
    // demonstration's screens; without the offer the lookups by number would not yield the Demo
    // classes.
    void BeforeResources() override {
        host.demoMode = [] { return true; };
        UIManager::SetScreenOffer(&OfferDemoUIScreen);
    }
    void SetUp() override {
        LevelScreensFixture::SetUp();
        BuildLevels({{"Level_Redoubt29_Demo", "GITYPE_SINGLEPLAYER", 1}});
        // The main menu enables play by this pointer, so it has to name the demonstration's level
        // before a menu is shown.
        current = FindLevel("Level_Redoubt29_Demo");
        // Tests that need a running game switch the mode themselves.
        UI().mode = UIManager::kModeFrontEnd;
    }
    // The open yes/no question answered.
    void Answer(bool yes) {
        // The cast gives null both when no dialog is open and when the open one is of another
        // kind, so the assertion covers both.
        const auto* dialog = dynamic_cast<const UIDialogYesNo*>(UI().GetDialog());
        ASSERT_NE(dialog, nullptr);
        Click(yes ? *dialog->GetYesButton() : *dialog->GetNoButton());
    }
};

}  // namespace

TEST_F(DemoScreensTest, TheDemonstrationOffersItsOwnScreensAndTheFullGamesOthers) {
    // A screen of either build could answer to the same number, so the cast checks the class and
    // not just that something was found.
    EXPECT_NE(dynamic_cast<DemoUIScreenStart*>(UI().FindScreen(2)), nullptr);
    EXPECT_NE(dynamic_cast<DemoUIScreenMainMenu*>(UI().FindScreen(7)), nullptr);
    EXPECT_NE(dynamic_cast<DemoUIScreenOptions*>(UI().FindScreen(16)), nullptr);
    EXPECT_NE(dynamic_cast<DemoUIScreenPause*>(UI().FindScreen(26)), nullptr);
    EXPECT_NE(dynamic_cast<DemoUIScreenGameOver*>(UI().FindScreen(30)), nullptr);
    EXPECT_NE(dynamic_cast<DemoUIScreenMissionSuccess*>(UI().FindScreen(31)), nullptr);
    EXPECT_NE(dynamic_cast<DemoUIScreenMissionFailure*>(UI().FindScreen(32)), nullptr);
    // The difficulty screen it leads to is the full game's; the full build keeps its own menus.
    EXPECT_NE(UI().FindScreen(4), nullptr);
    // With false for the demonstration, number 7 may still yield a screen, just not this class,
    // whereas number 30 must yield nothing.
    EXPECT_EQ(dynamic_cast<DemoUIScreenMainMenu*>(OfferDemoUIScreen(7, false).get()), nullptr);
    EXPECT_EQ(OfferDemoUIScreen(30, false), nullptr);
}

TEST_F(DemoScreensTest, TheStartButtonShowsAfterFiveSecondsAndSelectLeadsOnBeforeThem) {
    Show(DemoUIScreenStart::kScreenId);
    auto& start = Screen<DemoUIScreenStart>(DemoUIScreenStart::kScreenId);
    EXPECT_TRUE(UI().showLevelBehind);
    ASSERT_NE(start.GetStartButton(), nullptr);
    EXPECT_EQ(start.GetStartButton()->label.text, L"[UI_START_DEMO]");
    // Forty frames make 4 s, short of the five; eleven more make 5.1 s, one frame past the delay
    // so that rounding in the sum cannot matter.
    for (int i = 0; i < 40; ++i) Frame(0.1f);
    EXPECT_FALSE(start.GetStartButton()->visible);
    for (int i = 0; i < 11; ++i) Frame(0.1f);
    EXPECT_TRUE(start.GetStartButton()->visible);

    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "select");
        Show(DemoUIScreenStart::kScreenId);
        // Showing the screen again must restart the delay. Were it left run out from the first
        // part, the input below would not be testing the early way on.
        EXPECT_GT(start.GetStartDelay(), 4.0f);
        (escape ? Input().back : Input().select) = true;
        Frame(0.05f);
        // A delay of -1 marks that the way on has been taken, as distinct from a countdown that
        // ran out.
        EXPECT_FLOAT_EQ(start.GetStartDelay(), -1.0f);
        EXPECT_EQ(FollowTo(), DemoUIScreenMainMenu::kScreenId);
    }
}

TEST_F(DemoScreensTest, PlayLeadsToTheDifficultiesInSinglePlayerAndIsDisabledWithoutTheLevel) {
    using Menu = DemoUIScreenMainMenu;
    // Mode and list kind are set wrong on purpose: opening the menu has to put both back.
    SetGameMode(GAMEMODE_LEVELATTACK);
    listKind = 1;
    Show(Menu::kScreenId);
    auto& menu = Screen<Menu>(Menu::kScreenId);
    EXPECT_EQ(GetGameMode(), GAMEMODE_CAMPAIGN);
    EXPECT_EQ(listKind, 0);
    EXPECT_TRUE(UI().GetScreenHistory().empty());
    EXPECT_FALSE(menu.GetButton(Menu::kPlay)->disabled);
    // Spoiled a second time after opening, so the click itself must set the campaign mode and
    // cannot rely on what the opening did.
    SetGameMode(GAMEMODE_LEVELATTACK);
    Click(*menu.GetButton(Menu::kPlay));
    EXPECT_EQ(GetGameMode(), GAMEMODE_CAMPAIGN);
    EXPECT_EQ(FollowTo(), 4);

    // An installation without the demonstration's level: nothing to start.
    current = nullptr;
    // The menu is shown again because the button's state is settled on opening; clearing the level
    // alone is not expected to grey it.
    Show(Menu::kScreenId);
    EXPECT_TRUE(menu.GetButton(Menu::kPlay)->disabled);
    Click(*menu.GetButton(Menu::kPlay));
    EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
    EXPECT_EQ(UI().GetCurrentScreenId(), Menu::kScreenId);
}

TEST_F(DemoScreensTest, ExitAsksAndNoKeepsTheMenuYesQuits) {
    using Menu = DemoUIScreenMainMenu;
    Show(Menu::kScreenId);
    auto& menu = Screen<Menu>(Menu::kScreenId);
    Click(*menu.GetButton(Menu::kExit));
    EXPECT_EQ(DialogTexts(), (std::vector<std::wstring>{L"[UI_EXIT_GAME]", L"[UI_ARE_YOU_SURE]"}));
    // Empties the record, so the quit found at the end was made after the question was asked.
    TakeCalls();
    Answer(false);
    EXPECT_EQ(UI().GetCurrentScreenId(), Menu::kScreenId);
    EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
    EXPECT_EQ(UI().GetDialog(), nullptr);
    Click(*menu.GetButton(Menu::kExit));
    Answer(true);
    // The quit is looked for after the UI has closed, not right after the click on yes.
    ASSERT_TRUE(FramesUntilClosed());
    const std::vector<std::string> made = TakeCalls();
    EXPECT_NE(std::find(made.begin(), made.end(), "quit"), made.end()) << ::testing::PrintToString(made);
}

TEST_F(DemoScreensTest, ThePauseMenuStopsTheGameAndBackResumesItAsContinueDoes) {
    using Pause = DemoUIScreenPause;
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "continue");
        UI().mode = UIManager::kModeInGame;
        // The clock is set running before each showing, so the pause seen next comes from the menu
        // and not from an earlier pass.
        session->GetClock().SetPaused(false);
        Show(Pause::kScreenId);
        EXPECT_TRUE(Paused());
        if (escape)
            Escape();
        else
            Click(*Screen<Pause>(Pause::kScreenId).GetButton(Pause::kContinue));
        ASSERT_TRUE(FramesUntilClosed());
        EXPECT_FALSE(Paused());
    }
    // Restart must load Level_Emberfall although the fixture's current level is the
    // demonstration's. It keeps the in-game mode and the pause menu's number, while exit changes
    // both.
    struct Case {
        const char* what;
        Pause::Button button;
        std::string level;
        int screen, mode;
    } cases[] = {
        {"restart", Pause::kRestart, "Level_Emberfall", Pause::kScreenId, UIManager::kModeInGame},
        {"exit level", Pause::kExit, "Level_UserInterface", DemoUIScreenMainMenu::kScreenId, UIManager::kModeFrontEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UI().mode = UIManager::kModeInGame;
        Show(Pause::kScreenId);
        TakeCalls();
        Click(*Screen<Pause>(Pause::kScreenId).GetButton(c.button));
        // The mode changes with the click; the level call is checked after the menu has closed.
        EXPECT_EQ(UI().mode, c.mode);
        ASSERT_TRUE(FramesUntilClosed());
        EXPECT_EQ(TakeLevelCalls(), (std::vector<std::string>{"level \"" + c.level + "\"", "finish session"}));
        EXPECT_EQ(UI().GetCurrentScreenId(), c.screen);
        // Takes the screen down at once and runs a frame, so the next case does not start on a
        // screen left by this one.
        UI().SetCurrentScreen(nullptr, true);
        Frame(0.1f);
    }
}

TEST_F(DemoScreensTest, TheEndScreensShowTheirButtonsOnlyOnceThePictureIsOpaqueAndBright) {
    using End = DemoUIScreenEnd;
    // ButtonRows reports in this order, which the rows in the cases below follow.
    constexpr End::Button kAll[] = {End::kRestart, End::kExitMainMenu, End::kExitGame};
    struct Case {
        // Screen 31 offers no restart, so its other two buttons move up one row, to 450 and 485.
        int id;
        std::vector<float> rows;  // restart, exit to the main menu, exit game (-1: not offered)
    } cases[] = {{30, {450, 485, 520}}, {31, {-1, 450, 485}}, {32, {450, 485, 520}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UI().mode = UIManager::kModeInGame;
        session->GetClock().SetPaused(false);
        // Shown directly, so that the frames of the fade can be counted from its beginning.
        UI().ShowScreen(c.id);
        auto& end = Screen<End>(c.id);
        ASSERT_NE(end.GetBackdrop(), nullptr);
        EXPECT_EQ(end.GetWidgets().front(), end.GetBackdrop());
        EXPECT_EQ(ButtonRows(end, kAll), c.rows);
        for (const End::Button b : kAll) {
            // A button that is not offered is null, as restart is on screen 31.
            if (end.GetButton(b)) {
                EXPECT_FALSE(end.GetButton(b)->visible);
            }
        }
        // 2.5 s to opaque black: the level still shows behind and the game runs.
        for (int i = 0; i < 24; ++i) Frame(0.1f);
        // At 2.4 s of 2.5 the picture is nearly opaque, and brightness must not have begun to
        // rise.
        EXPECT_LT(end.GetAlpha(), 1.0f);
        EXPECT_FLOAT_EQ(end.GetBrightness(), 0.0f);
        EXPECT_TRUE(UI().showLevelBehind);
        EXPECT_FALSE(Paused());
        // Now at 2.6 s: the alpha has to stop at exactly 1 although the time has run past the
        // fade.
        for (int i = 0; i < 2; ++i) Frame(0.1f);
        EXPECT_FLOAT_EQ(end.GetAlpha(), 1.0f);
        // 1.25 s more to full brightness; the buttons wait for it and for their fade.
        for (int i = 0; i < 10; ++i) Frame(0.1f);
        // Ten frames more give 3.6 s, still short of 2.5 + 1.25 = 3.75 s.
        EXPECT_LT(end.GetBrightness(), 1.0f);
        EXPECT_FALSE(end.GetButton(End::kExitGame)->visible);
        for (int i = 0; i < 40 && UI().GetState() != UIManager::kStateActive; ++i) Frame(0.1f);
        EXPECT_FLOAT_EQ(end.GetBrightness(), 1.0f);
        EXPECT_TRUE(end.GetButton(End::kExitGame)->visible);
        // The game is paused and the level hidden once the picture covers it; at 2.4 s neither was
        // so.
        EXPECT_TRUE(Paused());
        EXPECT_FALSE(UI().showLevelBehind);
        // No end music in this installation: silent, and the screen goes on without it.
        EXPECT_FALSE(end.GetMusic().IsPlaying());
        // No keeps the screen as it was; leaving runs the game again.
        Click(*end.GetButton(End::kExitGame));
        EXPECT_EQ(DialogTexts(), (std::vector<std::wstring>{L"[UI_EXIT_GAME]", L"[UI_ARE_YOU_SURE]"}));
        Answer(false);
        EXPECT_EQ(UI().GetCurrentScreenId(), c.id);
        EXPECT_TRUE(end.GetButton(End::kExitGame)->visible);
        Click(*end.GetButton(End::kExitMainMenu));
        EXPECT_EQ(UI().mode, UIManager::kModeFrontEnd);
        ASSERT_TRUE(FramesUntilClosed());
        // The pause belongs to the screen, so leaving has to lift it before the next level runs.
        EXPECT_FALSE(Paused());
        EXPECT_EQ(TakeLevelCalls(), (std::vector<std::string>{"level \"Level_UserInterface\"", "finish session"}));
        UI().SetCurrentScreen(nullptr, true);
        Frame(0.1f);
    }
}
