// The pool of streamed voices, heard through the headless mixer's capture: when a voice starts,
// what it plays once and in a loop, the volume model and the lowering under a priority sound,
// group mutes, stealing, culling, limits, quality, flushing, and the faults of streams, locks and
// playables deleted while they hold a voice. The test sounds are memory WAVs written by the test,
// told apart by their tone (a constant level or a pattern of samples).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/APPooledStreamingManager.h"
#include "audio/AudioListenerDirectSound3D.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayablePooledStreaming.h"
#include "audio/AudioTweaks.h"
#include "audio/ResourceSound.h"
#include "audio/SoundGroup.h"
#include "audio/TweakerManager.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "platform/audio/HeadlessAudio.h"
#include "HeadlessAudioTest.h"
#include "SoundFiles.h"

namespace {

using namespace sound_test;
using namespace play_flags;
using Pool = APPooledStreamingManager;

constexpr uint32_t kVoiceFrame = 735;  // a 60th of a second at 44100 Hz
constexpr uint32_t kRingBytes = 88200;

double g_Clock = 100.0;
long double TestClock() { return g_Clock; }

// Mono 16-bit sample bytes: every sample the same level.
// Mono samples that differ from their neighbours, none of them zero.
std::vector<int16_t> Ramp(size_t samples, int seed) {
    std::vector<int16_t> out(samples);
    for (size_t i = 0; i < samples; ++i) out[i] = int16_t(100 + (i * 37 + size_t(seed) * 1000) % 20000);
    return out;
}
Bytes BytesOf(const std::vector<int16_t>& samples) {
    Bytes out;
    for (int16_t s : samples) PutLE(out, uint16_t(s), 2);
    return out;
}
// The level heard at that linear gain through the device's volume.
int Heard(int level, double gain) {
    return int(std::lround(level * std::pow(10.0, VolumeToMillibels(gain) / 2000.0)));
}

class VoicePoolTest : public HeadlessAudioTest {
protected:
    void SetUp() override {
        HeadlessAudioTest::SetUp();
        AudioManager::DestroyInstance();
        g_Clock = 100.0;
        GameTime::SetRealTimeSource(&TestClock);
        AudioHost host;
        host.soundFXVolume = [this] { return effects; };
        host.speechVolume = [this] { return effects; };
        host.musicVolume = [this] { return music; };
        host.audioQuality = [this] { return quality; };
        SetAudioHost(host);
        StartAudio();
    }
    void TearDown() override {
        listener.reset();
        HeadlessAudioTest::TearDown();
        AudioManager::DestroyInstance();
        TweakerManager::DestroyInstance();
        delete AudioTweaks::FindInstance();
        snd::SetDeviceFactory({});
        GameTime::SetRealTimeSource(nullptr);
        device = nullptr;
    }

    static Pool& VoicePool() { return Pool::Instance(); }
    static AudioPlayableManager& Manager() { return AudioPlayableManager::Instance(); }

    // A sound of those samples, with more properties.
    ResourceSound* Sound(const std::string& name, const Bytes& samples, const Properties& more = {},
                         uint32_t rate = 44100) {
        Properties properties = {{"Filename", "Sounds\\" + name + ".wav"}, {"Default Volume", "0.8"}};
        properties.insert(properties.end(), more.begin(), more.end());
        Write("Sounds\\" + name + ".wav", Wave(samples, 1, rate));
        return MakeResource(name, properties);
    }

    // One frame of the game: the audio update (voices refilled), the listener's commit (voices
    // started), then the frame's sound mixed.
    void Frame(uint32_t frames = kVoiceFrame) {
        AudioManager::Instance().Update();
        listener->Commit();
        device->Advance(frames);
    }
    // The left samples of the capture from that index on.
    std::vector<int16_t> Left(size_t from = 0) const {
        std::vector<int16_t> out;
        const std::vector<int16_t>& capture = device->Capture();
        for (size_t i = 2 * from; i < capture.size(); i += 2) out.push_back(capture[i]);
        return out;
    }
    int16_t Last() const { return device->Capture().empty() ? 0 : device->Capture()[device->Capture().size() - 2]; }
    size_t Captured() const { return device->Capture().size() / 2; }

    float effects = 0.8f;
    float music = 0.8f;
    int quality = 0;
};

TEST_F(VoicePoolTest, APlayIsSilentUntilTheListenersCommitThenHeardAtTheVolumeModelsGain) {
    ResourceSound* tone = Sound("Tone", Level(44100, 16000));
    AudioPlayable* playable = tone->CreatePlayable();
    EXPECT_EQ(VolumeToMillibels(0.64), -387);
    EXPECT_EQ(Manager().Play(playable, kPlayBeside, nullptr, 0), kAudioOk);
    EXPECT_TRUE(VoicePool().IsBusy(dynamic_cast<AudioPlayablePooledStreaming*>(playable)));
    device->Advance(kVoiceFrame);
    EXPECT_EQ(Last(), 0);  // waiting for the commit
    Frame();
    EXPECT_NEAR(Last(), 16000 * std::pow(10.0, -387 / 2000.0), 1.0);
    EXPECT_EQ(playable->GetBufferVolume(), -387);
}

TEST_F(VoicePoolTest, ASoundShorterThanTheRingIsHeardOnceThenSilenceAndItsVoiceIsFreedAfterTheWrap) {
    effects = 1.0f;
    const std::vector<int16_t> samples = Ramp(5000, 1);  // 10,000 bytes
    ResourceSound* sound = Sound("Once", BytesOf(samples), {{"Default Volume", "1"}});
    auto* playable = dynamic_cast<AudioPlayablePooledStreaming*>(sound->CreatePlayable());
    Manager().Play(playable, kPlayBeside, nullptr, 0);
    Frame();  // started at the commit, before the frame's mix
    size_t frames = kVoiceFrame;
    while (playable->HoldsVoice() && frames < 3 * 44100) {
        Frame();
        frames += kVoiceFrame;
    }
    EXPECT_FALSE(playable->HoldsVoice());
    // Freed one frame after the cursor passed the ring's start again: within a lap and a frame
    // or two, never before the lap.
    EXPECT_GE(frames, size_t(44100));
    EXPECT_LE(frames, size_t(44100 + 3 * kVoiceFrame));
    const std::vector<int16_t> heard = Left();
    ASSERT_GE(heard.size(), samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), heard.begin()));
    for (size_t i = samples.size(); i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << i;
    EXPECT_EQ(VoicePool().GetFreeCount(Pool::kVoiceMono), 4u);
}

TEST_F(VoicePoolTest, ALoopRepeatsItsSoundWithTheExactPeriodForEveryLength) {
    effects = 1.0f;
    for (size_t bytes : {size_t(10000), size_t(kRingBytes), size_t(100)}) {
        SCOPED_TRACE(bytes);
        device->ClearCapture();
        const std::vector<int16_t> samples = Ramp(bytes / 2, int(bytes % 7));
        ResourceSound* sound = Sound("Loop" + std::to_string(bytes), BytesOf(samples), {{"Default Volume", "1"}});
        AudioPlayable* playable = sound->CreatePlayable();
        Manager().Play(playable, kPlayBeside | kLoop, nullptr, 0);
        // The voice is heard from the first frame after the commit: the capture starts there.
        AudioManager::Instance().Update();
        listener->Commit();
        device->ClearCapture();
        device->Advance(kVoiceFrame);
        for (int i = 0; i < 3 * 60; ++i) Frame();
        const std::vector<int16_t> heard = Left();
        ASSERT_GE(heard.size(), size_t(3 * 44100));
        size_t wrong = 0;
        for (size_t i = 0; i < heard.size(); ++i) wrong += heard[i] != samples[i % samples.size()];
        EXPECT_EQ(wrong, 0u);
        EXPECT_TRUE(playable->IsPlaying());
        Manager().Stop(playable);
        sound->DestroyPlayable(playable);
    }
}

TEST_F(VoicePoolTest, APrioritySoundLowersTheOthersAtOnceUntilTheFirstUpdateAfterItEnds) {
    ResourceSound* bed = Sound("Bed", Level(88200, 16000));
    ResourceSound* late = Sound("Late", Level(88200, 8000));
    ResourceSound* alarm = Sound("Alarm", Level(4410, 2000));
    AudioPlayable* first = bed->CreatePlayable();
    Manager().Play(first, kPlayBeside | kLoop, nullptr, 0);
    Frame();
    Frame();
    EXPECT_NEAR(Last(), Heard(16000, 0.64), 1);
    AudioPlayable* priority = alarm->CreatePlayable();
    Manager().Play(priority, kPlayBeside | kPriority, nullptr, 0);
    device->Advance(kVoiceFrame);
    EXPECT_NEAR(Last(), Heard(16000, 0.16), 1);  // lowered at once, the alarm not yet heard
    AudioPlayable* second = late->CreatePlayable();
    Manager().Play(second, kPlayBeside | kLoop, nullptr, 0);  // started meanwhile: lowered too
    Frame();
    EXPECT_NEAR(Last(), Heard(16000, 0.16) + Heard(8000, 0.16) + Heard(2000, 0.64), 2);
    // The alarm ends (a tenth of a second) and its voice goes after the ring's lap.
    while (priority->IsPlaying()) Frame();
    EXPECT_TRUE(Manager().IsAttenuating());
    Frame();
    EXPECT_FALSE(Manager().IsAttenuating());
    EXPECT_NEAR(Last(), Heard(16000, 0.64) + Heard(8000, 0.64), 2);
}

TEST_F(VoicePoolTest, MutedMusicRendersZerosKeepingItsVoicesWhileEffectsAndFrontEndMusicGoOn) {
    ResourceSound* track = Sound("Track", Level(88200, 8000), {{"Type", "Music"}});
    ResourceSound* menu = Sound("Menu", Level(88200, 1000), {{"Type", "Music"}, {"FrontEndSound", "1"}});
    ResourceSound* shot = Sound("Shot", Level(88200, 2000));
    AudioPlayable* music1 = track->CreatePlayable();
    AudioPlayable* frontEnd = menu->CreatePlayable();
    AudioPlayable* effect = shot->CreatePlayable();
    for (AudioPlayable* p : {music1, frontEnd, effect}) Manager().Play(p, kPlayBeside | kLoop, nullptr, 0);
    Frame();
    Frame();
    const int all = Heard(8000, 0.64) + Heard(1000, 0.64) + Heard(2000, 0.64);
    EXPECT_NEAR(Last(), all, 2);
    AudioManager::Instance().SetMusicMuted(true);
    Frame();
    EXPECT_NEAR(Last(), Heard(1000, 0.64) + Heard(2000, 0.64), 2);
    EXPECT_TRUE(music1->IsPlaying());  // its slot is kept
    EXPECT_EQ(VoicePool().GetBusyCount(Pool::kVoiceMono), 3u);
    for (int i = 0; i < 90; ++i) Frame();  // longer than a ring: a held voice is not refilled
    EXPECT_TRUE(music1->IsPlaying());
    // A start while muted waits; after unmuting it waits 0.4 s of the application clock more.
    AudioPlayable* music2 = track->CreatePlayable();
    Manager().Play(music2, kPlayBeside | kLoop, nullptr, 0);
    AudioManager::Instance().SetMusicMuted(false);
    Frame();
    EXPECT_NEAR(Last(), all, 2);  // the muted track resumed; the new one waits
    g_Clock += 0.39;
    Frame();
    EXPECT_NEAR(Last(), all, 2);
    g_Clock += 0.02;
    Frame();
    EXPECT_NEAR(Last(), all + Heard(8000, 0.64), 3);
}

TEST_F(VoicePoolTest, APriorityOneSoundStealsTheMostAdvancedVoiceAndNeverTheOtherWay) {
    // Four busy mono sounds of priority 0, started a few frames apart: the first is furthest.
    std::vector<AudioPlayablePooledStreaming*> busy;
    for (int i = 0; i < 4; ++i) {
        ResourceSound* sound = Sound("Busy" + std::to_string(i), Level(200000, int16_t(1000 * (i + 1))));
        busy.push_back(dynamic_cast<AudioPlayablePooledStreaming*>(sound->CreatePlayable()));
        Manager().Play(busy.back(), kPlayBeside, nullptr, 0);
        for (int f = 0; f < 10; ++f) Frame();
    }
    EXPECT_EQ(VoicePool().GetFreeCount(Pool::kVoiceMono), 0u);
    ResourceSound* urgent = Sound("Urgent", Level(200000, 16));
    auto* taker = dynamic_cast<AudioPlayablePooledStreaming*>(urgent->CreatePlayable());
    EXPECT_EQ(Manager().Play(taker, kPlayBeside, nullptr, 1), kAudioOk);
    EXPECT_TRUE(taker->HoldsVoice());
    EXPECT_FALSE(busy[0]->HoldsVoice());  // the tone of 1000 stops
    Frame();
    EXPECT_NEAR(Last(), Heard(2000, 0.64) + Heard(3000, 0.64) + Heard(4000, 0.64) + Heard(16, 0.64), 3);
    // A sound of priority 0 takes a voice of priority 0 only.
    ResourceSound* plain = Sound("Plain", Level(200000, 5));
    auto* ordinary = dynamic_cast<AudioPlayablePooledStreaming*>(plain->CreatePlayable());
    Manager().Play(ordinary, kPlayBeside, nullptr, 0);
    EXPECT_TRUE(taker->HoldsVoice());
    EXPECT_TRUE(ordinary->HoldsVoice());
    // With only priority-1 voices left, a priority-0 sound finds none.
    for (AudioPlayablePooledStreaming* p : busy)
        if (p->HoldsVoice()) Manager().Stop(p);
    ResourceSound* more = Sound("More", Level(200000, 7));
    std::vector<AudioPlayablePooledStreaming*> high;
    for (int i = 0; i < 3; ++i) {
        high.push_back(dynamic_cast<AudioPlayablePooledStreaming*>(more->CreatePlayable()));
        Manager().Play(high.back(), kPlayBeside, nullptr, 1);
    }
    Manager().Stop(ordinary);
    Manager().Play(high[0], kPlayBeside, nullptr, 1);
    auto* refused = dynamic_cast<AudioPlayablePooledStreaming*>(plain->CreatePlayable());
    EXPECT_EQ(VoicePool().GetFreeCount(Pool::kVoiceMono), 0u);
    Manager().Play(refused, kPlayBeside, nullptr, 0);
    EXPECT_FALSE(refused->HoldsVoice());
    EXPECT_TRUE(taker->HoldsVoice());
}

TEST_F(VoicePoolTest, PositionalSoundsAreCulledByDistanceAndAdmittedOncePerFrameAndPlace) {
    ResourceSound* near = Sound("Crackle", Level(88200, 1000), {{"Positional_3D", "1"}, {"MaxDistance", "10"}});
    ResourceSound* free = Sound("Rumble", Level(88200, 1000),
                                {{"Positional_3D", "1"}, {"MaxDistance", "10"}, {"CullByDistance", "0"}});
    // Straight ahead of the listener, heard on both sides alike.
    auto place = [](AudioPlayable* p, float z) { p->GetInterface3D()->SetPosition({0, 0, z}); };
    AudioPlayable* far = near->CreatePlayable();
    place(far, 20);
    Manager().Play(far, kPlayBeside, nullptr, 0);
    EXPECT_FALSE(far->IsPlaying());  // refused
    AudioPlayable* kept = free->CreatePlayable();
    place(kept, 20);
    Manager().Play(kept, kPlayBeside, nullptr, 0);
    EXPECT_TRUE(kept->IsPlaying());
    Frame();
    Frame();
    EXPECT_GT(Last(), 0);  // at the clamped gain of its maximum distance
    // One that moves out is released at the refill.
    AudioPlayable* moving = near->CreatePlayable();
    place(moving, 5);
    Manager().Play(moving, kPlayBeside, nullptr, 0);
    Frame();
    EXPECT_TRUE(moving->IsPlaying());
    place(moving, 15);
    Frame();
    EXPECT_FALSE(moving->IsPlaying());
    // Five of one sound within 2 units in one frame: one starts.
    GameTime clock;
    clock.Reset(5.0);
    GameTime::SetSessionClock(&clock);
    int started = 0;
    for (int i = 0; i < 5; ++i) {
        AudioPlayable* p = near->CreatePlayable();
        place(p, 1.0f + 0.4f * float(i));
        Manager().Play(p, kPlayBeside, nullptr, 0);
        started += p->IsPlaying();
    }
    EXPECT_EQ(started, 1);
    GameTime::SetSessionClock(nullptr);
}

TEST_F(VoicePoolTest, TheLimitCountsPriorityZeroInstancesAndPriorityFiveGoesBeyond) {
    // Two sounds of priority 0 first, then three of the case's priority; the pool has four mono
    // voices, which a sound of priority 5 steals from the ended ones of priority 0.
    struct Case {
        const char* limit;
        int32_t priority;
        size_t busy;
    };
    for (const Case& c : {Case{"2", 0, 2}, Case{"2", 4, 2}, Case{"2", 5, 4}, Case{"0", 0, 0}, Case{"0", 5, 3},
                          Case{"-3", 0, 0}}) {
        SCOPED_TRACE(std::string(c.limit) + " " + std::to_string(c.priority));
        ResourceSound* sound = Sound(std::string("Lim") + c.limit + std::to_string(c.priority), Level(88200, 100),
                                     {{"Limit", c.limit}});
        std::vector<AudioPlayable*> made;
        for (int i = 0; i < 5; ++i) {
            made.push_back(sound->CreatePlayable());
            Manager().Play(made.back(), kPlayBeside, nullptr, i < 2 ? 0 : c.priority);
        }
        EXPECT_EQ(VoicePool().GetBusyCount(Pool::kVoiceMono), c.busy);
        EXPECT_LE(sound->GetPlayingCount(), std::max(sound->GetLimit(), 0));
        for (AudioPlayable* p : made) sound->DestroyPlayable(p);
        EXPECT_EQ(sound->GetPlayingCount(), 0);
    }
}

TEST_F(VoicePoolTest, QualityChoosesTheVoicesAndTheRates) {
    struct Case {
        int probed;
        bool hardware;
        int counts[3];
    };
    device->SetHardwareVoices(1000);
    for (const Case& c : {Case{20, false, {16, 24, 32}}, Case{80, true, {32, 48, 64}}}) {
        for (int q = 0; q < 3; ++q) {
            VoicePool().SetProbedVoices(c.probed);
            VoicePool().SetQuality(q);
            EXPECT_EQ(VoicePool().IsHardware(), c.hardware);
            EXPECT_EQ(VoicePool().GetVoiceCount(Pool::kVoicePositional), c.counts[q]) << c.probed << " " << q;
            EXPECT_EQ(VoicePool().GetVoiceCount(Pool::kVoiceMono), 4);
            EXPECT_EQ(VoicePool().GetVoiceCount(Pool::kVoiceStereo), 2);
        }
    }
    // A quality from data outside 0..2 with few probed voices: no negative count.
    VoicePool().SetProbedVoices(3);
    VoicePool().SetQuality(7);
    EXPECT_EQ(VoicePool().GetVoiceCount(Pool::kVoicePositional), 0);
    EXPECT_FALSE(VoicePool().Configure(0, 4, 2, kRingBytes));
    EXPECT_FALSE(VoicePool().Configure(4, 4, 2, 16383));

    // Quality 0 plays a voice at its stream's own rate, unshifted; quality 1 draws a random pitch
    // from R250.
    ResourceSound* pitched = Sound("Pitched", Level(88200, 3000), {{"SemitoneShift", "2"}, {"Random", "1"}});
    for (int q : {0, 1}) {
        SCOPED_TRACE(q);
        VoicePool().SetProbedVoices(0);
        VoicePool().SetQuality(q);
        SeedRandomR250();
        RandomR250Generator copy = GlobalRandomR250();
        const uint32_t draw = copy.Next();
        AudioPlayable* p = pitched->CreatePlayable();
        Manager().Play(p, kPlayBeside, nullptr, 0);
        const double u = double(draw) / 4294967296.0;
        const auto expected = uint32_t(44100.0 * std::pow(1.0650410652160645, 2.0 * (1.0 - 2.0 * u)));
        uint32_t rate = 0;
        const PooledVoiceSlot& slot = VoicePool().GetBusy(Pool::kVoiceMono).back();
        slot.voice->buffer->GetFrequency(rate);
        EXPECT_EQ(rate, q == 0 ? 44100u : expected);
        pitched->DestroyPlayable(p);
    }

    // A shift of 24 asks for 200,092 Hz: the playable keeps that rate, the voice plays at the
    // highest it takes.
    ResourceSound* high = Sound("High", Level(88200, 3000), {{"SemitoneShift", "24"}});
    AudioPlayable* p = high->CreatePlayable();
    EXPECT_EQ(p->GetFrequency(), 200092);
    Manager().Play(p, kPlayBeside, nullptr, 0);
    uint32_t rate = 0;
    VoicePool().GetBusy(Pool::kVoiceMono).back().voice->buffer->GetFrequency(rate);
    EXPECT_EQ(rate, snd::kFrequencyMax);
    high->DestroyPlayable(p);
}

TEST_F(VoicePoolTest, ASoundAtARateNoVoiceTakesPlaysAtTheNearestAndNotAtTheRateBefore) {
    // One mono voice, so each sound plays on the voice the one before it left. Memory sounds
    // are all at the mixer's rate; a streamed file keeps its own.
    ASSERT_TRUE(VoicePool().Configure(1, 1, 1, kRingBytes));
    struct Case {
        uint32_t rate;
        uint32_t heard;
    };
    for (const Case& c : {Case{8000, 8000}, Case{9000000, snd::kFrequencyMax}, Case{22050, 22050},
                          Case{20, snd::kFrequencyMin}}) {
        SCOPED_TRACE(c.rate);
        ResourceSound* sound = Sound("Rate" + std::to_string(c.rate), Level(4000, 3000), {{"Streaming", "1"}}, c.rate);
        AudioPlayable* p = sound->CreatePlayable();
        Manager().Play(p, kPlayBeside, nullptr, 0);
        ASSERT_EQ(VoicePool().GetBusy(Pool::kVoiceMono).size(), 1u);
        uint32_t rate = 0;
        VoicePool().GetBusy(Pool::kVoiceMono).back().voice->buffer->GetFrequency(rate);
        EXPECT_EQ(rate, c.heard);
        sound->DestroyPlayable(p);
    }
}

TEST_F(VoicePoolTest, StopAllSilencesEveryVoiceFromTheNextFrameAndKeepsTheSlots) {
    ResourceSound* sound = Sound("Hum", Level(88200, 4000));
    AudioPlayable* p = sound->CreatePlayable();
    Manager().Play(p, kPlayBeside | kLoop, nullptr, 0);
    Frame();
    Frame();
    EXPECT_GT(Last(), 0);
    AudioManager::Instance().FlushStreams();
    const size_t from = Captured();
    Frame();
    for (int16_t s : Left(from)) ASSERT_EQ(s, 0);
    EXPECT_EQ(VoicePool().GetBusyCount(Pool::kVoiceMono), 1u);
    EXPECT_TRUE(p->IsPlaying());
}

TEST_F(VoicePoolTest, TheEffectsGroupsScaleReachesTheCaptureAtTheNextUpdate) {
    ResourceSound* sound = Sound("Scaled", Level(88200, 16000));
    AudioPlayable* p = sound->CreatePlayable();
    Manager().Play(p, kPlayBeside | kLoop, nullptr, 0);
    Frame();
    Frame();
    EXPECT_NEAR(Last(), Heard(16000, 0.64), 1);
    Manager().FindGroup(SoundGroup::kEffects)->SetVolumeScale(0.5f);
    device->Advance(kVoiceFrame);
    EXPECT_NEAR(Last(), Heard(16000, 0.64), 1);  // not told yet
    Frame();
    EXPECT_NEAR(Last(), Heard(16000, 0.32), 1);
}

TEST_F(VoicePoolTest, StreamsNoVoiceCanPlayAreRefusedOnceSaid) {
    // 8-bit samples through a streamed file; an empty file; two channels on a mono voice; and
    // 65,535 channels, which the disc source takes as it takes any count, and which nothing
    // sizes or walks by before the pool turns it away.
    Write("Sounds\\byte.wav", Wave(Bytes(1000, 0x40), 1, 44100, 8));
    Write("Sounds\\empty.wav", Wave(Bytes()));
    Write("Sounds\\pair.wav", Wave(Level(1000, 5), 2));
    Write("Sounds\\wide.wav", Wave(Level(1000, 5), 65535));
    for (const char* file : {"byte", "empty", "pair", "wide"}) {
        SCOPED_TRACE(file);
        ResourceSound* sound = MakeResource(std::string("Bad_") + file,
                                            {{"Filename", std::string("Sounds\\") + file + ".wav"}, {"Streaming", "1"}});
        AudioPlayable* p = sound->CreatePlayable();
        ASSERT_NE(p, nullptr);
        if (std::string(file) == "wide") {
            ASSERT_NE(sound->GetStream(), nullptr);
            EXPECT_EQ(sound->GetStream()->GetChannels(), 65535);
        }
        Manager().Play(p, kPlayBeside, nullptr, 0);
        Manager().Play(p, kPlayBeside, nullptr, 0);
        EXPECT_FALSE(p->IsPlaying());
        Frame();
    }
    EXPECT_EQ(VoicePool().GetFreeCount(Pool::kVoiceMono), 4u);
    // A playable of no resource gives no position and no stealing progress from nothing.
    auto* none = new AudioPlayablePooledStreaming(nullptr);
    EXPECT_EQ(none->GetPositionSamples(), 0);
    EXPECT_FALSE(none->Play(kLoop));
    delete none;
}

TEST_F(VoicePoolTest, ARefusedLockSkipsTheVoiceForOneFrameAndTheSoundGoesOn) {
    effects = 1.0f;
    const std::vector<int16_t> samples = Ramp(44100 * 2, 3);
    ResourceSound* sound = Sound("Long", BytesOf(samples), {{"Default Volume", "1"}});
    AudioPlayable* p = sound->CreatePlayable();
    Manager().Play(p, kPlayBeside, nullptr, 0);
    AudioManager::Instance().Update();
    listener->Commit();
    device->ClearCapture();
    device->Advance(kVoiceFrame);
    for (int i = 0; i < 30; ++i) Frame();
    device->RefuseCall("Lock");
    for (int i = 0; i < 60; ++i) Frame();
    const std::vector<int16_t> heard = Left();
    ASSERT_GE(heard.size(), size_t(91 * kVoiceFrame));
    EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 91 * kVoiceFrame, samples.begin()));
}

TEST_F(VoicePoolTest, APlayableDeletedWhileHoldingAVoiceLeavesNoSlotEvenInTeardown) {
    ResourceSound* sound = Sound("Gone", Level(88200, 500));
    for (int phase : {PHASE_RUNNING, PHASE_SESSION}) {
        AudioPlayable* p = sound->CreatePlayable();
        Manager().Play(p, kPlayBeside | kLoop, nullptr, 0);
        Frame();
        ObjectRegistry::Instance().SetPhase(phase);
        sound->DestroyPlayable(p);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        EXPECT_EQ(VoicePool().GetBusyCount(Pool::kVoiceMono), 0u);
        EXPECT_EQ(VoicePool().GetFreeCount(Pool::kVoiceMono), 4u);
        EXPECT_EQ(sound->GetPlayingCount(), 0);
        Frame();
    }
    // StopGroups deletes the members, their voices with them; nothing is left listed.
    AudioPlayable* queued = sound->CreatePlayable();
    AudioPlayable* delayed = sound->CreatePlayable();
    Manager().Play(sound->CreatePlayable(), kPlayBeside | kLoop, nullptr, 0);
    Manager().Play(queued, kQueue | kQueueBack, nullptr, 0);
    Manager().Play(queued, kQueue | kQueueBack, nullptr, 0);
    Manager().PlayDelayed(delayed, kPlayBeside, 1e9, nullptr, 0);
    Manager().PlayDelayed(delayed, kPlayBeside, 1e9, nullptr, 0);
    delete queued;  // every entry of it goes
    EXPECT_EQ(Manager().GetQueueLength(), 0u);
    Manager().StopGroups();
    EXPECT_EQ(Manager().GetDelayedCount(), 0u);
    EXPECT_EQ(Manager().GetSoundingCount(), 0u);
    EXPECT_EQ(VoicePool().GetBusyCount(Pool::kVoiceMono), 0u);
    EXPECT_EQ(sound->GetPlayableCount(), 0u);
    Frame();
}

TEST_F(VoicePoolTest, DelayedPlaysStartAFrameAfterTheirTimeAndReturnablesGoBack) {
    GameTime clock;
    clock.Reset(10.0);
    GameTime::SetSessionClock(&clock);
    ResourceSound* sound = Sound("Later", Level(4410, 700));
    AudioPlayable* p = sound->CreatePlayable();
    EXPECT_EQ(Manager().PlayDelayed(p, kPlayBeside | kAutoRelease, 10.0, nullptr, 0), kAudioOk);
    Frame();
    EXPECT_TRUE(Manager().IsDelayed(p));  // due exactly now: not yet
    clock.Reset(10.001);
    Frame();
    EXPECT_FALSE(Manager().IsDelayed(p));
    EXPECT_TRUE(p->IsPlaying());
    AudioPlayable* stranger = sound->CreatePlayable();
    EXPECT_EQ(Manager().Stop(stranger), kAudioFail);  // listed nowhere
    // Played with 0x800 and ended: back to its sound, which deleted it.
    for (int i = 0; i < 80 && AudioPlayable::FindLive(p); ++i) Frame();
    EXPECT_EQ(AudioPlayable::FindLive(p), nullptr);
    // Refused with 0x800: back at once.
    ResourceSound* far = Sound("Far", Level(4410, 700), {{"Positional_3D", "1"}, {"MaxDistance", "1"}});
    AudioPlayable* q = far->CreatePlayable();
    q->GetInterface3D()->SetPosition({50, 0, 0});
    Manager().Play(q, kPlayReleased, nullptr, 0);
    EXPECT_EQ(AudioPlayable::FindLive(q), nullptr);
    EXPECT_EQ(far->GetPlayableCount(), 0u);
    GameTime::SetSessionClock(nullptr);
}

// A playable of a given shape that says when it goes.
class Shaped : public AudioPlayablePooledStreaming {
public:
    Shaped(int32_t length, int32_t channels, int32_t rate, std::vector<std::string>* gone = nullptr,
           std::string name = "")
        : AudioPlayablePooledStreaming(nullptr), m_Length(length), m_Channels(channels), m_Rate(rate),
          m_Gone(gone), m_Name(std::move(name)) {}
    ~Shaped() override {
        if (m_Gone) m_Gone->push_back(m_Name);
    }
    int32_t GetLengthSamples() override { return m_Length; }
    int32_t GetChannels() override { return m_Channels; }
    int32_t GetFrequency() override { return m_Rate; }

private:
    int32_t m_Length, m_Channels, m_Rate;
    std::vector<std::string>* m_Gone;
    std::string m_Name;
};

TEST_F(VoicePoolTest, DurationIsWholeSecondsOfTheLengthByChannelsThenRate) {
    struct Case {
        int32_t length, channels, rate;
        float seconds;
    };
    for (const Case& c : {Case{88200, 1, 44100, 2.0f}, Case{66150, 1, 44100, 1.0f}, Case{-1, 1, 44100, -1.0f},
                          Case{88200, 0, 44100, -1.0f}, Case{88200, 2, 0, -1.0f}, Case{176399, 2, 44100, 1.0f}}) {
        Shaped shaped(c.length, c.channels, c.rate);
        EXPECT_EQ(shaped.GetDurationSeconds(), c.seconds) << c.length << " " << c.channels << " " << c.rate;
    }
}

TEST_F(VoicePoolTest, StopGroupsDeletesMusicThenEffectsThenSpeechAndEmptiesEveryList) {
    std::vector<std::string> gone;
    for (auto [kind, name] : {std::pair{SoundGroup::kSpeech, "speech"}, std::pair{SoundGroup::kEffects, "effects"},
                              std::pair{SoundGroup::kMusic, "music"}}) {
        auto* member = new Shaped(10, 1, 44100, &gone, name);
        Manager().AddToGroup(kind, member);
        Manager().Play(member, kQueue | kQueueBack, nullptr, 0);
        Manager().PlayDelayed(member, kPlayBeside, 1e9, nullptr, 0);
    }
    Manager().StopGroups();
    EXPECT_EQ(gone, (std::vector<std::string>{"music", "effects", "speech"}));
    EXPECT_EQ(Manager().GetQueueLength(), 0u);
    EXPECT_EQ(Manager().GetDelayedCount(), 0u);
    for (int kind : {SoundGroup::kEffects, SoundGroup::kMusic, SoundGroup::kSpeech})
        EXPECT_TRUE(Manager().FindGroup(kind)->GetMembers().empty());
}

TEST_F(VoicePoolTest, PositionalVictimsAreChosenByDistanceOnlyWhenTheirSoundCullsByDistance) {
    GameTime clock;
    clock.Reset(1.0);
    GameTime::SetSessionClock(&clock);
    for (bool cull : {true, false}) {
        SCOPED_TRACE(cull);
        ResourceSound* sound = Sound(cull ? "Culled" : "Kept", Level(88200, 10),
                                     {{"Positional_3D", "1"}, {"MaxDistance", "100"}, {"Limit", "100"},
                                      {"CullByDistance", cull ? "1" : "0"}});
        const int voices = VoicePool().GetVoiceCount(Pool::kVoicePositional);
        std::vector<AudioPlayable*> made;
        for (int i = 0; i < voices; ++i) {
            made.push_back(sound->CreatePlayable());
            made.back()->GetInterface3D()->SetPosition({0, 0, 3.0f * float(i + 1)});
            Manager().Play(made.back(), kPlayBeside, nullptr, 0);
        }
        ASSERT_EQ(VoicePool().GetFreeCount(Pool::kVoicePositional), 0u);
        clock.Reset(clock.GetGameTime() + 1.0);  // a new frame for the admission
        AudioPlayable* late = sound->CreatePlayable();
        late->GetInterface3D()->SetPosition({0, 0, 1});
        Manager().Play(late, kPlayBeside, nullptr, 0);
        EXPECT_EQ(late->IsPlaying(), cull);
        // The farthest gave way; without the flag none did.
        EXPECT_EQ(made.back()->IsPlaying(), !cull);
        for (size_t i = 0; i + 1 < made.size(); ++i) EXPECT_TRUE(made[i]->IsPlaying()) << i;
        for (AudioPlayable* p : made) sound->DestroyPlayable(p);
        sound->DestroyPlayable(late);
        clock.Reset(clock.GetGameTime() + 1.0);
    }
    GameTime::SetSessionClock(nullptr);
}

}  // namespace
