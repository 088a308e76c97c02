// The sample level's music, bell and end in the running program: the theme is heard in the mix
// from the frame its start action runs; the forge bell rings from the hinged arm's forearm, its
// level and balance on each side as computed here from the arm's own matrices, the listener the
// device heard and the sound's distances; the last objective won (each won as its Main phase
// begins) ends the mission won. The level runs through the application's own services on a
// stopwatch of 1/30 s a frame, and the headless mixer follows the same stopwatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

#include "ai/actions/AIActionsSound.h"
#include "ai/humans/AIConversation.h"
#include "audio/AudioListenerDirectSound3D.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayable.h"
#include "audio/MusicManager.h"
#include "game/GameSession.h"
#include "ai/RegisterManager.h"
#include "models/WorldObjectModel.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveManager.h"
#include "platform/audio/AudioMath.h"
#include "platform/audio/HeadlessAudio.h"
#include "platform/math/Math.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/app/HeardSound.h"
#include "tests/support/MixSearch.h"
#include "tests/support/WavSamples.h"

namespace {

constexpr int kMixRate = 44100;
constexpr int kMusicBellFramesPerSecond = 30;
constexpr size_t kMusicBellSamplesPerFrame = kMixRate / kMusicBellFramesPerSecond;

std::string Sound(const std::string& file) {
    return std::string(ENGINE_SOURCE_DIR) + "/data/OV/Level_Cinderholt/Sounds/" + file;
}

std::vector<double> DecodedWav(const std::string& path) {
    const std::vector<int16_t> samples = testsupport::WavSamples(path);
    return std::vector<double>(samples.begin(), samples.end());
}

// The least-squares gain of `sound` in one channel of the mix from frame `at`, over `span`
// samples, the sound read from its sample `from` at `pitch` samples a frame (a sound heard from a
// moving listener is shifted in pitch): how loud the sound is there, whatever else plays.
double Gain(const std::vector<int16_t>& mix, int channel, size_t at, const std::vector<double>& sound, double from,
            double pitch, size_t span) {
    const testsupport::PitchedSums sums = testsupport::PitchedSumsAt(mix, channel, at, sound, from, pitch, span);
    return sums.power > 0 ? sums.cross / sums.power : 0.0;
}

// What one frame saw.
struct Seen {
    uint64_t mixed = 0;       // mix frames mixed when the frame ended
    bool musicStarted = false;
    bool bellRung = false;
    Vec3 forearm;             // the forearm's centre, from the arm's matrices
    Vec3 arm;                 // the arm's own position
    snd::ListenerParams listener;
    double bellGain = 1.0;    // the bell's voice volume as a gain
    double musicGain = 0.0;
};

class MusicBellTest : public AppHooksTest {
protected:
    void SetUp() override {
        AppHooksTest::SetUp();
        snd::HeadlessConfig config;
        config.callLog = false;
        config.clock = [] { return double(s_Stopwatch); };  // the level run's stopwatch
        snd::SetDeviceFactory(snd::HeadlessDeviceFactory(config, &m_Device));
        RegisterManager::Instance()->SetCampaignWon(false);
    }
    void TearDown() override {
        snd::SetDeviceFactory({});
        RegisterManager::Instance()->SetCampaignWon(false);
        AppHooksTest::TearDown();
    }

    // Runs the level for that many frames, one Seen each. With winEachObjective every objective
    // that reaches its Main phase is won there, as a player would win it.
    std::vector<Seen> Run(int frames, bool winEachObjective = false) {
        std::vector<Seen> seen;
        // The wardens' chatter would sound over the theme and the bell: it goes before play.
        const auto withoutChatter = [] { delete Named<AIConversation>("Cinderholt_Chatter_Well"); };
        RunSampleLevel(frames, [&](GameSession&) {
            if (Objective* current = ObjectiveManager::Instance().GetCurrentObjective();
                winEachObjective && current && current->GetState() == ObjectiveState_Main::Instance())
                current->SetState(ObjectiveState_Success::Instance());
            Seen frame;
            frame.mixed = m_Device ? m_Device->FramesMixed() : 0;
            if (auto* start = Named<AIAction>("Cinderholt_Music_Start")) frame.musicStarted = start->GetRunCount() > 0;
            if (AudioPlayable* music = MusicManager::Instance().GetCurrentPlayable()) frame.musicGain = snd::AttenuationGain(music->GetBufferVolume());
            auto* ring = Named<AIA_PlaySound>("Cinderholt_ForgeBell_Ring");
            if (AudioPlayable* bell = ring ? ring->GetPlayable() : nullptr) {
                frame.bellRung = bell->IsPlaying();
                frame.bellGain = snd::AttenuationGain(bell->GetBufferVolume());
            }
            if (auto* arm = Named<WorldObjectModel>("Cinderholt_HingeArm")) {
                frame.arm = arm->GetPosition();
                const RenModelInstance& instance = *arm->GetRenderInstance();
                if (instance.GetModel() && instance.GetModel()->GetBounds().size() > 2 && instance.GetMatrices().size() > 2)
                    frame.forearm = Vec3TransformCoord(instance.GetModel()->GetBounds()[2].GetCentre(),
                                                       instance.GetMatrices()[2]);
            }
            if (AudioManager* audio = AudioManager::FindInstance())
                if (auto* listener = dynamic_cast<AudioListenerDirectSound3D*>(audio->GetListener()))
                    if (snd::Listener* device = listener->GetDeviceListener()) device->GetAllParameters(frame.listener);
            seen.push_back(frame);
        }, withoutChatter);
        return seen;
    }

    snd::Ref<snd::HeadlessDevice> m_Device;
};

}  // namespace

TEST_F(MusicBellTest, TheThemeStartsWithItsActionAndTheBellRingsFromTheForearm) {
    const std::vector<Seen> seen = Run(4 * kMusicBellFramesPerSecond);
    ASSERT_TRUE(m_Device);
    ASSERT_FALSE(seen.empty());
    const std::vector<int16_t>& mix = m_Device->Capture();
    ASSERT_EQ(m_Device->CaptureStartFrame(), 0u);

    // The theme: from the frame its action ran.
    size_t started = 0;
    while (started < seen.size() && !seen[started].musicStarted) ++started;
    ASSERT_LT(started, seen.size());
    const std::vector<double> theme = HeardOgg(Sound("Music/cinderholt_theme.ogg"));
    ASSERT_GT(theme.size(), size_t(kMixRate));
    const size_t expected = size_t(seen[started].mixed);
    // Its voice starts from that frame (a streamed voice takes up to a few frames to fill), and
    // over its first second it is heard at the level its voice had.
    const auto [themeAt, themeMatch] =
        Onset(mix, theme, expected > kMusicBellSamplesPerFrame ? expected - kMusicBellSamplesPerFrame : 0, expected + 6 * kMusicBellSamplesPerFrame,
              kMixRate);
    EXPECT_GT(themeMatch, 0.0);
    EXPECT_GE(themeAt + 2, expected);
    EXPECT_LE(themeAt, expected + 4 * kMusicBellSamplesPerFrame);
    size_t settled = started;
    while (settled + 1 < seen.size() && seen[settled + 1].mixed <= themeAt + kMixRate / 2) ++settled;
    const double themeLevel = Gain(mix, 0, themeAt, theme, 0, 1.0, kMixRate);
    EXPECT_GT(themeLevel, 0.5 * seen[settled].musicGain);
    EXPECT_LT(themeLevel, 2.0 * seen[settled].musicGain);

    // The bell: found after the frame it was first heard playing.
    size_t rung = 0;
    while (rung < seen.size() && !seen[rung].bellRung) ++rung;
    ASSERT_LT(rung, seen.size());
    const std::vector<double> bell = DecodedWav(Sound("FX/forge_bell.wav"));
    ASSERT_GT(bell.size(), size_t(kMixRate / 2));
    const size_t near = size_t(seen[rung].mixed);
    const auto [bellAt, bellMatch] = Onset(mix, bell, near > 2 * kMusicBellSamplesPerFrame ? near - 2 * kMusicBellSamplesPerFrame : 0,
                                           near + 3 * kMusicBellSamplesPerFrame, kMusicBellSamplesPerFrame);
    EXPECT_GT(bellMatch, 0.5);
    // The sound's distances: 2 to 80.
    snd::Buffer3DParams source;
    source.minDistance = 2.0f;
    source.maxDistance = 80.0f;
    // Over its first quarter second, from the frame it started: the balance as the forearm's
    // place and the listener make it, and its level as their distance and the voice's volume
    // make it (loosely: the mix is busy).
    source.position = seen[rung].forearm;
    const snd::Spatial heard = snd::Spatialize(source, seen[rung].listener);
    const size_t span = 8 * kMusicBellSamplesPerFrame;
    const double left = Gain(mix, 0, bellAt, bell, 0, heard.pitch, span);
    const double right = Gain(mix, 1, bellAt, bell, 0, heard.pitch, span);
    ASSERT_GT(left, 0.0);
    EXPECT_NEAR(right / left, heard.right / heard.left, 0.1 * heard.right / heard.left);
    const double level = seen[rung].bellGain * heard.gain;
    EXPECT_GT(left, 0.6 * level * heard.left);
    EXPECT_LT(left, 1.2 * level * heard.left);
    // Not the arm's own place: the forearm stands above it.
    EXPECT_GT(seen[rung].forearm.y - seen[rung].arm.y, 0.5f);
}

TEST_F(MusicBellTest, WinningTheLastObjectiveEndsTheMissionWon) {
    const std::vector<Seen> seen = Run(20 * kMusicBellFramesPerSecond, true);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(RegisterManager::Instance()->GetCampaignWon());
}
