// Helpers of the audio tests: a headless sound device the audio manager opens (with its call log
// and capture, a hardware voice for the probe, refusals injected before the manager's first
// call), the audio host's hooks answered by the test, and 3-D test buffers read back through
// the capture.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "audio/APPooledStreamingManager.h"
#include "audio/AudioHost.h"
#include "audio/AudioManager.h"
#include "audio/AudioTweaks.h"
#include "audio/TweakerManager.h"
#include "core/ObjectRegistry.h"
#include "game/objects/PackageManager.h"
#include "platform/audio/HeadlessAudio.h"

namespace audiotest {

// A mono constant at the mix's rate: heard at full scale it gives this value on both sides.
inline constexpr int16_t kLevel = 16000;
inline constexpr uint32_t kRingFrames = 4410;
// Frames mixed to hear a change (a change is heard from the next frame mixed).
inline constexpr uint32_t kListen = 441;

// What the audio host's hooks answer in a test.
struct HostAnswers {
    bool soundEnabled = true;
    int tweakerMenus = 0;
    std::set<int> pressed;  // keys pressed this frame
    float rumbleVolume = -1.0f;
    float bugRumbleMaxDistance = -1.0f;
    float bugRumbleCutoffDistance = -1.0f;
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        AudioHost host;
        host.soundEnabled = [this] { return answers.soundEnabled; };
        host.tweakerMenus = [this] { return answers.tweakerMenus; };
        host.keyPressed = [this](int key) { return answers.pressed.count(key) != 0; };
        host.rumbleVolume = [this] { return answers.rumbleVolume; };
        host.setRumbleVolume = [this](float v) { answers.rumbleVolume = v; };
        host.bugRumbleMaxDistance = [this] { return answers.bugRumbleMaxDistance; };
        host.setBugRumbleMaxDistance = [this](float v) { answers.bugRumbleMaxDistance = v; };
        host.bugRumbleCutoffDistance = [this] { return answers.bugRumbleCutoffDistance; };
        host.setBugRumbleCutoffDistance = [this](float v) { answers.bugRumbleCutoffDistance = v; };
        SetAudioHost(host);
        snd::SetDeviceFactory([this](snd::Ref<snd::Device>& out) {
            if (config.refuseDevice) return snd::kErrNoDriver;
            device = snd::HeadlessDevice::Create(config);
            device->EnableCallLog();
            for (const std::string& call : refusals) device->RefuseCall(call);
            out = device;
            return snd::kOk;
        });
        config.hardwareVoices = 1;  // the probe buffer is a hardware one
    }
    void TearDown() override {
        AudioManager::DestroyInstance();
        TweakerManager::DestroyInstance();
        delete AudioTweaks::FindInstance();
        PackageManager::DestroyInstance();
        snd::SetDeviceFactory({});
        SetAudioHost(AudioHost());
        device = nullptr;
    }

    // The manager, opening the device as configured.
    AudioManager& Audio() { return AudioManager::Instance(); }

    std::vector<std::string> Log() const { return device ? device->Log().Entries() : std::vector<std::string>{}; }
    void ClearLog() {
        if (device) device->Log().Clear();
    }

    // A looping mono buffer of kLevel, 3-D (at `distance` ahead, minimum distance 1) or not.
    snd::Ref<snd::Buffer> MakeBuffer(bool positional, float distance = 1.0f) {
        const snd::WaveFormat format = snd::PcmFormat(1, snd::kMixRate);
        snd::BufferDesc desc;
        desc.flags = snd::kBufCtrlVolume | snd::kBufCtrlFrequency | (positional ? snd::kBufCtrl3D : 0u);
        desc.bufferBytes = kRingFrames * 2;
        desc.format = &format;
        snd::Ref<snd::Buffer> buffer;
        EXPECT_EQ(device->CreateSoundBuffer(desc, buffer), snd::kOk);
        Fill(*buffer, std::vector<int16_t>(kRingFrames, kLevel));
        if (positional) {
            snd::Ref<snd::Buffer3D> side;
            EXPECT_EQ(buffer->Get3DBuffer(side), snd::kOk);
            side->SetPosition({0, 0, distance}, snd::kApplyImmediate);
            side->SetMinDistance(1.0f, snd::kApplyImmediate);
        }
        EXPECT_EQ(buffer->Play(0, 0, snd::kPlayLooping), snd::kOk);
        return buffer;
    }

    static void Fill(snd::Buffer& buffer, const std::vector<int16_t>& samples) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t b1 = 0, b2 = 0;
        ASSERT_EQ(buffer.Lock(0, 0, &p1, &b1, &p2, &b2, snd::kLockEntireBuffer), snd::kOk);
        std::memcpy(p1, samples.data(), std::min<size_t>(b1, samples.size() * 2));
        ASSERT_EQ(buffer.Unlock(p1, b1, p2, b2), snd::kOk);
    }

    // Mixes kListen frames and answers the gain of the last one (left side) against kLevel.
    double HeardGain() {
        device->Advance(kListen);
        const std::vector<int16_t>& capture = device->Capture();
        return capture.empty() ? 0.0 : capture[capture.size() - 2] / double(kLevel);
    }
    // The last frame's left sample.
    int16_t HeardSample() {
        device->Advance(kListen);
        const std::vector<int16_t>& capture = device->Capture();
        return capture.empty() ? 0 : capture[capture.size() - 2];
    }

    snd::HeadlessConfig config;
    std::vector<std::string> refusals;  // calls refused once, from the device's start
    snd::Ref<snd::HeadlessDevice> device;
    HostAnswers answers;
};

}  // namespace audiotest
