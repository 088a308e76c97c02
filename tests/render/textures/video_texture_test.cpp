// Movies as textures on the recording device: texture sizes, the copy, playing, looping, resets,
// dropped frames and refused movies. The movies are written here by FFmpeg's encoders.
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/video/Video.h"
#include "render/textures/RenTextureVideoResource.h"
#include "render/textures/TextureHandle.h"
#include "render/textures/TextureManager.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/MovieEncoder.h"
#include "tests/support/TempFolder.h"

namespace {

// Between the decoder and the renderer: while held, a frame handed over waits here, on the
// decoding thread, with none of the movie's or the renderer's locks taken, until let through.
class HeldSink : public video::FrameSink {
public:
    explicit HeldSink(RenTextureRenderer& renderer) : m_Renderer(renderer) {}
    video::Result CheckMediaType(const video::MediaType* type) override { return m_Renderer.CheckMediaType(type); }
    video::Result SetMediaType(const video::MediaType& type) override { return m_Renderer.SetMediaType(type); }
    video::Result DoRenderSample(const video::Sample* sample) override {
        {
            std::unique_lock lock(m_Mutex);
            ++m_Arrived;
            m_Changed.notify_all();
            m_Changed.wait(lock, [this] { return !m_Held; });
        }
        return m_Renderer.DoRenderSample(sample);
    }
    void Hold() {
        std::lock_guard lock(m_Mutex);
        m_Held = true;
    }
    void Release() {
        {
            std::lock_guard lock(m_Mutex);
            m_Held = false;
        }
        m_Changed.notify_all();
    }
    // True once n frames in all have been handed over (bounded, for a decoder that never comes).
    bool WaitForArrivals(uint64_t n) {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Arrived >= n; });
    }

private:
    RenTextureRenderer& m_Renderer;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Held = false;
    uint64_t m_Arrived = 0;
};

// The times this thread has given up the processor to wait for something (a lock, an event, a
// sleep): a call that waits on another thread raises it; one that only looks does not.
long VoluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

class VideoTextureTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        video::SetClock(clock);
        std::filesystem::create_directories(m_Folder.Path() + "/Movies");
    }
    void TearDown() override {
        m_Handle.reset();
        TextureManager::Instance().PurgeUnused();
        video::SetClock(nullptr);
        DeviceFixture::TearDown();
    }

    // Writes Movies\<name> of raw frames and opens it through a texture handle.
    RenTextureVideoResource* Open(const std::string& name, int width, int height, const std::vector<uint32_t>& colours) {
        EXPECT_TRUE(testmovie::Write(m_Folder.Path() + "/Movies/" + name, testmovie::Kind::kRawAvi, width, height,
                                     colours));
        m_Handle = std::make_unique<TextureHandle>("Movies\\" + name, TextureHandle::kFullSize);
        return dynamic_cast<RenTextureVideoResource*>(m_Handle->GetTexture());
    }

    // The texel of the drawn texture, 0xRRGGBB.
    static uint32_t Texel(RenTextureVideoResource& movie, uint32_t x, uint32_t y) {
        return Texel(movie.GetTexture(), x, y);
    }
    static uint32_t Texel(gfx::BaseTexture* drawn, uint32_t x, uint32_t y) {
        auto* texture = static_cast<gfx::Texture*>(drawn);
        if (!texture) return 0xDEADu;
        gfx::LockedRect rect;
        if (texture->LockRect(0, rect, nullptr, gfx::kLockReadOnly) != gfx::kOk) return 0xBADu;
        uint32_t texel;
        std::memcpy(&texel, static_cast<uint8_t*>(rect.bits) + y * rect.pitch + x * 4, 4);
        texture->UnlockRect(0);
        return texel & 0xFFFFFF;
    }

    // Waits (bounded, in real time) until the renderer has copied n frames in all.
    static bool WaitForCopies(RenTextureVideoResource& movie, uint64_t n) {
        for (int i = 0; i < 400; ++i) {
            if (movie.GetRenderer()->GetCopiedCount() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Advances the clock one frame (10 a second), waits for its copy, publishes it.
    void Step(RenTextureVideoResource& movie, uint64_t copies) {
        clock->Advance(0.1);
        ASSERT_TRUE(WaitForCopies(movie, copies));
        movie.Update();
    }

    std::shared_ptr<video::ManualClock> clock = std::make_shared<video::ManualClock>();
    TempFolder m_Folder{"tolvenar_video_textures"};
    DataRootGuard m_Root{m_Folder.Path()};
    std::unique_ptr<TextureHandle> m_Handle;
};

TEST_F(VideoTextureTest, APowerOfTwoDeviceGetsLargerTexturesWithThePictureTopLeft) {
    system->Config().adapters[0].caps.textureCaps |= gfx::kTextureCapsPow2;
    Start();
    RenTextureVideoResource* movie = Open("wide.avi", 320, 240, {0x336699});
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(m_Handle->HasDeviceTexture());  // black until the first frame
    EXPECT_EQ(movie->GetRenderer()->GetTextureWidth(), 512u);
    EXPECT_EQ(movie->GetRenderer()->GetTextureHeight(), 256u);
    EXPECT_EQ(movie->GetImageInfo().width, 512u);
    EXPECT_EQ(movie->GetImageInfo().height, 256u);
    EXPECT_EQ(movie->GetImageInfo().format, uint32_t{gfx::kFmtX8R8G8B8});
    EXPECT_EQ(movie->GetWidth(), 320u);
    EXPECT_EQ(movie->GetHeight(), 240u);
    EXPECT_EQ(Texel(*movie, 0, 0), 0u);
    EXPECT_EQ(VideoTextureList::Instance().GetAll().back(), movie);

    movie->Play();
    ASSERT_TRUE(WaitForCopies(*movie, 1));
    movie->Update();
    EXPECT_EQ(Texel(*movie, 0, 0), 0x336699u);
    EXPECT_EQ(Texel(*movie, 319, 239), 0x336699u);
    EXPECT_EQ(Texel(*movie, 320, 0), 0u);  // the rest keeps its black
    EXPECT_EQ(Texel(*movie, 0, 240), 0u);
}

TEST_F(VideoTextureTest, TheCopyRunsFourPixelsAtATimeThenTheRest) {
    // 321 pixels: a pitch of 964 bytes, 80 runs of four and one single pixel per row.
    EXPECT_EQ(video::FramePitch(321), 964u);
    constexpr uint32_t kWidth = 321, kHeight = 3;
    std::vector<uint8_t> frame(964 * kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            for (uint32_t c = 0; c < 3; ++c) frame[y * 964 + x * 3 + c] = static_cast<uint8_t>(x * 7 + y * 50 + c);
    // Cleared to transparent black, so that a texel the copy leaves without its opaque alpha shows.
    std::vector<uint32_t> texels(512 * 4, 0u);
    const auto runs = RenTextureRenderer::CopyFrame(reinterpret_cast<uint8_t*>(texels.data()), 512 * 4, 512, 4,
                                                    frame.data(), frame.size(), 964, kWidth, kHeight);
    EXPECT_EQ(runs.runsOfFour, 80u);
    EXPECT_EQ(runs.singles, 1u);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint8_t* p = &frame[(kHeight - 1 - y) * 964 + x * 3];  // bottom-up
            ASSERT_EQ(texels[y * 512 + x], 0xFF000000u | uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16)
                << x << "," << y;
        }
    EXPECT_EQ(texels[321], 0u);
    EXPECT_EQ(texels[3 * 512], 0u);
    // A frame shorter than its size says, or a texture smaller than the frame: only what both hold.
    const auto clipped = RenTextureRenderer::CopyFrame(reinterpret_cast<uint8_t*>(texels.data()), 16 * 4, 16, 2,
                                                       frame.data(), 964 + 10, 964, kWidth, kHeight);
    EXPECT_EQ(clipped.runsOfFour, 4u);
    EXPECT_EQ(clipped.singles, 0u);
}

// Every width around the wide steps of sixteen pixels, each frame exactly as long as its rows:
// the copy's first texel row is the frame's last row, so a read past a row's pitch there would
// leave the frame (the sanitised build catches it), and a write past the width would show in the
// texel after it.
TEST_F(VideoTextureTest, TheCopyKeepsToEachRowAtEveryWidth) {
    for (const uint32_t width : {1u, 3u, 4u, 5u, 15u, 16u, 17u, 18u, 20u, 31u, 32u, 33u, 47u, 48u, 64u, 100u}) {
        SCOPED_TRACE("width " + std::to_string(width));
        constexpr uint32_t kHeight = 2;
        const uint32_t pitch = video::FramePitch(width);
        std::vector<uint8_t> frame(size_t{pitch} * kHeight);
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 13 + 5);
        const uint32_t textureWidth = width + 3;
        std::vector<uint32_t> texels(size_t{textureWidth} * kHeight, 0u);
        RenTextureRenderer::CopyFrame(reinterpret_cast<uint8_t*>(texels.data()), static_cast<int32_t>(textureWidth * 4),
                                      textureWidth, kHeight, frame.data(), frame.size(), pitch, width, kHeight);
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = &frame[(kHeight - 1 - y) * pitch + x * 3];
                ASSERT_EQ(texels[y * textureWidth + x], 0xFF000000u | uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16)
                    << x << "," << y;
            }
            EXPECT_EQ(texels[y * textureWidth + width], 0u) << "row " << y;
        }
    }
}

TEST_F(VideoTextureTest, MissingTooLargeAndRefusedMoviesGiveNoTexture) {
    system->Config().adapters[0].caps.maxTextureWidth = 256;
    Start();
    TextureHandle missing("Movies\\gone.avi", TextureHandle::kFullSize);
    EXPECT_FALSE(missing.HasDeviceTexture());
    auto* resource = dynamic_cast<RenTextureVideoResource*>(missing.GetTexture());
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetBuildResult(), video::kErrNotFound);
    EXPECT_EQ(resource->GetWidth(), 0u);
    resource->Play();  // without a movie: nothing happens
    resource->Update();
    EXPECT_FALSE(resource->IsComplete());

    // Wider than the device's largest texture: refused by the renderer.
    ASSERT_TRUE(testmovie::Write(m_Folder.Path() + "/Movies/wide.avi", testmovie::Kind::kRawAvi, 300, 16, {0x123456}));
    RenTextureVideoResource wide(m_Folder.Path() + "/Movies/wide.avi", TextureHandle::kFullSize);
    EXPECT_EQ(wide.GetBuildResult(), video::kErrFail);
    EXPECT_EQ(wide.GetRenderer(), nullptr);
    EXPECT_FALSE(wide.HasTexture());
    wide.InvalidateDeviceObjects();  // without a renderer: nothing
    wide.RestoreDeviceObjects();

    RenTextureRenderer renderer(nullptr);
    video::MediaType type;
    EXPECT_EQ(renderer.CheckMediaType(nullptr), video::kErrPointer);
    type.width = 0;
    type.height = 10;
    EXPECT_EQ(renderer.CheckMediaType(&type), video::kErrFail);
    type.width = 10;
    type.subtype = 32;
    EXPECT_EQ(renderer.CheckMediaType(&type), video::kErrFail);
    type.subtype = video::kSubtypeRgb24;
    type.formatType = 2;
    EXPECT_EQ(renderer.CheckMediaType(&type), video::kErrInvalidArg);
}

TEST_F(VideoTextureTest, ALoopingMovieStartsAgainAndAOneShotStopsOnItsLastFrame) {
    Start();
    const std::vector<uint32_t> colours{0xFF0000, 0x00FF00, 0x0000FF};
    RenTextureVideoResource* movie = Open("loop.avi", 8, 8, colours);
    ASSERT_NE(movie, nullptr);
    movie->Play();
    ASSERT_TRUE(WaitForCopies(*movie, 1));
    movie->Update();
    EXPECT_EQ(Texel(*movie, 0, 0), colours[0]);
    Step(*movie, 2);
    EXPECT_EQ(Texel(*movie, 0, 0), colours[1]);
    Step(*movie, 3);
    EXPECT_EQ(Texel(*movie, 0, 0), colours[2]);
    // Complete: the Update that takes the event rewinds, and the first frame comes again (an
    // Update never waits for the decoder, so the test polls).
    for (int i = 0; i < 400 && movie->GetRenderer()->GetCopiedCount() < 4; ++i) {
        movie->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(movie->GetRenderer()->GetCopiedCount(), 4u);
    movie->Update();
    EXPECT_EQ(Texel(*movie, 0, 0), colours[0]);

    // One-shot: the completion is taken by whoever asks first, and the last frame stays.
    movie->loop = 0;
    Step(*movie, 5);
    clock->Advance(0.1);
    ASSERT_TRUE(WaitForCopies(*movie, 6));
    bool complete = false;
    for (int i = 0; i < 400 && !complete; ++i) {
        complete = movie->IsComplete();
        if (!complete) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(complete);
    EXPECT_FALSE(movie->IsComplete());  // one event, taken once
    movie->Update();  // the last frame; no rewind
    EXPECT_EQ(Texel(*movie, 0, 0), colours[2]);
    movie->Update();  // no frame comes, and the last one stays
    EXPECT_EQ(Texel(*movie, 0, 0), colours[2]);
    movie->Stop();
    EXPECT_EQ(movie->playing, 0);
}

TEST_F(VideoTextureTest, AResetWhilePlayingLeavesItStoppedAndBlackUntilPlay) {
    Start();
    RenTextureVideoResource* movie = Open("reset.avi", 8, 8, {0xABCDEF, 0x010203, 0x040506});
    ASSERT_NE(movie, nullptr);
    movie->Play();
    ASSERT_TRUE(WaitForCopies(*movie, 1));
    movie->Update();
    EXPECT_EQ(Texel(*movie, 0, 0), 0xABCDEFu);
    movie->InvalidateDeviceObjects();
    EXPECT_EQ(movie->playing, 0);
    EXPECT_FALSE(movie->GetMovie()->IsRunning());
    EXPECT_FALSE(m_Handle->HasDeviceTexture());
    movie->RestoreDeviceObjects();
    EXPECT_EQ(Texel(*movie, 0, 0), 0u);
    clock->Advance(1.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    movie->Update();  // not playing: nothing published
    EXPECT_EQ(Texel(*movie, 0, 0), 0u);
    movie->Play();  // on from where it stopped
    clock->Advance(0.1);
    ASSERT_TRUE(WaitForCopies(*movie, 2));
    movie->Update();
    EXPECT_EQ(Texel(*movie, 0, 0), 0x010203u);
    // Destroyed while playing: the decoding thread goes before the textures do.
    clock->Advance(0.1);
    m_Handle.reset();
}

TEST_F(VideoTextureTest, ADecoderFasterThanTheGameDropsFrames) {
    Start();
    RenTextureVideoResource* movie = Open("fast.avi", 8, 8, {0x111111, 0x222222, 0x333333, 0x444444});
    ASSERT_NE(movie, nullptr);
    movie->Play();
    clock->Advance(10.0);  // every frame due at once, and nothing published
    for (int i = 0; i < 400 && movie->GetMovie()->GetDeliveredCount() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(movie->GetRenderer()->GetCopiedCount(), 1u);
    EXPECT_EQ(movie->GetRenderer()->GetDroppedCount(), 3u);
    movie->Update();
    EXPECT_EQ(Texel(*movie, 0, 0), 0x111111u);
}

// The frame's update never waits for the decoder: with the next frame due but held on its way to
// the renderer, publishing returns at once (this thread never stops to wait) and the picture
// drawn is the last one finished; once the frame is let through, the next update shows it.
TEST_F(VideoTextureTest, AnUpdateWhileTheDecoderIsHeldKeepsTheLastPictureWithoutWaiting) {
    Start();
    const std::vector<uint32_t> colours{0x5A1E0F, 0x0F5A1E};
    ASSERT_TRUE(testmovie::Write(m_Folder.Path() + "/Movies/held.avi", testmovie::Kind::kRawAvi, 8, 8, colours));
    gfx::Ref<gfx::BaseTexture> drawn;
    RenTextureRenderer renderer(&drawn);
    HeldSink sink(renderer);
    std::unique_ptr<video::Movie> movie;
    // Whatever fails, the held frame is let through before the movie's thread is stopped.
    const struct LetThrough {
        HeldSink& sink;
        ~LetThrough() { sink.Release(); }
    } letThrough{sink};
    ASSERT_EQ(video::Movie::Open(m_Folder.Path() + "/Movies/held.avi", &sink, movie), video::kOk);
    renderer.CreateTextures();
    ASSERT_TRUE(drawn);
    ASSERT_EQ(movie->Run(), video::kOk);
    ASSERT_TRUE(sink.WaitForArrivals(1));
    for (int i = 0; i < 400 && renderer.GetCopiedCount() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    renderer.PublishFrame();
    ASSERT_EQ(Texel(drawn.Get(), 0, 0), colours[0]);

    sink.Hold();
    clock->Advance(0.1);
    ASSERT_TRUE(sink.WaitForArrivals(2));
    const long before = VoluntarySwitches();
    for (int update = 0; update < 3; ++update) renderer.PublishFrame();
    EXPECT_EQ(VoluntarySwitches(), before) << "an update waited for the decoder";
    EXPECT_EQ(Texel(drawn.Get(), 0, 0), colours[0]);
    EXPECT_EQ(renderer.GetCopiedCount(), 1u);

    sink.Release();
    for (int i = 0; i < 400 && renderer.GetCopiedCount() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(renderer.GetCopiedCount(), 2u);
    renderer.PublishFrame();
    EXPECT_EQ(Texel(drawn.Get(), 0, 0), colours[1]);
}

TEST_F(VideoTextureTest, ASizeChangeAfterTheTexturesExistIsClippedToThem) {
    Start();
    RenTextureVideoResource* movie = Open("change.avi", 8, 4, {0x102030});
    ASSERT_NE(movie, nullptr);
    RenTextureRenderer& renderer = *movie->GetRenderer();
    // The change comes on another thread, as the decoder's would.
    video::MediaType larger;
    larger.width = 64;
    larger.height = 32;
    std::thread([&] { EXPECT_EQ(renderer.SetMediaType(larger), video::kOk); }).join();
    EXPECT_EQ(renderer.GetVideoWidth(), 64u);
    EXPECT_EQ(renderer.GetTextureWidth(), 8u);
    std::vector<uint8_t> frame(video::FramePitch(64) * 32, 0x7F);
    const video::Sample sample{frame.data(), frame.size(), 0.0};
    EXPECT_EQ(renderer.DoRenderSample(&sample), video::kOk);  // within the 8 x 4 texture
    movie->playing = 1;
    movie->Update();
    EXPECT_EQ(Texel(*movie, 7, 3), 0x7F7F7Fu);
}

}  // namespace
