// The video layer: movies written here by FFmpeg's encoders, opened, refused and played against
// a clock the test drives.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/video/Video.h"
#include "tests/support/MovieEncoder.h"
#include "tests/support/TempFolder.h"

namespace {

// Keeps the first pixel (blue, green, red) of every frame it is given.
class Sink : public video::FrameSink {
public:
    // Width is the only thing judged here. A test lowers maxWidth to make the sink turn a movie
    // down, and expects Open to hand back the same kErrFail.
    video::Result CheckMediaType(const video::MediaType* type) override {
        if (!type) return video::kErrPointer;
        return type->width > maxWidth ? video::kErrFail : video::kOk;
    }
    // Must come before the first sample, because DoRenderSample takes the frame size from the last
    // type stored here.
    video::Result SetMediaType(const video::MediaType& type) override {
        std::lock_guard lock(mutex);
        types.push_back(type);
        return video::kOk;
    }
    // Runs while the test's own thread sleeps in WaitFor, hence the lock. The size is checked
    // against the row pitch, not width times three. The three bytes 40 20 C0 are stored as
    // 0xC02040, the form in which the tests write their colours.
    video::Result DoRenderSample(const video::Sample* sample) override {
        std::lock_guard lock(mutex);
        const video::MediaType& type = types.back();
        EXPECT_EQ(sample->size, size_t{video::FramePitch(type.width)} * type.height);
        // The bottom row comes first: the first pixel is the picture's bottom-left one.
        pixels.push_back(uint32_t{sample->data[2]} << 16 | uint32_t{sample->data[1]} << 8 | sample->data[0]);
        times.push_back(sample->time);
        return video::kOk;
    }
    size_t Count() {
        std::lock_guard lock(mutex);
        return pixels.size();
    }

    // Guards the three vectors below while frames are being delivered.
    std::mutex mutex;
    int32_t maxWidth = 100000;
    std::vector<video::MediaType> types;
    std::vector<uint32_t> pixels;
    std::vector<double> times;
};

class MovieTest : public ::testing::Test {
protected:
    // With the manual clock in place movie time moves only through Advance, so the tests decide
    // when a frame falls due. TearDown takes the clock out again.
    void SetUp() override { video::SetClock(clock); }
    void TearDown() override { video::SetClock(nullptr); }

    // The counter gives each movie of a test its own name, movie0.avi and then movie1.avi, so a
    // later one does not overwrite a file that is still open.
    std::string Movie(testmovie::Kind kind, int width, int height, const std::vector<uint32_t>& colours) {
        const std::string path = m_Folder.Path() + "/movie" + std::to_string(m_Count++) +
                                 (kind == testmovie::Kind::kRawAvi ? ".avi" : ".mpg");
        EXPECT_TRUE(testmovie::Write(path, kind, width, height, colours));
        return path;
    }
    // Waits (in real time, bounded) until the sink holds n frames.
    static bool WaitFor(Sink& sink, size_t n) {
        // At least 400 times 5 ms, so about two seconds before giving up. The count is read once
        // more after the loop, so a frame that arrives during the last sleep still counts.
        for (int i = 0; i < 400 && sink.Count() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return sink.Count() >= n;
    }
    // Polls within the same bound as WaitFor. Code holds an event only when this returns true.
    static bool WaitForEvent(video::Movie& movie, int32_t& code) {
        for (int i = 0; i < 400; ++i) {
            if (movie.GetEvent(code)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::shared_ptr<video::ManualClock> clock = std::make_shared<video::ManualClock>();
    TempFolder m_Folder{"tolvenar_movies"};
    int m_Count = 0;
};

TEST_F(MovieTest, FramesArriveInOrderAtTheirTimesThenTheMovieCompletes) {
    const std::vector<uint32_t> colours{0xFF0000, 0x00FF00, 0x0000FF};
    Sink sink;
    std::unique_ptr<video::Movie> movie;
    ASSERT_EQ(video::Movie::Open(Movie(testmovie::Kind::kRawAvi, 33, 17, colours), &sink, movie), video::kOk);
    // The type is handed over during Open, before Run.
    ASSERT_EQ(sink.types.size(), 1u);
    EXPECT_EQ(sink.types[0].width, 33);
    EXPECT_EQ(sink.types[0].height, 17);
    EXPECT_EQ(sink.types[0].subtype, video::kSubtypeRgb24);
    // A real pause gives a frame sent too early the time to show up; without it the zero would
    // prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(sink.Count(), 0u);  // nothing before Run

    movie->Run();
    ASSERT_TRUE(WaitFor(sink, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(sink.Count(), 1u);  // the second frame waits for its time
    // Frames lie 0.1 s apart, so the clock stands at 0.1 for the second frame and at 0.2 for the
    // third.
    clock->Advance(0.1);
    ASSERT_TRUE(WaitFor(sink, 2));
    clock->Advance(0.1);
    ASSERT_TRUE(WaitFor(sink, 3));
    // Raw video loses nothing, so the colours must match exactly.
    EXPECT_EQ(sink.pixels, colours);
    EXPECT_NEAR(sink.times[1], 0.1, 1e-6);
    int32_t code = 0;
    // Completion is expected with the clock still at 0.2, without a further Advance.
    ASSERT_TRUE(WaitForEvent(*movie, code));
    EXPECT_EQ(code, video::kEventComplete);

    // Back to the start: the first frame again.
    movie->SetPosition(0.0);
    // No second Run and no Advance come before this, so SetPosition alone must set a completed
    // movie playing again.
    ASSERT_TRUE(WaitFor(sink, 4));
    EXPECT_EQ(sink.pixels[3], colours[0]);
    movie->Stop();
    EXPECT_FALSE(movie->IsRunning());
}

TEST_F(MovieTest, AnMpegMovieDecodesItsColoursWithinTheCodecsError) {
    Sink sink;
    std::unique_ptr<video::Movie> movie;
    ASSERT_EQ(video::Movie::Open(Movie(testmovie::Kind::kMpeg1, 64, 48, {0xC02040, 0x30A0E0}), &sink, movie),
              video::kOk);
    movie->Run();
    movie->Run();  // a second Run changes nothing
    clock->Advance(100.0);  // everything due
    // MPEG-1 frames at 25 per second: each colour lasts a few frames.
    int32_t code = 0;
    ASSERT_TRUE(WaitForEvent(*movie, code));
    ASSERT_GE(sink.Count(), 2u);
    // Compares blue, green and red separately, each allowed to be off by 12. For 0xC0 that admits
    // 0xB4 to 0xCC.
    auto near = [](uint32_t a, uint32_t b) {
        for (int s : {0, 8, 16})
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 12) return false;
        return true;
    };
    // Only the first and last frames are compared, since the number of frames between them is not
    // fixed.
    EXPECT_TRUE(near(sink.pixels.front(), 0xC02040)) << std::hex << sink.pixels.front();
    EXPECT_TRUE(near(sink.pixels.back(), 0x30A0E0)) << std::hex << sink.pixels.back();
}

TEST_F(MovieTest, FilesThatAreNoMovieOrTooLargeAreRefused) {
    Sink sink;
    std::unique_ptr<video::Movie> movie;
    EXPECT_EQ(video::Movie::Open(m_Folder.Path() + "/missing.avi", &sink, movie), video::kErrNotFound);
    EXPECT_EQ(movie, nullptr);
    // Twelve bytes that begin like an AVI file but hold no stream. They get the same answer as an
    // empty buffer.
    EXPECT_EQ(video::Movie::OpenMemory({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, &sink, movie),
              video::kErrCannotRender);
    EXPECT_EQ(video::Movie::OpenMemory({}, &sink, movie), video::kErrCannotRender);
    // One pixel less than the movie's width of 33, so the refusal comes from the sink and not from
    // the file.
    sink.maxWidth = 32;
    EXPECT_EQ(video::Movie::Open(Movie(testmovie::Kind::kRawAvi, 33, 8, {0}), &sink, movie), video::kErrFail);
    EXPECT_EQ(movie, nullptr);
    // The file is a playable one, so the null sink is the only reason left for the error.
    EXPECT_EQ(video::Movie::Open(Movie(testmovie::Kind::kRawAvi, 33, 8, {0}), nullptr, movie), video::kErrPointer);
}

}  // namespace
