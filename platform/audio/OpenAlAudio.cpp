#include "platform/audio/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>

#include "platform/audio/AudioMath.h"
#include "platform/audio/CaptureBuffer.h"
#include "platform/os/Os.h"

namespace snd {

namespace {

// The ring's shadow blocks: at least eight to a ring, of 1024 to 4096 frames. OpenAL Soft 1.19
// walks a source's whole queue for every buffer queued, and a ring stays queued nearly to its
// end: in blocks of 1024 frames, each block of a second's ring walked 43 buffers.
constexpr uint32_t kMinBlockFrames = 1024;
constexpr uint32_t kMaxBlockFrames = 4096;
constexpr uint32_t kMinBlocksPerRing = 8;

uint32_t ShadowBlockFrames(uint32_t ringFrames) {
    uint32_t block = kMinBlockFrames;
    while (block < kMaxBlockFrames && uint64_t{block} * 2 * kMinBlocksPerRing <= ringFrames) block *= 2;
    return block;
}

constexpr uint32_t kRenderChunkFrames = 1024;
constexpr double kFullPollSeconds = 0.01;  // every voice is looked at this often
// Sources asked of the device; OpenAL Soft shares its total between the two kinds.
constexpr ALCint kMonoSources = 128;
constexpr ALCint kStereoSources = 128;

}  // namespace

struct OpenAlContext {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    LPALDEFERUPDATESSOFT defer = nullptr;
    LPALPROCESSUPDATESSOFT process = nullptr;
    LPALCGETINTEGER64VSOFT clock = nullptr;
    // A source's play offset as the source-latency extension reads it: the buffers played
    // before the current one are summed, where the plain AL_SAMPLE_OFFSET of OpenAL Soft 1.19
    // walks the whole queue (a second of blocks per voice), every voice, every frame.
    LPALGETSOURCEI64VSOFT sourceOffset = nullptr;
    bool directChannels = false;

    ~OpenAlContext() {
        if (context) {
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

// ---- Voice ---------------------------------------------------------------------------------------

class OpenAlVoice final : public Voice {
public:
    OpenAlVoice(OpenAlDevice& device, BufferCore& buffer, ALuint source)
        : m_Device(device), m_Buffer(buffer), m_Source(source),
          m_BlockFrames(ShadowBlockFrames(buffer.Frames())),
          m_Ready((buffer.Frames() + m_BlockFrames - 1) / m_BlockFrames, true) {
        m_Device.m_Voices.push_back(this);
        ParamsChanged();
    }

    ~OpenAlVoice() override {
        m_Device.MakeCurrent();
        alSourceStop(m_Source);
        alSourcei(m_Source, AL_BUFFER, 0);
        for (const Queued& q : m_Queue) m_Pool.push_back(q.buffer);
        if (!m_Pool.empty()) alDeleteBuffers(static_cast<ALsizei>(m_Pool.size()), m_Pool.data());
        alDeleteSources(1, &m_Source);
        auto& voices = m_Device.m_Voices;
        voices.erase(std::remove(voices.begin(), voices.end(), this), voices.end());
    }

    void Play(bool looping) override {
        Poll();
        // A buffer played once from rest plays what its ring holds now, to its end.
        if (!looping && !m_Playing) std::fill(m_Ready.begin(), m_Ready.end(), true);
        if (looping != m_Looping) m_EndQueued = false;
        m_Looping = looping;
        m_Playing = true;
        Feed();
    }

    void Stop() override {
        Poll();
        m_Playing = false;
        Flush();
    }

    bool IsPlaying() override {
        Poll();
        return m_Playing;
    }

    uint32_t PlayFrame() override {
        Poll();
        return Cursor();
    }

    uint32_t WriteFrame() override {
        Poll();
        return m_Queue.empty() ? Cursor() : m_NextFrame;
    }

    void SetPlayFrame(uint32_t frame) override {
        Poll();
        Flush();
        m_PlayFrame = m_NextFrame = frame;
        // Whatever the ring holds there is what plays.
        std::fill(m_Ready.begin(), m_Ready.end(), true);
        if (m_Playing) Feed();
    }

    void Written(uint32_t offset, uint32_t bytes) override {
        const uint32_t align = m_Buffer.Format().blockAlign;
        const uint64_t endByte = static_cast<uint64_t>(offset) + bytes;
        const uint32_t frames = m_Buffer.Frames();
        // A block is ready once the write reached its end.
        for (uint32_t block = offset / align / m_BlockFrames; block < m_Ready.size(); ++block) {
            const uint64_t blockEnd = static_cast<uint64_t>(std::min(frames, (block + 1) * m_BlockFrames)) * align;
            if (blockEnd > endByte) break;
            m_Ready[block] = true;
        }
        if (m_Playing) Poll();
    }

    void ParamsChanged() override {
        m_Device.MakeCurrent();
        const bool centred = m_Buffer.Centred();
        if (centred != m_Centred || (centred && m_Buffer.Pan() != m_BakedPan) || !m_Configured) {
            // The queue's format or its baked pan changes: queue again from the cursor.
            Poll();
            Flush();
            m_Centred = centred;
            m_BakedPan = m_Buffer.Pan();
            m_Configured = true;
            if (m_Device.m_Al->directChannels)
                alSourcei(m_Source, AL_DIRECT_CHANNELS_SOFT, centred ? AL_TRUE : AL_FALSE);
            if (m_Playing) Feed();
        }
        double pitch = static_cast<double>(m_Buffer.Rate()) / m_Buffer.Format().samplesPerSec;
        if (centred) {
            alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(m_Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            alSourcef(m_Source, AL_ROLLOFF_FACTOR, 0.0f);
        } else {
            const Buffer3DParams& p = m_Buffer.Heard3D();
            const ListenerParams& listener = m_Buffer.HeardListener();
            pitch *= Spatialize(p, listener).pitch;
            alSourcei(m_Source, AL_SOURCE_RELATIVE, p.mode == kMode3DHeadRelative ? AL_TRUE : AL_FALSE);
            alSource3f(m_Source, AL_POSITION, p.position.x, p.position.y, -p.position.z);
            alSourcef(m_Source, AL_REFERENCE_DISTANCE, p.minDistance);
            alSourcef(m_Source, AL_MAX_DISTANCE, std::max(p.minDistance, p.maxDistance));
            alSourcef(m_Source, AL_ROLLOFF_FACTOR, listener.rolloffFactor);
        }
        alSourcef(m_Source, AL_GAIN, static_cast<float>(AttenuationGain(m_Buffer.Volume())));
        alSourcef(m_Source, AL_PITCH, static_cast<float>(pitch));
    }

    // Takes back what the source has played and keeps it fed.
    void Poll() {
        m_Device.MakeCurrent();
        const ALint told = Told(AL_BUFFERS_PROCESSED, m_Seen.processed);
        ALint processed = std::min<ALint>(told, static_cast<ALint>(m_Queue.size()));
        if (processed > 0) {
            // Those taken off were the played ones; the source's position is told from the
            // front of its queue, which moves.
            m_Seen.processed.value = told - processed;
            m_Seen.offset.known = false;
            ALuint done[64];
            while (processed > 0) {
                const ALint n = std::min<ALint>(processed, 64);
                alSourceUnqueueBuffers(m_Source, n, done);
                for (ALint i = 0; i < n; ++i) Played();
                m_Pool.insert(m_Pool.end(), done, done + n);
                processed -= n;
            }
        }
        if (m_Playing) Feed();
    }

private:
    struct Queued {
        ALuint buffer;
        uint32_t start;
        uint32_t frames;
    };

    // An answer of the source, kept until the mixer runs again or this voice changes the source.
    struct Kept {
        ALint value = 0;
        bool known = false;
    };
    struct Seen {
        uint64_t mixClock = 0;
        Kept processed, offset, state;
    };

    // OpenAL Soft moves a source on (what it has played, where it is, whether it plays) only
    // as it mixes, so until its mixer's clock moves the source answers what it answered before;
    // each question costs a lock in the library, and a refill asks them a dozen times a frame.
    // Every call here that changes the source's queue or state forgets what it told.
    ALint Told(ALenum what, Kept& kept) {
        const uint64_t clock = m_Device.MixClock();
        if (clock != m_Seen.mixClock) {
            m_Seen = Seen{};
            m_Seen.mixClock = clock;
        }
        if (!kept.known) {
            kept.value = Ask(what);
            kept.known = true;
        }
        return kept.value;
    }
    ALint Ask(ALenum what) {
        if (what == AL_SAMPLE_OFFSET && m_Device.m_Al->sourceOffset) {
            // Frames in 32.32 from the queue's front; left negative, the library did not know
            // the question and the plain one is asked from then on.
            ALint64SOFT values[2] = {-1, 0};
            m_Device.m_Al->sourceOffset(m_Source, AL_SAMPLE_OFFSET_CLOCK_SOFT, values);
            if (values[0] >= 0) return static_cast<ALint>(std::min<ALint64SOFT>(values[0] >> 32, INT32_MAX));
            m_Device.m_Al->sourceOffset = nullptr;
            alGetError();
        }
        ALint value = 0;
        alGetSourcei(m_Source, what, &value);
        return value;
    }
    void Forget() { m_Seen.processed.known = m_Seen.offset.known = m_Seen.state.known = false; }

    // The front of the queue has played.
    void Played() {
        const Queued q = m_Queue.front();
        m_Queue.pop_front();
        m_QueuedFrames -= q.frames;
        const uint32_t end = q.start + q.frames;
        m_PlayFrame = end >= m_Buffer.Frames() ? 0 : end;
        if (!m_Looping && end >= m_Buffer.Frames() && m_Queue.empty()) {
            // A buffer played once has reached its end: stopped, back at the start.
            m_Playing = false;
            m_EndQueued = false;
            m_NextFrame = m_PlayFrame = 0;
        }
    }

    uint32_t Cursor() {
        if (m_Queue.empty()) return m_PlayFrame;
        const ALint offset = Told(AL_SAMPLE_OFFSET, m_Seen.offset);
        const uint64_t frame = m_Queue.front().start + static_cast<uint64_t>(std::max<ALint>(offset, 0));
        return static_cast<uint32_t>(frame % m_Buffer.Frames());
    }

    uint32_t AheadFrames() {
        if (m_Queue.empty()) return 0;
        const ALint offset = Told(AL_SAMPLE_OFFSET, m_Seen.offset);
        return m_QueuedFrames - std::min<uint32_t>(m_QueuedFrames, static_cast<uint32_t>(std::max<ALint>(offset, 0)));
    }

    // Queues what the game wrote, the ring's old bytes when it is late, and keeps the source
    // playing.
    void Feed() {
        while (QueueNext(false)) {
        }
        // Below this much queued ahead, a block the game has not written again is queued as it
        // stands.
        const uint32_t least = std::max(2 * m_BlockFrames, m_Buffer.Frames() / 4);
        while (AheadFrames() < least && QueueNext(true)) {
        }
        if (m_Queue.empty() || Told(AL_SOURCE_STATE, m_Seen.state) == AL_PLAYING) return;
        alSourcePlay(m_Source);
        Forget();
    }

    // Queues the block at the queue's end when it is ready (or `stale` allows old bytes).
    bool QueueNext(bool stale) {
        const uint32_t frames = m_Buffer.Frames();
        if (m_EndQueued || m_QueuedFrames >= frames) return false;
        const uint32_t block = m_NextFrame / m_BlockFrames;
        if (!m_Ready[block] && !stale) return false;
        const uint32_t blockEnd = std::min(frames, (block + 1) * m_BlockFrames);
        const uint32_t count = std::min(blockEnd - m_NextFrame, frames - m_QueuedFrames);
        if (!Enqueue(m_NextFrame, count)) return false;
        m_Ready[block] = false;
        const uint32_t end = m_NextFrame + count;
        m_NextFrame = end >= frames ? 0 : end;
        if (end >= frames && !m_Looping) m_EndQueued = true;
        return true;
    }

    bool Enqueue(uint32_t start, uint32_t count) {
        ALuint buffer = 0;
        if (!m_Pool.empty()) {
            buffer = m_Pool.back();
            m_Pool.pop_back();
        } else {
            alGenBuffers(1, &buffer);
            if (alGetError() != AL_NO_ERROR) return false;
        }
        const int16_t* ring = m_Buffer.Samples();
        const uint32_t channels = m_Buffer.Channels();
        const ALsizei rate = static_cast<ALsizei>(m_Buffer.Format().samplesPerSec);
        if (m_Centred) {
            double left = 1.0, right = 1.0;
            PanGains(m_BakedPan, left, right);
            // A gain of one (both sides at the centre, the near side of a pan) keeps the sample
            // as it is, which is what rounding it would give; the rounding is a call into the
            // maths library, and two of them a frame cost more than queueing the block.
            const bool keepLeft = left == 1.0, keepRight = right == 1.0;
            m_Stereo.resize(2 * static_cast<size_t>(count));
            int16_t* out = m_Stereo.data();
            if (keepLeft && keepRight && channels == 2) {
                std::memcpy(out, ring + static_cast<size_t>(start) * 2, static_cast<size_t>(count) * 4);
            } else if (keepLeft && keepRight && channels == 1) {
                // Each mono sample on both sides, in a loop the compiler can widen.
                const int16_t* from = ring + start;
                for (size_t i = 0; i < count; ++i) out[2 * i] = out[2 * i + 1] = from[i];
            } else {
                for (uint32_t i = 0; i < count; ++i) {
                    const size_t at = static_cast<size_t>(start + i) * channels;
                    const int16_t l = ring[at], r = ring[at + channels - 1];
                    out[2 * i] = keepLeft ? l : static_cast<int16_t>(std::lround(l * left));
                    out[2 * i + 1] = keepRight ? r : static_cast<int16_t>(std::lround(r * right));
                }
            }
            alBufferData(buffer, AL_FORMAT_STEREO16, m_Stereo.data(), static_cast<ALsizei>(count * 4), rate);
        } else {
            alBufferData(buffer, AL_FORMAT_MONO16, ring + start, static_cast<ALsizei>(count * 2), rate);
        }
        // A buffer added behind a playing source changes none of its answers; a stopped source
        // counts every buffer it holds as played.
        if (!(m_Seen.state.known && m_Seen.state.value == AL_PLAYING)) Forget();
        alSourceQueueBuffers(m_Source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            Forget();
            m_Pool.push_back(buffer);
            return false;
        }
        m_Queue.push_back({buffer, start, count});
        m_QueuedFrames += count;
        return true;
    }

    // Empties the source's queue; what was queued but not played is ready to queue again.
    void Flush() {
        const uint32_t cursor = Cursor();
        const uint32_t frames = m_Buffer.Frames();
        uint32_t unplayed = AheadFrames();
        alSourceStop(m_Source);
        alSourcei(m_Source, AL_BUFFER, 0);
        Forget();
        for (const Queued& q : m_Queue) m_Pool.push_back(q.buffer);
        m_Queue.clear();
        m_QueuedFrames = 0;
        m_EndQueued = false;
        for (uint32_t frame = cursor; unplayed > 0;) {
            const uint32_t block = frame / m_BlockFrames;
            m_Ready[block] = true;
            const uint32_t step = std::min(unplayed, std::min(frames, (block + 1) * m_BlockFrames) - frame);
            unplayed -= step;
            frame = frame + step >= frames ? 0 : frame + step;
        }
        m_PlayFrame = m_NextFrame = cursor;
    }

    OpenAlDevice& m_Device;
    BufferCore& m_Buffer;
    ALuint m_Source;
    uint32_t m_BlockFrames;
    std::vector<bool> m_Ready;  // per block: written to its end since it last played
    std::deque<Queued> m_Queue;
    std::vector<ALuint> m_Pool;
    std::vector<int16_t> m_Stereo;
    uint32_t m_QueuedFrames = 0;
    uint32_t m_PlayFrame = 0;  // the cursor while nothing is queued
    uint32_t m_NextFrame = 0;  // where the next queued block starts
    bool m_Playing = false;
    bool m_Looping = false;
    bool m_EndQueued = false;  // played once: the ring's end is queued
    bool m_Centred = true;
    bool m_Configured = false;
    int32_t m_BakedPan = 0;
    Seen m_Seen;
};

// ---- Device --------------------------------------------------------------------------------------

OpenAlDevice::OpenAlDevice(const OpenAlConfig& config)
    : m_Config(config),
      m_Al(std::make_unique<OpenAlContext>()),
      m_Capture(config.loopbackChannels, config.loopback ? config.captureLimitFrames : 0) {
    EnableCallLog(config.callLog);
    Link().Log("CreateDevice");
}

OpenAlDevice::~OpenAlDevice() {
    MakeCurrent();
    DetachAll();
}

Result OpenAlDevice::Open(const OpenAlConfig& config, Ref<OpenAlDevice>& out, std::string* why) {
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return kErrNoDriver;
    };
    if (config.loopback && config.loopbackChannels != 1 && config.loopbackChannels != 2)
        return fail("a loopback device renders one or two channels");
    Ref<OpenAlDevice> device(new OpenAlDevice(config));
    OpenAlContext& al = *device->m_Al;
    std::vector<ALCint> attributes = {ALC_FREQUENCY, static_cast<ALCint>(kMixRate), ALC_MONO_SOURCES, kMonoSources,
                                      ALC_STEREO_SOURCES, kStereoSources};
    // Plain panning and no limiter: what is heard is what the placement says.
    attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
    if (config.loopback) {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        al.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !supported || !al.render) return fail("OpenAL Soft offers no loopback device");
        al.device = open(nullptr);
        if (!al.device) return fail("OpenAL Soft could not open a loopback device");
        const ALCint channels = config.loopbackChannels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
        if (!supported(al.device, static_cast<ALCsizei>(kMixRate), channels, ALC_FLOAT_SOFT))
            return fail("OpenAL Soft's loopback device cannot render 44,100 Hz floating-point samples");
        attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, channels, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
    } else {
        al.device = alcOpenDevice(nullptr);
        if (!al.device) return fail("OpenAL Soft could not open a sound device");
    }
    attributes.push_back(0);
    al.context = alcCreateContext(al.device, attributes.data());
    if (!al.context) return fail("OpenAL Soft could not make a context on the sound device");
    device->MakeCurrent();
    if (alcIsExtensionPresent(al.device, "ALC_SOFT_device_clock"))
        al.clock = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(al.device, "alcGetInteger64vSOFT"));
    if (al.clock && alIsExtensionPresent("AL_SOFT_source_latency"))
        al.sourceOffset = reinterpret_cast<LPALGETSOURCEI64VSOFT>(alGetProcAddress("alGetSourcei64vSOFT"));
    if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
        al.defer = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
        al.process = reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
    }
    // A mono output has no channel a direct stereo source could go to: it would be silent.
    al.directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") &&
                        !(config.loopback && config.loopbackChannels == 1);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // The Doppler shift is worked out with the placement and given as pitch.
    alDopplerFactor(0.0f);
    ALCint mono = 0, stereo = 0;
    alcGetIntegerv(al.device, ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(al.device, ALC_STEREO_SOURCES, 1, &stereo);
    device->m_SourceLimit = static_cast<uint32_t>(std::max(0, mono) + std::max(0, stereo));
    device->ListenerChanged();
    out = device;
    return kOk;
}

void OpenAlDevice::MakeCurrent() {
    if (m_Al->context && alcGetCurrentContext() != m_Al->context) alcMakeContextCurrent(m_Al->context);
}

double OpenAlDevice::Now() const {
    if (m_Config.loopback) return static_cast<double>(m_FramesRendered) / kMixRate;
    // A real device plays in real time, also in a run whose clock follows its frames.
    return static_cast<double>(plat::QueryWallCounter()) / static_cast<double>(plat::CounterFrequency());
}

uint64_t OpenAlDevice::MixClock() const {
    return m_Config.loopback ? m_FramesRendered : m_MixClock;
}

Result OpenAlDevice::MakeVoice(BufferCore& buffer, std::unique_ptr<Voice>& out) {
    MakeCurrent();
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return kErrAllocated;
    out = std::make_unique<OpenAlVoice>(*this, buffer, source);
    return kOk;
}

void OpenAlDevice::Sync() {
    MakeCurrent();
    // Every call of the game's reaches the voices through here. A sound card mixes on a thread
    // of its own: its clock is read once a call, and a source's answers are kept only within
    // the call when the device has no clock to read.
    if (!m_Config.loopback) {
        ALCint64SOFT nanoseconds = 0;
        if (m_Al->clock) m_Al->clock(m_Al->device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
        m_MixClock = m_Al->clock ? static_cast<uint64_t>(nanoseconds) : m_MixClock + 1;
    }
    const double now = Now();
    if (now - m_LastFullPoll < kFullPollSeconds) return;
    m_LastFullPoll = now;
    for (OpenAlVoice* voice : m_Voices) voice->Poll();
}

void OpenAlDevice::BeginCommit() {
    MakeCurrent();
    if (m_Al->defer) m_Al->defer();
}

void OpenAlDevice::EndCommit() {
    if (m_Al->process) m_Al->process();
}

void OpenAlDevice::ListenerChanged() {
    const ListenerParams& l = Link().listenerCommitted;
    alListener3f(AL_POSITION, l.position.x, l.position.y, -l.position.z);
    const ALfloat orientation[6] = {l.orientFront.x, l.orientFront.y, -l.orientFront.z,
                                    l.orientTop.x,   l.orientTop.y,   -l.orientTop.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlDevice::Advance(uint32_t frames) {
    if (!m_Al->render) return;
    MakeCurrent();
    const uint32_t channels = m_Config.loopbackChannels;
    float mixed[2 * kRenderChunkFrames];
    int16_t out[2 * kRenderChunkFrames];
    while (frames > 0) {
        const uint32_t chunk = std::min(frames, kRenderChunkFrames);
        m_Al->render(m_Al->device, mixed, static_cast<ALCsizei>(chunk));
        for (uint32_t i = 0; i < chunk * channels; ++i)
            out[i] = static_cast<int16_t>(std::clamp(std::lround(mixed[i] * 32768.0f), -32768l, 32767l));
        m_Capture.Append(out, chunk);
        m_FramesRendered += chunk;
        frames -= chunk;
    }
}

}  // namespace snd
