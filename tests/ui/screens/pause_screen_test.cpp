// The pause screen over a running level: what each kind of game offers and where, the pause of
// the clock with the save's picture and the muted game outside a network game, the greyed save,
// the two questions (yes leaves through the level loop, no keeps the screen) and Escape.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "audio/MusicManager.h"
#include "audio/SoundGroup.h"
#include "tests/ui/screens/LevelScreensFixture.h"
#include "ui/screens/UIScreenPause.h"

namespace {

using Pause = UIScreenPause;
constexpr Pause::Button kAllPauseButtons[] = {Pause::kContinue, Pause::kSave, Pause::kLoad,
                                  Pause::kOptions,  Pause::kRestart, Pause::kExit};

class PauseScreenTest : public LevelScreensFixture {
protected:
    static Pause& Screen() { return FrontEndFixture::Screen<Pause>(Pause::kScreenId); }
    static void Choose(Pause::Button button) { Click(*Screen().GetButton(button)); }
};

}  // namespace

TEST_F(PauseScreenTest, EachKindOfGameOffersItsButtonsInOneColumn) {
    struct Case {
        const char* what;
        eGameMode gameMode;
        int32_t listKind;
        bool network;
        std::vector<float> rows;  // continue, save, load, options, restart, exit
    } cases[] = {
        {"a campaign level", GAMEMODE_CAMPAIGN, 0, false, {250, 285, 320, 355, 390, 425}},
        {"an extra level", GAMEMODE_CAMPAIGN, 2, false, {250, -1, -1, 285, 320, 355}},
        {"level attack", GAMEMODE_LEVELATTACK, 0, false, {250, -1, -1, 285, -1, 320}},
        {"a network game", GAMEMODE_MULTIPLAYER, 1, true, {250, -1, -1, -1, -1, 285}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetGameMode(c.gameMode);
        listKind = c.listKind;
        if (c.network) new MultiplayerServerGame;
        Show(Pause::kScreenId);
        EXPECT_EQ(ButtonRows(Screen(), kAllPauseButtons), c.rows);
        EXPECT_EQ(Screen().GetButton(Pause::kExit)->label.text, L"[UI_EXIT_LEVEL]");
        // The plain backdrop first, then the buttons from 1001 on.
        ASSERT_NE(Screen().GetBackdrop(), nullptr);
        EXPECT_EQ(Screen().GetWidgets().front(), Screen().GetBackdrop());
        UI().CloseUI(0);
        ASSERT_TRUE(FramesUntilClosed());
        DestroyMultiplayerGames();
    }
}

TEST_F(PauseScreenTest, OutsideANetworkGameItStopsTheClockWithThePictureAndMutesTheGame) {
    struct Case {
        const char* what;
        bool network;
    } cases[] = {{"a single-player level", false}, {"a network game, where the others play on", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<MultiplayerClientGame> client(c.network ? new MultiplayerClientGame : nullptr);
        session->GetClock().SetPaused(false);
        AudioManager::Instance().SetEffectsMuted(false);
        AudioManager::Instance().SetMusicMuted(false);
        std::filesystem::remove(m_Root.Path() + "/Saves/_SAVTMP_.DDS");
        sessionHost.pauses.clear();
        UI().PushScreenHistory(UI().FindScreen(16));

        // Before the manager's first update, which mutes the game for any screen.
        UI().ShowScreen(Pause::kScreenId);
        EXPECT_EQ(Paused(), !c.network);
        EXPECT_EQ(sessionHost.pauses, c.network ? std::vector<std::string>{} : std::vector<std::string>{"pause with picture"});
        EXPECT_EQ(std::filesystem::exists(m_Root.Path() + "/Saves/_SAVTMP_.DDS"), !c.network);
        for (int kind : {SoundGroup::kEffects, SoundGroup::kMusic, SoundGroup::kSpeech})
            EXPECT_EQ(GroupMuted(kind), !c.network);
        // The root of Back for the screens it leads to.
        EXPECT_TRUE(UI().GetScreenHistory().empty());
        Frame(0.1f);
        UI().CloseUI(0);
        ASSERT_TRUE(FramesUntilClosed());
        EXPECT_FALSE(Paused());
    }
}

TEST_F(PauseScreenTest, ASaveTheSessionRefusesIsGreyedAndLeadsNowhere) {
    // No player in the level: the session cannot be saved now.
    ASSERT_FALSE(session->CanQuickSave(false));
    Show(Pause::kScreenId);
    const UIWidgetTextButton* save = Screen().GetButton(Pause::kSave);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->disabled);
    Choose(Pause::kSave);
    EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
    EXPECT_EQ(UI().GetCurrentScreenId(), Pause::kScreenId);
    // Load beside it is offered.
    Choose(Pause::kLoad);
    EXPECT_EQ(FollowTo(), 27);
}

TEST_F(PauseScreenTest, ContinueAndEscapeGiveTheLevelBack) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "continue");
        session->GetClock().SetPaused(false);
        Show(Pause::kScreenId);
        ASSERT_TRUE(Paused());
        if (escape)
            Escape();
        else
            Choose(Pause::kContinue);
        EXPECT_EQ(UI().GetState(), UIManager::kStateLeaving);
        ASSERT_TRUE(FramesUntilClosed());
        EXPECT_FALSE(Paused());
        EXPECT_EQ(UI().GetScreen(), nullptr);
        EXPECT_FALSE(GroupMuted(SoundGroup::kEffects));
        EXPECT_FALSE(GroupMuted(SoundGroup::kMusic));
    }
}

TEST_F(PauseScreenTest, TheQuestionsLeaveThroughTheLevelLoopOrKeepTheScreen) {
    struct Case {
        const char* what;
        Pause::Button button;
        eGameMode gameMode;
        bool yes;
        std::string caption;
        std::vector<std::string> calls;  // of the host, once the interface has closed
        int screenAfter;                 // shown once the level has been handed over
        int modeAfter;
    } cases[] = {
        {"exit, yes", Pause::kExit, GAMEMODE_CAMPAIGN, true, "[UI_EXIT_LEVEL]", {"level \"\"", "finish session"}, 7,
         UIManager::kModeFrontEnd},
        {"exit in level attack, yes", Pause::kExit, GAMEMODE_LEVELATTACK, true, "[UI_EXIT_LEVEL]", {"level \"\"", "finish session"}, 33,
         UIManager::kModeFrontEnd},
        {"restart, yes", Pause::kRestart, GAMEMODE_CAMPAIGN, true, "[UI_RESTART_LEVEL]",
         {"level \"Level_Emberfall\"", "finish session"}, Pause::kScreenId, UIManager::kModeInGame},
        {"exit, no", Pause::kExit, GAMEMODE_CAMPAIGN, false, "[UI_EXIT_LEVEL]", {}, 0, UIManager::kModeInGame},
        {"restart, no", Pause::kRestart, GAMEMODE_CAMPAIGN, false, "[UI_RESTART_LEVEL]", {}, 0, UIManager::kModeInGame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetGameMode(c.gameMode);
        UI().mode = UIManager::kModeInGame;
        MusicManager::Instance().SetStoredTrack(nullptr);
        Show(Pause::kScreenId);
        Choose(c.button);
        EXPECT_EQ(DialogTexts(), (std::vector<std::wstring>{std::wstring(c.caption.begin(), c.caption.end()),
                                                            L"[UI_ARE_YOU_SURE]"}));
        EXPECT_EQ(MusicManager::Instance().GetStoredTrack().track.Get(), nullptr);
        const UIDialogYesNo* dialog = dynamic_cast<const UIDialogYesNo*>(UI().GetDialog());
        ASSERT_NE(dialog, nullptr);
        TakeCalls();
        Click(c.yes ? *dialog->GetYesButton() : *dialog->GetNoButton());
        EXPECT_EQ(UI().GetDialog(), nullptr);
        if (!c.yes) {
            // As it was: active, the same buttons, the level still paused behind it.
            EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
            EXPECT_EQ(UI().GetCurrentScreenId(), Pause::kScreenId);
            EXPECT_NE(Screen().GetButton(c.button), nullptr);
            EXPECT_TRUE(Paused());
            UI().CloseUI(0);
        }
        EXPECT_EQ(UI().mode, c.modeAfter);
        ASSERT_TRUE(FramesUntilClosed());
        EXPECT_EQ(TakeLevelCalls(), c.calls);
        EXPECT_EQ(UI().GetCurrentScreenId(), c.screenAfter);
        if (c.screenAfter) {
            Frame(0.1f);
            UI().CloseUI(0);
            ASSERT_TRUE(FramesUntilClosed());
        }
    }
}
