// The game clock on a stopwatch the test moves by hand.
#include <gtest/gtest.h>

#include "game/objects/GameTime.h"

namespace {

// Global because the clock takes its time source as a plain function, which can carry no state of
// its own.
long double g_Now = 0.0L;
long double FakeStopwatch() {
    return g_Now;
}

class GameTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts well above zero, so a clock that forgot to take its base when unpaused would see
        // a huge first step and fail.
        g_Now = 100.0L;
        GameTime::SetRealTimeSource(&FakeStopwatch);
    }
    void TearDown() override { GameTime::SetRealTimeSource(nullptr); }

    // One frame of the given real length.
    static void Frame(GameTime& clock, long double seconds) {
        g_Now += seconds;
        clock.Advance();
    }
};

TEST_F(GameTimeTest, StartsPausedAndStandsStill) {
    GameTime clock;
    EXPECT_TRUE(clock.IsPaused());
    // 0.05 s lies within the step bounds, so a running clock would have moved by exactly that.
    Frame(clock, 0.05L);
    EXPECT_EQ(clock.GetGameTime(), 0.0);
    EXPECT_EQ(clock.GetFrameCount(), 0u);
    EXPECT_EQ(clock.GetScale(), 1.0);
}

TEST_F(GameTimeTest, StepsAreClampedToTheirBounds) {
    struct Case {
        long double frame;
        double step;
    };
    // Steps stay within 0.001 to 0.1 s: 0.25 is cut, 0.0002 is raised, 0.02 passes unchanged, and
    // even a frame of no length moves the clock by 0.001.
    const Case cases[] = {{0.25L, 0.1}, {0.0002L, 0.001}, {0.02L, 0.02}, {0.0L, 0.001}};
    for (const Case& c : cases) {
        GameTime clock;
        clock.SetPaused(false);
        Frame(clock, c.frame);
        EXPECT_NEAR(clock.GetGameTime(), c.step, 1e-9) << static_cast<double>(c.frame);
        EXPECT_NEAR(clock.GetStep(), c.step, 1e-9);
        EXPECT_EQ(clock.GetPreviousGameTime(), 0.0);
        EXPECT_EQ(clock.GetFrameCount(), 1u);
    }
}

TEST_F(GameTimeTest, PauseDoesNotCountAsAStep) {
    GameTime clock;
    clock.SetPaused(false);
    Frame(clock, 0.02L);
    clock.SetPaused(true);
    // Were these 10 s counted, the next step would be clamped to 0.1 instead of being 0.03.
    g_Now += 10.0L;
    clock.SetPaused(false);
    Frame(clock, 0.03L);
    EXPECT_NEAR(clock.GetStep(), 0.03, 1e-9);
    EXPECT_NEAR(clock.GetGameTime(), 0.05, 1e-9);
}

TEST_F(GameTimeTest, PausingTwiceRebasesOnce) {
    GameTime clock;
    clock.SetPaused(false);
    clock.SetPaused(true);
    clock.SetPaused(true);
    g_Now += 5.0L;
    clock.SetPaused(false);
    g_Now += 0.04L;
    clock.SetPaused(false);  // running already: no re-base, the 0.04 s still count
    Frame(clock, 0.01L);
    // 0.04 + 0.01; a re-base at the last call would leave only 0.01, and counting the paused 5 s
    // would give 0.1.
    EXPECT_NEAR(clock.GetStep(), 0.05, 1e-9);
}

TEST_F(GameTimeTest, FixedStepIgnoresRealTimeAndScale) {
    GameTime clock(true);
    clock.SetPaused(false);
    clock.SetScale(2.0);
    for (long double frame : {0.5L, 0.0001L, 0.02L}) {
        Frame(clock, frame);
        EXPECT_EQ(clock.GetStep(), 1.0 / 30.0);
    }
    // Three steps of 1/30 are summed with rounding, hence a tolerance here and exact equality for
    // the single step.
    EXPECT_NEAR(clock.GetGameTime(), 0.1, 1e-12);
    EXPECT_EQ(clock.GetFrameCount(), 3u);
}

// The scale multiplies the absolute reading: the first step after a change is far off and is
// clamped, later ones are the scaled frame time.
TEST_F(GameTimeTest, ScaleClampsTheFirstStepThenScalesFrames) {
    GameTime clock;
    clock.SetPaused(false);
    clock.SetScale(2.0);
    // The base was read at scale 1 as 100; the reading is now 100.01 * 2 = 200.02, a jump of about
    // 100 s.
    Frame(clock, 0.01L);
    EXPECT_NEAR(clock.GetStep(), 0.1, 1e-9);
    Frame(clock, 0.01L);
    EXPECT_NEAR(clock.GetStep(), 0.02, 1e-9);

    clock.SetScale(0.5);
    // The reading falls from 200.04 to 100.03 * 0.5 = 50.015; the negative difference is raised to
    // the lower bound.
    Frame(clock, 0.01L);
    EXPECT_NEAR(clock.GetStep(), 0.001, 1e-9);
    Frame(clock, 0.01L);
    EXPECT_NEAR(clock.GetStep(), 0.005, 1e-9);
}

TEST_F(GameTimeTest, ResetKeepsThePausedState) {
    for (bool paused : {true, false}) {
        GameTime clock;
        clock.SetPaused(false);
        Frame(clock, 0.05L);
        clock.SetPaused(paused);
        clock.Reset(12.5);
        EXPECT_EQ(clock.GetGameTime(), 12.5);
        EXPECT_EQ(clock.GetPreviousGameTime(), 12.5);
        EXPECT_EQ(clock.GetFrameCount(), 0u);
        EXPECT_EQ(clock.GetStep(), 0.0);
        EXPECT_EQ(clock.IsPaused(), paused);
    }
    // Reset re-bases: the next step counts from it.
    GameTime clock;
    clock.SetPaused(false);
    g_Now += 3.0L;
    clock.Reset(1.0);
    // Without the re-base the step would be 3.02 s, clamped to 0.1, and the clock would show 1.1.
    Frame(clock, 0.02L);
    EXPECT_NEAR(clock.GetGameTime(), 1.02, 1e-9);
}

}  // namespace
