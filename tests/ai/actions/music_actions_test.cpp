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
#include "tests/audio/HeadlessAudioTest.h"

namespace {

using namespace sound_test;

constexpr uint32_t kFrame = 1470;  // a 30th of a second at 44,100 Hz
constexpr int16_t kLevelA = 16000;
constexpr int16_t kLevelB = -6000;

int64_t g_Counter = 0;
int64_t g_Start = 0;
int64_t TestCounter() {
    return g_Counter;
}

class MusicActionTest : public HeadlessAudioTest {
protected:
    void SetUp() override {
        HeadlessAudioTest::SetUp();
        AudioManager::DestroyInstance();
        MusicManager::DestroyInstance();
        g_Start = g_Counter = plat::QueryCounter();
        Timer::SetCounterSource(&TestCounter);
        AudioHost host;
        host.musicVolume = [] { return 1.0f; };
        host.audioQuality = [] { return 1; };
        SetAudioHost(host);
        StartAudio();
        Track("ThemeA", kLevelA);
        Track("ThemeB", kLevelB);
        // The game stands paused throughout: the music's fades run on real time.
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(true);
        GameTime::SetSessionClock(&m_Clock);
    }
    void TearDown() override {
        actions.clear();
        GameTime::SetSessionClock(nullptr);
        MusicManager::DestroyInstance();
        listener.reset();
        HeadlessAudioTest::TearDown();
        AudioManager::DestroyInstance();
        TweakerManager::DestroyInstance();
        delete AudioTweaks::FindInstance();
        snd::SetDeviceFactory({});
        Timer::SetCounterSource(nullptr);
        device = nullptr;
    }

    void Track(const std::string& name, int16_t level) {
        Write("Sounds\\Music\\" + name + ".wav", Wave(Level(8 * 44100, level)));
        MakeResource(name, {{"Filename", "Sounds\\Music\\" + name + ".wav"}, {"Default Volume", "1"}});
    }
    template <class T>
    T& Action(const Properties& properties = {}) {
        actions.emplace_back(MakeResource<T>("Music_" + std::to_string(actions.size()), properties));
        return static_cast<T&>(*actions.back());
    }
    static MusicManager& Music() { return MusicManager::Instance(); }

    // One frame: the stopwatch moves on a 30th of a second, the music and the audio update, the
    // listener commits and the frame is mixed.
    void Frame() {
        ++frames;
        g_Counter = g_Start + int64_t(std::llround(double(frames) * Timer::GetCounterFrequency() / 30.0));
        Music().Update();
        AudioManager::Instance().Update();
        listener->Commit();
        device->Advance(kFrame);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    int16_t Last() const {
        return device->Capture().empty() ? 0 : device->Capture()[device->Capture().size() - 2];
    }
    // What the mix gives with those fade levels of the two tracks.
    static double Heard(double levelA, double levelB) {
        auto at = [](int level, double gain) { return level * std::pow(10.0, VolumeToMillibels(gain) / 2000.0); };
        return at(kLevelA, levelA) + at(kLevelB, levelB);
    }

    GameTime m_Clock;
    int64_t frames = 0;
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
