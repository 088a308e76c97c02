// The mission briefing through its visits: entering pauses the game clock and makes the
// widgets; the start button (a click on it) or Return closes the interface; leaving runs the
// clock again and zeroes the level's statistics; the stress test and a run without a player
// close it on its first active frame; a second visit starts afresh.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "audio/AudioPlayable.h"
#include "audio/MusicManager.h"
#include "core/PQVariable.h"
#include "game/GameInfo.h"
#include "game/objects/GameTime.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "ai/RegisterManager.h"
#include "render/screen/RenFont.h"
#include "tests/ui/UIAudioSupport.h"
#include "tests/ui/UIFixture.h"
#include "ui/UIQuad.h"
#include "ui/TextBox.h"
#include "ui/UIInput.h"
#include "ui/screens/UIScreenBriefing.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreens.h"
#include "ui/UIScreen.h"
#include "ui/UIWidgetText.h"

namespace {

// A host that notes the pauses asked of it and can run the stress test.
class PauseHost : public GameSessionHost {
public:
    bool IsStressTest() override { return stressTest; }
    void SetGamePaused(GameSession& session, bool pause, bool thumbnail) override {
        pauses.push_back(std::string(pause ? "pause" : "resume") +
                         (thumbnail ? " with picture" : ""));
        GameSessionHost::SetGamePaused(session, pause, thumbnail);
    }
    bool stressTest = false;
    std::vector<std::string> pauses;
};

class BriefingTest : public UIFixture {
protected:
    void SetUp() override {
        UIManager::SetScreenOffer(&OfferUIScreen);
        UIFixture::SetUp();
        GameSession::SetHost(&sessionHost);
        session = new GameSession;
        session->GetClock().SetPaused(false);
        sessionHost.pauses.clear();
    }
    void TearDown() override {
        GameSession::DestroyCurrent();
        GameSession::SetHost(nullptr);
        SetUIScreenHooks({});
        UIManager::SetScreenOffer(nullptr);
        UIFixture::TearDown();
    }
    static UIManager& UI() { return UIManager::Instance(); }
    static UIScreenBriefing* Briefing() {
        return dynamic_cast<UIScreenBriefing*>(UI().FindScreen(3));
    }
    bool Paused() const { return session->GetClock().IsPaused(); }
    // Frames until the briefing takes input (its fade-in done).
    static void FadeIn() {
        for (int i = 0; i < 10 && UI().GetState() != UIManager::kStateActive; ++i)
            UI().Update(0.1f);
        ASSERT_EQ(UI().GetState(), UIManager::kStateActive);
    }
    // Frames until the interface has closed; false when it does not within a second.
    static bool FramesUntilClosed() {
        for (int i = 0; i < 10 && (UI().IsVisible() || UI().GetScreen()); ++i) UI().Update(0.1f);
        return !UI().IsVisible() && !UI().GetScreen();
    }
    // The start button's label, measured where it stands.
    static FloatRect StartBounds() {
        FloatRect bounds;
        Briefing()->GetStartButton()->GetBounds(bounds);
        return bounds;
    }

    PauseHost sessionHost;
    GameSession* session = nullptr;
};

}  // namespace

TEST_F(BriefingTest, EnteringPausesTheClockAndMakesTheWidgets) {
    ASSERT_NE(Briefing(), nullptr);
    EXPECT_FALSE(Briefing()->playMusic);
    UI().ShowScreen(UIManager::kStartScreen);
    UI().ShowScreen(UIScreenBriefing::kScreenId);
    EXPECT_TRUE(Paused());
    EXPECT_EQ(sessionHost.pauses, (std::vector<std::string>{"pause"}));
    // Back never leads from the briefing to the screen before it.
    EXPECT_TRUE(UI().GetScreenHistory().empty());
    std::vector<int32_t> ids;
    for (const auto& widget : Briefing()->GetWidgets()) ids.push_back(widget->GetId());
    // The version line first, which every screen shows; the title bars' five after the button.
    EXPECT_EQ(ids, (std::vector<int32_t>{UIScreen::kVersionLineId, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008,
                                         1009, 1010, 1011}));
    const UIWidgetTextButton* start = Briefing()->GetStartButton();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->label.text, L"[UI_START_MISSION]");
    EXPECT_FLOAT_EQ(start->label.x, 293.0f);
    EXPECT_FLOAT_EQ(start->label.y, 645.0f);
    EXPECT_EQ(start->GetTargetScreen(), 0);
    // No game info chosen: the level's name is empty.
    EXPECT_EQ(Briefing()->GetLevelName()->text.text, L"");
    // The level's texts without their tables show their keys.
    EXPECT_EQ(Briefing()->GetBriefingBox()->GetBox().GetLines().size(), 1u);
    EXPECT_EQ(Briefing()->GetObjectivesBox()->GetBox().GetLines().size(), 1u);

    // A clock paused already is not paused again.
    UI().CloseUI(0);
    ASSERT_TRUE(FramesUntilClosed());
    session->GetClock().SetPaused(true);
    sessionHost.pauses.clear();
    UI().ShowScreen(UIScreenBriefing::kScreenId);
    EXPECT_TRUE(sessionHost.pauses.empty());
    EXPECT_TRUE(Paused());
}

TEST_F(BriefingTest, TheLevelsNameComesFromTheChosenGameInfo) {
    GameInfo info;
    UIScreenHooks hooks;
    hooks.currentGameInfo = [&info] { return &info; };
    SetUIScreenHooks(hooks);
    UI().ShowScreen(UIScreenBriefing::kScreenId);
    EXPECT_EQ(Briefing()->GetLevelName()->text.text, info.GetDisplayString());
    EXPECT_FLOAT_EQ(Briefing()->GetLevelName()->text.x, 293.0f);
}

TEST_F(BriefingTest, TheStartButtonOrReturnLeavesTheBriefingAndTheClockRuns) {
    struct Case {
        const char* what;
        bool onButton;  // the pointer on the start button
        bool click;     // a left click: select without Return
        bool returnKey;
        bool closes;
    } cases[] = {
        {"a click on the start button", true, true, false, true},
        {"Return, the pointer elsewhere", false, false, true, true},
        {"Return, the pointer on the button", true, false, true, true},
        {"a click elsewhere", false, true, false, false},
        {"the pointer on the button, no click", true, false, false, false},
        {"nothing", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session->GetClock().SetPaused(false);
        RegisterManager::Instance()->AddPlayerDeath();
        UI().ShowScreen(UIScreenBriefing::kScreenId);
        FadeIn();
        const FloatRect start = StartBounds();
        UIInput& input = Input();
        input.cursorX = c.onButton ? (start.left + start.right) / 2 : 512.0f;
        input.cursorY = c.onButton ? (start.top + start.bottom) / 2 : 384.0f;
        input.select = c.click || c.returnKey;
        input.keySelect = c.returnKey;
        UI().Update(0.1f);
        EXPECT_EQ(UI().GetState(), c.closes ? UIManager::kStateLeaving : UIManager::kStateActive);
        // The clock stays paused until the screen has left.
        EXPECT_TRUE(Paused());
        EXPECT_EQ(FramesUntilClosed(), c.closes);
        EXPECT_EQ(Paused(), !c.closes);
        EXPECT_EQ(RegisterManager::Instance()->GetNumPlayerDeaths(), c.closes ? 0u : 1u);
        if (c.closes) {
            EXPECT_EQ(UI().GetScreen(), nullptr);
            EXPECT_FALSE(UI().IsVisible());
            EXPECT_EQ(Briefing()->GetStartButton(), nullptr);
            EXPECT_TRUE(Briefing()->GetWidgets().empty());
        } else {
            UI().CloseUI(0);
            ASSERT_TRUE(FramesUntilClosed());
        }
        RegisterManager::Instance()->Reset();
    }
}

TEST_F(BriefingTest, WithoutAPlayerItClosesOnItsFirstActiveFrame) {
    // Updates of 0.1 s: a fade takes three at 4 alpha units a second.
    struct Case {
        const char* what;
        bool stressTest, unattended;
    } cases[] = {
        {"the stress test", true, false},
        {"a run without a player", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sessionHost.stressTest = c.stressTest;
        host.unattended = [&c] { return c.unattended; };
        SetUIHost(host);
        session->GetClock().SetPaused(true);
        UI().ShowScreen(UIScreenBriefing::kScreenId);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(UI().GetState(), UIManager::kStateEntering);
            UI().Update(0.1f);
        }
        ASSERT_EQ(UI().GetState(), UIManager::kStateActive);
        // The first active frame closes it, without input.
        UI().Update(0.1f);
        EXPECT_EQ(UI().GetState(), UIManager::kStateLeaving);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(Paused());
            EXPECT_TRUE(UI().IsVisible());
            UI().Update(0.1f);
        }
        EXPECT_FALSE(UI().IsVisible());
        EXPECT_FALSE(Paused());
    }
}

TEST_F(BriefingTest, ASecondVisitPausesAgainAndMakesFreshWidgets) {
    UI().ShowScreen(UIScreenBriefing::kScreenId);
    FadeIn();
    Input().select = Input().keySelect = true;
    UI().Update(0.1f);
    ASSERT_TRUE(FramesUntilClosed());
    EXPECT_FALSE(Paused());

    // The level restarted: shown again, it pauses again and fades in from the start.
    UI().ShowScreen(UIScreenBriefing::kScreenId);
    EXPECT_TRUE(Paused());
    ASSERT_NE(Briefing()->GetStartButton(), nullptr);
    EXPECT_FLOAT_EQ(Briefing()->GetStartButton()->label.alpha, 0.0f);
    UI().Update(0.1f);
    EXPECT_EQ(UI().GetState(), UIManager::kStateEntering);
    // Shown while it shows: it leaves (the clock runs) and enters again (paused).
    sessionHost.pauses.clear();
    UI().ShowScreen(UIScreenBriefing::kScreenId);
    EXPECT_EQ(sessionHost.pauses, (std::vector<std::string>{"resume", "pause"}));
    EXPECT_TRUE(Paused());
    FadeIn();
    Input().select = Input().keySelect = true;
    UI().Update(0.1f);
    EXPECT_TRUE(FramesUntilClosed());
    EXPECT_FALSE(Paused());
}

TEST_F(BriefingTest, ItDrawsItsTextsInTheInterfacesFonts) {
    UI().ShowScreen(UIScreenBriefing::kScreenId);
    FadeIn();
    Briefing()->Draw();
    const auto& first = UI().GetQueuedTexts(UIManager::kFirstFont);
    const auto& second = UI().GetQueuedTexts(UIManager::kSecondFont);
    // The heading, the level's name, the start button and the title; the version line and the
    // two boxes' lines.
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[2], &Briefing()->GetStartButton()->label);
    EXPECT_FLOAT_EQ(first[2]->alpha, 1.0f);
    EXPECT_EQ(second.size(), 3u);
    TakeDraws();
    UI().Render();
    EXPECT_FALSE(TakeDraws().empty());
}

namespace {

// The briefing with sound: the menus' music, a level's briefing speech and its music on the
// headless device, and a level file naming them, its pictures and its movie.
class BriefingSoundTest : public BriefingTest, protected UIHeadlessAudio {
protected:
    static constexpr const char* kSpeech = "SpeechAshfordOrders";
    static constexpr const char* kTheme = "MusicAshfordTheme";
    void BeforeResources() override {
        StartAudio(4);
        const char* const names[] = {"MusicUI", kSpeech, kTheme};
        Write(UIManager::kAudioScript, SoundScript(names, 44100 * 3, [this](const std::string& file,
                                                                           const std::string& bytes) { Write(file, bytes); }));
        Picture("ashford_briefing.dds", 64, 64);
        Picture("ashford_preview.dds", 32, 32);
        Write("ashford_descent.avi", "not a movie");
    }
    void SetUp() override {
        // The sound's pool holds back starts for a while after an unmute, by the program's
        // clock: here the test moves it.
        s_Now = 1000.0L;
        GameTime::SetRealTimeSource([] { return s_Now; });
        BriefingTest::SetUp();
        // In a level: closing the interface gives the game its sound back.
        UI().mode = UIManager::kModeInGame;
        SetLevelString("FilesDirs", "LevelBriefingImage", "ashford_briefing.dds");
        SetLevelString("FilesDirs", "LevelMovie", "ashford_descent.avi");
        SetLevelString("Resources", "BriefingSpeechResourceName", kSpeech);
        host.localisedMoviesFolder = [this] {
            ++movieFolderAsked;
            return Path("");
        };
        // Nobody watches: the briefing closes on its first active frame and a movie is
        // skipped as it opens.
        host.unattended = [] { return true; };
        SetUIHost(host);
    }
    void TearDown() override {
        BriefingTest::TearDown();
        MusicManager::DestroyInstance();
        StopAudio();
        GameTime::SetRealTimeSource(nullptr);
    }
    static inline long double s_Now = 0.0L;
    void SetLevelString(const char* group, const char* name, const std::string& value) {
        auto* set = session->GetVariableSet()->FindAs<PQVariableSet>(group);
        ASSERT_NE(set, nullptr);
        set->Find(name)->FromString(value, true);
        session->ReadVariables();
    }
    // Frames of the briefing's visit until its fade-in is done.
    void Enter() {
        UI().ShowScreen(UIScreenBriefing::kScreenId);
        for (int i = 0; i < 10 && UI().GetState() != UIManager::kStateActive; ++i) UI().Update(0.1f);
    }
    int movieFolderAsked = 0;
};

}  // namespace

TEST_F(BriefingSoundTest, ItShowsTheLevelsPicturesAndSpeaksItsBriefingAlone) {
    GameInfo info;
    info.GetVariableSet()->FindAs<PQVariableSet>("FilesDirs")->Find("PreviewImage")->FromString("ashford_preview.dds", true);
    info.ReadVariables();
    UIScreenHooks hooks;
    hooks.currentGameInfo = [&info] { return &info; };
    SetUIScreenHooks(hooks);
    // The level's music plays before the briefing.
    ResourcePtr<ResourceSound> theme;
    theme.SetByName(kTheme);
    MusicManager::Instance().PlayTrack(MusicTrack(theme.Get(), true));
    ASSERT_NE(MusicManager::Instance().GetCurrentPlayable(), nullptr);

    UI().ShowScreen(UIScreenBriefing::kScreenId);
    const UIQuad& backdrop = Briefing()->GetBackdrop()->GetQuad();
    EXPECT_EQ(backdrop.TextureWidth(), 64u);
    EXPECT_FLOAT_EQ(backdrop.u[2], 16.0f);  // 1024 texels of a 64-texel picture
    const UIQuad& picture = Briefing()->GetLevelPicture()->GetQuad();
    EXPECT_EQ(picture.TextureWidth(), 32u);
    FloatRect bounds;
    picture.GetBounds(bounds);
    EXPECT_FLOAT_EQ(bounds.right - bounds.left, 256.0f);
    EXPECT_FLOAT_EQ(bounds.bottom - bounds.top, 192.0f);
    // The first frame of the fade-in: the speech alone, the music stopped.
    UI().Update(0.1f);
    EXPECT_EQ(MusicManager::Instance().GetCurrentPlayable(), nullptr);
    EXPECT_TRUE(Briefing()->GetSpeech().IsPlaying());
    EXPECT_GT(Heard(), 5000);
    AudioPlayable* speech = Briefing()->GetSpeech().GetPlayable();
    UI().Update(0.1f);
    EXPECT_EQ(Briefing()->GetSpeech().GetPlayable(), speech);
}

TEST_F(BriefingSoundTest, LeavingStopsTheSpeechPlaysTheLevelMovieAndStartsTheMusicAgain) {
    struct Case {
        const char* what;
        bool fromSave, skipMovies;
        std::string movie;
        bool plays;
    } cases[] = {
        {"a fresh start", false, false, "ashford_descent.avi", true},
        {"a level resumed from a saved game", true, false, "ashford_descent.avi", false},
        {"-skipmov", false, true, "ashford_descent.avi", false},
        {"a level of no movie", false, false, "", false},
    };
    ResourcePtr<ResourceSound> theme;
    theme.SetByName(kTheme);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLevelString("FilesDirs", "LevelMovie", c.movie);
        UIScreenHooks hooks;
        hooks.levelFromSave = [&c] { return c.fromSave; };
        SetUIScreenHooks(hooks);
        host.skipMovies = [&c] { return c.skipMovies; };
        SetUIHost(host);
        MusicManager::Instance().PlayTrack(MusicTrack(theme.Get(), true));
        const int32_t start = MusicManager::Instance().GetCurrentPlayable()->GetPositionSamples();
        s_Now += 1.0L;
        // Heard for a while: the theme is well past its start.
        for (int i = 0; i < 12; ++i) Heard();
        ASSERT_GT(MusicManager::Instance().GetCurrentPlayable()->GetPositionSamples(), start);
        movieFolderAsked = 0;
        session->GetClock().SetPaused(false);
        Enter();
        ASSERT_TRUE(Briefing()->GetSpeech().IsPlaying());
        EXPECT_EQ(MusicManager::Instance().GetCurrentPlayable(), nullptr);
        // Nobody watches: its first active frame closes it.
        ASSERT_TRUE(FramesUntilClosed());
        EXPECT_FALSE(Briefing()->GetSpeech().IsHeld());
        EXPECT_EQ(movieFolderAsked, c.plays ? 1 : 0);
        if (c.plays) {
            EXPECT_EQ(UI().GetLastMoviesSkipped(), 1);
        }
        // The level's theme again, from its beginning, still looping.
        AudioPlayable* music = MusicManager::Instance().GetCurrentPlayable();
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->GetPositionSamples(), start);
        EXPECT_TRUE(MusicManager::Instance().IsLooping());
        EXPECT_FALSE(Paused());
    }
}

// Leaving the briefing starts the level's tallies afresh, except for a level restored from a
// saved game, whose tallies the save has just put back.
TEST_F(BriefingSoundTest, LeavingKeepsTheTalliesOfALevelRestoredFromASave) {
    for (const bool fromSave : {false, true}) {
        SCOPED_TRACE(fromSave ? "restored from a save" : "a fresh start");
        UIScreenHooks hooks;
        hooks.levelFromSave = [fromSave] { return fromSave; };
        SetUIScreenHooks(hooks);
        host.skipMovies = [] { return true; };
        SetUIHost(host);
        RegisterManager::Instance()->Reset();
        RegisterManager::Instance()->AddPlayerDeath();
        session->GetClock().SetPaused(false);
        Enter();
        ASSERT_TRUE(FramesUntilClosed());
        EXPECT_EQ(RegisterManager::Instance()->GetNumPlayerDeaths(), fromSave ? 1u : 0u);
    }
    RegisterManager::Instance()->Reset();
}

TEST_F(BriefingSoundTest, EnteringAgainStartsTheSpeechAgain) {
    host.unattended = [] { return false; };
    SetUIHost(host);
    Enter();
    AudioPlayable* first = Briefing()->GetSpeech().GetPlayable();
    ASSERT_NE(first, nullptr);
    // The level restarted: shown again while it shows, the speech starts anew.
    UI().ShowScreen(UIScreenBriefing::kScreenId);
    EXPECT_FALSE(Briefing()->GetSpeech().IsHeld());
    UI().Update(0.1f);
    EXPECT_TRUE(Briefing()->GetSpeech().IsPlaying());
    EXPECT_GT(Heard(), 5000);
    // A level naming no speech is silent.
    SetLevelString("Resources", "BriefingSpeechResourceName", "");
    UI().ShowScreen(UIScreenBriefing::kScreenId);
    UI().Update(0.1f);
    EXPECT_FALSE(Briefing()->GetSpeech().IsHeld());
}
