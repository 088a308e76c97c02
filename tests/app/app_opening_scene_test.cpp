// The sample level's opening scene through the application's own services: the first
// objective's preamble hands the view to the overlook camera, and the opening exchange that
// follows is heard in the recording of a headless run (TOLVENAR_AUDIO_CAPTURE), its lines in
// their order, the second after its delay. The script actions reach the session through the
// hooks the application installs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/AIAction.h"
#include "ai/AIEntity.h"
#include "audio/AudioManager.h"
#include "audio/StreamDataVorbisFile.h"
#include "game/ChatScript.h"
#include "game/GameSession.h"
#include "game/objects/GameTime.h"
#include "platform/audio/Audio.h"
#include "platform/audio/HeadlessAudio.h"
#include "tests/app/AppHooksSupport.h"

namespace {

const gfx::WindowHandle kWindow = reinterpret_cast<gfx::WindowHandle>(0x77);
constexpr int kMixRate = 44100;

// The run's stopwatch: each reading of the game clock moves it on by a frame at 30 frames per
// second, and the sound device follows it, so that the recording is the same on every machine.
long double g_Now = 0.0L;
long double FrameStopwatch() {
    g_Now += 1.0L / 30.0L;
    return g_Now;
}

// The samples of a 16-bit PCM WAV file's "data" chunk (the chunks walked); empty when none.
std::vector<int16_t> WavSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    std::vector<int16_t> samples;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = u32(at + 4);
        if (bytes.compare(at, 4, "data") == 0) {
            for (size_t i = at + 8; i + 1 < bytes.size() && i < at + 8 + size; i += 2)
                samples.push_back(int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1])) << 8));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

// A mono line decoded from the installation, brought to the mix rate as the mixer reads it (by
// linear interpolation).
std::vector<double> DecodedLine(const std::string& dataName) {
    StreamDataVorbisFile stream;
    if (!stream.Open(dataName) || stream.GetChannels() != 1 || stream.GetBytesPerSample() != 2) return {};
    std::vector<uint8_t> bytes(size_t(stream.GetLength()));
    stream.Read(bytes.data(), uint32_t(bytes.size()), 0, false);
    std::vector<double> own(bytes.size() / 2);
    for (size_t i = 0; i < own.size(); ++i)
        own[i] = int16_t(uint16_t(bytes[2 * i]) | uint16_t(bytes[2 * i + 1]) << 8);
    const double step = double(stream.GetFrequency()) / kMixRate;
    std::vector<double> mixed;
    for (double at = 0; at + 1 < double(own.size()); at += step) {
        const size_t i = size_t(at);
        mixed.push_back(own[i] + (own[i + 1] - own[i]) * (at - double(i)));
    }
    return mixed;
}

struct Found {
    size_t frame = 0;      // where the line starts in the mix
    double match = -1.0;  // normalised correlation there
};

// Where the opening of a line matches the left channel best: a coarse pass over every eighth
// frame with every sixth sample of the line's first 0.3 s, then every frame around the best.
Found FindLine(const std::vector<int16_t>& mix, const std::vector<double>& line) {
    const size_t span = std::min<size_t>(line.size(), kMixRate * 3 / 10);
    const size_t frames = mix.size() / 2;
    Found best;
    if (frames < span) return best;
    auto match = [&](size_t at, size_t stride) {
        double cross = 0, power = 0, linePower = 0;
        for (size_t i = 0; i < span; i += stride) {
            const double m = mix[2 * (at + i)];
            cross += m * line[i];
            power += m * m;
            linePower += line[i] * line[i];
        }
        return power > 0 && linePower > 0 ? cross / std::sqrt(power * linePower) : 0.0;
    };
    for (size_t at = 0; at + span <= frames; at += 8) {
        const double m = match(at, 6);
        if (m > best.match) best = {at, m};
    }
    const size_t from = best.frame >= 8 ? best.frame - 8 : 0;
    for (size_t at = from; at <= best.frame + 8 && at + span <= frames; ++at) {
        const double m = match(at, 1);
        if (at == from || m > best.match) best = {at, m};
    }
    return best;
}

class OpeningSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        gfx::SetSystemFactory(nullptr);
        ASSERT_TRUE(RenderDevice::Instance().CreateD3D());
        RenderDevice::Instance().SelectMode(0, 0);
        RenderDevice::Instance().CreateForWindow(kWindow);
        m_Hooks.BuildLevelList();
        m_Capture = m_Hooks.Documents() + "/opening.wav";
        setenv(snd::kCaptureFileVariable, m_Capture.c_str(), 1);
        g_Now = 0.0L;
        GameTime::SetRealTimeSource(&FrameStopwatch);
        snd::HeadlessConfig sound = snd::HeadlessRunConfig();
        sound.clock = [] { return double(g_Now); };
        snd::SetDeviceFactory(snd::HeadlessDeviceFactory(sound));
    }
    void TearDown() override {
        AudioManager::DestroyInstance();
        snd::SetDeviceFactory({});
        GameTime::SetRealTimeSource(nullptr);
        unsetenv(snd::kCaptureFileVariable);
        gfx::SetSystemFactory(nullptr);
    }
    AppGame& App() { return m_Hooks.Get(); }

    AppHooks m_Hooks;
    std::string m_Capture;
};

}  // namespace

TEST_F(OpeningSceneTest, TheOverlookHasTheViewAndTheOpeningLinesAreHeardInTheirOrder) {
    AudioManager::Instance();  // the device opens as the start-up opens it
    std::vector<std::string> owners;  // the master viewport's owner, frame by frame
    App().SetStepObserver([&](const std::string& step) {
        if (step != "Frame.Present") return;
        GameSession* session = GameSession::GetCurrent();
        Abstract* owner = session ? session->GetMasterViewportOwner() : nullptr;
        owners.push_back(owner ? owner->GetName() : "");
    });
    UnattendedRun run;
    run.framesPerLevel = 8 * 30;
    App().SetUnattendedRun(run);
    App().SetQuit(false);
    App().SetLevelName("Level_Cinderholt");
    App().RunLevel();
    App().SetStepObserver(nullptr);
    AudioManager::DestroyInstance();  // the recording is finished as the device goes

    ASSERT_FALSE(owners.empty());
    EXPECT_EQ(owners.front(), "Camera_Overlook");
    EXPECT_EQ(owners.back(), "Camera_Overlook");

    const std::vector<int16_t> mix = WavSamples(m_Capture);
    ASSERT_GT(mix.size(), size_t(2 * 6 * kMixRate)) << "a recording of at least six seconds";
    const std::vector<double> briefing = DecodedLine("OV\\Level_Cinderholt\\Sounds\\Speech\\cinderholt_briefing.ogg");
    const std::vector<double> objective = DecodedLine("OV\\Level_Cinderholt\\Sounds\\Speech\\cinderholt_objective.ogg");
    ASSERT_GT(briefing.size(), size_t(kMixRate));
    ASSERT_GT(objective.size(), size_t(kMixRate));
    const Found first = FindLine(mix, briefing);
    const Found second = FindLine(mix, objective);
    EXPECT_GT(first.match, 0.9);
    EXPECT_GT(second.match, 0.9);
    // "Order" 1 then 2: the objective line waits its 1.5 s after the two-second briefing ends.
    const double gap = (double(second.frame) - double(first.frame)) / kMixRate;
    EXPECT_GE(gap, 3.5 - 0.1);
    EXPECT_LE(gap, 3.5 + 0.3);
}

// The hooks the application installs for the script actions act on the current session.
TEST_F(OpeningSceneTest, TheScriptActionHooksReachTheSession) {
    const AIActionSessionHooks& hooks = GetAIActionSessionHooks();
    ASSERT_TRUE(hooks.setViewpoint);
    ASSERT_TRUE(hooks.startChatScript);
    hooks.setViewpoint(nullptr);  // no session: nothing happens
    EXPECT_FALSE(hooks.startChatScript(nullptr));

    App().SetSession(new GameSession);
    GameSession* session = App().GetSession();
    session->CreateMasterViewport();
    AIEntity camera;
    camera.SetName("Camera_Quarry");
    hooks.setViewpoint(&camera);
    EXPECT_EQ(session->GetMasterViewportOwner(), &camera);
    EXPECT_EQ(session->GetListenerEntity(), &camera);

    AIEntity notAScript;
    EXPECT_FALSE(hooks.startChatScript(&notAScript));
    ChatScript script;  // without lines it queues nothing
    EXPECT_TRUE(hooks.startChatScript(&script));
}
