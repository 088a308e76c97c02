// Tests that play music through the audio manager at 30 frames a second on a stopwatch that only
// the test moves: two tracks of constant levels of their own sign and size in the music folder,
// so the sample every frame should give follows from the fade levels alone.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "HeadlessAudioTest.h"
#include "audio/AudioManager.h"
#include "audio/AudioTweaks.h"
#include "audio/MusicManager.h"
#include "audio/TweakerManager.h"
#include "core/Timer.h"
#include "platform/os/Os.h"

namespace sound_test {

constexpr uint32_t kFrame = 1470;  // a 30th of a second at 44,100 Hz
constexpr int16_t kLevelA = 16000;
constexpr int16_t kLevelB = -6000;

inline int64_t g_Counter = 0;
inline int64_t g_Start = 0;
inline int64_t TestCounter() {
    return g_Counter;
}

// The level heard at that linear gain through the device's volume.
inline double Heard(int level, double gain) {
    return level * std::pow(10.0, VolumeToMillibels(gain) / 2000.0);
}

class HeadlessMusicTest : public HeadlessAudioTest {
protected:
    // The stopwatch goes on from the program's counter (the voice pool reads the same counter as
    // real time) and then moves only when a frame does. Tracks in the music folder play in the
    // music group; loud enough to be heard over the mixer's rounding at every level looked at.
    void StartMusic(std::function<float()> musicVolume) {
        AudioManager::DestroyInstance();
        MusicManager::DestroyInstance();
        g_Start = g_Counter = plat::QueryCounter();
        Timer::SetCounterSource(&TestCounter);
        AudioHost host;
        host.musicVolume = std::move(musicVolume);
        host.audioQuality = [] { return 1; };
        SetAudioHost(host);
        StartAudio();
        trackA = Track("ThemeA", kLevelA);
        trackB = Track("ThemeB", kLevelB);
    }
    void TearDown() override {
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

    ResourceSound* Track(const std::string& name, int16_t level) {
        Write("Sounds\\Music\\" + name + ".wav", Wave(Level(8 * 44100, level)));
        return MakeResource(name, {{"Filename", "Sounds\\Music\\" + name + ".wav"}, {"Default Volume", "1"}});
    }
    static MusicManager& Music() { return MusicManager::Instance(); }
    static double CountsPerFrame() { return Timer::GetCounterFrequency() / 30.0; }

    // One frame: the stopwatch moves on a 30th of a second, the music and the audio update, the
    // listener commits and the frame is mixed.
    void Frame() {
        ++frames;
        g_Counter = g_Start + int64_t(std::llround(double(frames) * CountsPerFrame()));
        Music().Update();
        AudioManager::Instance().Update();
        listener->Commit();
        device->Advance(kFrame);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // The left channel of the last frame mixed.
    int16_t Last() const {
        return device->Capture().empty() ? 0 : device->Capture()[device->Capture().size() - 2];
    }

    int64_t frames = 0;
    ResourceSound* trackA = nullptr;
    ResourceSound* trackB = nullptr;
};

}  // namespace sound_test
