// The front end's button menus: the start screen's countdown and its ways on, the main menu's
// fresh start, its exit question and Escape, the single-player menu's buttons by what the
// profile and the installation hold, the options menu in a game, and the difficulty screen's
// choices, its new campaign and its level attack.
#include <gtest/gtest.h>

#include "Multiplayer/MultiplayerGame.h"
#include "ui/UIInput.h"
#include "ui/UIQuad.h"
#include "tests/ui/screens/FrontEndFixture.h"
#include "ui/screens/UIScreenDifficultySelect.h"
#include "ui/screens/UIScreenMainMenu.h"
#include "ui/screens/UIScreenOptions.h"
#include "ui/screens/UIScreenSingleplayer.h"
#include "ui/screens/UIScreenStart.h"

namespace {

// These tests change state that outlives a single screen: the static first campaign level and the
// running multiplayer games. TearDown resets both before the base fixture takes down the rest.
class FrontEndMenusTest : public FrontEndFixture {
protected:
    void TearDown() override {
        // The level is held by the class and not by a screen object, so a name set in one test
        // would otherwise enable the new campaign in the next.
        UIScreenSingleplayer::SetFirstCampaignLevel("");
        DestroyMultiplayerGames();
        FrontEndFixture::TearDown();
    }
    void StressTest(bool on) {
        // The flag is captured by value because the host calls the function after StressTest has
        // returned.
        host.stressTest = [on] { return on; };
        SetUIHost(host);
    }
};

}  // namespace

TEST_F(FrontEndMenusTest, TheStartScreenShowsItsButtonAfterTwoSecondsAndAnyConfirmationLeadsOn) {
    Show(UIScreenStart::kScreenId);
    auto& start = Screen<UIScreenStart>(UIScreenStart::kScreenId);
    EXPECT_TRUE(start.showVideo);
    EXPECT_EQ(WidgetIds(start), (std::vector<int32_t>{1001, 1002, 1003, 1004, 1005, 1006}));
    FloatRect logo;
    start.GetLogo()->GetQuad().GetBounds(logo);
    // The quad's bounds lie half a pixel before the layout position, so 256 becomes 255.5 and
    // 366.2 becomes 365.7.
    EXPECT_FLOAT_EQ(logo.left, 256.0f - 0.5f);
    EXPECT_FLOAT_EQ(logo.bottom, 366.2f - 0.5f);
    EXPECT_EQ(dynamic_cast<UIWidgetStaticText*>(start.FindWidget(1003))->text.text, L"ORVANTA");
    ASSERT_NE(start.GetStartButton(), nullptr);
    EXPECT_FALSE(start.GetStartButton()->visible);
    // Screen 24 is the profile screen, the same one that Escape on the main menu leads to.
    EXPECT_EQ(start.GetStartButton()->GetTargetScreen(), 24);
    // Nothing pressed: it waits, and a frame of more than the delay shows the button at once.
    Frame(0.5f);
    EXPECT_FALSE(start.GetStartButton()->visible);
    EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
    // At most 1.5 s are left, so this frame overshoots the delay by a second or more.
    Frame(2.5f);
    EXPECT_TRUE(start.GetStartButton()->visible);
    // The countdown must stop at zero. Left to run on, 1.5 - 2.5 would give -1, the very value
    // that marks the screen as left in the cases below.
    EXPECT_FLOAT_EQ(start.GetCountdown(), 0.0f);

    // Input leads to the profiles at 24, while the stress test passes them by and goes to the main
    // menu at 7.
    struct Case {
        const char* what;
        bool escape, select, stress;
        int next;
    } cases[] = {
        {"Escape", true, false, false, 24},
        {"Return or a click", false, true, false, 24},
        {"the stress test, without input", false, false, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the screen is shown and set again in every case, so the stress test is off
        // wherever input is under test.
        StressTest(c.stress);
        // During the fade nothing is taken; the first active frame may leave at once.
        Show(UIScreenStart::kScreenId);
        // Both flags are written each time, so the input of one case cannot leak into the next.
        Input().back = c.escape;
        Input().select = c.select;
        Frame(0.05f);
        EXPECT_EQ(UI().GetState(), UIManager::kStateLeaving);
        EXPECT_EQ(UI().GetTarget(), c.next);
        // The countdown is marked as used up, so it no longer counts towards the button while the
        // screen fades out.
        EXPECT_FLOAT_EQ(start.GetCountdown(), -1.0f);
    }
}

TEST_F(FrontEndMenusTest, TheMainMenuStartsAfreshAndEscapeLeadsToTheProfiles) {
    BuildLevels({{"Level_Fenmoor", "GITYPE_SINGLEPLAYER", 1}});
    // The chosen level, the mode, the list kind and a multiplayer game are all left in a stale
    // state here; opening the menu has to clear each of them.
    current = FindLevel("Level_Fenmoor");
    SetGameMode(GAMEMODE_LEVELATTACK);
    listKind = 1;
    // No pointer is kept, since the game is found through MultiplayerGame::GetRunning; the menu is
    // what must end it.
    new MultiplayerServerGame;  // left over from a multiplayer screen
    Show(UIScreenMainMenu::kScreenId);
    EXPECT_EQ(GetGameMode(), GAMEMODE_CAMPAIGN);
    EXPECT_EQ(listKind, 0);
    // The main menu drops the chosen level as well, so a level can start only after a new choice.
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(MultiplayerGame::GetRunning(), nullptr);
    EXPECT_TRUE(UI().GetScreenHistory().empty());
    auto& menu = Screen<UIScreenMainMenu>(UIScreenMainMenu::kScreenId);
    EXPECT_TRUE(menu.showVideo);
    const UIWidgetTextButton* credits = menu.GetButton(UIScreenMainMenu::kCredits);
    EXPECT_EQ(credits->tooltip, credits->label.text);
    EXPECT_FLOAT_EQ(menu.GetButton(UIScreenMainMenu::kExit)->label.y, 425.0f);
    // Without any game running, ending the games is harmless.
    DestroyMultiplayerGames();
    Escape();
    EXPECT_EQ(UI().GetTarget(), 24);
    EXPECT_EQ(UI().GetState(), UIManager::kStateLeaving);
}

TEST_F(FrontEndMenusTest, TheMainMenuAsksBeforeItExitsAndNoKeepsIt) {
    Show(UIScreenMainMenu::kScreenId);
    auto& menu = Screen<UIScreenMainMenu>(UIScreenMainMenu::kScreenId);
    Click(*menu.GetButton(UIScreenMainMenu::kExit));
    auto* dialog = dynamic_cast<UIDialogYesNo*>(UI().GetDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(DialogTexts(), (std::vector<std::wstring>{L"[UI_EXIT_GAME]", L"[UI_ARE_YOU_SURE]"}));
    Click(*dialog->GetNoButton());
    EXPECT_EQ(UI().GetDialog(), nullptr);
    EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
    // Requests are bits in one mask, so just the exit bit is tested and others may be set.
    EXPECT_EQ(UI().GetRequests() & UIManager::kRequestExit, 0u);
    Click(*menu.GetButton(UIScreenMainMenu::kExit));
    // The dialog is fetched anew: the first one closed with the answer no, and a pointer to it may
    // not be used again.
    Click(*dynamic_cast<UIDialogYesNo*>(UI().GetDialog())->GetYesButton());
    EXPECT_NE(UI().GetRequests() & UIManager::kRequestExit, 0u);
    for (int i = 0; i < 20 && UI().IsVisible(); ++i) Frame(0.1f);
    // Quit must be the last call made, after the UI has closed.
    EXPECT_EQ(TakeCalls().back(), "quit");
}

TEST_F(FrontEndMenusTest, TheStressTestGoesOnFromTheMainMenuToTheSinglePlayerMenu) {
    StressTest(true);
    Show(UIScreenMainMenu::kScreenId);
    // A single frame without any input is enough for the stress test to move on.
    Frame(0.05f);
    EXPECT_EQ(FollowTo(), UIScreenSingleplayer::kScreenId);
}

TEST_F(FrontEndMenusTest, TheSinglePlayerMenuOffersWhatTheProfileAndTheLevelsHold) {
    struct Case {
        const char* what;
        bool extras, save, unlocked;
        // The expected heights of the buttons from top to bottom. Rows are 35 apart and the last
        // button stands 45 below the one before it, so the extra row at 355 pushes it from 365 to
        // 400.
        std::vector<float> ys;
    } cases[] = {
        {"no extra levels, no saves, nothing unlocked", false, false, false, {250, 285, 320, 365}},
        {"extra levels, a save, a level unlocked", true, true, true, {250, 285, 320, 355, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Level> levels = {{"Level_Fenmoor", "GITYPE_SINGLEPLAYER", 1}};
        // The extra levels are told apart by their type, so one level of that type is enough to
        // bring up the button.
        if (c.extras) levels.push_back({"Level_Ashgrove", "GITYPE_SINGLEPLAYER_EXTRAS", 40});
        BuildLevels(levels);
        // The profile comes before the unlocking and the save, since the level record belongs to
        // its score and the save is filed under its name.
        MakeProfile("Vessa Quill");
        if (c.unlocked) Unlock("Level_Fenmoor");
        if (c.save) {
            ASSERT_TRUE(SaveGameManager::Instance()->CreateLevelStartSave("Vessa Quill", 1, 0, 0, 1));
        }
        SetGameMode(GAMEMODE_LEVELATTACK);
        Show(UIScreenSingleplayer::kScreenId);
        auto& menu = Screen<UIScreenSingleplayer>(UIScreenSingleplayer::kScreenId);
        EXPECT_EQ(GetGameMode(), GAMEMODE_CAMPAIGN);
        std::vector<int32_t> ids;
        std::vector<float> ys;
        // The widgets are walked in their own order, and the cast skips those that are not text
        // buttons.
        for (const UIWidget* widget : menu.GetWidgets())
            if (auto* button = dynamic_cast<const UIWidgetTextButton*>(widget)) {
                ids.push_back(button->GetId());
                ys.push_back(button->label.y);
            }
        EXPECT_EQ(ys, c.ys);
        EXPECT_EQ(ids.front(), 1001);
        // The numbers stay without gaps whichever buttons exist: four end at 1004, five at 1005. A
        // button's number therefore depends on whether the extra levels are there.
        EXPECT_EQ(ids.back(), int32_t(1000 + c.ys.size()));
        // The extra levels button is missing altogether when there are none, whereas continue and
        // level attack are there but greyed.
        EXPECT_EQ(menu.GetButton(UIScreenSingleplayer::kExtraLevels) != nullptr, c.extras);
        EXPECT_EQ(menu.GetButton(UIScreenSingleplayer::kContinueCampaign)->disabled, !c.save);
        EXPECT_EQ(menu.GetButton(UIScreenSingleplayer::kLevelAttack)->disabled, !c.unlocked);
        // A greyed button cannot be chosen.
        if (!c.save) {
            Click(*menu.GetButton(UIScreenSingleplayer::kContinueCampaign));
            EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
        }
        UI().CloseUI(0);
        // Closing takes some frames; the next case changes levels and profile, so the screen has
        // to be gone first.
        for (int i = 0; i < 10 && UI().GetScreen(); ++i) Frame(0.1f);
        // Saves are files and outlast the case, so they are removed to let the next one begin with
        // none.
        for (const auto& entry : std::filesystem::directory_iterator(m_Root.Path() + "/Saves"))
            std::filesystem::remove(entry.path());
    }
}

TEST_F(FrontEndMenusTest, ANewCampaignNeedsItsFirstLevelAndTheStressTestStartsOne) {
    BuildLevels({{"Level_Fenmoor", "GITYPE_SINGLEPLAYER", 1}});
    MakeProfile("Vessa Quill");
    // The installation has no campaign's first level: no new campaign, nothing chosen.
    Show(UIScreenSingleplayer::kScreenId);
    auto& menu = Screen<UIScreenSingleplayer>(UIScreenSingleplayer::kScreenId);
    EXPECT_TRUE(menu.GetButton(UIScreenSingleplayer::kNewCampaign)->disabled);
    // The stress test is switched on with the menu already open, and it must respect the greyed
    // button too: the frame below may not leave, set the flag or choose a level.
    StressTest(true);
    Frame(0.05f);
    EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
    EXPECT_FALSE(newCampaign);
    EXPECT_EQ(current, nullptr);

    // The name is set before the menu is shown again, because the opening decides whether a new
    // campaign can be offered.
    UIScreenSingleplayer::SetFirstCampaignLevel("Level_Fenmoor");
    listKind = 2;
    Show(UIScreenSingleplayer::kScreenId);
    Frame(0.05f);
    EXPECT_EQ(FollowTo(), UIScreenDifficultySelect::kScreenId);
    // This flag is what tells the difficulty screen to begin a campaign instead of just starting
    // the chosen level; that screen clears it again.
    EXPECT_TRUE(newCampaign);
    EXPECT_EQ(current, FindLevel("Level_Fenmoor"));
    EXPECT_EQ(listKind, 0);
}

TEST_F(FrontEndMenusTest, TheOptionsMenuHidesTheProfileButtonInAGame) {
    // The same screen object is shown in both modes, so the profile button must be set on each
    // opening and not once when the screen is made.
    for (int mode : {UIManager::kModeFrontEnd, UIManager::kModeInGame}) {
        SCOPED_TRACE(mode);
        UI().mode = mode;
        Show(UIScreenOptions::kScreenId);
        auto& options = Screen<UIScreenOptions>(UIScreenOptions::kScreenId);
        EXPECT_EQ(options.GetWidgets().front(), options.GetBackdrop());
        EXPECT_FALSE(options.showVideo);
        EXPECT_EQ(options.GetButton(UIScreenOptions::kChangeProfile)->visible, mode == UIManager::kModeFrontEnd);
        EXPECT_FLOAT_EQ(options.GetButton(UIScreenOptions::kBack)->label.y, 460.0f);
        EXPECT_EQ(options.GetButton(UIScreenOptions::kAudio)->GetTargetScreen(), 20);
        // Hidden, it cannot be chosen.
        Click(*options.GetButton(UIScreenOptions::kChangeProfile));
        // A target of 0 means that the click led nowhere.
        EXPECT_EQ(UI().GetTarget(), mode == UIManager::kModeFrontEnd ? 24 : 0);
    }
}

TEST_F(FrontEndMenusTest, TheDifficultyScreenStartsTheChosenLevelAtTheChosenDifficulty) {
    BuildLevels({{"Level_Fenmoor", "GITYPE_SINGLEPLAYER", 1}});
    current = FindLevel("Level_Fenmoor");
    struct Case {
        const char* what;
        // In the demonstration there is no normal button, and the back button moves up one row of
        // 35, from 370 to 335.
        bool demo;
        int button;  // 0 easy, 1 normal, 2 hard
        int difficulty;
    } cases[] = {
        {"easy", false, 0, 0},
        {"normal", false, 1, 1},
        {"hard", false, 2, 2},
        {"the demonstration build's second button is hard", true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.demoMode = [&c] { return c.demo; };
        SetUIHost(host);
        // A score other than zero, so that a campaign wrongly restarted would show in the total
        // checked at the end.
        MakeProfile("Vessa Quill").GetScore()->m_TotalCampaignScore = 1200;
        UI().mode = UIManager::kModeFrontEnd;
        Show(UIScreenDifficultySelect::kScreenId);
        auto& screen = Screen<UIScreenDifficultySelect>(UIScreenDifficultySelect::kScreenId);
        EXPECT_EQ(screen.GetNormalButton() == nullptr, c.demo);
        EXPECT_FLOAT_EQ(screen.GetBackButton()->label.y, c.demo ? 335.0f : 370.0f);
        // Maps the case's number to the button seen in that place. In the demonstration the second
        // place holds hard, so button 1 must give difficulty 2.
        const UIWidgetTextButton* buttons[] = {screen.GetEasyButton(),
                                               c.demo ? screen.GetHardButton() : screen.GetNormalButton(),
                                               screen.GetHardButton()};
        TakeCalls();
        Click(*buttons[c.button]);
        EXPECT_TRUE(UIScreenDifficultySelect::DifficultyChosen());
        // Choosing a difficulty and starting a campaign are separate facts: here the level starts
        // while the campaign flag was never set.
        EXPECT_FALSE(UIScreenDifficultySelect::CampaignStarted());
        EXPECT_EQ(profile->GetDifficulty(), c.difficulty);
        EXPECT_EQ(UI().mode, UIManager::kModeInGame);
        // The click just notes the level's name; the load itself is checked after the screen has
        // faded and the UI has closed.
        EXPECT_EQ(UI().GetPendingLevelName(), "Level_Fenmoor");
        for (int i = 0; i < 20 && UI().IsVisible(); ++i) Frame(0.1f);
        EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"level \"Level_Fenmoor\"", "finish session"}));
        // A running campaign keeps its totals, writes nothing and makes no save.
        EXPECT_EQ(profile->GetScore()->m_TotalCampaignScore, 1200);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(SaveGameManager::Instance()->EnumerateSaves("Vessa Quill"), 0u);
    }
}

TEST_F(FrontEndMenusTest, ANewCampaignZeroesTheTotalsWritesTheProfileAndTheFirstSaveAndPlaysTheIntro) {
    BuildLevels({{"Level_Fenmoor", "GITYPE_SINGLEPLAYER", 1}});
    host.localisedMoviesFolder = [this] { return m_Root.Path() + "/UI/"; };
    // The three cases zero the totals and write the same save; they differ only in the intro,
    // which needs both the campaign mode and movies that are not skipped.
    struct Case {
        const char* what;
        eGameMode mode;
        bool skipMovies;
        bool intro;
    } cases[] = {
        {"single player", GAMEMODE_CAMPAIGN, false, true},
        {"with -skipmov", GAMEMODE_CAMPAIGN, true, false},
        {"level attack", GAMEMODE_LEVELATTACK, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> movies;
        host.skipMovies = [&c] { return c.skipMovies; };
        // The movie loop's first question: the queue it plays; then the window has closed.
        host.quitRequested = [&movies] {
            // The queue is copied before the answer true ends the loop. Without an intro it is
            // empty, so being asked adds nothing.
            for (const std::string& movie : UI().GetMovieQueue()) movies.push_back(movie);
            return true;
        };
        SetUIHost(host);
        MakeProfile("Vessa Quill");
        // Both totals start above zero, so the zeros checked later can only come from the new
        // campaign.
        profile->GetScore()->m_TotalCampaignScore = 1200;
        profile->GetScore()->m_TotalCampaignBugsKilled = 77;
        current = FindLevel("Level_Fenmoor");
        SetGameMode(c.mode);
        // Set afresh in each pass, because starting the campaign clears it.
        newCampaign = true;
        // Cleared after the profile is made, so the log holds just what the difficulty screen
        // causes.
        log.clear();
        UI().mode = UIManager::kModeFrontEnd;
        Show(UIScreenDifficultySelect::kScreenId);
        Click(*Screen<UIScreenDifficultySelect>(UIScreenDifficultySelect::kScreenId).GetHardButton());
        EXPECT_TRUE(UIScreenDifficultySelect::CampaignStarted());
        EXPECT_FALSE(newCampaign);
        EXPECT_EQ(profile->GetScore()->m_TotalCampaignScore, 0);
        EXPECT_EQ(profile->GetScore()->m_TotalCampaignBugsKilled, 0);
        // The order counts as well: the profile is written before the record.
        EXPECT_EQ(log, (std::vector<std::string>{"save Vessa Quill", "record 1 2 0 0"}));
        // An assertion and not an expectation, because the first record is read next and must
        // exist.
        ASSERT_EQ(SaveGameManager::Instance()->EnumerateSaves("Vessa Quill"), 1u);
        const SaveGameInfo& save = SaveGameManager::Instance()->GetRecords()[0];
        EXPECT_EQ(save.levelId, 1);
        EXPECT_EQ(save.difficulty, 2);
        EXPECT_EQ(save.kind, 0);
        // The intro plays after the screen has closed, so the movies are compared only once the UI
        // is gone.
        for (int i = 0; i < 20 && UI().IsVisible(); ++i) Frame(0.1f);
        EXPECT_EQ(movies, c.intro ? std::vector<std::string>{m_Root.Path() + "/UI/intro.avi"}
                                  : std::vector<std::string>{});
        // Without this the next case would find two saves where exactly one is expected.
        for (const auto& entry : std::filesystem::directory_iterator(m_Root.Path() + "/Saves"))
            std::filesystem::remove(entry.path());
    }
}

TEST_F(FrontEndMenusTest, LevelAttackOffersOnlyTheDifficultiesTheRecordMadeAvailable) {
    BuildLevels({{"Level_Fenmoor", "GITYPE_SINGLEPLAYER", 1}});
    current = FindLevel("Level_Fenmoor");
    SetGameMode(GAMEMODE_LEVELATTACK);
    MakeProfile("Vessa Quill");
    // No record: all three offered.
    Show(UIScreenDifficultySelect::kScreenId);
    auto& screen = Screen<UIScreenDifficultySelect>(UIScreenDifficultySelect::kScreenId);
    EXPECT_FALSE(screen.GetEasyButton()->disabled || screen.GetNormalButton()->disabled ||
                 screen.GetHardButton()->disabled);
    // Unlock returns the profile's own record by reference, so the two changes below reach what
    // the screen reads.
    LevelRecord& record = Unlock("Level_Fenmoor");
    record.m_LevelAttackNormalAvailable = false;
    record.m_LevelAttackHardAvailable = false;
    // Shown again because the buttons take their state from the record on opening. The reference
    // to the screen stays good, as the same object is reused.
    Show(UIScreenDifficultySelect::kScreenId);
    EXPECT_FALSE(screen.GetEasyButton()->disabled);
    EXPECT_TRUE(screen.GetNormalButton()->disabled);
    EXPECT_TRUE(screen.GetHardButton()->disabled);
    // A click on the greyed hard button must neither choose a difficulty nor start leaving.
    Click(*screen.GetHardButton());
    EXPECT_FALSE(UIScreenDifficultySelect::DifficultyChosen());
    EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
    // The stress test takes easy at once.
    StressTest(true);
    Frame(0.05f);
    EXPECT_EQ(profile->GetDifficulty(), 0);
    EXPECT_EQ(UI().GetPendingLevelName(), "Level_Fenmoor");
}

TEST_F(FrontEndMenusTest, WithoutAChosenLevelNoDifficultyStartsAnything) {
    MakeProfile("Vessa Quill");
    // The stress test would take easy by itself, so it is the strictest check that nothing starts
    // without a level.
    StressTest(true);
    Show(UIScreenDifficultySelect::kScreenId);
    auto& screen = Screen<UIScreenDifficultySelect>(UIScreenDifficultySelect::kScreenId);
    EXPECT_TRUE(screen.GetEasyButton()->disabled);
    Frame(0.05f);
    EXPECT_FALSE(UIScreenDifficultySelect::DifficultyChosen());
    // No load may be requested, which is tested on its own bit of the request mask.
    EXPECT_EQ(UI().GetRequests() & UIManager::kRequestLoadLevel, 0u);
    // Back stays usable, so the screen can still be left when there is nothing to start.
    EXPECT_FALSE(screen.GetBackButton()->disabled);
}
