// The music manager heard through the headless mixer's capture at 30 frames a second: fades and
// cross-fades on its own stopwatch (stepped by the test), the music volume setting, stopping, the
// open cases (a cross-fade over a cross-fade, fades of no time, a track without a playable) and a
// level's end deleting the music group's members under the manager. Each track is a constant
// level of its own sign and size, so the expected sample of every frame is computed from the
// levels the manager should have reached by then.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessMusicTest.h"
#include "SoundFiles.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioTweaks.h"
#include "audio/MusicManager.h"
#include "audio/SpeechQueue.h"
#include "tests/support/DeathWatch.h"
#include "audio/SoundGroup.h"
#include "audio/TweakerManager.h"
#include "core/Timer.h"
#include "platform/audio/HeadlessAudio.h"
#include "platform/os/Os.h"

namespace {

using namespace sound_test;

class MusicManagerTest : public HeadlessMusicTest {
protected:
    void SetUp() override {
        HeadlessAudioTest::SetUp();
        StartMusic([this] { return music; });
    }

    // What the mix should give with those fade levels of A and B.
    double Expected(double levelA, double levelB) const {
        return Heard(kLevelA, music * levelA) + Heard(kLevelB, music * levelB);
    }

    float music = 0.8f;
};

TEST_F(MusicManagerTest, AFadeToSilenceFallsASixtiethAFrameAndTheTrackPlaysOnAtZero) {
    Music().PlayTrack(MusicTrack(trackA, true));
    Frame();
    Frame();
    EXPECT_NEAR(Last(), Expected(1.0, 0.0), 1.5);
    Music().FadeTo(0.0f, 2.0f);
    for (int i = 1; i <= 70; ++i) {
        Frame();
        const double level = std::max(0.0, 1.0 - i / 60.0);
        ASSERT_NEAR(Music().GetCurrentVolume(), level, 1e-4) << i;
        ASSERT_NEAR(Last(), Expected(level, 0.0), 1.5) << i;
    }
    EXPECT_EQ(Last(), 0);
    ASSERT_NE(Music().GetCurrentPlayable(), nullptr);
    EXPECT_TRUE(Music().GetCurrentPlayable()->IsPlaying());
    EXPECT_TRUE(AudioPlayableManager::Instance().IsSounding(Music().GetCurrentPlayable()));
}

// A fade ends on its target however long its frames are: the last step moves the level only for
// the time that was left. Taking the whole last step, three frames of 0.375 s through a fade of
// one second to 0.5 would end at 0.4375 and stay there, and a stall of a few seconds in a fade to
// half would end it silent.
TEST_F(MusicManagerTest, AFadeLandsOnItsTargetWhenItsLastFrameRunsPastItsEnd) {
    Music().PlayTrack(MusicTrack(trackA, true));
    Frame();
    Music().FadeTo(0.5f, 1.0f);
    auto step = [](double seconds) {
        g_Counter += int64_t(std::llround(seconds * double(Timer::GetCounterFrequency())));
        Music().Update();
    };
    for (const float level : {0.8125f, 0.625f, 0.5f}) {
        step(0.375);
        EXPECT_NEAR(Music().GetCurrentVolume(), level, 1e-5);
    }
    EXPECT_LE(Music().GetFadeTimeLeft(), 0.0);
    step(0.375);
    EXPECT_NEAR(Music().GetCurrentVolume(), 0.5f, 1e-5);
    // The same through a stall of three seconds in a fade of one.
    Music().FadeTo(1.0f, 1.0f);
    step(3.0);
    EXPECT_NEAR(Music().GetCurrentVolume(), 1.0f, 1e-6);
    Music().FadeTo(0.25f, 1.0f);
    step(3.0);
    EXPECT_NEAR(Music().GetCurrentVolume(), 0.25f, 1e-5);
}

TEST_F(MusicManagerTest, ACrossFadeLowersTheOldTrackAndRaisesTheNewThenGivesTheOldBack) {
    Music().PlayTrack(MusicTrack(trackA, true));
    Music().SetVolume(0.5f);
    Frame();
    AudioPlayable* old = Music().GetCurrentPlayable();
    Music().PlayTrackEx(MusicTrack(trackB, true), 4.0f, 1.0f);
    AudioPlayable* incoming = Music().GetNextPlayable();
    ASSERT_NE(incoming, nullptr);
    for (int i = 1; i <= 120; ++i) {
        Frame();
        const double seconds = i / 30.0;
        const double levelA = std::max(0.0, 0.5 - 0.125 * seconds);
        const double levelB = std::min(1.0, 0.25 * seconds);
        if (i < 120) {
            ASSERT_NEAR(Music().GetCurrentVolume(), levelA, 1e-4) << i;
            ASSERT_NEAR(Music().GetNextVolume(), levelB, 1e-4) << i;
            // The new voice starts at the commit after its play: heard from the first frame.
            ASSERT_NEAR(Last(), Expected(levelA, levelB), 2.0) << i;
        }
    }
    EXPECT_EQ(Music().GetCurrentPlayable(), incoming);
    EXPECT_EQ(Music().GetNextPlayable(), nullptr);
    EXPECT_NEAR(Music().GetCurrentVolume(), 1.0f, 1e-6);
    EXPECT_EQ(AudioPlayable::FindLive(old), nullptr);
    EXPECT_EQ(Music().GetTrack(), trackB);
    Frame();
    EXPECT_NEAR(Last(), Expected(0.0, 1.0), 1.5);
}

TEST_F(MusicManagerTest, ACrossFadeFromSilenceStartsTheTrackAtZeroAndRisesToItsTarget) {
    Music().PlayTrackEx(MusicTrack(trackA, false), 4.0f, 0.8f);
    EXPECT_EQ(Music().GetNextPlayable(), nullptr);
    Frames(60);
    EXPECT_NEAR(Music().GetCurrentVolume(), 0.4f, 1e-4);
    EXPECT_NEAR(Last(), Expected(0.4, 0.0), 1.5);
    Frames(70);
    EXPECT_NEAR(Music().GetCurrentVolume(), 0.8f, 1e-4);
    EXPECT_FALSE(Music().IsLooping());
}

TEST_F(MusicManagerTest, SetVolumeDuringACrossFadeCancelsItAndNeverPromotesTheTarget) {
    Music().PlayTrack(MusicTrack(trackA, true));
    Frame();
    Music().PlayTrackEx(MusicTrack(trackB, true), 4.0f, 1.0f);
    Frames(30);
    AudioPlayable* incoming = Music().GetNextPlayable();
    const float incomingLevel = Music().GetNextVolume();
    EXPECT_NEAR(incomingLevel, 0.25f, 1e-4);
    Music().SetVolume(0.5f);
    Frames(150);
    EXPECT_EQ(Music().GetNextPlayable(), incoming);
    EXPECT_EQ(Music().GetNextVolume(), incomingLevel);
    EXPECT_EQ(Music().GetCurrentVolume(), 0.5f);
    EXPECT_NEAR(Last(), Expected(0.5, 0.25), 2.0);
    // Stop gives both back.
    AudioPlayable* current = Music().GetCurrentPlayable();
    Music().Stop();
    EXPECT_EQ(AudioPlayable::FindLive(current), nullptr);
    EXPECT_EQ(AudioPlayable::FindLive(incoming), nullptr);
    Frame();
    Frame();
    EXPECT_EQ(Last(), 0);
}

TEST_F(MusicManagerTest, AMusicVolumeChangeIsHeardAtTheNextUpdate) {
    Music().PlayTrack(MusicTrack(trackA, true));
    Frames(2);
    EXPECT_NEAR(Last(), Expected(1.0, 0.0), 1.5);
    music = 0.3f;
    Frame();
    EXPECT_NEAR(Last(), Expected(1.0, 0.0), 1.5);
    EXPECT_EQ(AudioPlayableManager::Instance().FindGroup(SoundGroup::kMusic)->GetVolume(), 0.3f);
}

TEST_F(MusicManagerTest, AnEmptyTrackStopsTheMusicAndTheRequestIsRemembered) {
    Music().PlayTrack(MusicTrack(trackA, true));
    Frame();
    AudioPlayable* playing = Music().GetCurrentPlayable();
    EXPECT_EQ(Music().GetTrack(), trackA);
    EXPECT_TRUE(Music().IsTrackLooping());
    Music().PlayTrack(MusicTrack());
    EXPECT_EQ(AudioPlayable::FindLive(playing), nullptr);
    EXPECT_EQ(Music().GetCurrentPlayable(), nullptr);
    EXPECT_EQ(Music().GetTrack(), nullptr);
    Frames(2);
    EXPECT_EQ(Last(), 0);
}

TEST_F(MusicManagerTest, FadesOfNoTimeSetTheirLevelsAtOnce) {
    // FadeTo.
    Music().PlayTrack(MusicTrack(trackA, true));
    Music().FadeTo(0.25f, 0.0f);
    EXPECT_EQ(Music().GetCurrentVolume(), 0.25f);
    EXPECT_EQ(Music().GetFadeTimeLeft(), 0.0);
    Frame();
    EXPECT_NEAR(Last(), Expected(0.25, 0.0), 1.5);
    // A cross-fade over a playing track completes at once.
    AudioPlayable* old = Music().GetCurrentPlayable();
    Music().PlayTrackEx(MusicTrack(trackB, true), -1.0f, 0.6f);
    EXPECT_EQ(AudioPlayable::FindLive(old), nullptr);
    EXPECT_EQ(Music().GetNextPlayable(), nullptr);
    EXPECT_NEAR(Music().GetCurrentVolume(), 0.6f, 1e-6);
    Frames(2);
    EXPECT_NEAR(Last(), Expected(0.0, 0.6), 1.5);
    // From silence: the track starts at its target.
    Music().Stop();
    Music().PlayTrackEx(MusicTrack(trackA, true), 0.0f, 0.7f);
    EXPECT_NEAR(Music().GetCurrentVolume(), 0.7f, 1e-6);
    Frames(2);
    EXPECT_NEAR(Last(), Expected(0.7, 0.0), 1.5);
}

TEST_F(MusicManagerTest, ACrossFadeOverACrossFadeGivesBackTheEarlierTarget) {
    Music().PlayTrack(MusicTrack(trackA, true));
    Frame();
    Music().PlayTrackEx(MusicTrack(trackB, true), 4.0f, 1.0f);
    Frames(15);
    test_support::DeathWatch earlier(Music().GetNextPlayable());
    Music().PlayTrackEx(MusicTrack(trackB, false), 2.0f, 1.0f);
    EXPECT_TRUE(earlier.IsGone());
    EXPECT_NE(Music().GetNextPlayable(), nullptr);
    EXPECT_EQ(Music().GetNextVolume(), 0.0f);
    Frames(61);
    EXPECT_EQ(Music().GetNextPlayable(), nullptr);
    EXPECT_EQ(trackB->GetPlayableCount(), 1u);
    EXPECT_EQ(trackA->GetPlayableCount(), 0u);
}

TEST_F(MusicManagerTest, ATrackWithoutAPlayableLeavesTheManagerIdle) {
    ResourceSound* unplayable = MakeResource("NoFile", {});
    Music().PlayTrack(MusicTrack(unplayable, true));
    EXPECT_EQ(Music().GetCurrentPlayable(), nullptr);
    Music().PlayTrackEx(MusicTrack(unplayable, true), 2.0f, 1.0f);
    Music().FadeTo(0.5f, 1.0f);
    Frames(90);
    EXPECT_EQ(Music().GetCurrentPlayable(), nullptr);
    EXPECT_TRUE(std::isfinite(Music().GetCurrentVolume()));
    EXPECT_EQ(Last(), 0);
}

TEST_F(MusicManagerTest, ALevelsEndDeletesTheMusicUnderTheManagerWhichForgetsIt) {
    Music().PlayTrack(MusicTrack(trackA, true));
    Frame();
    Music().PlayTrackEx(MusicTrack(trackB, true), 2.0f, 1.0f);
    Frames(5);
    // The level ends: the groups' members are deleted behind the manager's back.
    AudioPlayableManager::Instance().StopGroups();
    EXPECT_EQ(Music().GetCurrentPlayable(), nullptr);
    EXPECT_EQ(Music().GetNextPlayable(), nullptr);
    Frames(70);  // the fade runs out with nothing to promote
    Music().SetVolume(1.0f);
    Music().Stop();
    // StopAllSounds stops the music first: nothing is left for the groups to delete.
    Music().PlayTrack(MusicTrack(trackA, true));
    Frame();
    AudioManager::Instance().StopAllSounds();
    EXPECT_EQ(Music().GetCurrentPlayable(), nullptr);
    EXPECT_EQ(trackA->GetPlayableCount(), 0u);
}

// The four mono voices all busy, the looping theme among them at the lowest priority, and one
// more line of speech to say: the line takes a voice from a sound played once, and the theme
// plays on through the end of its lap. Only when every other busy voice loops too does the line
// take the theme's voice, as it would take any: a line is never left unsaid to spare a loop.
TEST_F(MusicManagerTest, ALineOfSpeechOverTheBusyVoicesLeavesTheLoopingThemePlaying) {
    struct Case {
        const char* others;
        uint32_t flags;    // how the three other sounds were played
        int32_t priority;
        bool themeKept;
    };
    for (const Case& c : {Case{"lines", SpeechQueue::kVoiceFlags, SpeechQueue::kVoicePriority, true},
                          Case{"loops", play_flags::kPlayBeside | play_flags::kLoop, 3, false}}) {
        SCOPED_TRACE(c.others);
        Music().PlayTrack(MusicTrack(trackA, true));
        Frame();
        std::vector<AudioPlayable*> others;
        for (int i = 0; i < 3; ++i) {
            const std::string name = std::string(c.others) + std::to_string(i);
            Write("Sounds\\Speech\\" + name + ".wav", Wave(Level(44100, int16_t(100 + i))));
            ResourceSound* sound = MakeResource(name, {{"Filename", "Sounds\\Speech\\" + name + ".wav"}});
            others.push_back(sound->CreatePlayable());
            AudioPlayableManager::Instance().Play(others.back(), c.flags, nullptr, c.priority);
            Frames(3);
        }
        Write("Sounds\\Speech\\Hail.wav", Wave(Level(44100, 50)));
        ResourceSound* hail = MakeResource(std::string("Hail") + c.others, {{"Filename", "Sounds\\Speech\\Hail.wav"}});
        AudioPlayable* line = hail->CreatePlayable();
        AudioPlayableManager::Instance().Play(line, SpeechQueue::kVoiceFlags, nullptr, SpeechQueue::kVoicePriority);
        EXPECT_TRUE(line->IsPlaying());
        AudioPlayable* theme = Music().GetCurrentPlayable();
        ASSERT_NE(theme, nullptr);
        EXPECT_EQ(theme->IsPlaying(), c.themeKept);
        if (c.themeKept) {
            // The lines are over long before the theme's eight seconds have come round.
            Frames(9 * 30);
            EXPECT_TRUE(theme->IsPlaying());
            EXPECT_NEAR(Last(), Expected(1.0, 0.0), 1.5);
        }
        Music().Stop();
        for (AudioPlayable* other : others) other->GetResource()->DestroyPlayable(other);
        hail->DestroyPlayable(line);
        Frame();
    }
}

}  // namespace
