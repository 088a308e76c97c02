/*
 * Plays the video stream of a movie: FFmpeg reads it through a Source, one thread per movie
 * decodes and converts the frames, and each shown frame goes to a FrameSink once the clock reaches
 * its time. Opening sets up the decoder and agrees a frame size with the sink before the thread
 * starts; the thread then sleeps until Run. Run, Stop and SetPosition change only flags and times
 * under the State's mutex and wake the thread through one condition variable, so while it runs
 * that thread alone touches the decoder. The end of the movie comes back through GetEvent.
 */
#include "platform/video/Video.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace video {

// ---- Clocks -------------------------------------------------------------------------------------

namespace {

// Reads the steady clock, so a change of the system's date or time does not move a running movie.
class SystemClock : public Clock {
public:
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

std::mutex g_ClockLock;
std::shared_ptr<Clock> g_Clock;

}  // namespace

double ManualClock::Now() const { return m_Seconds.load(); }
void ManualClock::Set(double seconds) { m_Seconds.store(seconds); }
void ManualClock::Advance(double seconds) { m_Seconds.store(m_Seconds.load() + seconds); }

// Reaches movies opened afterwards only, since each keeps the clock it got on opening. A null
// clock brings back the system clock at the next GetClock.
void SetClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(g_ClockLock);
    g_Clock = std::move(clock);
}

std::shared_ptr<Clock> GetClock() {
    std::lock_guard lock(g_ClockLock);
    if (!g_Clock) g_Clock = std::make_shared<SystemClock>();
    return g_Clock;
}

// ---- Sources ------------------------------------------------------------------------------------

namespace {

// The bytes a movie is read from, for FFmpeg's reader.
class Source {
public:
    virtual ~Source() = default;
    // Follows FFmpeg's read callback: the number of bytes stored, which may be less than asked, or
    // AVERROR_EOF at the end.
    virtual int Read(uint8_t* buffer, int size) = 0;
    // Follows FFmpeg's seek callback: the new position from the start, or a negative value on
    // failure. With AVSEEK_SIZE in `whence` it returns the total size and the position stays.
    virtual int64_t Seek(int64_t offset, int whence) = 0;

    static int ReadPacket(void* opaque, uint8_t* buffer, int size) {
        return static_cast<Source*>(opaque)->Read(buffer, size);
    }
    static int64_t SeekTo(void* opaque, int64_t offset, int whence) {
        return static_cast<Source*>(opaque)->Seek(offset, whence);
    }
};

class MemorySource : public Source {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    int Read(uint8_t* buffer, int size) override {
        if (size <= 0) return 0;
        if (m_Position >= m_Bytes.size()) return AVERROR_EOF;
        const size_t n = std::min(static_cast<size_t>(size), m_Bytes.size() - m_Position);
        std::memcpy(buffer, m_Bytes.data() + m_Position, n);
        m_Position += n;
        return static_cast<int>(n);
    }
    int64_t Seek(int64_t offset, int whence) override {
        const auto size = static_cast<int64_t>(m_Bytes.size());
        if (whence & AVSEEK_SIZE) return size;
        int64_t target = offset;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: break;
        case SEEK_CUR: target += static_cast<int64_t>(m_Position); break;
        case SEEK_END: target += size; break;
        default: return -1;
        }
        // The position just past the last byte is allowed; the next Read there reports the end. A
        // refused seek leaves the position as it was.
        if (target < 0 || target > size) return -1;
        m_Position = static_cast<size_t>(target);
        return target;
    }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_Position = 0;
};

class FileSource : public Source {
public:
    // Takes ownership of an open file and closes it on destruction, so an opening that fails later
    // does not leak it.
    explicit FileSource(std::FILE* file) : m_File(file) {}
    ~FileSource() override { std::fclose(m_File); }
    int Read(uint8_t* buffer, int size) override {
        if (size <= 0) return 0;
        const size_t n = std::fread(buffer, 1, static_cast<size_t>(size), m_File);
        return n == 0 ? AVERROR_EOF : static_cast<int>(n);
    }
    int64_t Seek(int64_t offset, int whence) override {
        if (whence & AVSEEK_SIZE) {
            // The size is found by going to the end, so the old position is put back before FFmpeg
            // reads on.
            const off_t here = ftello(m_File);
            if (fseeko(m_File, 0, SEEK_END) != 0) return -1;
            const off_t size = ftello(m_File);
            fseeko(m_File, here, SEEK_SET);
            return size;
        }
        const int origin = whence & ~AVSEEK_FORCE;
        if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) return -1;
        if (fseeko(m_File, static_cast<off_t>(offset), origin) != 0) return -1;
        return ftello(m_File);
    }

private:
    std::FILE* m_File;
};

// The largest side a frame may have, whatever the sink would take.
constexpr int kMaxSide = 8192;
// Room after a converted frame's last byte: the scaler's vector code stores whole blocks and can
// run past a row's last pixel, and the first row it writes (the frame is stored bottom-up) is the
// one at the end of the buffer.
constexpr size_t kScalerSlack = 64;
// A presentation time further than this past the frame before is taken as damaged.
constexpr double kMaxFrameGap = 5.0;
// Step from the frame before, used when a frame's own time is absent or refused: 0.04 s.
constexpr double kDefaultFrameTime = 1.0 / 25.0;

}  // namespace

// ---- The movie ----------------------------------------------------------------------------------

struct Movie::State {
    ~State() { Close(); }

    // Runs twice for an opened movie, from ~Movie and ~State, and once for a failed opening; each
    // pointer is null after its release, so the second pass does nothing. The thread must be
    // joined first, as it uses all that is freed below. The source goes last, because the reader's
    // callbacks point to it.
    void Close() {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
        sws_freeContext(scaler);
        scaler = nullptr;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        if (format) avformat_close_input(&format);
        if (io) {
            // Freed through `io` and not through the pointer first allocated, because FFmpeg may
            // have replaced the buffer since.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        source.reset();
    }

    // Returns at the first failure without undoing earlier steps: what is already stored in the
    // State is freed by Close. Only the read buffer needs freeing by hand, while no AVIOContext
    // holds it yet.
    Result OpenStreams() {
        constexpr int kBufferSize = 32768;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
        if (!buffer) return kErrFail;
        io = avio_alloc_context(buffer, kBufferSize, 0, source.get(), &Source::ReadPacket, nullptr, &Source::SeekTo);
        if (!io) {
            av_free(buffer);
            return kErrFail;
        }
        format = avformat_alloc_context();
        if (!format) return kErrFail;
        format->pb = io;
        // Keeps avformat_close_input from closing `io`, which Close frees itself.
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) {
            format = nullptr;  // freed by the failed open
            return kErrCannotRender;
        }
        if (avformat_find_stream_info(format, nullptr) < 0) return kErrCannotRender;
        const AVCodec* codec = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream < 0 || !codec) return kErrCannotRender;
        decoder = avcodec_alloc_context3(codec);
        if (!decoder) return kErrFail;
        if (avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) < 0) return kErrCannotRender;
        decoder->thread_count = 1;
        if (avcodec_open2(decoder, codec, nullptr) < 0) return kErrCannotRender;
        timeBase = av_q2d(format->streams[stream]->time_base);
        // Zero marks an unusable time base; FrameTime then spaces frames by the default step.
        if (!(timeBase > 0.0) || !std::isfinite(timeBase)) timeBase = 0.0;
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!frame || !packet) return kErrFail;
        return kOk;
    }

    // Offers the sink a frame size; on success it becomes the size frames are converted to.
    Result Offer(int width, int height) {
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return kErrInvalidArg;
        MediaType offered;
        offered.width = width;
        offered.height = height;
        // The sink is asked with the mutex free, and type, pitch and pixels change only once it
        // has accepted, so a refusal leaves the old set whole.
        Result r = sink->CheckMediaType(&offered);
        if (Failed(r)) return r;
        r = sink->SetMediaType(offered);
        if (Failed(r)) return r;
        std::lock_guard lock(mutex);
        type = offered;
        pitch = FramePitch(static_cast<uint32_t>(width));
        pixels.assign(size_t{pitch} * static_cast<size_t>(height) + kScalerSlack, 0);
        return kOk;
    }

    enum class Step { kFrame, kEnd, kError };

    // The next decoded frame of the video stream, on the decoding thread.
    Step Decode() {
        while (true) {
            // The decoder is emptied before it is fed: one packet may give several frames or none,
            // and EAGAIN means it wants another packet.
            const int received = avcodec_receive_frame(decoder, frame);
            if (received == 0) return Step::kFrame;
            if (received == AVERROR_EOF) return Step::kEnd;
            if (received != AVERROR(EAGAIN)) return Step::kError;
            if (draining) {
                // Nothing more will come.
                return Step::kEnd;
            }
            const int read = av_read_frame(format, packet);
            // Some demuxers report another error when the data runs out, so the reader's end flag
            // counts as the end too. The null packet then makes the decoder give out the frames it
            // still holds back.
            if (read == AVERROR_EOF || (read < 0 && io && avio_feof(io))) {
                draining = true;
                avcodec_send_packet(decoder, nullptr);
                continue;
            }
            if (read < 0) return Step::kError;
            if (packet->stream_index != stream) {  // sound and others
                av_packet_unref(packet);
                continue;
            }
            const int sent = avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) return Step::kError;
        }
    }

    // The frame's time from the start, kept moving forward and near the frame before.
    double FrameTime() {
        // Times count from the first stamp seen. With stamps of 12.0 and 12.04 s the frames get 0
        // and 0.04; a following stamp of 40 s lies 28 s from the start, beyond the allowed gap, so
        // that frame gets 0.04 + 0.04 = 0.08 instead.
        const int64_t stamp = frame->best_effort_timestamp;
        double t = lastTime + kDefaultFrameTime;
        if (stamp != AV_NOPTS_VALUE && timeBase > 0.0) {
            const double raw = static_cast<double>(stamp) * timeBase;
            if (!haveOrigin) {
                origin = raw;
                haveOrigin = true;
            }
            const double fromStart = raw - origin;
            if (std::isfinite(fromStart) && fromStart >= lastTime - 1e-9 && fromStart <= lastTime + kMaxFrameGap)
                t = fromStart;
        }
        // The tolerance above lets a first frame fall a hair below zero; this lifts it to 0.
        if (!hadFrame) t = std::max(0.0, std::min(t, kMaxFrameGap));
        hadFrame = true;
        lastTime = t;
        return t;
    }

    // Converts the decoded frame into `pixels` (bottom row first); false when it cannot.
    bool Convert() {
        if (frame->width != type.width || frame->height != type.height) {
            // A change of size inside the stream: offered to the sink again.
            if (Failed(Offer(frame->width, frame->height))) return false;
        }
        if (frame->format < 0) return false;
        // Reuses the scaler while sizes and format stay the same, and replaces it when one of them
        // changes.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                      type.width, type.height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr,
                                      nullptr);
        if (!scaler) return false;
        // Starts at the last row in memory and steps backwards, which turns the picture over. With
        // a pitch of 1920 and a height of 480, the top row goes to byte 919680 and the next to
        // 917760.
        uint8_t* rows[4] = {pixels.data() + size_t{pitch} * static_cast<size_t>(type.height - 1), nullptr, nullptr,
                            nullptr};
        const int strides[4] = {-static_cast<int>(pitch), 0, 0, 0};
        return sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, rows, strides) == type.height;
    }

    // Goes back to the start whatever the target, and Loop decodes forward, dropping frames before
    // `skipUntil`: a seek to 10 s at 25 frames a second decodes about 250 frames unseen. The flush
    // is needed to leave draining and to forget frames of the old place. `origin` is kept, so
    // times still count from the same first stamp.
    void Rewind(double seconds) {
        avcodec_flush_buffers(decoder);
        draining = false;
        bool sought = avformat_seek_file(format, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD) >= 0;
        // Second try by byte offset, for formats that cannot seek by time.
        if (!sought) sought = av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) >= 0;
        if (!sought) ++errors;
        lastTime = 0.0;
        hadFrame = false;
        skipUntil = seconds;
    }

    // The decoding thread's body. Each turn does one thing: serve a seek, decode one frame, or
    // present the pending one. The mutex is released for decoding, rewinding and the sink's call,
    // so flags are looked at again after each.
    void Loop() {
        bool pending = false;
        double pendingTime = 0.0;
        std::unique_lock lock(mutex);
        while (true) {
            // After the end the thread sleeps even while running, until a seek clears `ended` or
            // Close sets `quit`. A pending frame outlives a Stop and is shown after the next Run.
            wake.wait(lock, [&] { return quit || seekPending || (running && (pending || !ended)); });
            if (quit) return;
            if (seekPending) {
                seekPending = false;
                const double to = seekTarget;
                lock.unlock();
                Rewind(to);
                lock.lock();
                // The converted frame belongs to the old position and must not be shown after the
                // seek.
                pending = false;
                ended = false;
                passErrors = 0;
                continue;
            }
            if (!pending) {
                lock.unlock();
                bool complete = false;
                const Step step = Decode();
                if (step == Step::kFrame) {
                    const double t = FrameTime();
                    // The tolerance keeps a frame that rounding puts just below the target.
                    if (t + 1e-9 < skipUntil) {
                        // Before the position asked for: decoded, not shown.
                    } else if (Convert()) {
                        pending = true;
                        pendingTime = t;
                    } else {
                        ++errors;
                        // Counts the failures since the last seek, not failures in a row; at
                        // kMaxErrors the movie ends as if complete, so a badly damaged one cannot
                        // keep the thread decoding for nothing.
                        complete = ++passErrors >= kMaxErrors;
                    }
                } else if (step == Step::kError) {
                    ++errors;
                    complete = ++passErrors >= kMaxErrors;
                } else {
                    complete = true;
                }
                lock.lock();
                if (complete) {
                    ended = true;
                    events.push_back(kEventComplete);
                    eventCount.store(events.size(), std::memory_order_release);
                }
                continue;
            }
            // Presented at its time.
            while (running && !quit && !seekPending && clock->Now() < base + pendingTime) {
                // Waits at most 5 ms at a time, because a clock set by hand moves without waking
                // this thread. `base` is read anew each time, so a new start time counts at once.
                // A late frame is not dropped: it goes out immediately.
                const double wait = std::clamp(base + pendingTime - clock->Now(), 0.0, 0.005);
                wake.wait_for(lock, std::chrono::duration<double>(wait));
            }
            if (!running || quit || seekPending) continue;
            delivering = true;
            // The slack is the scaler's alone; the sink sees the size without it.
            const size_t bytes = pixels.size() > kScalerSlack ? pixels.size() - kScalerSlack : 0;
            Sample sample{pixels.data(), bytes, pendingTime};
            lock.unlock();
            // The sample points into `pixels`, which this thread leaves alone until the call
            // returns; the next conversion overwrites it.
            sink->DoRenderSample(&sample);
            lock.lock();
            delivering = false;
            pending = false;
            ++delivered;
            position = pendingTime;
            // Wakes a Stop that waits for this delivery to finish.
            wake.notify_all();
        }
    }

    // Set on opening.
    std::unique_ptr<Source> source;
    FrameSink* sink = nullptr;
    std::shared_ptr<Clock> clock;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    double timeBase = 0.0;

    // The decoding thread's own.
    bool draining = false;
    bool haveOrigin = false;
    bool hadFrame = false;
    double origin = 0.0;
    double lastTime = 0.0;
    double skipUntil = 0.0;
    uint32_t passErrors = 0;

    // Shared, under the mutex.
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    // Once the thread has started, it alone changes type, pitch and pixels. It may therefore read
    // them without the mutex, while other threads need it.
    MediaType type;
    uint32_t pitch = 0;
    std::vector<uint8_t> pixels;
    bool quit = false;
    bool running = false;
    bool ended = false;
    bool delivering = false;
    bool seekPending = false;
    double seekTarget = 0.0;
    double base = 0.0;      // the clock's reading at the movie's time 0
    double position = 0.0;  // the movie's time while stopped
    std::deque<int32_t> events;
    // events.size(), also read without the mutex: the game asks for events every frame and mostly
    // finds none, and taking the mutex then would stall the decoding thread for nothing.
    std::atomic<size_t> eventCount{0};
    uint64_t delivered = 0;
    // Total over the movie's life, not reset by a seek; atomic because the thread adds to it
    // without the mutex.
    std::atomic<uint32_t> errors{0};
};

namespace {

// Does all that can fail before a Movie exists, so no thread has started when an error is
// returned. `out` is set only on success; otherwise the State and its source are destroyed here.
Result OpenFrom(std::unique_ptr<Source> source, FrameSink* sink, std::unique_ptr<Movie::State>& out) {
    if (!sink) return kErrPointer;
    // A damaged movie is refused or ended by its results; the decoders' own words are not shown.
    static const bool quiet = [] {
        // This level holds for the whole process, so it is set only once.
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    auto state = std::make_unique<Movie::State>();
    state->source = std::move(source);
    state->sink = sink;
    state->clock = GetClock();
    Result r = state->OpenStreams();
    if (Failed(r)) return r;
    r = state->Offer(state->decoder->width, state->decoder->height);
    if (Failed(r)) return r;
    out = std::move(state);
    return kOk;
}

}  // namespace

Movie::Movie(std::unique_ptr<State> state) : m_State(std::move(state)) {
    State* s = m_State.get();
    // Must come after the State is complete. The thread keeps a plain pointer to it, valid because
    // ~Movie joins the thread before the State goes.
    s->thread = std::thread([s] { s->Loop(); });
}

Movie::~Movie() { m_State->Close(); }

Result Movie::Open(const std::string& path, FrameSink* sink, std::unique_ptr<Movie>& out) {
    out.reset();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return kErrNotFound;
    std::unique_ptr<State> state;
    const Result r = OpenFrom(std::make_unique<FileSource>(file), sink, state);
    if (Failed(r)) return r;
    out.reset(new Movie(std::move(state)));
    return kOk;
}

Result Movie::OpenMemory(std::vector<uint8_t> bytes, FrameSink* sink, std::unique_ptr<Movie>& out) {
    out.reset();
    std::unique_ptr<State> state;
    const Result r = OpenFrom(std::make_unique<MemorySource>(std::move(bytes)), sink, state);
    if (Failed(r)) return r;
    out.reset(new Movie(std::move(state)));
    return kOk;
}

Result Movie::Run() {
    {
        std::lock_guard lock(m_State->mutex);
        if (m_State->running) return kOk;
        m_State->running = true;
        // Places the movie's time 0 on the clock so that it resumes where it stood: with the clock
        // at 200 and a position of 3.5, base is 196.5 and a frame of 3.6 is due at 200.1.
        m_State->base = m_State->clock->Now() - m_State->position;
    }
    m_State->wake.notify_all();
    return kOk;
}

// Must not be called from the sink's DoRenderSample: it waits for that very call to return.
Result Movie::Stop() {
    std::unique_lock lock(m_State->mutex);
    if (m_State->running) {
        m_State->running = false;
        m_State->position = std::max(0.0, m_State->clock->Now() - m_State->base);
    }
    m_State->wake.notify_all();
    // A frame being handed over is finished first: the sink's textures may go next.
    m_State->wake.wait(lock, [this] { return !m_State->delivering; });
    return kOk;
}

// Only notes the request and returns; the decoding thread does the seek, even while stopped, but
// decodes towards the target only when running.
Result Movie::SetPosition(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) return kErrInvalidArg;
    {
        std::lock_guard lock(m_State->mutex);
        m_State->seekPending = true;
        m_State->seekTarget = seconds;
        m_State->position = seconds;
        m_State->base = m_State->clock->Now() - seconds;
    }
    m_State->wake.notify_all();
    return kOk;
}

bool Movie::GetEvent(int32_t& code) {
    if (m_State->eventCount.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard lock(m_State->mutex);
    // Another caller may have taken the last event between the check without the mutex and this
    // one.
    if (m_State->events.empty()) return false;
    code = m_State->events.front();
    m_State->events.pop_front();
    m_State->eventCount.store(m_State->events.size(), std::memory_order_release);
    return true;
}

bool Movie::IsRunning() const {
    std::lock_guard lock(m_State->mutex);
    return m_State->running;
}

MediaType Movie::GetMediaType() const {
    std::lock_guard lock(m_State->mutex);
    return m_State->type;
}

uint64_t Movie::GetDeliveredCount() const {
    std::lock_guard lock(m_State->mutex);
    return m_State->delivered;
}

uint32_t Movie::GetErrorCount() const { return m_State->errors.load(); }

}  // namespace video
