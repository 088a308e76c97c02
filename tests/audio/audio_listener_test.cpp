// The 3-D listener: without a device it only keeps its values; with one every change is a
// deferred setting heard from the next commit, and the audio manager's frame applies the tweaks'
// factors before committing.
#include <algorithm>

#include "audio/AudioListenerDirectSound3D.h"
#include "audio/Tweakers.h"
#include "core/TextObjectReader.h"
#include "platform/math/Math.h"
#include "platform/audio/AudioMath.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace {

using audiotest::AudioTest;

class ListenerTest : public AudioTest {
protected:
    // The manager with a listener installed, and the device's log cleared.
    AudioListenerDirectSound3D& Install() {
        Audio();
        m_Listener = std::make_unique<AudioListenerDirectSound3D>();
        Audio().SetListener(m_Listener.get());
        ClearLog();
        return *m_Listener;
    }
    void TearDown() override {
        m_Listener.reset();
        AudioTest::TearDown();
    }
    std::unique_ptr<AudioListenerDirectSound3D> m_Listener;
};

TEST_F(ListenerTest, WithoutADeviceTheSettersKeepTheirValuesAndNothingElseHappens) {
    config.refuseDevice = true;
    Audio();
    AudioListenerDirectSound3D listener;
    EXPECT_EQ(listener.GetDeviceListener(), nullptr);
    listener.SetPosition({1, 2, 3});
    listener.SetVelocity({4, 5, 6});
    listener.SetOrientation({0, 0, 1}, {0, 1, 0});
    listener.SetDistanceFactor(0.5f);
    listener.SetDopplerFactor(2.0f);
    listener.SetRolloffFactor(3.0f);
    listener.Commit();
    EXPECT_EQ(listener.GetPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(listener.GetVelocity(), (Vec3{4, 5, 6}));
    Vec3 front, top;
    listener.GetOrientation(front, top);
    EXPECT_EQ(front, (Vec3{0, 0, 1}));
    EXPECT_EQ(top, (Vec3{0, 1, 0}));
    EXPECT_EQ(listener.GetDistanceFactor(), 0.5f);
    EXPECT_EQ(listener.GetDopplerFactor(), 2.0f);
    EXPECT_EQ(listener.GetRolloffFactor(), 3.0f);
    EXPECT_FALSE(Audio().IsListenerDirty());
    EXPECT_EQ(TweakerManager::Instance().GetTweakerCount(), 0u);
    EXPECT_EQ(TweakerManager::Instance().GetKeyTable(), nullptr);
    EXPECT_EQ(APPooledStreamingManager::Instance().GetCommitCount(), 0u);
}

TEST_F(ListenerTest, WithADeviceTheListenerSetsUpTheTweakersAndClearsThemWhenItGoes) {
    AudioListenerDirectSound3D& listener = Install();
    EXPECT_NE(listener.GetDeviceListener(), nullptr);
    TweakerManager& tweakers = TweakerManager::Instance();
    ASSERT_NE(tweakers.GetKeyTable(), nullptr);
    EXPECT_EQ(*tweakers.GetKeyTable(),
              (TweakerManager::KeyTable{0x16, 0x24, 0x25, 0x23, 0x32, 0x31, 0x30, 0x17, 0x15}));
    ASSERT_EQ(tweakers.GetTweakerCount(), 2u);
    EXPECT_EQ(tweakers.GetCurrent()->GetName(), "AudioTweaksTweaker");

    m_Listener.reset();
    EXPECT_EQ(tweakers.GetTweakerCount(), 0u);
    EXPECT_EQ(tweakers.GetKeyTable(), nullptr);
    // The manager's field does not outlive the listener.
    EXPECT_EQ(Audio().GetListener(), nullptr);
}

// Each level's listener gives the manager a new key table; the manager owns it and frees the one
// it replaces.
TEST_F(ListenerTest, TheNextLevelsListenerReplacesTheKeyTable) {
    Install();
    const TweakerManager::KeyTable* first = TweakerManager::Instance().GetKeyTable();
    AudioListenerDirectSound3D next;
    EXPECT_NE(TweakerManager::Instance().GetKeyTable(), nullptr);
    EXPECT_NE(TweakerManager::Instance().GetKeyTable(), first);
    EXPECT_EQ(TweakerManager::Instance().GetTweakerCount(), 4u);
}

TEST_F(ListenerTest, EverySetterIsADeferredSettingThatMarksTheListenerDirty) {
    AudioListenerDirectSound3D& listener = Install();
    EXPECT_FALSE(Audio().IsListenerDirty());
    listener.SetPosition({1, 2, 3});
    EXPECT_TRUE(Audio().IsListenerDirty());
    listener.SetVelocity({0, 0, -1});
    listener.SetOrientation({1, 0, 0}, {0, 1, 0});
    listener.SetDistanceFactor(2.0f);
    listener.SetDopplerFactor(0.5f);
    listener.SetRolloffFactor(0.25f);
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Listener.SetPosition 1 2 3 deferred", "Listener.SetVelocity 0 0 -1 deferred",
                         "Listener.SetOrientation 1 0 0 0 1 0 deferred", "Listener.SetDistanceFactor 2 deferred",
                         "Listener.SetDopplerFactor 0.5 deferred", "Listener.SetRolloffFactor 0.25 deferred"}));
}

// Two positions before a commit: only the second is heard, and only from the commit on, which
// first lets the pool bring its voices up to date.
TEST_F(ListenerTest, OnlyTheCommitMakesTheLastPositionHeard) {
    AudioListenerDirectSound3D& listener = Install();
    APPooledStreamingManager::Instance().RecordCalls(&device->Log());
    snd::Ref<snd::Buffer> buffer = MakeBuffer(true, 4.0f);
    EXPECT_NEAR(HeardGain(), 1.0 / 4.0, 1e-3);

    listener.SetPosition({0, 0, 2});
    listener.SetPosition({0, 0, 3});
    EXPECT_NEAR(HeardGain(), 1.0 / 4.0, 1e-3);
    ClearLog();
    listener.Commit();
    EXPECT_EQ(Log(), (std::vector<std::string>{"BeforeListenerCommit", "Listener.CommitDeferredSettings"}));
    EXPECT_NEAR(HeardGain(), 1.0, 1e-3);  // one unit away, at the minimum distance
    APPooledStreamingManager::Instance().RecordCalls(nullptr);
}

TEST_F(ListenerTest, TheFrameAppliesTheTweaksFactorsInOrderThenCommits) {
    Install();
    APPooledStreamingManager::Instance().RecordCalls(&device->Log());
    ClearLog();  // the pool's voices, made on its first use
    Audio().ApplyListenerTweaks();
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Listener.SetDistanceFactor 1 deferred", "Listener.SetDopplerFactor 1 deferred",
                         "Listener.SetRolloffFactor 1 deferred", "BeforeListenerCommit",
                         "Listener.CommitDeferredSettings"}));
    APPooledStreamingManager::Instance().RecordCalls(nullptr);

    // Without a listener, or without a device, nothing is applied.
    Audio().SetListener(nullptr);
    ClearLog();
    Audio().ApplyListenerTweaks();
    EXPECT_TRUE(Log().empty());
}

TEST_F(ListenerTest, ARolloffOfTheTweaksIsHeardAfterThatFrame) {
    Install();
    snd::Ref<snd::Buffer> buffer = MakeBuffer(true, 4.0f);
    AudioTweaks::Instance().SetRolloff(0.5f);
    EXPECT_NEAR(HeardGain(), 0.25, 1e-3);
    Audio().ApplyListenerTweaks();
    EXPECT_NEAR(HeardGain(), 1.0 / (1.0 + 0.5 * 3.0), 1e-3);
}

// The distance factor sets the speed of sound in units: 343.3 m/s over 0.5 m per unit.
TEST_F(ListenerTest, TheDistanceFactorOfTheTweaksSetsTheSpeedOfSoundOfTheDopplerShift) {
    Install();
    const snd::WaveFormat format = snd::PcmFormat(1, snd::kMixRate);
    snd::BufferDesc desc;
    desc.flags = snd::kBufCtrl3D | snd::kBufCtrlVolume | snd::kBufCtrlFrequency;
    desc.bufferBytes = snd::kMixRate * 2;
    desc.format = &format;
    snd::Ref<snd::Buffer> buffer;
    ASSERT_EQ(device->CreateSoundBuffer(desc, buffer), snd::kOk);
    Fill(*buffer, sndtest::Tone(441.0, snd::kMixRate, snd::kMixRate));
    snd::Ref<snd::Buffer3D> side;
    ASSERT_EQ(buffer->Get3DBuffer(side), snd::kOk);
    side->SetPosition({0, 0, 10}, snd::kApplyImmediate);
    side->SetVelocity({0, 0, -100}, snd::kApplyImmediate);  // towards the listener
    buffer->Play(0, 0, snd::kPlayLooping);

    AudioTweaks::Instance().SetDistanceFactor(0.5f);
    Audio().ApplyListenerTweaks();
    device->ClearCapture();
    device->Advance(snd::kMixRate / 2);
    const double heard = sndtest::MeasuredHz(sndtest::Channel(device->Capture(), 0), 0);
    const double c = 343.3 / 0.5;
    EXPECT_NEAR(heard, 441.0 * c / (c - 100.0), 1.0);
}

// Factors come from data: the listener keeps what it is given, the device refuses what is out
// of its range and goes on with its last value.
TEST_F(ListenerTest, AFactorOutOfRangeIsKeptByTheListenerAndRefusedByTheDevice) {
    AudioListenerDirectSound3D& listener = Install();
    snd::Ref<snd::Buffer> buffer = MakeBuffer(true, 4.0f);
    ASSERT_TRUE(LoadScriptText("tweaks", "class_AudioTweaks: { __GUID: { \"SteepTweaks\" } Rolloff: { \"-3\" } }"));
    ReflectLoadedObjects(false);
    LoadedObjectList().clear();
    AudioTweaks& tweaks = AudioTweaks::Instance();
    ASSERT_EQ(tweaks.GetName(), "SteepTweaks");
    EXPECT_EQ(tweaks.GetRolloff(), -3.0f);

    Audio().ApplyListenerTweaks();
    EXPECT_EQ(listener.GetRolloffFactor(), -3.0f);
    const std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Listener.SetRolloffFactor -3 deferred = invalidparam"), log.end());
    EXPECT_NEAR(HeardGain(), 0.25, 1e-3);
}

}  // namespace
