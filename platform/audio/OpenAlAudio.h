// The OpenAL Soft backend: the sound card of a player's machine, or OpenAL Soft's loopback
// device, which renders on request without one (tests, benchmarks).
//
// Each secondary buffer gets a source of its own; a device that has no source left refuses the
// buffer, so a probe finds as many voices as the device grants. The ring the game writes is
// shadowed by small blocks: a block goes to the source's queue once the game has written it
// to its end since it last played, in ring order. The play cursor is what the source has
// played; the write cursor is the end of what is queued. A ring the game does not refill in time
// plays its old bytes again, as a hardware ring does: whenever the device is touched and less
// than a quarter of the ring is queued ahead, the next blocks are queued as they stand. A source
// that ran dry during a stall starts again at the next read.
//
// Placement: positional voices are mono sources placed by OpenAL Soft (inverse distance,
// clamped; z negated, as its axes are right-handed; the listener's rolloff on every source).
// Centred voices (not 3-D, or 3-D mode 2) are queued as stereo with direct channels, the pan
// applied to the samples as they are queued: OpenAL Soft would play an unplaced mono source at
// 0.596 of full scale per side. The Doppler shift is worked out here, as the headless mixer does
// (AudioMath.h), and given as pitch. Deferred values reach OpenAL Soft at the commit, in one
// batch. HRTF and the output limiter are off. On a mono loopback output, where a direct stereo
// source would be silent, centred voices are mixed down as ordinary stereo sources.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioCore.h"
#include "platform/audio/CaptureBuffer.h"

namespace snd {

struct OpenAlConfig {
    // Render on request (Advance) instead of playing on a sound card.
    bool loopback = false;
    uint16_t loopbackChannels = 2;  // 1 or 2
    size_t captureLimitFrames = 60 * kMixRate;
    bool callLog = true;
};

class OpenAlVoice;
struct OpenAlContext;

class OpenAlDevice final : public DeviceCore {
public:
    // kErrNoDriver, with a line saying why in `why`, when no device or context can be made.
    static Result Open(const OpenAlConfig& config, Ref<OpenAlDevice>& out, std::string* why = nullptr);
    ~OpenAlDevice() override;

    // ---- Loopback only
    // Renders the next `frames` frames into the capture.
    void Advance(uint32_t frames);
    // Interleaved samples of the frames kept, `CaptureChannels()` per frame.
    const std::vector<int16_t>& Capture() const { return m_Capture.Samples(); }
    uint16_t CaptureChannels() const { return m_Capture.Channels(); }
    void ClearCapture() { m_Capture.Clear(); }
    uint64_t FramesRendered() const { return m_FramesRendered; }

    // How many sources the device grants.
    uint32_t SourceLimit() const { return m_SourceLimit; }

    // ---- Backend
    uint32_t HardwareVoiceLimit() const override { return UINT32_MAX; }
    Result MakeVoice(BufferCore& buffer, std::unique_ptr<Voice>& out) override;
    void Sync() override;
    void BeginCommit() override;
    void EndCommit() override;
    void ListenerChanged() override;

    void MakeCurrent();

private:
    friend class OpenAlVoice;
    explicit OpenAlDevice(const OpenAlConfig& config);
    // Seconds of the device's time: frames rendered (loopback) or the steady clock.
    double Now() const;
    // A count that moves whenever the mixer may have run: frames rendered (loopback), or the
    // mixer's own clock as the last call read it (without one, a count of the calls).
    uint64_t MixClock() const;

    OpenAlConfig m_Config;
    std::unique_ptr<OpenAlContext> m_Al;
    std::vector<OpenAlVoice*> m_Voices;
    uint32_t m_SourceLimit = 0;
    uint64_t m_FramesRendered = 0;
    uint64_t m_MixClock = 0;
    double m_LastFullPoll = 0.0;
    CaptureBuffer m_Capture;
};

}  // namespace snd
