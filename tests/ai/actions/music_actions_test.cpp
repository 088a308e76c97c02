// The music actions heard through the headless mixer's capture, with the music's stopwatch moved
// by the test: a start without a track, a start after a volume change, a fade over real time
// while the game clock stands paused, a fade of no time, cross-fades into silence and of no time,
// and a track reference of the wrong class. Each track is a constant level, so the sample of
// every frame follows from the fade level the action should have given it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ai/actions/AIActionsSound.h"
#include "audio/AudioManager.h"
#include "audio/AudioTweaks.h"
#include "audio/MusicManager.h"
#include "audio/TweakerManager.h"
#include "core/Timer.h"
#include "game/objects/GameTime.h"
#include "platform/os/Os.h"
#include "tests/audio/HeadlessMusicTest.h"

namespace {

using namespace sound_test;

class MusicActionTest : public HeadlessMusicTest {
protected:
    void SetUp() override {
        HeadlessAudioTest::SetUp();
        StartMusic([] { return 1.0f; });
        // The game stands paused throughout: the music's fades run on real time.
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(true);
        GameTime::SetSessionClock(&m_Clock);
    }
    void TearDown() override {
        actions.clear();
        GameTime::SetSessionClock(nullptr);
        HeadlessMusicTest::TearDown();
    }

    template <class T>
    T& Action(const Properties& properties = {}) {
        actions.emplace_back(MakeResource<T>("Music_" + std::to_string(actions.size()), properties));
        return static_cast<T&>(*actions.back());
    }
    // What the mix gives with those fade levels of the two tracks.
    static double Heard(double levelA, double levelB) {
        return sound_test::Heard(kLevelA, levelA) + sound_test::Heard(kLevelB, levelB);
    }

    GameTime m_Clock;
    std::vector<std::unique_ptr<AIAction>> actions;
};

TEST_F(MusicActionTest, AStartWithoutATrackStopsTheMusicAndAVolumeDoesNotCarryToTheNextTrack) {
    auto& start = Action<AIA_MusicStart>({{"Target", "ThemeA"}, {"Looping", "1"}});
    EXPECT_EQ(start.GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    start.Run(nullptr);
    Frames(2);
    EXPECT_NEAR(Last(), Heard(1.0, 0.0), 1.5);
    EXPECT_TRUE(Music().IsTrackLooping());

    Action<AIA_MusicVolume>({{"TargetVolume", "0.3"}}).Run(nullptr);
    Frames(2);
    EXPECT_NEAR(Last(), Heard(0.3, 0.0), 1.5);
    Action<AIA_MusicStart>({{"Target", "ThemeB"}}).Run(nullptr);
    Frames(2);
    EXPECT_NEAR(Music().GetCurrentVolume(), 1.0f, 1e-6);
    EXPECT_NEAR(Last(), Heard(0.0, 1.0), 1.5);

    Action<AIA_MusicStart>().Run(nullptr);
    EXPECT_EQ(Music().GetCurrentPlayable(), nullptr);
    Frames(2);
    EXPECT_EQ(Last(), 0);
}

TEST_F(MusicActionTest, AFadeRunsOnRealTimeWhileTheGameIsPausedAndAFadeOfNoTimeStartsNothing) {
    Action<AIA_MusicStart>({{"Target", "ThemeA"}, {"Looping", "1"}}).Run(nullptr);
    Frame();
    for (const char* time : {"0", "-1"}) {
        Action<AIA_MusicFadeTo>({{"TargetVolume", "0.2"}, {"FadeTime", time}}).Run(nullptr);
        EXPECT_EQ(Music().GetFadeTimeLeft(), 0.0) << time;
        Frame();
        EXPECT_NEAR(Music().GetCurrentVolume(), 1.0f, 1e-6) << time;
    }
    Action<AIA_MusicFadeTo>({{"TargetVolume", "0.0"}, {"FadeTime", "2.0"}}).Run(nullptr);
    Frames(30);
    EXPECT_TRUE(m_Clock.IsPaused());
    EXPECT_NEAR(Music().GetCurrentVolume(), 0.5f, 1e-4);
    EXPECT_NEAR(Last(), Heard(0.5, 0.0), 1.5);
    Action<AIA_MusicStop>().Run(nullptr);
    EXPECT_EQ(Music().GetCurrentPlayable(), nullptr);
}

TEST_F(MusicActionTest, ACrossFadeIntoSilenceStartsAtFullLevelAndMovesToItsVolume) {
    auto& fade = Action<AIA_MusicCrossfade>({{"Target", "ThemeB"}, {"TargetVolume", "0.4"}, {"FadeTime", "2"}});
    fade.Run(nullptr);
    EXPECT_NEAR(Music().GetCurrentVolume(), 1.0f, 1e-6);
    Frames(30);
    EXPECT_NEAR(Music().GetCurrentVolume(), 0.7f, 1e-4);
    EXPECT_NEAR(Last(), Heard(0.0, 0.7), 1.5);
    Frames(40);
    EXPECT_NEAR(Music().GetCurrentVolume(), 0.4f, 1e-4);
}

TEST_F(MusicActionTest, ACrossFadeOfNoTimeSwitchesAtOnceToTheNewTrackAtItsVolume) {
    // From silence, then from a playing track.
    for (const char* time : {"0", "-2"}) {
        SCOPED_TRACE(time);
        Action<AIA_MusicCrossfade>({{"Target", "ThemeA"}, {"TargetVolume", "0.6"}, {"FadeTime", time}}).Run(nullptr);
        Frame();
        EXPECT_NEAR(Music().GetCurrentVolume(), 0.6f, 1e-6);
        EXPECT_NEAR(Last(), Heard(0.6, 0.0), 1.5);
        Action<AIA_MusicCrossfade>({{"Target", "ThemeB"}, {"TargetVolume", "0.5"}, {"FadeTime", time}}).Run(nullptr);
        Frames(2);
        EXPECT_EQ(Music().GetNextPlayable(), nullptr);
        EXPECT_NEAR(Last(), Heard(0.0, 0.5), 1.5);
        Action<AIA_MusicStop>().Run(nullptr);
    }
}

TEST_F(MusicActionTest, ATrackReferenceOfTheWrongClassLeavesTheMusicAlone) {
    Action<AIA_MusicStart>({{"Target", "ThemeA"}}).Run(nullptr);
    AudioPlayable* playing = Music().GetCurrentPlayable();
    ASSERT_NE(playing, nullptr);
    // An action names another action: neither a start nor a cross-fade touches the music.
    Action<AIA_MusicStart>({{"Target", "Music_0"}}).Run(nullptr);
    Action<AIA_MusicCrossfade>({{"Target", "Music_1"}, {"FadeTime", "0"}}).Run(nullptr);
    EXPECT_EQ(Music().GetCurrentPlayable(), playing);
    EXPECT_EQ(Music().GetNextPlayable(), nullptr);
}

}  // namespace
