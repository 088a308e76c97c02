// The audio manager: its device start-up as the device sees it, what a refusal at each step
// leaves, the volume conversion, the effects level, the group mutes, the per-frame calls and
// the shut-down.
#include <cmath>
#include <limits>

#include "audio/AudioListenerDirectSound3D.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/Tweakers.h"
#include "render/screen/OverlayText.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/audio/SilentPlayable.h"

namespace {

using audiotest::AudioTest;

const std::vector<std::string> kStartUp = {
    "CreateDevice",
    "SetCooperativeLevel 2",
    "CreateSoundBuffer 0x11 0 -> #1",
    "Play #1 0x1",
    "SetFormat #1 1ch 44100Hz 16bit",
    "CreateSoundBuffer 0x14 16 1ch 44100Hz -> #2",
    "Get3DBuffer #2",
};

TEST_F(AudioTest, StartUpOpensTheDeviceThePrimaryBufferAndTheProbeInOrder) {
    AudioManager& audio = Audio();
    EXPECT_EQ(Log(), kStartUp);
    EXPECT_TRUE(audio.IsDeviceUp());
    EXPECT_TRUE(audio.IsEnabled());
    EXPECT_NE(audio.GetPrimaryBuffer(), nullptr);
    EXPECT_NE(audio.GetProbe3DBuffer(), nullptr);
    EXPECT_EQ(audio.GetEaxLevel(), 1);
    EXPECT_EQ(audio.GetSampleRate(), 44100);
    EXPECT_EQ(audio.GetSampleRateF(), 44100.0f);
    EXPECT_EQ(audio.GetGroupMutes(), 0u);
    // The status line: hidden, at its place, with no text for level 1.
    const OverlayText& status = audio.GetStatusText();
    EXPECT_FALSE(status.visible);
    EXPECT_EQ(status.GetText(), "");
    EXPECT_EQ((std::vector<int>{status.left, status.top, status.right, status.bottom}),
              (std::vector<int>{2, 20, 400, 80}));
    EXPECT_EQ(status.colour, 0xFFFFFFFFu);
    EXPECT_TRUE(status.IsRegistered());
    EXPECT_EQ(status.font, OverlayTextManager::Instance().DefaultFont());
}

// A refusal ends the start-up where it happens; the device stays up once it was made, and the
// status line says "SFX: No" only when the format or the probe failed before the effects level
// was set.
TEST_F(AudioTest, ARefusalAtEachStepLeavesAUsableManager) {
    struct Case {
        const char* refused;
        size_t callsMade;  // of kStartUp, the refused one included
        bool deviceUp;
        bool primary;
        bool probe3D;
        int eaxLevel;
        const char* status;
    };
    const Case cases[] = {
        {"CreateDevice", 0, false, false, false, 0, ""},
        {"SetCooperativeLevel", 2, true, false, false, 0, ""},
        {"CreateSoundBuffer", 3, true, false, false, 0, ""},
        {"Play", 4, true, true, false, 0, ""},
        {"SetFormat", 5, true, true, false, 0, "SFX: No"},
        {"CreateSoundBuffer#2", 6, true, true, false, 0, "SFX: No"},
        {"Get3DBuffer", 7, true, true, false, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        const std::string refused = c.refused;
        config.refuseDevice = refused == "CreateDevice";
        refusals.clear();
        if (refused == "CreateSoundBuffer#2") {
            config.hardwareVoices = 0;  // the probe's hardware buffer is refused
        } else {
            config.hardwareVoices = 1;
            if (!config.refuseDevice) refusals.push_back(refused);
        }
        device = nullptr;
        AudioManager& audio = Audio();
        EXPECT_EQ(audio.IsDeviceUp(), c.deviceUp);
        EXPECT_EQ(audio.IsEnabled(), c.deviceUp);
        EXPECT_EQ(audio.GetPrimaryBuffer() != nullptr, c.primary);
        EXPECT_EQ(audio.GetProbe3DBuffer() != nullptr, c.probe3D);
        EXPECT_EQ(audio.GetEaxLevel(), c.eaxLevel);
        EXPECT_EQ(audio.GetStatusText().GetText(), c.status);
        if (device) {
            const std::vector<std::string> log = Log();
            ASSERT_EQ(log.size(), c.callsMade);
            for (size_t i = 0; i + 1 < c.callsMade; ++i) EXPECT_EQ(log[i], kStartUp[i]);
        }
        // Usable whatever was reached: a frame, the listener's commit and the shut-down.
        audio.Update();
        audio.SetEffectsMuted(true);
        audio.StopAllSounds();
        AudioManager::DestroyInstance();
    }
}

TEST(VolumeToMillibels, ConvertsLinearVolumesToHundredthsOfADecibel) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double volume;
        int32_t hundredths;
    } cases[] = {
        {0.0, -10000}, {-0.5, -10000}, {1.0, 0}, {2.0, 0}, {0.1, -2000}, {0.5, -602}, {0.25, -1204},
        {0.00001, -10000}, {1e-9, -10000}, {4.9e-324, -10000},  // under the device's silence
        {std::nan(""), -10000}, {inf, 0}, {-inf, -10000},
    };
    for (const auto& c : cases) EXPECT_EQ(VolumeToMillibels(c.volume), c.hundredths) << c.volume;
}

TEST_F(AudioTest, ABufferGivenTheConversionPlaysAtThatShareOfFullScale) {
    Audio();
    snd::Ref<snd::Buffer> buffer = MakeBuffer(false);
    ASSERT_EQ(buffer->SetVolume(VolumeToMillibels(0.25)), snd::kOk);
    EXPECT_NEAR(HeardSample(), audiotest::kLevel * std::pow(10.0, -1204.0 / 2000.0), 1.0);
}

TEST_F(AudioTest, TheEffectsLevelRefusesThreeAndWritesTheStatusForNone) {
    AudioManager& audio = Audio();
    EXPECT_EQ(audio.SetEaxLevel(3), 1);
    EXPECT_EQ(audio.GetEaxLevel(), 1);
    EXPECT_EQ(audio.GetStatusText().GetText(), "");
    EXPECT_EQ(audio.SetEaxLevel(0), 0);
    EXPECT_EQ(audio.GetEaxLevel(), 0);
    EXPECT_EQ(audio.GetStatusText().GetText(), "SFX: No");
    EXPECT_FALSE(audio.GetStatusText().visible);
}

TEST_F(AudioTest, GroupMutesSetTheirBitsAndTellThePoolInOrder) {
    AudioManager& audio = Audio();
    plat::CallLog pool;
    APPooledStreamingManager::Instance().RecordCalls(&pool);

    audio.SetEffectsMuted(true);
    EXPECT_EQ(audio.GetGroupMutes(), 0x5u);
    EXPECT_EQ(pool.Entries(), (std::vector<std::string>{"SetGroupMuted 0 1", "SetGroupMuted 2 1"}));
    pool.Clear();
    audio.SetMusicMuted(true);
    EXPECT_EQ(audio.GetGroupMutes(), 0x7u);
    audio.SetMusicMuted(false);
    EXPECT_EQ(audio.GetGroupMutes(), 0x5u);
    EXPECT_EQ(pool.Entries(), (std::vector<std::string>{"SetGroupMuted 1 1", "SetGroupMuted 1 0"}));
    pool.Clear();
    // Every bit is set again, in kind order, whatever it was.
    audio.ApplyGroupMutes(0x2u);
    EXPECT_EQ(audio.GetGroupMutes(), 0x2u);
    EXPECT_TRUE(audio.IsGroupMuted(AudioManager::kGroupMusic));
    EXPECT_FALSE(audio.IsGroupMuted(AudioManager::kGroupEffects));
    EXPECT_EQ(pool.Entries(),
              (std::vector<std::string>{"SetGroupMuted 0 0", "SetGroupMuted 1 1", "SetGroupMuted 2 0"}));
    APPooledStreamingManager::Instance().RecordCalls(nullptr);
    // The pool outlives the audio manager: later tests would hear no music.
    audio.ApplyGroupMutes(0u);
}

TEST_F(AudioTest, TheFrameRunsThePlayableManagersAndThenThePool) {
    AudioManager& audio = Audio();
    AudioPlayableManager::Instance();  // registers itself
    ASSERT_EQ(audio.GetManagers().size(), 1u);
    plat::CallLog pool;
    APPooledStreamingManager::Instance().RecordCalls(&pool);
    audio.Update();
    audio.PooledStreamingCall(2);
    audio.FlushStreams();
    EXPECT_EQ(pool.Entries(), (std::vector<std::string>{"Update", "SetQuality 2", "StopAll"}));
    APPooledStreamingManager::Instance().RecordCalls(nullptr);
}

// With the sound-enabled setting off the frame and the session's quality call do nothing.
TEST_F(AudioTest, WithSoundDisabledTheFrameAndTheQualityCallDoNothing) {
    answers.soundEnabled = false;
    AudioManager& audio = Audio();
    EXPECT_TRUE(audio.IsDeviceUp());
    EXPECT_FALSE(audio.IsEnabled());
    plat::CallLog pool;
    APPooledStreamingManager::Instance().RecordCalls(&pool);
    audio.Update();
    audio.PooledStreamingCall(2);
    EXPECT_TRUE(pool.Entries().empty());
    EXPECT_EQ(APPooledStreamingManager::Instance().GetQuality(), 0);
    APPooledStreamingManager::Instance().RecordCalls(nullptr);
}

// A playable that tells the device's log when it goes, and may take another with it.
class LoggedPlayable : public SilentPlayable {
public:
    LoggedPlayable(plat::CallLog& log, std::string name)
        : SilentPlayable(1, 1, 0), m_Log(log), m_Name(std::move(name)) {
        frequency = 44100;
        lengthSamples = -1;
    }
    ~LoggedPlayable() override {
        m_Log.Add("delete " + m_Name);
        delete m_Takes;
    }

    AudioPlayable* m_Takes = nullptr;

private:
    plat::CallLog& m_Log;
    std::string m_Name;
};

class LoggedTweaker : public TweakerBase {
public:
    explicit LoggedTweaker(plat::CallLog& log) : TweakerBase("Logged"), m_Log(log) {}
    ~LoggedTweaker() override { m_Log.Add("delete tweaker"); }

private:
    plat::CallLog& m_Log;
};

// Playables first to last (one deleting another on its way), the tweakers, the pool, the
// device's interfaces, then the playable manager; a later instance starts afresh.
TEST_F(AudioTest, ShutDownGoesInOrderAndALaterInstanceStartsClean) {
    AudioManager& audio = Audio();
    plat::CallLog& log = device->Log();
    AudioPlayableManager::Instance();
    auto* first = new LoggedPlayable(log, "first");
    new LoggedPlayable(log, "second");
    first->m_Takes = new LoggedPlayable(log, "third");
    ASSERT_EQ(audio.GetPlayables().size(), 3u);
    TweakerManager::Instance().Register(std::make_unique<LoggedTweaker>(log));
    APPooledStreamingManager::Instance();
    audio.SetEffectsMuted(true);
    ClearLog();

    const int voices = APPooledStreamingManager::Instance().GetVoiceCount(APPooledStreamingManager::kVoiceMono) +
                       APPooledStreamingManager::Instance().GetVoiceCount(APPooledStreamingManager::kVoicePositional) +
                       APPooledStreamingManager::Instance().GetVoiceCount(APPooledStreamingManager::kVoiceStereo);
    AudioManager::DestroyInstance();
    // The pool's voices (made after the primary and probe buffers) go before the probe.
    std::vector<std::string> expected = {"delete first", "delete third", "delete second", "delete tweaker"};
    for (int i = 0; i < voices; ++i) expected.push_back("Release #" + std::to_string(3 + i));
    expected.push_back("Release #2");
    expected.push_back("Release #1");
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(APPooledStreamingManager::FindInstance(), nullptr);
    EXPECT_EQ(AudioPlayableManager::FindInstance(), nullptr);
    EXPECT_EQ(AudioManager::FindInstance(), nullptr);
    EXPECT_EQ(TweakerManager::Instance().GetTweakerCount(), 0u);

    const snd::Ref<snd::HeadlessDevice> old = device;
    AudioManager& again = Audio();
    EXPECT_NE(device, old);
    EXPECT_TRUE(again.GetPlayables().empty());
    EXPECT_EQ(again.GetGroupMutes(), 0u);
    EXPECT_EQ(again.GetListener(), nullptr);
    EXPECT_EQ(Log(), kStartUp);
}

TEST_F(AudioTest, UnregisteringAPlayableStopsItInEveryManager) {
    AudioManager& audio = Audio();
    AudioPlayableManager& playables = AudioPlayableManager::Instance();
    auto* playable = new LoggedPlayable(device->Log(), "played");
    ASSERT_EQ(playables.Play(playable, 0x09, nullptr, 0), 0);
    EXPECT_TRUE(playables.IsSounding(playable));
    audio.UnregisterPlayable(playable);
    EXPECT_FALSE(playables.IsSounding(playable));
    EXPECT_TRUE(audio.GetPlayables().empty());
    delete playable;
}

}  // namespace
