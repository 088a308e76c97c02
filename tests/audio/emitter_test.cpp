// Sounds that wrap other sounds, the placed ambient emitters and the stampede rumble, heard
// through the headless mixer's capture at 30 frames a second: each test sound is a tone of its
// own, told apart by the rate of its zero crossings. Also the holders of playables that a level's
// end deletes (StopGroups), destroyed afterwards under the sanitizers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessAudioTest.h"
#include "SoundFiles.h"
#include "audio/AmbientSoundObject.h"
#include "audio/AudioListenerDirectSound3D.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayableFolio.h"
#include "audio/AudioPlayablePitched.h"
#include "audio/AudioPlayableRandomised.h"
#include "audio/AudioTweaks.h"
#include "audio/BugStampedeRumble.h"
#include "audio/ResourceSoundFolio.h"
#include "audio/ResourceSoundPitched.h"
#include "audio/ResourceSoundRandomised.h"
#include "audio/TweakerManager.h"
#include "core/RandomR250.h"
#include "platform/audio/HeadlessAudio.h"
#include "tests/support/DeathWatch.h"

namespace {

using namespace sound_test;
using namespace play_flags;

constexpr uint32_t kFrame = 1470;  // a 30th of a second at 44,100 Hz
constexpr double kPi = 3.14159265358979323846;

// A mono tone of whole periods (the rate divides 44,100) at that amplitude.
Bytes Tone(int hertz, double seconds, double amplitude = 8000.0) {
    const size_t period = size_t(44100 / hertz);
    const size_t samples = size_t(seconds * 44100.0) / period * period;
    Bytes out;
    for (size_t i = 0; i < samples; ++i)
        PutLE(out,
              uint16_t(int16_t(
                  std::lround(amplitude * std::sin(2.0 * kPi * double(i) / double(period))))),
              2);
    return out;
}

// The rate of the upward zero crossings of the samples (crossing times interpolated); 0 with
// fewer than three.
double CrossingRate(const std::vector<int16_t>& samples) {
    std::vector<double> times;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0)
            times.push_back(double(i - 1) + -samples[i - 1] / double(samples[i] - samples[i - 1]));
    }
    if (times.size() < 3) return 0.0;
    return double(times.size() - 1) * 44100.0 / (times.back() - times.front());
}

// The largest magnitude among the samples.
int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    return peak;
}

class EmitterTest : public HeadlessAudioTest {
protected:
    void SetUp() override {
        HeadlessAudioTest::SetUp();
        AudioManager::DestroyInstance();
        SeedRandomR250();
        AudioHost host;
        host.soundFXVolume = [] { return 1.0f; };
        host.audioQuality = [this] { return quality; };
        host.rumbleVolumeFactor = [this] { return factor; };
        SetAudioHost(host);
        StartAudio();
        clock.SetPaused(false);
        GameTime::SetSessionClock(&clock);
    }
    void TearDown() override {
        BugStampedeRumble::DestroyInstance();
        objects.clear();
        listener.reset();
        HeadlessAudioTest::TearDown();
        AudioManager::DestroyInstance();
        TweakerManager::DestroyInstance();
        delete AudioTweaks::FindInstance();
        snd::SetDeviceFactory({});
        device = nullptr;
    }

    static AudioPlayableManager& Manager() { return AudioPlayableManager::Instance(); }

    // A sound of those samples at full volume, with more properties.
    ResourceSound* Sound(const std::string& name, const Bytes& samples,
                         const Properties& more = {}) {
        Properties properties = {{"Filename", "Sounds\\" + name + ".wav"}, {"Default Volume", "1"}};
        properties.insert(properties.end(), more.begin(), more.end());
        Write("Sounds\\" + name + ".wav", Wave(samples));
        return MakeResource(name, properties);
    }
    AmbientSoundObject* Ambient(ResourceSound* sound, double delay, bool start = true,
                                bool atmospheric = false) {
        objects.push_back(std::make_unique<AmbientSoundObject>());
        AmbientSoundObject* ambient = objects.back().get();
        ambient->SetSound(sound);
        ambient->SetLoopDelayLength(delay);
        ambient->SetStartImmediately(start);
        ambient->SetAtmospheric(atmospheric);
        return ambient;
    }

    // One game frame: the clock steps, the placed objects and the rumble run, the audio updates
    // (voices refilled), the listener commits (voices started), then the frame is mixed.
    void Frame() {
        clock.Advance();
        for (auto& object : objects) object->ProcessFrame();
        if (BugStampedeRumble* rumble = BugStampedeRumble::FindInstance()) rumble->Update();
        AudioManager::Instance().Update();
        listener->Commit();
        device->Advance(kFrame);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // The left samples of the capture from that frame index on (to the end, or count of them).
    std::vector<int16_t> Left(size_t from = 0,
                              size_t count = std::numeric_limits<size_t>::max()) const {
        std::vector<int16_t> out;
        const std::vector<int16_t>& capture = device->Capture();
        for (size_t i = 2 * from; i < capture.size() && out.size() < count; i += 2)
            out.push_back(capture[i]);
        return out;
    }
    size_t Captured() const { return device->Capture().size() / 2; }
    // The left samples of the last frame mixed.
    std::vector<int16_t> LastFrame() const { return Left(Captured() - kFrame); }

    // The next random numbers, without drawing them.
    static std::vector<uint32_t> NextDraws(size_t count) {
        RandomR250Generator copy = GlobalRandomR250();
        std::vector<uint32_t> draws;
        for (size_t i = 0; i < count; ++i) draws.push_back(copy.Next());
        return draws;
    }
    // Makes the next random numbers those values.
    static void NextDrawsWillBe(const std::vector<uint32_t>& values) {
        std::array<uint32_t, RandomR250Generator::kSize> table{};
        for (size_t i = 0; i < values.size(); ++i)
            table[i] = values[i];  // the partner words stay 0
        GlobalRandomR250().Restore(table, 0);
    }

    float factor = 0.0f;
    int quality = 1;  // "AudioQuality"
    GameTime clock{true};
    std::vector<std::unique_ptr<AmbientSoundObject>> objects;
};

// ---- Own pitch ----------------------------------------------------------------------------------

// A sound is heard at its own pitch whatever the rate it is stored at, at every "AudioQuality":
// the voice plays at the rate of the sound it streams.
class OwnPitchTest : public EmitterTest, public ::testing::WithParamInterface<int> {
protected:
    OwnPitchTest() { quality = GetParam(); }
};

TEST_P(OwnPitchTest, A440HzToneIsHeardAt440HzAtEveryStoredRate) {
    for (const uint32_t rate : {22050u, 44100u, 11025u}) {
        SCOPED_TRACE(rate);
        Bytes samples;
        for (uint32_t i = 0; i < rate * 12 / 10; ++i)
            PutLE(samples,
                  uint16_t(int16_t(std::lround(8000.0 * std::sin(2.0 * kPi * 440.0 * i / rate)))),
                  2);
        const std::string name = "Tone440_" + std::to_string(rate);
        Write("Sounds\\" + name + ".wav", Wave(samples, 1, rate));
        ResourceSound* sound = MakeResource(name, {{"Filename", "Sounds\\" + name + ".wav"},
                                                   {"Streaming", "1"},
                                                   {"Default Volume", "1"}});
        AudioPlayable* playable = sound->CreatePlayable();
        device->ClearCapture();
        ASSERT_EQ(Manager().Play(playable, kPlayBeside, nullptr, 0), kAudioOk);
        Frames(32);
        // One second of it, from the second frame on.
        EXPECT_NEAR(CrossingRate(Left(kFrame, 44100)), 440.0, 4.4);
        Manager().Stop(playable);
        sound->DestroyPlayable(playable);
    }
}

INSTANTIATE_TEST_SUITE_P(AudioQuality, OwnPitchTest, ::testing::Values(0, 1, 2));

// ---- Pitched ------------------------------------------------------------------------------------

TEST_F(EmitterTest, APitchedToneSoundsAtTheRateOfItsShift) {
    Sound("Tone441", Tone(441, 0.1));
    auto* up = MakeResource<ResourceSoundPitched>("Tone441_Up", {{"Sound", "Tone441"}});
    up->SetSemitoneShift(12.0f);
    AudioPlayable* playable = up->CreatePlayable();
    ASSERT_EQ(Manager().Play(playable, kPlayBeside | kLoop, nullptr, 0), kAudioOk);
    AudioPlayable* inner = dynamic_cast<AudioPlayablePitched*>(playable)->GetInner();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetFrequency(), 93936);
    Frames(46);
    EXPECT_NEAR(CrossingRate(Left(2 * kFrame)), 441.0 * 93936.0 / 44100.0, 939.36 * 0.002);
    // A second play reuses the inner playable.
    ASSERT_TRUE(playable->Play(kLoop));
    EXPECT_EQ(dynamic_cast<AudioPlayablePitched*>(playable)->GetInner(), inner);
    Manager().Stop(playable);
    up->DestroyPlayable(playable);
}

TEST_F(EmitterTest, AShiftOfNothingPlaysThePlainSoundsSamples) {
    ResourceSound* plain = Sound("Tone630", Tone(630, 0.3));
    auto* same = MakeResource<ResourceSoundPitched>("Tone630_Same", {{"Sound", "Tone630"}});
    AudioPlayable* direct = plain->CreatePlayable();
    Manager().Play(direct, kPlayBeside, nullptr, 0);
    Frames(12);
    const std::vector<int16_t> heard = Left();
    device->ClearCapture();
    AudioPlayable* pitched = same->CreatePlayable();
    pitched->SetVolume(
        plain->GetVolume());  // the plain sound's volume, so its bytes are comparable
    Manager().Play(pitched, kPlayBeside, nullptr, 0);
    EXPECT_EQ(dynamic_cast<AudioPlayablePitched*>(pitched)->GetInner()->GetFrequency(), 44100);
    Frames(12);
    EXPECT_EQ(Left(), heard);
    EXPECT_GT(Peak(heard), 7000);
    same->DestroyPlayable(pitched);
    plain->DestroyPlayable(direct);
}

TEST_F(EmitterTest, ARandomPitchIsTheFormulasValueForEachDraw) {
    Sound("Tone882", Tone(882, 0.2));
    auto* wobble = MakeResource<ResourceSoundPitched>("Tone882_Wobble", {{"Sound", "Tone882"}});
    wobble->SetSemitoneShift(2.0f);
    wobble->SetRandom(true);
    AudioPlayable* playable = wobble->CreatePlayable();
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const float u = float(double(NextDraws(1)[0]) / 4294967296.0);
        const int32_t expected = int32_t(
            44100.0 * std::pow(ResourceSound::kPitchStep, double(2.0f * (1.0f - 2.0f * u))));
        ASSERT_EQ(Manager().Play(playable, kPlayBeside, nullptr, 0), kAudioOk);
        const int32_t frequency =
            dynamic_cast<AudioPlayablePitched*>(playable)->GetInner()->GetFrequency();
        EXPECT_EQ(frequency, expected);
        EXPECT_GE(frequency, 38878);
        EXPECT_LE(frequency, 50023);
        if (i % 5 == 0) {  // heard at that rate
            device->ClearCapture();
            Frames(4);
            EXPECT_NEAR(CrossingRate(Left(kFrame)), 882.0 * frequency / 44100.0,
                        882.0 * frequency / 44100.0 * 0.004);
        }
    }
    wobble->DestroyPlayable(playable);
}

TEST_F(EmitterTest, AShiftFromDataGivesTheTruncatedRateHeldWithinTheIntegers) {
    struct Case {
        float shift;
        int32_t frequency;
    };
    const Case cases[] = {
        {1.0f, 46968},
        {-1.0f, 41406},
        {24.0f, 200092},  // above what a voice plays: the voice holds it, not the rate
        {1000.0f, std::numeric_limits<int32_t>::max()},
        {-1000.0f, 0},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 44100}};
    for (const Case& c : cases)
        EXPECT_EQ(ResourceSound::PitchedFrequency(c.shift), c.frequency) << c.shift;
}

// ---- Randomised ---------------------------------------------------------------------------------

TEST_F(EmitterTest, TheDrawsSevenEightAndNinePlayTheSecondThirdAndFirstVariant) {
    const int tones[] = {315, 630, 882};
    const std::vector<std::string> names = {"Var_315", "Var_630", "Var_882"};
    for (int i = 0; i < 3; ++i) Sound(names[size_t(i)], Tone(tones[i], 0.2));
    auto* random = MakeResource<ResourceSoundRandomised>("Variants");
    SetList(*random, "Sounds", names);
    random->ReadVariables();
    AudioPlayable* playable = random->CreatePlayable();
    NextDrawsWillBe({7, 8, 9});
    for (int expected : {1, 2, 0}) {
        SCOPED_TRACE(expected);
        device->ClearCapture();
        ASSERT_EQ(Manager().Play(playable, kPlayBeside, nullptr, 0), kAudioOk);
        EXPECT_EQ(
            dynamic_cast<AudioPlayableRandomised*>(playable)->GetInner()->GetResource()->GetName(),
            names[size_t(expected)]);
        Frames(7);  // its fifth of a second and a little silence
        EXPECT_NEAR(CrossingRate(Left(0, 8820)), tones[expected], tones[expected] * 0.002);
    }
    random->DestroyPlayable(playable);
}

TEST_F(EmitterTest, ARandomisedPlayHandedBackSoundsToItsEndAndThenGoesBack) {
    ResourceSound* only = Sound("Var_Only", Tone(490, 0.3));
    auto* random = MakeResource<ResourceSoundRandomised>("Variants_Released");
    SetList(*random, "Sounds", {"Var_Only"});
    random->ReadVariables();
    AudioPlayable* playable = random->CreatePlayable();
    EXPECT_EQ(Manager().Play(playable, kPlayReleased, nullptr, 0), kAudioRefused);
    EXPECT_EQ(AudioPlayable::FindLive(playable), nullptr);
    ASSERT_EQ(only->GetPlayableCount(), 1u);
    Frames(8);
    EXPECT_EQ(only->GetPlayableCount(), 1u);  // still sounding
    EXPECT_NEAR(CrossingRate(Left(0, 13230)), 490.0, 1.0);
    Frames(40);  // past its end and the ring's lap
    EXPECT_EQ(only->GetPlayableCount(), 0u);
    EXPECT_EQ(Peak(LastFrame()), 0);
}

// ---- Folio --------------------------------------------------------------------------------------

class FolioEmitterTest : public EmitterTest {
protected:
    ResourceSoundFolio* Folio(const std::string& minTime, const std::string& maxTime) {
        Sound("Folio_A", Tone(315, 0.1));
        Sound("Folio_B", Tone(882, 0.1));
        MakeResource<SoundFolioElement>("Folio_ElA", {{"Sound", "Folio_A"}});
        MakeResource<SoundFolioElement>("Folio_ElB", {{"Sound", "Folio_B"}});
        auto* group = MakeResource<SoundFolioGroup>("Folio_Group",
                                                    {{"MinTime", minTime}, {"MaxTime", maxTime}});
        SetList(*group, "SoundElements", {"Folio_ElA", "Folio_ElB"});
        group->ReadVariables();
        auto* folio = MakeResource<ResourceSoundFolio>("Folio");
        SetList(*folio, "FolioSoundGroups", {"Folio_Group"});
        folio->ReadVariables();
        return folio;
    }
};

TEST_F(FolioEmitterTest, EachLaterSoundStartsOnTheFirstFramePastItsGroupsTime) {
    ResourceSoundFolio* folio = Folio("1", "2");
    clock.Reset(5.0);
    const std::vector<uint32_t> draws = NextDraws(2);
    AudioPlayable* playable = folio->CreatePlayable();
    SoundFolioGroup* group = folio->GetCurrentGroup();
    // The schedule of the creation: now + 1 + the draw's share of a second.
    EXPECT_DOUBLE_EQ(group->GetNextTime(),
                     5.0 + 1.0 + double(float(double(draws[0]) * 0x1p-32 * 1.0)));
    ASSERT_EQ(Manager().Play(playable, kPlayBeside, nullptr, 0), kAudioOk);
    auto* folioPlayable = dynamic_cast<AudioPlayableFolio*>(playable);
    AudioPlayable* voice = folioPlayable->GetVoice();
    ASSERT_NE(voice, nullptr);
    test_support::DeathWatch voiceWatch(voice);
    int onsets = 0;
    for (int frame = 0; frame < 300; ++frame) {
        const double due = group->GetNextTime();
        const std::vector<uint32_t> next = NextDraws(2);
        const double before = clock.GetGameTime();
        const size_t from = Captured();
        Frame();
        // A new voice may take the freed address of the one before it.
        if (!voiceWatch.IsGone() && folioPlayable->GetVoice() == voice) {
            ASSERT_FALSE(clock.GetGameTime() > due) << frame;
            continue;
        }
        // A new voice: on the first frame past the time, never before, and scheduled again from
        // the frame's time with the next draws.
        ++onsets;
        EXPECT_GT(clock.GetGameTime(), due);
        EXPECT_LE(before, due);
        EXPECT_TRUE(voiceWatch.IsGone());  // given back
        voice = folioPlayable->GetVoice();
        voiceWatch.Reset(voice);
        EXPECT_DOUBLE_EQ(group->GetNextTime(), clock.GetGameTime() + 1.0 +
                                                   double(float(double(next[0]) * 0x1p-32 * 1.0)));
        // Heard from the next frame on: the tone of the element picked.
        Frames(2);
        const int tone = voice->GetResource()->GetName() == "Folio_A" ? 315 : 882;
        EXPECT_NEAR(CrossingRate(Left(from + kFrame, 2 * kFrame)), tone, tone * 0.01);
        frame += 2;
    }
    EXPECT_GE(onsets, 4);  // ten seconds, a sound every one to two
    folio->DestroyPlayable(playable);
}

TEST_F(FolioEmitterTest, ANewFoliosFormatQueryMakesAVoiceFirstAndASecondPlayGivesItBack) {
    ResourceSoundFolio* folio = Folio("1", "2");
    AudioPlayable* playable = folio->CreatePlayable();
    auto* folioPlayable = dynamic_cast<AudioPlayableFolio*>(playable);
    EXPECT_EQ(folioPlayable->GetVoice(), nullptr);
    EXPECT_EQ(playable->GetFrequency(), 44100);
    AudioPlayable* first = folioPlayable->GetVoice();
    ASSERT_NE(first, nullptr);
    test_support::DeathWatch firstWatch(first);
    for (auto [volume, result] : {std::pair{1, kAudioFail}, std::pair{-10001, kAudioFail},
                                  std::pair{0, kAudioOk}, std::pair{-10000, kAudioOk}})
        EXPECT_EQ(playable->SetBufferVolume(volume), result) << volume;
    EXPECT_EQ(playable->GetBufferVolume(), -10000);
    ASSERT_EQ(Manager().Play(playable, kPlayBeside, nullptr, 0), kAudioOk);
    EXPECT_TRUE(firstWatch.IsGone());  // the first play already makes a new voice
    AudioPlayable* second = folioPlayable->GetVoice();
    test_support::DeathWatch secondWatch(second);
    ASSERT_TRUE(playable->Play(0));
    EXPECT_TRUE(secondWatch.IsGone());
    EXPECT_NE(folioPlayable->GetVoice(), nullptr);
    EXPECT_EQ(folio->GetPlayableCount(), 1u);
    folio->DestroyPlayable(playable);
}

TEST_F(FolioEmitterTest, AFolioDueAtEveryFramePlaysAtMostOncePerFrame) {
    for (auto [minTime, maxTime] : {std::pair{"0", "0"}, std::pair{"2", "-3"}}) {
        SCOPED_TRACE(minTime);
        ResourceSoundFolio* folio = Folio(minTime, maxTime);
        AudioPlayable* playable = folio->CreatePlayable();
        Manager().Play(playable, kPlayBeside, nullptr, 0);
        for (int frame = 0; frame < 20; ++frame) {
            const uint64_t plays = Manager().GetPlayCount();
            Frame();
            EXPECT_LE(Manager().GetPlayCount(), plays + 1);
        }
        EXPECT_LE(folio->GetPlayableCount(), 1u);
        Manager().Stop(playable);
        folio->DestroyPlayable(playable);
        ResourceManager::DestroyInstance();
    }
}

// ---- Ambient sound objects ----------------------------------------------------------------------

TEST_F(EmitterTest, ALoopingAmbientSoundPlaysOnAndIsRestartedAtTheNextCheckIfItStops) {
    ResourceSound* hum = Sound("Hum", Tone(245, 0.2));
    AmbientSoundObject* ambient = Ambient(hum, 0.0);
    Frame();  // the first frame starts it
    ASSERT_NE(ambient->GetPlayable(), nullptr);
    EXPECT_EQ(ambient->GetPlayFlags(), kPlayBeside | kLoop);
    EXPECT_TRUE(ambient->IsSoundActive());
    const uint64_t plays = Manager().GetPlayCount();
    Frames(60);
    EXPECT_EQ(Manager().GetPlayCount(), plays);  // sounding all along: never started again
    EXPECT_NEAR(CrossingRate(Left(2 * kFrame)), 245.0, 0.3);
    EXPECT_GT(Peak(LastFrame()), 7000);
    // Stopped behind its back, it starts again at the next check (every half second).
    const double stopped = clock.GetGameTime();
    const double lastCheck = ambient->GetLastCheck();
    Manager().Stop(ambient->GetPlayable());
    while (Manager().GetPlayCount() == plays && clock.GetGameTime() < stopped + 2.0) Frame();
    EXPECT_EQ(Manager().GetPlayCount(), plays + 1);
    EXPECT_GT(clock.GetGameTime() - lastCheck, AmbientSoundObject::kLoopCheckInterval);
    EXPECT_LE(clock.GetGameTime() - lastCheck,
              AmbientSoundObject::kLoopCheckInterval * 2 + 1.0 / 30.0);
    Frames(3);
    EXPECT_GT(Peak(LastFrame()), 7000);
}

TEST_F(EmitterTest, ADelayedAmbientSoundStartsAgainAtTheFirstCheckMoreThanItsDelayAfterTheLast) {
    ResourceSound* call = Sound("Call", Tone(735, 0.5));
    AmbientSoundObject* ambient = Ambient(call, 10.0);
    Frame();
    EXPECT_EQ(ambient->GetPlayFlags(), kPlayBeside);
    EXPECT_EQ(ambient->GetCheckInterval(), 10.0);
    std::vector<double> onsets = {clock.GetGameTime()};
    double check = ambient->GetLastCheck();
    uint64_t plays = Manager().GetPlayCount();
    size_t frameStart = 0;
    std::vector<size_t> heardAt;
    for (int frame = 0; frame < 30 * 35; ++frame) {
        frameStart = Captured();
        Frame();
        if (Manager().GetPlayCount() != plays) {
            plays = Manager().GetPlayCount();
            onsets.push_back(clock.GetGameTime());
            heardAt.push_back(frameStart + kFrame);
        }
        if (ambient->GetLastCheck() != check) {
            // A check comes at the first frame more than the delay after the one before.
            EXPECT_GT(ambient->GetLastCheck() - check, 10.0);
            EXPECT_LE(ambient->GetLastCheck() - check, 10.0 + 1.0 / 30.0 + 1e-9);
            check = ambient->GetLastCheck();
        }
    }
    // Every check after the first play found the sound ended: one play per check.
    ASSERT_EQ(onsets.size(), 4u);
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR(onsets[i] - onsets[i - 1], 10.0 + 1.0 / 30.0, 1.0 / 30.0);
    for (size_t at : heardAt) {
        EXPECT_NEAR(CrossingRate(Left(at, 4410)), 735.0, 1.5);
        EXPECT_EQ(Peak(Left(at - 2 * kFrame, kFrame)), 0);  // silence before each play
    }
}

TEST_F(EmitterTest, AnAtmosphericSoundIsHeardAtFullStrengthAnywhereWithinItsReach) {
    for (bool atmospheric : {false, true}) {
        SCOPED_TRACE(atmospheric);
        ResourceSound* drone =
            Sound(atmospheric ? "Drone_Atmos" : "Drone_Placed", Tone(441, 0.1),
                  {{"Positional_3D", "1"}, {"MinDistance", "1"}, {"MaxDistance", "500"}});
        AmbientSoundObject* ambient = Ambient(drone, 0.0, true, atmospheric);
        ambient->SetPosition({0, 0, 100});  // far beyond the minimum distance
        Frames(4);
        EXPECT_EQ((ambient->GetPlayFlags() & kAtmospheric) != 0, atmospheric);
        const int peak = Peak(LastFrame());
        if (atmospheric)
            EXPECT_NEAR(peak, 8000, 20);
        else
            EXPECT_LT(peak, 800);  // a hundredth of the level at a hundred times the distance
        ambient->StopSound();
        objects.clear();
        Frames(2);
    }
}

TEST_F(EmitterTest, WithoutStartImmediatelyItIsSilentUntilStartedAndStopGivesThePlayableBack) {
    ResourceSound* bell = Sound("Bell", Tone(630, 0.2));
    AmbientSoundObject* ambient = Ambient(bell, 0.0, false);
    Frames(20);
    EXPECT_EQ(ambient->GetPlayable(), nullptr);
    EXPECT_EQ(Peak(Left()), 0);
    EXPECT_EQ(Manager().GetPlayCount(), 0u);
    ambient->StartSound();
    Frames(3);
    EXPECT_GT(Peak(LastFrame()), 7000);
    AudioPlayable* playable = ambient->GetPlayable();
    const uint64_t plays = Manager().GetPlayCount();
    ambient->StopSound();
    EXPECT_EQ(AudioPlayable::FindLive(playable), nullptr);
    EXPECT_EQ(bell->GetPlayableCount(), 0u);
    EXPECT_FALSE(ambient->IsSoundActive());
    Frames(30);  // checks find nothing to start again
    EXPECT_EQ(Manager().GetPlayCount(), plays);
    EXPECT_EQ(Peak(LastFrame()), 0);
    // Destroyed while sounding, it gives its playable back once.
    ambient->StartSound();
    Frames(2);
    objects.clear();
    EXPECT_EQ(bell->GetPlayableCount(), 0u);
}

TEST_F(EmitterTest, TheDelayFromDataReadsAsNothingWhenItIsNoUsableNumber) {
    struct Case {
        const char* text;
        double delay;
    };
    for (const Case& c : {Case{"0", 0.0}, Case{"10", 10.0}, Case{"-4", 0.0}, Case{"nan", 0.0},
                          Case{"inf", 0.0}, Case{"-inf", 0.0}, Case{"1e300", 1e300}}) {
        SCOPED_TRACE(c.text);
        AmbientSoundObject ambient;
        SetProperties(
            ambient,
            {{"Loop Delay Length", c.text}, {"Atmospheric", "1"}, {"Start Immediately", "1"}});
        SetProperties(ambient, {{"x", "1"}, {"y", "2"}, {"z", "3"}});
        ambient.ReadVariables();
        EXPECT_EQ(ambient.GetLoopDelayLength(), c.delay);
        EXPECT_TRUE(ambient.IsAtmospheric());
        EXPECT_TRUE(ambient.GetStartImmediately());
        EXPECT_EQ(ambient.GetPosition().y, 2.0f);
        EXPECT_EQ(ambient.GetWorldBox().GetMax().z, 3.0f);
    }
}

// ---- Stampede rumble ----------------------------------------------------------------------------

class RumbleTest : public EmitterTest {
protected:
    void SetUp() override {
        EmitterTest::SetUp();
        rumbleSound = Sound(BugStampedeRumble::kSoundName, Tone(245, 0.2, 16000.0));
    }
    static BugStampedeRumble& Rumble() { return BugStampedeRumble::Instance(); }
    // The level heard in the last frame, against the tone's amplitude (the device's volume is in
    // hundredths of a decibel, so the level comes back through that conversion).
    double HeardLevel() const { return Peak(LastFrame()) / 16000.0; }

    ResourceSound* rumbleSound = nullptr;
};

TEST_F(RumbleTest, TheLevelFadesToTheFactorOverAQuarterSecondAndTheLoopStartsAboveNothing) {
    factor = 0.6f;
    Rumble().SetActive(true);
    EXPECT_FALSE(Rumble().IsPlaying());
    std::vector<float> levels;
    int evaluationFrame = -1;
    float rate = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        Frame();
        levels.push_back(Rumble().GetVolume());
        if (evaluationFrame < 0 && Rumble().GetFadeRate() != 0.0f) {
            evaluationFrame = frame;
            rate = Rumble().GetFadeRate();
        }
    }
    // The first evaluation comes on the first frame more than a quarter second in (the eighth),
    // and that frame takes the fade's first step.
    ASSERT_EQ(evaluationFrame, 7);
    EXPECT_NEAR(rate, 0.6f / 0.25f, 1e-4);
    EXPECT_EQ(levels[6], 0.0f);
    // Step by step to 0.6, which it reaches a quarter second after the evaluation, exactly.
    for (int frame = 8; frame <= 14; ++frame)
        EXPECT_GT(levels[size_t(frame)], levels[size_t(frame - 1)]) << frame;
    EXPECT_LT(levels[13], 0.6f);
    EXPECT_EQ(levels[14], 0.6f);
    EXPECT_EQ(levels[29], 0.6f);
    AudioPlayable* playable = Rumble().GetPlayable();
    ASSERT_NE(playable, nullptr);
    const auto& log = Manager().GetPlayLog();
    ASSERT_EQ(log.size(), 1u);  // one start, at the first level above 0
    EXPECT_EQ(log.front().flags, kPlayBeside | kLoop);
    EXPECT_EQ(log.front().priority, BugStampedeRumble::kPlayPriority);
    // The envelope of the capture follows the steps (each heard from the frame after).
    EXPECT_NEAR(HeardLevel(), std::pow(10.0, VolumeToMillibels(0.6) / 2000.0), 0.01);
}

TEST_F(RumbleTest, AFactorAboveOneIsOneAndOneThatIsNoNumberOrNegativeIsNothing) {
    struct Case {
        float factor;
        float level;
    };
    for (const Case& c :
         {Case{1.7f, 1.0f}, Case{-0.5f, 0.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f},
          Case{std::numeric_limits<float>::infinity(), 1.0f}}) {
        EXPECT_EQ(BugStampedeRumble::SanitiseFactor(c.factor), c.level) << c.factor;
        factor = c.factor;
        BugStampedeRumble::DestroyInstance();
        Rumble().SetActive(true);
        Frames(20);
        EXPECT_EQ(Rumble().GetVolume(), c.level) << c.factor;
        EXPECT_EQ(Rumble().IsPlaying(), c.level > 0.0f) << c.factor;
    }
}

TEST_F(RumbleTest, AFactorOfNothingFadesDownAndStopsTheLoopOnceExactlyNothingIsSet) {
    factor = 1.0f;
    Rumble().SetActive(true);
    Frames(20);
    ASSERT_TRUE(Rumble().IsPlaying());
    EXPECT_NEAR(HeardLevel(), 1.0, 0.01);
    factor = 0.0f;
    std::vector<double> heard;
    for (int frame = 0; frame < 20; ++frame) {
        Frame();
        heard.push_back(HeardLevel());
    }
    EXPECT_FALSE(Rumble().IsPlaying());
    EXPECT_EQ(Rumble().GetVolume(), 0.0f);
    EXPECT_FALSE(Rumble().GetPlayable()->IsPlaying());
    EXPECT_EQ(heard.back(), 0.0);
    // Down step by step, not at once.
    int falling = 0;
    for (size_t i = 1; i < heard.size(); ++i) falling += heard[i] < heard[i - 1] && heard[i] > 0.0;
    EXPECT_GE(falling, 4);
}

TEST_F(RumbleTest, SwitchedOffItIsSilentFromTheNextFrame) {
    factor = 0.8f;
    Rumble().SetActive(true);
    Frames(20);
    EXPECT_GT(HeardLevel(), 0.5);
    Rumble().SetActive(false);
    Frame();
    EXPECT_EQ(HeardLevel(), 0.0);
    EXPECT_FALSE(Rumble().IsPlaying());
    Frames(20);  // no evaluation while off
    EXPECT_EQ(HeardLevel(), 0.0);
}

// ---- Holders of playables a level's end deletes ------------------------------------------------

TEST_F(EmitterTest, HoldersDestroyedAfterTheGroupsStoppedNeitherPlayNorGiveBackDeletedPlayables) {
    ResourceSound* tone = Sound("Held", Tone(441, 0.1));
    Sound(BugStampedeRumble::kSoundName, Tone(245, 0.1));
    auto* pitched = MakeResource<ResourceSoundPitched>("Held_Pitched", {{"Sound", "Held"}});
    auto* random = MakeResource<ResourceSoundRandomised>("Held_Random");
    SetList(*random, "Sounds", {"Held"});
    random->ReadVariables();
    MakeResource<SoundFolioElement>("Held_Element", {{"Sound", "Held"}});
    auto* group = MakeResource<SoundFolioGroup>("Held_Group", {{"MinTime", "0"}, {"MaxTime", "0"}});
    SetList(*group, "SoundElements", {"Held_Element"});
    group->ReadVariables();
    auto* folio = MakeResource<ResourceSoundFolio>("Held_Folio");
    SetList(*folio, "FolioSoundGroups", {"Held_Group"});
    folio->ReadVariables();

    AmbientSoundObject* ambient = Ambient(tone, 0.0);
    factor = 1.0f;
    BugStampedeRumble::Instance().SetActive(true);
    std::vector<AudioPlayable*> wrappers;
    for (ResourceSound* sound :
         {static_cast<ResourceSound*>(pitched), static_cast<ResourceSound*>(random),
          static_cast<ResourceSound*>(folio)}) {
        wrappers.push_back(sound->CreatePlayable());
        Manager().Play(wrappers.back(), kPlayBeside | kLoop, nullptr, 0);
    }
    Frames(20);
    ASSERT_NE(ambient->GetPlayable(), nullptr);
    ASSERT_NE(BugStampedeRumble::Instance().GetPlayable(), nullptr);

    // The level ends: every group deletes its members, the wrappers' inner playables among them
    // (a wrapper that is a member goes too; one kept by no group answers without its inner one).
    AudioManager::Instance().StopAllSounds();
    EXPECT_EQ(ambient->GetPlayable(), nullptr);
    EXPECT_EQ(BugStampedeRumble::Instance().GetPlayable(), nullptr);
    for (AudioPlayable* wrapper : wrappers) {
        if (!AudioPlayable::FindLive(wrapper)) continue;
        EXPECT_EQ(wrapper->GetStatus(), 0u);
        EXPECT_EQ(wrapper->GetPositionSamples(), 0);
        EXPECT_TRUE(wrapper->Stop());
    }
    // Still running a while (the rumble, still on, makes itself a new playable), then destroyed:
    // nothing reaches a deleted playable.
    Frames(30);
    EXPECT_EQ(ambient->GetPlayable(), nullptr);
    objects.clear();
    BugStampedeRumble::DestroyInstance();
    for (AudioPlayable* wrapper : wrappers)
        ResourceSound::GiveBack(AudioPlayable::FindLive(wrapper));
    EXPECT_EQ(tone->GetPlayableCount(), 0u);
}

TEST_F(EmitterTest, WrappersWhoseInnerPlayableWentAnswerWithoutIt) {
    Sound("Inner", Tone(441, 0.1));
    auto* pitched = MakeResource<ResourceSoundPitched>("Inner_Pitched", {{"Sound", "Inner"}});
    auto* random = MakeResource<ResourceSoundRandomised>("Inner_Random");
    SetList(*random, "Sounds", {"Inner"});
    random->ReadVariables();
    // Kept outside every group, so that only the inner playables go with the groups.
    std::unique_ptr<AudioPlayable> pitchedPlayable(pitched->CreatePlayable());
    std::unique_ptr<AudioPlayable> randomPlayable(random->CreatePlayable());
    for (AudioPlayable* wrapper : {pitchedPlayable.get(), randomPlayable.get()})
        for (SoundGroup* group : wrapper->GetGroups()) wrapper->LeaveGroup(group);
    ASSERT_TRUE(pitchedPlayable->Play(0));
    ASSERT_TRUE(randomPlayable->Play(0));
    Manager().StopGroups();
    for (AudioPlayable* wrapper : {pitchedPlayable.get(), randomPlayable.get()}) {
        EXPECT_EQ(wrapper->GetStatus(), 0u);
        EXPECT_EQ(wrapper->GetPositionSamples(), 0);
        EXPECT_TRUE(wrapper->Stop());
    }
    ResourceSound::GiveBack(pitchedPlayable.release());
    ResourceSound::GiveBack(randomPlayable.release());
}

}  // namespace
