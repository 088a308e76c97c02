// The video layer: a movie file opened, decoded on a thread of its own and handed frame by frame
// to a sink (the renderer's movie texture) at each frame's presentation time.
//
// Frames always arrive in one layout: 24-bit blue-green-red, the bottom row first, each row
// padded to a multiple of 4 bytes. The sink is asked whether it takes a frame size before the
// first frame (CheckMediaType, then SetMediaType, both on the thread that opens the movie) and
// again, on the decoding thread, when the size changes inside the stream. Audio streams are
// ignored. The movie runs against a clock that tests can drive (SetClock); it posts an event
// when the stream is complete, also after a bounded number of decoding errors, so that a
// damaged movie ends instead of hanging.
//
// Decoding uses FFmpeg's libavformat, libavcodec and libswscale. Numbers follow the old media
// framework's result codes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace video {

using Result = int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kErrFail = static_cast<Result>(0x80004005u);
inline constexpr Result kErrPointer = static_cast<Result>(0x80004003u);
inline constexpr Result kErrInvalidArg = static_cast<Result>(0x80070057u);
inline constexpr Result kErrUnexpected = static_cast<Result>(0x8000FFFFu);
// No file of that name.
inline constexpr Result kErrNotFound = static_cast<Result>(0x80040216u);
// A file that is no movie this layer can play.
inline constexpr Result kErrCannotRender = static_cast<Result>(0x80040218u);
inline bool Failed(Result r) { return r < 0; }

// Event codes.
inline constexpr int32_t kEventComplete = 1;

// The frame format on offer.
inline constexpr uint32_t kFormatVideoInfo = 1;
inline constexpr uint32_t kMajorVideo = 1;
inline constexpr uint32_t kSubtypeRgb24 = 24;

struct MediaType {
    uint32_t formatType = kFormatVideoInfo;
    uint32_t majorType = kMajorVideo;
    uint32_t subtype = kSubtypeRgb24;
    int32_t width = 0;
    // Positive: the bottom row comes first.
    int32_t height = 0;
};

// Bytes of one row of a frame: 3 per pixel, padded to 4.
inline uint32_t FramePitch(uint32_t width) { return (width * 3 + 3) & ~3u; }

struct Sample {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Presentation time in seconds from the start of the movie.
    double time = 0.0;
};

// Where the frames go.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual Result CheckMediaType(const MediaType* type) = 0;
    virtual Result SetMediaType(const MediaType& type) = 0;
    // On the decoding thread; a failure drops the frame.
    virtual Result DoRenderSample(const Sample* sample) = 0;
};

// The time movies are presented against, in seconds.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

// A clock that moves only when told (tests, fuzzing).
class ManualClock : public Clock {
public:
    double Now() const override;
    void Set(double seconds);
    void Advance(double seconds);

private:
    std::atomic<double> m_Seconds{0.0};
};

// The clock of movies opened from now on: the steady system clock unless one is set; empty
// sets the system clock again.
void SetClock(std::shared_ptr<Clock> clock);
std::shared_ptr<Clock> GetClock();

class Movie {
public:
    // Opens the file, finds its first video stream and offers the sink its frame size. A missing
    // file answers kErrNotFound, a file without a playable video stream kErrCannotRender, a size
    // the sink refuses the sink's answer. Nothing is decoded before Run.
    static Result Open(const std::string& path, FrameSink* sink, std::unique_ptr<Movie>& out);
    // The same from bytes in memory.
    static Result OpenMemory(std::vector<uint8_t> bytes, FrameSink* sink, std::unique_ptr<Movie>& out);
    // Stops the decoding thread and waits for it.
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // Starts (or goes on) presenting from the current position.
    Result Run();
    // Stops presenting; returns once no frame is being handed to the sink. The position stays.
    Result Stop();
    // Moves to a time (0: the start); later frames are presented from there.
    Result SetPosition(double seconds);
    // Takes one pending event without waiting; false when there is none.
    bool GetEvent(int32_t& code);

    bool IsRunning() const;
    MediaType GetMediaType() const;
    // Frames handed to the sink, and decoding errors met, since the movie was opened.
    uint64_t GetDeliveredCount() const;
    uint32_t GetErrorCount() const;
    // Frames decoded after this many errors in one pass through the stream end it.
    static constexpr uint32_t kMaxErrors = 32;

    struct State;

private:
    explicit Movie(std::unique_ptr<State> state);
    std::unique_ptr<State> m_State;
};

}  // namespace video
