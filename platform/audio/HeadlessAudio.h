// The headless sound backend: a deterministic mixer into a capture, the default for tests and
// for runs without a display.
//
// The mix is 44,100 Hz stereo 16-bit, whatever format the primary buffer is given. Each playing
// voice is read at its own rate by linear interpolation (a 32.32 fixed-point step), scaled per
// side by its volume and its pan or 3-D placement (see AudioMath.h), rounded, and added to the
// others in 32 bits; the sum is saturated. A change is heard from the next frame mixed, without
// ramps. Cones are not heard.
//
// Time moves only when frames are mixed: tests call Advance; a headless run's device follows a
// clock (the program's counter, which in a run without a player is its frame clock, see
// plat::StartFrameClock) and catches up with it before every call. The capture
// keeps the newest frames up to its limit (CaptureBuffer.h); with a capture file it also streams every frame to
// a WAV file (TOLVENAR_AUDIO_CAPTURE in a headless run), finished when the device goes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioCore.h"
#include "platform/audio/CaptureBuffer.h"
#include "platform/audio/WavWriter.h"

namespace snd {

inline constexpr char kCaptureFileVariable[] = "TOLVENAR_AUDIO_CAPTURE";

struct HeadlessConfig {
    // How many buffers the device places in hardware (what a probe finds).
    uint32_t hardwareVoices = 0;
    // Frames of the mix kept in memory; older ones are dropped.
    size_t captureLimitFrames = 60 * kMixRate;
    // Also streamed to this WAV file when not empty.
    std::string captureFile;
    // Seconds of a steady clock to follow; none: only Advance mixes.
    std::function<double()> clock;
    bool callLog = true;
    // The factory refuses to make the device (kErrNoDriver).
    bool refuseDevice = false;
};

// The configuration of a headless run: the program's clock, the file TOLVENAR_AUDIO_CAPTURE
// names, nothing kept in memory, no call log.
HeadlessConfig HeadlessRunConfig();

class HeadlessVoice;

class HeadlessDevice final : public DeviceCore {
public:
    static Ref<HeadlessDevice> Create(const HeadlessConfig& config);
    ~HeadlessDevice() override;

    // Mixes the next `frames` frames into the capture.
    void Advance(uint32_t frames);
    uint64_t FramesMixed() const { return m_FramesMixed; }
    // Interleaved left and right samples of the frames kept, the first of them being frame
    // CaptureStartFrame() of the mix.
    const std::vector<int16_t>& Capture() const { return m_Capture.Samples(); }
    uint64_t CaptureStartFrame() const { return m_Capture.StartFrame(); }
    // Forgets the frames kept (the next frame mixed starts the capture).
    void ClearCapture() { m_Capture.Clear(); }
    void SetHardwareVoices(uint32_t count) { m_Config.hardwareVoices = count; }
    // The capture file could not be written (reported once).
    bool CaptureFileFailed() const { return m_Wav.Failed(); }

    // ---- Backend
    uint32_t HardwareVoiceLimit() const override { return m_Config.hardwareVoices; }
    Result MakeVoice(BufferCore& buffer, std::unique_ptr<Voice>& out) override;
    void Sync() override;

private:
    friend class HeadlessVoice;
    explicit HeadlessDevice(const HeadlessConfig& config);

    HeadlessConfig m_Config;
    std::vector<HeadlessVoice*> m_Voices;
    uint64_t m_FramesMixed = 0;
    double m_ClockStart = 0.0;
    CaptureBuffer m_Capture;
    WavWriter m_Wav;
};

// A factory making headless devices of the configuration; `made` (when given) receives each.
DeviceFactory HeadlessDeviceFactory(HeadlessConfig config, Ref<HeadlessDevice>* made = nullptr);

}  // namespace snd
