// The level-attack score screen over a level at a run's end, on the recording device: what a
// run books into the profile (best score, best time, extras, the profile written only after a
// change), the message lines under the results, the lines revealed one by one, continue at any
// time, and the backdrop's two-phase fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/PlayerScore.h"
#include "tests/ui/screens/LevelScreensFixture.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenLevelAttackScore.h"
#include "ui/widgets/UIWidgetStaticTextCounter.h"

namespace {

using AttackScore = UIScreenLevelAttackScore;

// Each test plays the end of a run: RunEnds sets time and outcome and opens the screen, which
// books the run, and Leave closes it again so that another run can follow in the same test.
class LevelAttackScoreScreenTest : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        // The 3 is the level's number. Extras that name level 3 belong to this level, those with 4
        // to another, and -1 stands for any level.
        BuildLevels({{"Level_Emberfall", "GITYPE_SINGLEPLAYER", 3}});
        current = FindLevel("Level_Emberfall");
        SetGameMode(GAMEMODE_LEVELATTACK);
        // A new profile has no record of the level, so Unlock has to come after this. A test that
        // makes another profile must take the record anew, or it would look at the old one.
        MakeProfile("VERANTH").SetDifficulty(PlayerProfile::DIFFICULTY_NORMAL);
        record = &Unlock("Level_Emberfall");
    }
    // This name hides the base's template of the same name, so the call has to name the base
    // class.
    static AttackScore& Screen() { return FrontEndFixture::Screen<AttackScore>(AttackScore::kScreenId); }
    // The run's end: its time on the session's clock and its outcome, the screen opened over
    // the level and faded in.
    void RunEnds(double seconds, bool success) {
        // Time and outcome have to be set before the screen opens, as they are what it books.
        session->GetClock().Reset(seconds);
        RegisterManager::Instance()->SetModeWon(success);
        // Cleared before the screen opens, so Saves counts only what this run writes.
        log.clear();
        Show(AttackScore::kScreenId);
    }
    // Only entries with exactly this name count; the tests therefore give every profile the same
    // one.
    int Saves() const { return static_cast<int>(std::count(log.begin(), log.end(), "save VERANTH")); }
    std::vector<std::wstring> Messages() {
        std::vector<std::wstring> texts;
        for (const UIWidgetStaticText* message : Screen().GetMessages()) texts.push_back(message->text.text);
        return texts;
    }
    void Leave() {
        UI().CloseUI(0);
        // CloseUI only begins the closing; it takes frames to finish, and the next run may not
        // open the screen before that.
        ASSERT_TRUE(FramesUntilClosed());
    }

    LevelRecord* record = nullptr;
};

}  // namespace

TEST_F(LevelAttackScoreScreenTest, ARunBooksANewBestScoreAndTimeAndWritesTheProfileOnlyAfterAChange) {
    struct Case {
        const char* what;
        int32_t bestScore;
        float bestTime, time;
        // What is announced and what is stored are judged differently. Going from 100.75 to 100.25
        // stays within second 100, so no new time is announced, yet the better time is stored and
        // written.
        bool newHigh, newFast, written;
        // A best of 0.5 is 0 in whole seconds and counts as none, so the run's 100 is announced as
        // new. It is still slower than 0.5, so the stored time stays and nothing is written.
        float storedTime;
    } cases[] = {
        {"the first run", 0, 0.0f, 100.0f, true, true, true, 100.0f},
        {"lower and slower", 999999, 50.0f, 100.0f, false, false, false, 50.0f},
        {"faster within the same second", 999999, 100.75f, 100.25f, false, false, true, 100.25f},
        {"a best time under a second always counts as none", 999999, 0.5f, 100.0f, false, true, false, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one record, which still holds the bests of the case before. These are
        // cleared before the case's own go in.
        record->ResetLevelAttack();
        record->UpdateBestScore(c.bestScore);
        record->UpdateBestTime(c.bestTime);
        RunEnds(c.time, true);
        EXPECT_EQ(Screen().IsNewHighScore(), c.newHigh);
        EXPECT_EQ(Screen().IsNewFastTime(), c.newFast);
        EXPECT_EQ(Saves(), c.written ? 1 : 0);
        const int32_t score = static_cast<int32_t>(RegisterManager::Instance()->ComputeTotalScore(true));
        // The first case needs a score above the best of 0; with a score of 0 there would be no
        // new best to book.
        ASSERT_GT(score, 0);
        EXPECT_EQ(record->GetBestScore(), c.newHigh ? score : c.bestScore);
        EXPECT_FLOAT_EQ(record->GetBestTime(), c.storedTime);
        Leave();
    }
}

TEST_F(LevelAttackScoreScreenTest, AFailedRunBooksNothingAndShowsOnlyTheFailure) {
    // A completed run would earn this extra, so the empty list below shows that the failure kept
    // it back.
    AddExtra(501, -1, UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE);
    RunEnds(100.0, false);
    EXPECT_EQ(record->GetBestScore(), 0);
    EXPECT_EQ(Saves(), 0);
    EXPECT_TRUE(profile->GetUnlockedItemIDs().empty());
    EXPECT_TRUE(Screen().GetRevealList().empty());
    bool failed = false;
    for (const UIWidget* widget : Screen().GetWidgets())
        if (auto* text = dynamic_cast<const UIWidgetStaticText*>(widget))
            failed |= text->text.text == L"[UI_LEVELATTACK_LABELMISSIONFAILED]" && text->visible;
    EXPECT_TRUE(failed);
}

TEST_F(LevelAttackScoreScreenTest, TheExtrasOfTheRunAreAddedOnceAndNamedUnderTheNewLines) {
    struct Case {
        const char* what;
        int32_t difficulty;
        std::vector<std::vector<int32_t>> extras;  // id, level, rule, value
        // Of the six extras in the second case three are earned: 601, 602 at difficulty 1, and 603
        // with its score of 1. The score 604 asks for is out of reach, 605 belongs to level 4 and
        // 606 to the campaign.
        int32_t unlocked;
        std::vector<std::wstring> messages;  // with the first run's two "new" lines
    } cases[] = {
        {"one, of any level", 1, {{601, -1, UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE}}, 1,
         {L"[UI_LEVELATTACK_LABELNEWHISCORE]", L"[UI_LEVELATTACK_LABELNEWFASTTIME]", L"[UI_UNLOCKED_EXTRAS_ONEOF]"}},
        {"three at once",
         1,
         {{601, 3, UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE},
          {602, 3, UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE_NORMAL},
          {603, -1, UIUNLOCKABLE_UNLOCKBYLEVELATTACKSCORE, 1},
          {604, 3, UIUNLOCKABLE_UNLOCKBYLEVELATTACKSCORE, 2000000000},
          {605, 4, UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE},
          {606, 3, UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE}},
         3,
         {L"[UI_LEVELATTACK_LABELNEWHISCORE]", L"[UI_LEVELATTACK_LABELNEWFASTTIME]", L"[UI_UNLOCKED_EXTRAS_MANYOF]"}},
        {"easy only at difficulty 0", 1, {{601, 3, UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE_EASY}}, 0,
         {L"[UI_LEVELATTACK_LABELNEWHISCORE]", L"[UI_LEVELATTACK_LABELNEWFASTTIME]"}},
        {"easy at difficulty 0", 0, {{601, 3, UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE_EASY}}, 1,
         {L"[UI_LEVELATTACK_LABELNEWHISCORE]", L"[UI_LEVELATTACK_LABELNEWFASTTIME]", L"[UI_UNLOCKED_EXTRAS_ONEOF]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new profile holds no extras, so the ids can be used again in each case. The record
        // belongs to the profile and is fetched again with it.
        MakeProfile("VERANTH").SetDifficulty(c.difficulty);
        record = &Unlock("Level_Emberfall");
        extras.clear();
        // A row of three numbers has no score to reach and passes -1 for it.
        for (const auto& e : c.extras) AddExtra(e[0], e[1], e[2], e.size() > 3 ? e[3] : -1);
        RunEnds(100.0, true);
        EXPECT_EQ(AttackScore::GetUnlockedCount(), c.unlocked);
        EXPECT_EQ(profile->GetUnlockedItemIDs().size(), static_cast<size_t>(c.unlocked));
        EXPECT_EQ(Messages(), c.messages);
        // Both "new" lines put the unlock line at 570.
        if (c.messages.size() == 3) {
            EXPECT_FLOAT_EQ(Screen().GetMessages()[2]->text.y, 570.0f);
        }
        Leave();
        // An extra held already is not counted again.
        record->ResetLevelAttack();
        // The record is empty again, so the run books its bests as before; only the extras already
        // held make the difference.
        RunEnds(100.0, true);
        EXPECT_EQ(AttackScore::GetUnlockedCount(), 0);
        Leave();
    }
}

TEST_F(LevelAttackScoreScreenTest, WithoutARecordOfTheLevelNoBestIsBookedButTheExtrasAreEarned) {
    // This profile never unlocks the level, so it has no record of it. The member still points to
    // the record from SetUp and is not used here.
    MakeProfile("VERANTH");
    AddExtra(701, 3, UIUNLOCKABLE_UNLOCKBYLEVELATTACKCOMPLETE);
    RunEnds(100.0, true);
    EXPECT_FALSE(Screen().IsNewHighScore());
    EXPECT_FALSE(Screen().IsNewFastTime());
    EXPECT_EQ(profile->GetUnlockedItemIDs(), std::vector<int32_t>{701});
    // Without a best to book, the new extra alone has to cause the write.
    EXPECT_EQ(Saves(), 1);
}

TEST_F(LevelAttackScoreScreenTest, TheLinesShowOneByOneCountingUpAndSelectFinishesEachAtOnce) {
    RunEnds(100.0, true);
    AttackScore& screen = Screen();
    const std::vector<UIWidget*>& values = screen.GetRevealList();
    ASSERT_EQ(values.size(), 8u);
    // The bugs killed (none) show first and count nothing; the next line follows after a second.
    Frame(0.05f);
    EXPECT_TRUE(values[0]->visible);
    EXPECT_FALSE(values[1]->visible);
    // With the frame before, these make 19 * 0.05 = 0.95 seconds, just short of the one second.
    // Two more frames take it to 1.05, so rounding in the sum cannot decide the result.
    for (int i = 0; i < 18; ++i) Frame(0.05f);
    EXPECT_EQ(screen.GetRevealCursor(), 0u);
    Frame(0.05f);
    Frame(0.05f);
    EXPECT_EQ(screen.GetRevealCursor(), 1u);
    // Each select reveals one line: it finishes the one shown, the next shows on the next frame.
    for (size_t line = 1; line < values.size(); ++line) {
        Frame(0.05f);
        EXPECT_TRUE(values[line]->visible);
        // The last line has no successor to look at; after it the cursor stands at 8, one past the
        // end.
        if (line + 1 < values.size()) {
            EXPECT_FALSE(values[line + 1]->visible);
        }
        Input().select = true;
        Frame(0.05f);
        EXPECT_EQ(screen.GetRevealCursor(), line + 1);
    }
    auto* total = dynamic_cast<UIWidgetStaticTextCounter*>(values[7]);
    ASSERT_NE(total, nullptr);
    // Select must leave the counter at its final value, not at the one it had reached while
    // counting.
    EXPECT_FLOAT_EQ(total->GetCurrentValue(), static_cast<float>(RegisterManager::Instance()->ComputeTotalScore(true)));
    EXPECT_EQ(static_cast<UIWidgetStaticText*>(values[5])->text.text, L"[UI_DIFFICULTY_NORMAL]");
}

TEST_F(LevelAttackScoreScreenTest, ContinueLeavesForTheLevelAttackListInTheFrontEndMidReveal) {
    RunEnds(100.0, true);
    // There is no earlier screen to return to, so continue has to choose where to go by itself.
    EXPECT_TRUE(UI().GetScreenHistory().empty());
    // Drops the calls made so far, so that the list below holds only what continue caused.
    TakeCalls();
    Click(*Screen().GetContinueButton());
    // The cursor is still short of the eight lines, which shows that leaving did not wait for the
    // reveal.
    EXPECT_LT(Screen().GetRevealCursor(), 8u);
    EXPECT_EQ(UI().mode, UIManager::kModeFrontEnd);
    ASSERT_TRUE(FramesUntilClosed());
    EXPECT_EQ(TakeLevelCalls(), (std::vector<std::string>{"level \"\"", "finish session"}));
    EXPECT_EQ(UI().GetCurrentScreenId(), 33);
}

TEST_F(LevelAttackScoreScreenTest, TheLevelGoesToBlackInHalfASecondThenThePictureBrightens) {
    // RunEnds is not used here because it would run the fade that this test follows frame by
    // frame.
    session->GetClock().Reset(100.0);
    RegisterManager::Instance()->SetModeWon(true);
    UI().ShowScreen(AttackScore::kScreenId);
    EXPECT_TRUE(UI().showLevelBehind);
    const UIQuad& backdrop = Screen().GetBackdrop()->GetQuad();
    // Each step is 0.125 seconds, a quarter of the half second a phase takes, so the values move
    // by 0.25. In the fourth frame alpha reaches 1 and red is already at 0.25.
    struct Step {
        float red, alpha;
    } steps[] = {{0.0f, 0.25f}, {0.0f, 0.5f}, {0.0f, 0.75f},
                 // Opaque: the brightening starts in the same frame.
                 {0.25f, 1.0f}, {0.5f, 1.0f}, {0.75f, 1.0f}, {1.0f, 1.0f}};
    // A frame without any time lets the screen start, so the first step below counts in full.
    Frame(0.0f);
    for (const Step& step : steps) {
        Frame(0.125f);
        EXPECT_NEAR(backdrop.red[0], step.red, 1e-4);
        EXPECT_NEAR(backdrop.alpha[0], step.alpha, 1e-4);
    }
    Frame(0.125f);
    // The level is drawn behind only as long as the backdrop lets it through; once the fade is
    // over it is no longer needed, and the game stays paused.
    EXPECT_FALSE(UI().showLevelBehind);
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(Screen().GetContinueButton()->visible);
}
