// Movies as textures. A movie name (".AVI", ".MPG") given to a TextureHandle makes a
// RenTextureVideoResource: every frame of the movie is shown through the resource's texture slot,
// which the handles' users bind like any other texture (the menus' backdrop and full-screen
// movies).
//
// The movie decodes on a thread of its own (platform/video) into RenTextureRenderer, which copies
// each frame into one of two textures while the game draws the other: the decoding thread writes
// into the locked texture, and the game thread publishes the finished one once per update. The
// game never waits for the decoder: an update without a finished frame keeps showing the last
// one, so a movie of a few frames a second does not hold the game to its rate. The decoding
// thread waits at most 100 ms for the game to take a frame; one that finds the previous frame
// still unpublished after that is dropped.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gfx/Gfx.h"
#include "platform/video/Video.h"
#include "render/textures/RenTextureResource.h"

// A manual-reset event: stays set until reset.
class VideoHandOffEvent {
public:
    explicit VideoHandOffEvent(bool set) : m_Set(set) {}
    void Set() {
        {
            std::lock_guard lock(m_Mutex);
            m_Set = true;
        }
        m_Changed.notify_all();
    }
    void Reset() {
        std::lock_guard lock(m_Mutex);
        m_Set = false;
    }
    // True when set within the time.
    bool Wait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, timeout, [this] { return m_Set; });
    }
    bool IsSet() {
        std::lock_guard lock(m_Mutex);
        return m_Set;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Set;
};

// Copies frames into the textures the game draws (see the file comment).
class RenTextureRenderer : public video::FrameSink {
public:
    static constexpr std::chrono::milliseconds kHandOffWait{100};

    // `outputSlot`: the owning resource's texture, written with each published frame.
    explicit RenTextureRenderer(gfx::Ref<gfx::BaseTexture>* outputSlot);
    ~RenTextureRenderer() override;

    // Only 24-bit frames of a size the device can hold (neither side 0, nor beyond its largest
    // texture) are taken.
    video::Result CheckMediaType(const video::MediaType* type) override;
    // Sizes the textures (powers of two when the device needs them) and makes them. A change of
    // size once the textures exist keeps them: the copy is then clipped to them.
    video::Result SetMediaType(const video::MediaType& type) override;
    // On the decoding thread: copies the frame into the locked texture.
    video::Result DoRenderSample(const video::Sample* sample) override;

    // Game thread (device objects).
    void CreateTextures();
    void ReleaseTextures();
    // Game thread, once per update while playing: the finished frame becomes the drawn one; with
    // none finished, nothing changes and nothing waits.
    void PublishFrame();

    uint32_t GetVideoWidth() const { return m_VideoWidth; }
    uint32_t GetVideoHeight() const { return m_VideoHeight; }
    uint32_t GetVideoPitch() const { return m_VideoPitch; }
    uint32_t GetTextureWidth() const { return m_TextureWidth; }
    uint32_t GetTextureHeight() const { return m_TextureHeight; }
    uint32_t GetTextureFormat() const { return m_TextureFormat; }
    bool HasTextures() const { return static_cast<bool>(m_Textures[0]); }
    uint64_t GetDroppedCount() const { return m_Dropped.load(); }
    uint64_t GetCopiedCount() const { return m_Copied.load(); }

    struct CopyRuns {
        uint32_t runsOfFour = 0;  // per row
        uint32_t singles = 0;
    };
    // Copies a bottom-up 24-bit frame into 32-bit texels, top row first: each row as runs of
    // four pixels (three source words into four texels), then the rest one by one; where the
    // processor shuffles bytes, four runs go as one wide step while the row's pitch holds the
    // step's reads. Only the width x height corner that both sides hold is written.
    static CopyRuns CopyFrame(uint8_t* texels, int32_t texelPitch, uint32_t textureWidth, uint32_t textureHeight,
                              const uint8_t* frame, size_t frameSize, uint32_t framePitch, uint32_t width,
                              uint32_t height);

private:
    bool OnOwnerThread() const { return std::this_thread::get_id() == m_Owner; }
    // The textures' size for the video's: powers of two on a device that needs them.
    void SizeTextures();
    void LockCurrent();
    void UnlockCurrent();

    uint32_t m_TextureFormat = gfx::kFmtUnknown;
    uint32_t m_VideoWidth = 0;
    uint32_t m_VideoHeight = 0;
    uint32_t m_VideoPitch = 0;
    uint32_t m_TextureWidth = 0;
    uint32_t m_TextureHeight = 0;
    std::mutex m_Lock;
    gfx::Ref<gfx::Texture> m_Textures[2];
    uint32_t m_Current = 0;
    gfx::LockedRect m_Locked;
    // Written under m_Lock; PublishFrame reads it first without the lock, so that the game's
    // updates between two frames never hold up the decoding thread's copy.
    std::atomic<bool> m_FrameReady{false};
    gfx::Ref<gfx::BaseTexture>* m_OutputSlot;
    VideoHandOffEvent m_BufferFreeEvent{false};
    std::thread::id m_Owner;
    std::atomic<uint64_t> m_Dropped{0};
    std::atomic<uint64_t> m_Copied{0};
};

class RenTextureVideoResource : public RenTextureResource {
public:
    // Opens the movie (a failure leaves a resource without texture) and joins the video list.
    RenTextureVideoResource(const std::string& name, uint8_t kind);
    ~RenTextureVideoResource() override;

    // The result of opening the movie: kErrNotFound for a missing file.
    video::Result BuildGraph(const std::string& fileName);
    // Stops the movie's thread and lets go of the movie and the renderer.
    void ReleaseGraph();

    void Play();
    void Stop();
    // Takes at most one event; true when it said the movie is complete.
    bool IsComplete();
    // Per frame: a completed looping movie starts again; a playing one publishes its next frame.
    void Update();
    // The movie's frame size; 0 without a movie.
    uint32_t GetWidth() const { return m_Renderer ? m_Renderer->GetVideoWidth() : 0; }
    uint32_t GetHeight() const { return m_Renderer ? m_Renderer->GetVideoHeight() : 0; }

    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;

    RenTextureRenderer* GetRenderer() const { return m_Renderer.get(); }
    video::Movie* GetMovie() const { return m_Movie.get(); }
    video::Result GetBuildResult() const { return m_BuildResult; }

    // The UI writes both directly: loop (default on) restarts a completed movie; playing is set
    // by Play and cleared by Stop.
    uint8_t loop = 1;
    uint8_t playing = 0;

private:
    std::unique_ptr<RenTextureRenderer> m_Renderer;
    std::unique_ptr<video::Movie> m_Movie;
    video::Result m_BuildResult = video::kErrFail;
};

// Every live video texture, in creation order; owns none.
class VideoTextureList {
public:
    static VideoTextureList& Instance();
    // Update on every listed resource, in order.
    void UpdateAll();
    const std::vector<RenTextureVideoResource*>& GetAll() const { return m_Resources; }

private:
    friend class RenTextureVideoResource;
    std::vector<RenTextureVideoResource*> m_Resources;
};
