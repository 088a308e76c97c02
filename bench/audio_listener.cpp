// The frame's 3-D settings: 64 positional buffers move every frame and the listener follows the
// camera, 300 frames (10 s at 30 frames a second) per iteration.
//
//  - deferred: what the game does: every buffer's position and the listener's as deferred
//    settings, then the audio manager's ApplyListenerTweaks (the tweaks' three factors through
//    the 3-D listener, the pool's turn, and one commit).
//  - immediate, the floor: the same values set immediately on the buffers and on the device's
//    listener, with no commit.
// Both are timed in each iteration on the same device and scene; the device mixes one frame of
// sound between frames, untimed. Counter "x_floor": deferred time / immediate time (the goal is
// at most 1.2). Argument 0: the headless mixer; 1: OpenAL Soft's loopback device.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "audio/AudioListenerDirectSound3D.h"
#include "audio/AudioManager.h"
#include "audio/AudioTweaks.h"
#include "audio/TweakerManager.h"
#include "bench/SoundBenchDevices.h"

using namespace snd;

namespace {

constexpr int kBuffers = 64;
constexpr uint32_t kFramesPerIteration = 300;
constexpr uint32_t kMixPerFrame = kMixRate / 30;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The audio manager on a device of the benchmark's choosing, with 64 playing 3-D buffers.
struct Scene {
    std::function<void(uint32_t)> mix;
    std::unique_ptr<AudioListenerDirectSound3D> listener;
    std::vector<Ref<Buffer>> buffers;
    std::vector<Ref<Buffer3D>> sides;
    Ref<Listener> deviceListener;

    ~Scene() {
        listener.reset();
        sides.clear();
        buffers.clear();
        deviceListener = nullptr;
        AudioManager::DestroyInstance();
        TweakerManager::DestroyInstance();
        delete AudioTweaks::FindInstance();
        SetDeviceFactory({});
    }
};

bool Build(Scene& scene, bool openAl) {
    if (openAl) {
        Ref<OpenAlDevice> loopback;
        if (!soundbench::OpenLoopback(loopback)) return false;
        scene.mix = [loopback](uint32_t frames) { loopback->Advance(frames); };
        SetDeviceFactory([loopback](Ref<Device>& out) {
            out = loopback;
            return kOk;
        });
    } else {
        Ref<HeadlessDevice> headless = soundbench::MakeHeadless(kBuffers + 1);
        scene.mix = [headless](uint32_t frames) { headless->Advance(frames); };
        SetDeviceFactory([headless](Ref<Device>& out) {
            out = headless;
            return kOk;
        });
    }
    AudioManager& audio = AudioManager::Instance();
    if (!audio.GetPrimaryBuffer()) return false;
    scene.listener = std::make_unique<AudioListenerDirectSound3D>();
    audio.SetListener(scene.listener.get());
    scene.deviceListener = Ref<Listener>(scene.listener->GetDeviceListener());
    AudioTweaks::Instance();

    const WaveFormat format = PcmFormat(1, kMixRate);
    std::vector<int16_t> noise(kMixRate);
    uint32_t seed = 7;
    for (int16_t& v : noise) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<int16_t>(seed >> 16);
    }
    for (int i = 0; i < kBuffers; ++i) {
        BufferDesc desc;
        desc.flags = kBufCtrl3D | kBufCtrlVolume | kBufCtrlFrequency;
        desc.bufferBytes = kMixRate * 2;
        desc.format = &format;
        Ref<Buffer> buffer;
        if (audio.GetDevice()->CreateSoundBuffer(desc, buffer) != kOk) return false;
        void* p1;
        void* p2;
        uint32_t b1, b2;
        if (buffer->Lock(0, 0, &p1, &b1, &p2, &b2, kLockEntireBuffer) != kOk) return false;
        std::copy(noise.begin(), noise.end(), static_cast<int16_t*>(p1));
        buffer->Unlock(p1, b1, p2, b2);
        buffer->SetVolume(-600);
        Ref<Buffer3D> side;
        buffer->Get3DBuffer(side);
        buffer->Play(0, 0, kPlayLooping);
        scene.buffers.push_back(buffer);
        scene.sides.push_back(side);
    }
    return true;
}

Vec3 SourceAt(int index, uint32_t frame) {
    const float t = static_cast<float>(frame) / 30.0f + static_cast<float>(index);
    return {std::sin(t) * 10.0f, static_cast<float>(index % 4), std::cos(t) * 10.0f + 2.0f};
}

Vec3 ListenerAt(uint32_t frame) {
    return {static_cast<float>(frame % 100) * 0.1f, 1.7f, 0.0f};
}

void DeferredFrame(Scene& scene, uint32_t frame) {
    for (int i = 0; i < kBuffers; ++i) scene.sides[size_t(i)]->SetPosition(SourceAt(i, frame), kApplyDeferred);
    scene.listener->SetPosition(ListenerAt(frame));
    AudioManager::Instance().ApplyListenerTweaks();
}

void ImmediateFrame(Scene& scene, uint32_t frame) {
    for (int i = 0; i < kBuffers; ++i) scene.sides[size_t(i)]->SetPosition(SourceAt(i, frame), kApplyImmediate);
    const AudioTweaks& tweaks = AudioTweaks::Instance();
    Listener& listener = *scene.deviceListener;
    listener.SetPosition(ListenerAt(frame), kApplyImmediate);
    listener.SetDistanceFactor(tweaks.GetDistanceFactor(), kApplyImmediate);
    listener.SetDopplerFactor(tweaks.GetDopplerFactor(), kApplyImmediate);
    listener.SetRolloffFactor(tweaks.GetRolloff(), kApplyImmediate);
}

void BM_ListenerFrame(benchmark::State& state) {
    Scene scene;
    if (!Build(scene, state.range(0) != 0)) {
        state.SkipWithError("no sound device for the benchmark");
        return;
    }
    double deferred = 0, immediate = 0;
    for (auto _ : state) {
        double spentDeferred = 0;
        for (uint32_t frame = 0; frame < kFramesPerIteration; ++frame) {
            auto start = std::chrono::steady_clock::now();
            ImmediateFrame(scene, frame);
            immediate += Seconds(start);
            scene.mix(kMixPerFrame);
            start = std::chrono::steady_clock::now();
            DeferredFrame(scene, frame);
            spentDeferred += Seconds(start);
            scene.mix(kMixPerFrame);
        }
        deferred += spentDeferred;
        state.SetIterationTime(spentDeferred);
    }
    state.counters["x_floor"] = deferred / immediate;
    state.counters["us_per_frame"] =
        1e6 * deferred / (static_cast<double>(state.iterations()) * kFramesPerIteration);
}
BENCHMARK(BM_ListenerFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
