// The interface manager: screens through their visits (enter, fade in, updates, fade out,
// leave), the back history as a table of visits, the requests served after the leaving fade
// (a level handed over, the program ended, a screen shown once the game runs), the game's sounds
// muted behind the menus, a screen id that names no screen, and the extras it lists.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "tests/support/StderrCapture.h"
#include "tests/ui/UIFixture.h"
#include "ui/UIDialog.h"
#include "ui/UIScreen.h"
#include "ui/UIUnlockableExtra.h"
#include "ui/UIWidget.h"
#include "ui/UIWidgetText.h"

namespace {

using Steps = std::vector<std::string>;

// A widget that needs a number of frames to fade, and notes its updates.
class FadingWidget : public UIWidget {
public:
    FadingWidget(int32_t id, int frames, Steps& log) : UIWidget(id), m_Frames(frames), m_Log(log) {}
    int32_t Update() override {
        m_Log.push_back("widget update " + std::to_string(GetId()));
        return 0;
    }
    void Draw() override {}
    bool FadeIn() override { return ++m_In >= m_Frames; }
    bool FadeOut() override { return ++m_Out >= m_Frames; }

private:
    int m_Frames, m_In = 0, m_Out = 0;
    Steps& m_Log;
};

// A screen that notes every step of its visit; its next update answers `result` once.
class NotingScreen : public UIScreen {
public:
    NotingScreen(int32_t screenId, Steps& log, int fadeFrames = 1) : UIScreen(screenId), m_Log(log), m_FadeFrames(fadeFrames) {}
    void Enter() override {
        UIScreen::Enter();
        Note("enter");
        AddWidget(std::make_unique<FadingWidget>(1001, m_FadeFrames, m_Log));
    }
    bool TransitionIn() override {
        const bool done = UIScreen::TransitionIn();
        Note(done ? "in done" : "in");
        return done;
    }
    int32_t Update() override {
        UIScreen::Update();
        Note("update");
        const int32_t answer = result;
        result = 0;
        return answer;
    }
    bool TransitionOut() override {
        const bool done = UIScreen::TransitionOut();
        Note(done ? "out done" : "out");
        return done;
    }
    void Leave() override {
        Note("leave");
        UIScreen::Leave();
    }
    void OnDialogResult(int32_t answer) override {
        Note("dialog " + std::to_string(answer));
        if (askAgain) {
            askAgain = false;
            UIManager::Instance().SetDialog(new UIDialogContinue(L"Again"));
        }
    }

    int32_t result = 0;
    bool askAgain = false;

private:
    void Note(const std::string& what) { m_Log.push_back(std::to_string(GetId()) + " " + what); }
    Steps& m_Log;
    int m_FadeFrames;
};

class UIManagerTest : public UIFixture {
protected:
    // The version line fades too: the fades here take their widgets' frames.
    static constexpr float kStep = 1.0f;

    NotingScreen* Add(int32_t id, int fadeFrames = 1) {
        auto screen = std::make_unique<NotingScreen>(id, log, fadeFrames);
        NotingScreen* kept = screen.get();
        UI().AddScreen(std::move(screen));
        return kept;
    }
    NotingScreen* Current() const { return dynamic_cast<NotingScreen*>(UI().GetScreen()); }
    // An update, then more until the current screen is active (or none is current).
    void Settle() {
        Frame(kStep);
        for (int i = 0; i < 10 && UI().GetScreen() && UI().GetState() != UIManager::kStateActive; ++i) Frame(kStep);
    }
    Steps Take() {
        Steps taken;
        taken.swap(log);
        return taken;
    }
    std::vector<int> History() const {
        std::vector<int> ids;
        for (const UIScreen* screen : UI().GetScreenHistory()) ids.push_back(screen->GetId());
        return ids;
    }

    Steps log;
};

}  // namespace

TEST_F(UIManagerTest, AVisitEntersFadesInRunsThenFadesOutBeforeTheInterfaceHides) {
    NotingScreen* screen = Add(40, 2);
    UI().ShowScreen(40);
    EXPECT_EQ(Take(), (Steps{"40 enter"}));
    EXPECT_EQ(UI().GetScreen(), screen);
    // Visible from the next update, which serves the open request.
    EXPECT_FALSE(UI().IsVisible());
    Frame(kStep);
    EXPECT_TRUE(UI().IsVisible());
    Frame(kStep);
    EXPECT_EQ(Take(), (Steps{"40 in", "40 in done"}));
    EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
    Frame(kStep);
    EXPECT_EQ(Take(), (Steps{"widget update 1001", "40 update"}));

    // Closing fades the screen out; the interface shows until it has left.
    UI().CloseUI(0);
    EXPECT_EQ(UI().GetState(), UIManager::kStateLeaving);
    Frame(kStep);
    EXPECT_TRUE(UI().IsVisible());
    Frame(kStep);
    EXPECT_EQ(Take(), (Steps{"40 out", "40 out done", "40 leave"}));
    EXPECT_FALSE(UI().IsVisible());
    EXPECT_EQ(UI().GetScreen(), nullptr);
    EXPECT_EQ(UI().GetPreviousScreen(), 40);
    // Only the shared version line was left, and it survives.
    EXPECT_TRUE(screen->GetWidgets().empty());
    EXPECT_NE(UIScreen::GetVersionLine(), nullptr);
    // Nothing more happens until a screen is shown again.
    Frame(kStep);
    EXPECT_TRUE(Take().empty());
}

TEST_F(UIManagerTest, TheBackHistoryFollowsTheVisits) {
    for (const int id : {5, 7, 20}) Add(id);
    // Screen 16 takes three frames to fade in.
    Add(16, 3);
    // Each step: "show N" (ShowScreen), "go N" (the current screen answers N), "back" (the
    // input's back with the screen's answer, if any, in the same frame), "back in" (back while
    // the screen enters). Every step but "show" settles after it.
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        int current;
        std::vector<int> history;
    } cases[] = {
        {"back on an empty history does nothing", {"show 7", "back"}, 7, {}},
        {"7, 16 and back pops 7", {"show 7", "go 16", "back"}, 7, {}},
        {"16 remembers 7", {"show 7", "go 16"}, 16, {7}},
        {"leaving 5 for 7 pushes nothing", {"show 5", "go 7", "back"}, 7, {}},
        {"a result equal to the top pops it", {"show 7", "go 16", "go 7"}, 7, {}},
        {"back beats the result", {"show 7", "go 16", "back 20"}, 7, {}},
        {"back only while active", {"show 7", "go 16", "show 16", "back in"}, 16, {7}},
        {"deeper and back twice", {"show 7", "go 16", "go 20", "back", "back"}, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UI().ClearScreenHistory();
        for (const std::string& step : c.steps) {
            std::istringstream words(step);
            std::string verb;
            int id = 0;
            words >> verb >> id;
            if (verb == "show") {
                UI().ShowScreen(id);
                if (step != "show 16") Settle();
            } else if (verb == "go") {
                Current()->result = id;
                Settle();
            } else if (step == "back in") {
                Frame(kStep);
                ASSERT_EQ(UI().GetState(), UIManager::kStateEntering);
                Input().back = true;
                Frame(kStep);
                Settle();
            } else {
                ASSERT_EQ(UI().GetState(), UIManager::kStateActive);
                Current()->result = id;
                Input().back = true;
                Settle();
            }
        }
        ASSERT_NE(Current(), nullptr);
        EXPECT_EQ(Current()->GetId(), c.current);
        EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
        EXPECT_EQ(History(), c.history);
        Take();
    }
}

TEST_F(UIManagerTest, AResultLeadsToThatScreenAfterTheFadeOut) {
    NotingScreen* first = Add(40);
    Add(41);
    UI().ShowScreen(40);
    Frame(kStep);
    first->result = 41;
    Take();
    Frame(kStep);
    EXPECT_EQ(UI().GetState(), UIManager::kStateLeaving);
    Frame(kStep);
    EXPECT_EQ(Take(), (Steps{"widget update 1001", "40 update", "40 out done", "40 leave", "41 enter"}));
    EXPECT_EQ(UI().GetCurrentScreenId(), 41);
    EXPECT_TRUE(UI().IsVisible());
    EXPECT_EQ(UI().GetState(), UIManager::kStateEntering);
}

TEST_F(UIManagerTest, AScreenIdOfNoScreenChangesNothingAndIsSaidOnce) {
    NotingScreen* screen = Add(40);
    UI().ShowScreen(40);
    Settle();
    Take();
    StderrCapture said;
    UI().ShowScreen(UIManager::kPauseScreen);
    UI().ShowScreen(UIManager::kPauseScreen);
    EXPECT_EQ(UI().GetScreen(), screen);
    EXPECT_TRUE(Take().empty());
    // A result naming no screen keeps the screen where it is.
    screen->result = 99;
    Frame(kStep);
    Frame(kStep);
    screen->result = 99;
    Frame(kStep);
    EXPECT_EQ(UI().GetScreen(), screen);
    EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
    EXPECT_TRUE(UI().IsVisible());
    const std::string& text = said.Text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    EXPECT_NE(text.find("no screen 26"), std::string::npos) << text;
    EXPECT_NE(text.find("no screen 99"), std::string::npos) << text;
}

TEST_F(UIManagerTest, ShowingAScreenLeavesTheCurrentOneAndShowingItAgainEntersItAfresh) {
    Add(40);
    Add(41);
    UI().ShowScreen(40);
    UI().ShowScreen(41);
    UI().ShowScreen(41);
    EXPECT_EQ(Take(), (Steps{"40 enter", "40 leave", "41 enter", "41 leave", "41 enter"}));
    // A close asked for and then a screen shown: the new screen enters and stays.
    UI().CloseUI(0);
    UI().ShowScreen(40);
    Frame(kStep);
    Frame(kStep);
    EXPECT_TRUE(UI().IsVisible());
    EXPECT_EQ(UI().GetCurrentScreenId(), 40);
    EXPECT_EQ(Take(), (Steps{"41 leave", "40 enter", "40 in done", "widget update 1001", "40 update"}));
}

TEST_F(UIManagerTest, StartLevelHandsTheLevelOverAsTheFadeEndsAndShowsTheScreenAtTheNextUpdate) {
    Add(7);
    Add(UIManager::kPauseScreen);
    UI().ShowScreen(7);
    Settle();
    TakeCalls();
    UI().StartLevel("Level_Ridgeback", UIManager::kPauseScreen);
    // The status line draws a whole frame of its own.
    Rec().EndScene();
    EXPECT_EQ(UI().GetPendingLevelName(), "Level_Ridgeback");
    const int presents = Rec().PresentCount();
    Frame(kStep);
    // The update that ends the fade: hidden, the level handed over, the session ended, the
    // screen asked for.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"level \"Level_Ridgeback\"", "finish session"}));
    EXPECT_EQ(Rec().PresentCount(), presents + 1);  // the loading line
    EXPECT_FALSE(UI().IsVisible());
    EXPECT_EQ(UI().GetCurrentScreenId(), UIManager::kPauseScreen);
    EXPECT_EQ(UI().GetRequests(), UIManager::kRequestOpen);
    EXPECT_EQ(UI().GetPendingLevelName(), "");
    Frame(kStep);
    EXPECT_TRUE(UI().IsVisible());
    EXPECT_EQ(UI().GetRequests(), 0u);
}

TEST_F(UIManagerTest, ExitGameShowsTheExitLineAndQuitsWithAnEmptyLevel) {
    Add(7);
    UI().ShowScreen(7);
    Settle();
    TakeCalls();
    UI().ExitGame();
    Rec().EndScene();
    system->Log().Clear();
    Frame(kStep);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"level \"\"", "finish session", "quit"}));
    EXPECT_EQ(UI().GetScreen(), nullptr);
    EXPECT_FALSE(UI().IsVisible());
    // Two whole frames, each one text of the second font: the loading line, then the exit line,
    // each with its "..." (two triangles a character, and as many for its shadow).
    std::vector<std::string> texts;
    for (const std::string& entry : TakeDraws()) texts.push_back(entry);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find(" " + std::to_string(4 * std::string("[UI_LOADING]...").size())), std::string::npos)
        << texts[0];
    EXPECT_NE(texts[1].find(" " + std::to_string(4 * std::string("[UI_EXIT]...").size())), std::string::npos)
        << texts[1];
}

TEST_F(UIManagerTest, OpeningMutesTheGameAndClosingInAGameUnmutesIt) {
    Add(7);
    AudioManager& audio = AudioManager::Instance();
    struct Case {
        const char* what;
        int mode;
        bool keepGameAudio;
        bool mutedAfter;
    } cases[] = {
        {"in a game", UIManager::kModeInGame, false, false},
        {"in a game, keeping the game's audio alone", UIManager::kModeInGame, true, true},
        {"in the front end", UIManager::kModeFrontEnd, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        audio.SetEffectsMuted(false);
        audio.SetMusicMuted(false);
        UI().mode = c.mode;
        UI().ShowScreen(7);
        Frame(kStep);
        EXPECT_EQ(audio.GetGroupMutes(), 7u);  // effects, music and speech
        Settle();
        UI().keepGameAudio = c.keepGameAudio;
        UI().CloseUI(0);
        Frame(kStep);
        EXPECT_FALSE(UI().IsVisible());
        EXPECT_EQ(audio.GetGroupMutes(), c.mutedAfter ? 7u : 0u);
        EXPECT_FALSE(UI().keepGameAudio);
    }
}

TEST_F(UIManagerTest, ADialogFreezesTheScreenUntilItAnswersAndTheAnswerMayAskAgain) {
    NotingScreen* screen = Add(7);
    UI().ShowScreen(7);
    Settle();
    screen->askAgain = true;
    UI().SetDialog(new UIDialogContinue(L"Question"));
    Take();
    Frame(kStep);
    EXPECT_TRUE(Take().empty());  // the screen waits
    // The continue button, chosen: -1 reaches the screen, which opens the next dialog.
    auto* dialog = static_cast<UIDialogContinue*>(UI().GetDialog());
    FloatRect bounds;
    dialog->GetButton()->GetBounds(bounds);
    PointAt((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    Input().select = true;
    Frame(kStep);
    EXPECT_EQ(Take(), (Steps{"7 dialog -1"}));
    // The next dialog may take the answered one's memory: it is told by its caption.
    ASSERT_NE(UI().GetDialog(), nullptr);
    EXPECT_EQ(UI().GetDialog()->GetCaption()->text.text, L"Again");
    Input().select = true;
    Frame(kStep);
    EXPECT_EQ(Take(), (Steps{"7 dialog -1", "widget update 1001", "7 update"}));
    EXPECT_EQ(UI().GetDialog(), nullptr);
}

TEST_F(UIManagerTest, TheExtrasOfALevelAreCollectedUpToARule) {
    std::vector<std::unique_ptr<UIUnlockableExtra>> extras;
    const struct {
        int id, level;
        const char* how;
    } made[] = {
        {11, 4, "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE"},
        {12, 4, "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_HARD"},
        {13, 5, "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE"},
        {14, 4, "UIUNLOCKABLE_UNLOCKBYNONE"},
        {15, 4, "UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE"},
        {16, 4, "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_EASY"},
    };
    for (const auto& m : made) {
        auto extra = std::make_unique<UIUnlockableExtra>();
        ASSERT_TRUE(Abstract::SetVariableText(extra->GetVariableSet(), "UnlockableExtraID", std::to_string(m.id), ""));
        ASSERT_TRUE(Abstract::SetVariableText(extra->GetVariableSet(), "UnlockingLevelID", std::to_string(m.level), ""));
        ASSERT_TRUE(Abstract::SetVariableText(extra->GetVariableSet(), "UnlockableHow", m.how, ""));
        extra->ReadVariables();
        extras.push_back(std::move(extra));
    }
    const struct {
        int rule;
        std::vector<int32_t> ids;
    } cases[] = {{0, {}}, {1, {11}}, {4, {11, 12, 16}}, {5, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        std::vector<int32_t> out = {99};
        UI().CollectExtras(out, 4, c.rule);
        std::vector<int32_t> expected = {99};
        expected.insert(expected.end(), c.ids.begin(), c.ids.end());
        EXPECT_EQ(out, expected);
    }
    EXPECT_EQ(UI().FindUnlockableExtra(13), extras[2].get());
    EXPECT_EQ(UI().FindUnlockableExtra(77), nullptr);
}
