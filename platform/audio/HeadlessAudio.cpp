/*
 * A software mixer that plays buffers into memory, and into a WAV file if one is named, without a
 * sound device. Time moves only in Advance: a caller may run it directly, or Sync runs it to catch
 * up with the configured clock. Advance has each registered voice add its frames to 32-bit sums,
 * clips them to 16 bits, then hands them to the capture and the file. Voices enter and leave the
 * device's list in their constructor and destructor, and keep gains and step ready from the last
 * ParamsChanged.
 */
#include "platform/audio/HeadlessAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/audio/AudioMath.h"
#include "platform/os/Os.h"

namespace snd {

namespace {

constexpr uint64_t kOne = 1ull << 32;         // one frame in 32.32
constexpr uint32_t kChunkFrames = 1024;       // frames mixed at a time
constexpr double kLongestCatchUp = 60.0;      // seconds a run mixes at once; a longer stall is skipped

double SteadySeconds() {
    return static_cast<double>(plat::QueryCounter()) / static_cast<double>(plat::CounterFrequency());
}

int16_t Saturate(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

// Settings for a real run rather than a test: a capture limit of 0 keeps no samples in memory, and
// the clock lets Sync drive the mix. A file is written only when the environment variable is set
// and not empty.
HeadlessConfig HeadlessRunConfig() {
    HeadlessConfig config;
    config.captureLimitFrames = 0;
    config.clock = SteadySeconds;
    config.callLog = false;
    if (const char* file = std::getenv(kCaptureFileVariable); file && *file) config.captureFile = file;
    return config;
}

// ---- Voice ---------------------------------------------------------------------------------------

class HeadlessVoice final : public Voice {
public:
    HeadlessVoice(HeadlessDevice& device, BufferCore& buffer) : m_Device(device), m_Buffer(buffer) {
        m_Device.m_Voices.push_back(this);
        ParamsChanged();
    }
    // Advance walks raw pointers, so a voice has to leave the list before it is gone.
    ~HeadlessVoice() override {
        auto& voices = m_Device.m_Voices;
        voices.erase(std::remove(voices.begin(), voices.end(), this), voices.end());
    }

    // The cursor is left alone, so play resumes where Stop left it. On a voice already playing,
    // this changes just the looping flag.
    void Play(bool looping) override {
        m_Playing = true;
        m_Looping = looping;
    }
    void Stop() override { m_Playing = false; }
    bool IsPlaying() override { return m_Playing; }
    uint32_t PlayFrame() override { return static_cast<uint32_t>(m_Position >> 32); }
    // The mixer reads the ring as it plays: the frame at the cursor is the first one not heard.
    uint32_t WriteFrame() override { return PlayFrame(); }
    // A frame at or past the end wraps, so 1000 in a 1000-frame buffer means 0. Any fraction of a
    // frame is dropped.
    void SetPlayFrame(uint32_t frame) override { m_Position = static_cast<uint64_t>(frame % m_Buffer.Frames()) << 32; }
    // Nothing to refresh: the mixer reads the buffer's own samples when it mixes.
    void Written(uint32_t, uint32_t) override {}

    // Folds volume, placement and rate into two 16.16 gains and a 32.32 step, so mixing needs no
    // floating point. Pan has no effect on a 3-D buffer. The factors are at most 1, so a gain is
    // at most 65536, which the 32-bit products in RunKind rely on.
    void ParamsChanged() override {
        const double volume = AttenuationGain(m_Buffer.Volume());
        double left = 1.0, right = 1.0, pitch = 1.0;
        if (m_Buffer.Is3D()) {
            const Spatial s = Spatialize(m_Buffer.Heard3D(), m_Buffer.HeardListener());
            left = s.gain * s.left;
            right = s.gain * s.right;
            pitch = s.pitch;
        } else {
            PanGains(m_Buffer.Pan(), left, right);
        }
        m_GainLeft = static_cast<int32_t>(std::lround(volume * left * 65536.0));
        m_GainRight = static_cast<int32_t>(std::lround(volume * right * 65536.0));
        // Source frames to move per output frame: 22050 Hz at pitch 1 gives 0.5, stored as 2^31.
        m_Step = static_cast<uint64_t>(std::llround(m_Buffer.Rate() * pitch / kMixRate * static_cast<double>(kOne)));
        // MixInto divides by the step, and a step of 0 would leave the cursor standing still.
        if (m_Step == 0) m_Step = 1;
    }

    // Adds `frames` frames of this voice to the interleaved sums.
    void MixInto(int32_t* sums, uint32_t frames) {
        const uint64_t count = m_Buffer.Frames();
        const uint64_t end = count << 32;
        const uint64_t lastWhole = (count - 1) << 32;  // from here the next frame is past the end
        uint32_t done = 0;
        while (done < frames && m_Playing) {
            if (m_Position < lastWhole) {
                // Rounds up to the number of steps that start before the last frame. With 4 frames
                // and a step of 1.0 from 0, that is 3 (frames 0, 1, 2), and frame 3 goes to
                // MixOne. Each of these has a following frame to interpolate with.
                const uint64_t inside = (lastWhole - m_Position + m_Step - 1) / m_Step;
                const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(inside, frames - done));
                Run(sums + 2 * done, run);
                done += run;
            } else {
                // The last frame interpolates towards the first (looping) or holds.
                MixOne(sums + 2 * done, count - 1, m_Looping ? 0 : count - 1);
                m_Position += m_Step;
                ++done;
            }
            // The cursor never rests on or past the end.
            if (m_Position >= end) {
                if (m_Looping) {
                    // A remainder rather than one subtraction, because a step can be longer than a
                    // very short buffer. The fraction survives, so the loop keeps its timing.
                    m_Position %= end;
                } else {
                    // Played to its end: stopped, back at the start.
                    m_Playing = false;
                    m_Position = 0;
                }
            }
        }
    }

private:
    template <bool Stereo, bool Whole>
    void RunKind(int32_t* sums, uint32_t run) {
        const int16_t* s = m_Buffer.Samples();
        const int32_t gl = m_GainLeft, gr = m_GainRight;
        uint64_t pos = m_Position;
        const uint64_t step = m_Step;
        // At full gain -32768 * 65536 is exactly the lowest int32_t, and the largest positive
        // product still has room for the rounding half.
        if constexpr (Whole) {
            // The rate is the mix's: no interpolation.
            const size_t first = static_cast<size_t>(pos >> 32);
            for (uint32_t i = 0; i < run; ++i) {
                if constexpr (Stereo) {
                    sums[2 * i] += (s[2 * (first + i)] * gl + 0x8000) >> 16;
                    sums[2 * i + 1] += (s[2 * (first + i) + 1] * gr + 0x8000) >> 16;
                } else {
                    const int32_t v = s[first + i];
                    sums[2 * i] += (v * gl + 0x8000) >> 16;
                    sums[2 * i + 1] += (v * gr + 0x8000) >> 16;
                }
            }
            pos += static_cast<uint64_t>(run) << 32;
        } else {
            for (uint32_t i = 0; i < run; ++i, pos += step) {
                const size_t at = static_cast<size_t>(pos >> 32);
                // The top 16 bits of the fraction weight the next frame. Samples 100 and 200 at
                // fraction 0x8000 give 150 in 16.16; times a 16.16 gain that needs 64 bits and a
                // shift by 32.
                const int64_t frac = static_cast<int64_t>((pos >> 16) & 0xFFFF);
                if constexpr (Stereo) {
                    const int64_t l = s[2 * at] * 65536ll + (s[2 * at + 2] - s[2 * at]) * frac;
                    const int64_t r = s[2 * at + 1] * 65536ll + (s[2 * at + 3] - s[2 * at + 1]) * frac;
                    sums[2 * i] += static_cast<int32_t>((l * gl + (1ll << 31)) >> 32);
                    sums[2 * i + 1] += static_cast<int32_t>((r * gr + (1ll << 31)) >> 32);
                } else {
                    const int64_t v = s[at] * 65536ll + (s[at + 1] - s[at]) * frac;
                    sums[2 * i] += static_cast<int32_t>((v * gl + (1ll << 31)) >> 32);
                    sums[2 * i + 1] += static_cast<int32_t>((v * gr + (1ll << 31)) >> 32);
                }
            }
        }
        m_Position = pos;
    }

    // Frames whose next frame is inside the buffer.
    void Run(int32_t* sums, uint32_t run) {
        const bool stereo = m_Buffer.Channels() == 2;
        // Both conditions are needed: after playing at another rate, the cursor can rest between
        // frames even though the step is one frame again.
        const bool whole = m_Step == kOne && (m_Position & 0xFFFFFFFFull) == 0;
        if (stereo) whole ? RunKind<true, true>(sums, run) : RunKind<true, false>(sums, run);
        else whole ? RunKind<false, true>(sums, run) : RunKind<false, false>(sums, run);
    }

    // Mixes one frame with its neighbour named by the caller, since the one after the last lies
    // outside the buffer. Passing the same frame twice holds its value. A mono buffer feeds both
    // sides from its one channel.
    void MixOne(int32_t* sums, uint64_t at, uint64_t next) {
        const int16_t* s = m_Buffer.Samples();
        const int64_t frac = static_cast<int64_t>((m_Position >> 16) & 0xFFFF);
        const int channels = static_cast<int>(m_Buffer.Channels());
        for (int c = 0; c < 2; ++c) {
            const int from = channels == 2 ? c : 0;
            const int64_t a = s[at * channels + from], b = s[next * channels + from];
            const int64_t v = a * 65536 + (b - a) * frac;
            sums[c] += static_cast<int32_t>((v * (c == 0 ? m_GainLeft : m_GainRight) + (1ll << 31)) >> 32);
        }
    }

    HeadlessDevice& m_Device;
    BufferCore& m_Buffer;
    bool m_Playing = false;
    bool m_Looping = false;
    uint64_t m_Position = 0;  // frames, 32.32
    uint64_t m_Step = kOne;
    int32_t m_GainLeft = 65536;  // 16.16
    int32_t m_GainRight = 65536;
};

// ---- Device --------------------------------------------------------------------------------------

HeadlessDevice::HeadlessDevice(const HeadlessConfig& config)
    : m_Config(config), m_Capture(2, config.captureLimitFrames) {
    // Has to come before the first Log, which drops entries while logging is off.
    EnableCallLog(config.callLog);
    Link().Log("CreateDevice");
    if (m_Config.clock) m_ClockStart = m_Config.clock();
    if (!m_Config.captureFile.empty()) m_Wav.Open(m_Config.captureFile, 2, kMixRate);
}

Ref<HeadlessDevice> HeadlessDevice::Create(const HeadlessConfig& config) {
    return Ref<HeadlessDevice>(new HeadlessDevice(config));
}

HeadlessDevice::~HeadlessDevice() {
    // A run's capture covers it to the end.
    Sync();
    // Detached voices erase themselves from m_Voices, so the list must still exist here.
    DetachAll();
    m_Wav.Close();
}

Result HeadlessDevice::MakeVoice(BufferCore& buffer, std::unique_ptr<Voice>& out) {
    out = std::make_unique<HeadlessVoice>(*this, buffer);
    return kOk;
}

// The target comes from the whole time since the start, not from the time since the last call, so
// rounding does not add up. At 0.5 s the target is 22050 frames; with 22000 mixed, 50 are due.
// Without a clock this does nothing.
void HeadlessDevice::Sync() {
    if (!m_Config.clock) return;
    const double elapsed = m_Config.clock() - m_ClockStart;
    if (!(elapsed > 0.0)) return;
    const uint64_t target = static_cast<uint64_t>(elapsed * kMixRate);
    if (target <= m_FramesMixed) return;
    uint64_t behind = target - m_FramesMixed;
    const uint64_t longest = static_cast<uint64_t>(kLongestCatchUp * kMixRate);
    // Moving the start forward forgets the skipped time for good. When 100 s behind, the start
    // moves 40 s and 60 s are mixed; otherwise the next call would find the same 40 s still due.
    if (behind > longest) {
        // A stall longer than a minute (a debugger, a suspended process) is not mixed frame by frame.
        m_ClockStart += static_cast<double>(behind - longest) / kMixRate;
        behind = longest;
    }
    while (behind > 0) {
        const uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>(behind, 1u << 20));
        Advance(frames);
        behind -= frames;
    }
}

void HeadlessDevice::Advance(uint32_t frames) {
    int32_t sums[2 * kChunkFrames];
    int16_t out[2 * kChunkFrames];
    while (frames > 0) {
        const uint32_t chunk = std::min(frames, kChunkFrames);
        // Voices add to the sums, so each chunk starts from silence.
        std::fill(sums, sums + 2 * chunk, 0);
        // A voice that stops while mixing stays in the list; none is added or removed here.
        for (HeadlessVoice* voice : m_Voices) voice->MixInto(sums, chunk);
        // Clipping waits until all voices are in: 30000 + 30000 - 30000 comes out as 30000, while
        // clipping after the second voice would give 2767.
        for (uint32_t i = 0; i < 2 * chunk; ++i) out[i] = Saturate(sums[i]);
        m_Capture.Append(out, chunk);
        m_Wav.Write(out, chunk);
        // Frames advanced directly count too, so a later Sync mixes just the remainder.
        m_FramesMixed += chunk;
        frames -= chunk;
    }
}

// The factory keeps its own copy of the config and makes a new device on each call. `made` may be
// null; otherwise it must outlive the factory's use, and it receives the latest device. A
// configured refusal returns before either output is touched.
DeviceFactory HeadlessDeviceFactory(HeadlessConfig config, Ref<HeadlessDevice>* made) {
    return [config = std::move(config), made](Ref<Device>& out) -> Result {
        if (config.refuseDevice) return kErrNoDriver;
        Ref<HeadlessDevice> device = HeadlessDevice::Create(config);
        if (made) *made = device;
        out = device;
        return kOk;
    };
}

}  // namespace snd
