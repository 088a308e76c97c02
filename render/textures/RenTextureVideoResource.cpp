#include "render/textures/RenTextureVideoResource.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RENDER_VIDEO_WIDE_COPY 1
#endif

#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"

namespace {

#if defined(RENDER_VIDEO_WIDE_COPY)
// Sixteen pixels a step, where the processor shuffles bytes (SSSE3): four loads of twelve
// bytes' worth, each spread into four texels and made opaque. Each load reads four bytes past
// its pixels, so a step runs only while those lie inside the row's pitch. The pixels done.
__attribute__((target("ssse3"))) uint32_t VideoCopyRowWide(uint32_t* dest, const uint8_t* source, uint32_t pixels,
                                                           uint32_t rowBytes) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    uint32_t x = 0;
    for (; x + 16 <= pixels && size_t{x} * 3 + 52 <= rowBytes; x += 16) {
        const uint8_t* from = source + size_t{x} * 3;
        auto* to = reinterpret_cast<__m128i*>(dest + x);
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 12 * part));
            _mm_storeu_si128(to + part, _mm_or_si128(_mm_shuffle_epi8(bytes, spread), opaque));
        }
    }
    return x;
}

bool VideoHasWideCopy() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

gfx::Device* TextureVideoResourceDevice() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

uint32_t NextPowerOfTwo(uint32_t size) {
    uint32_t side = 2;
    while (side < size && side < 0x80000000u) side *= 2;
    return side;
}

}  // namespace

// ---- RenTextureRenderer ---------------------------------------------------------------------------

RenTextureRenderer::RenTextureRenderer(gfx::Ref<gfx::BaseTexture>* outputSlot)
    : m_OutputSlot(outputSlot), m_Owner(std::this_thread::get_id()) {}

RenTextureRenderer::~RenTextureRenderer() { ReleaseTextures(); }

video::Result RenTextureRenderer::CheckMediaType(const video::MediaType* type) {
    if (!type) return video::kErrPointer;
    if (type->formatType != video::kFormatVideoInfo) return video::kErrInvalidArg;
    if (type->majorType != video::kMajorVideo || type->subtype != video::kSubtypeRgb24) return video::kErrFail;
    const int64_t width = type->width;
    const int64_t height = type->height < 0 ? -int64_t{type->height} : type->height;
    if (width <= 0 || height <= 0) return video::kErrFail;
    // Beyond the largest texture the device makes, the textures could not hold the picture.
    if (RenderDevice* device = RenderDevice::Existing(); device && device->GetDevice()) {
        const gfx::Caps caps = device->GetCaps();
        const bool pow2 = (caps.textureCaps & gfx::kTextureCapsPow2) != 0;
        const uint64_t w = pow2 ? NextPowerOfTwo(static_cast<uint32_t>(std::min<int64_t>(width, 0x40000000))) : width;
        const uint64_t h = pow2 ? NextPowerOfTwo(static_cast<uint32_t>(std::min<int64_t>(height, 0x40000000))) : height;
        if (w > caps.maxTextureWidth || h > caps.maxTextureHeight) return video::kErrFail;
    }
    return video::kOk;
}

video::Result RenTextureRenderer::SetMediaType(const video::MediaType& type) {
    {
        std::lock_guard lock(m_Lock);
        m_VideoWidth = static_cast<uint32_t>(std::max(type.width, 0));
        m_VideoHeight = static_cast<uint32_t>(type.height < 0 ? -int64_t{type.height} : type.height);
        m_VideoPitch = video::FramePitch(m_VideoWidth);
        // Textures that exist keep their size; the copy is clipped to them.
        if (!m_Textures[0]) SizeTextures();
    }
    // The device is the game thread's: a change of size on the decoding thread makes nothing.
    if (OnOwnerThread()) CreateTextures();
    return video::kOk;
}

void RenTextureRenderer::SizeTextures() {
    m_TextureWidth = m_VideoWidth;
    m_TextureHeight = m_VideoHeight;
    RenderDevice* device = RenderDevice::Existing();
    if (device && device->GetDevice() && (device->GetCaps().textureCaps & gfx::kTextureCapsPow2)) {
        m_TextureWidth = NextPowerOfTwo(m_VideoWidth);
        m_TextureHeight = NextPowerOfTwo(m_VideoHeight);
    }
}

void RenTextureRenderer::LockCurrent() {
    m_Locked = {};
    if (!m_Textures[m_Current] || m_Textures[m_Current]->LockRect(0, m_Locked, nullptr, 0) != gfx::kOk) m_Locked = {};
}

void RenTextureRenderer::UnlockCurrent() {
    if (!m_Locked.bits) return;
    if (m_Textures[m_Current]) m_Textures[m_Current]->UnlockRect(0);
    m_Locked = {};
}

void RenTextureRenderer::CreateTextures() {
    bool publish = false;
    {
        std::lock_guard lock(m_Lock);
        if (m_Textures[0]) return;
        gfx::Device* device = TextureVideoResourceDevice();
        RenderDevice* renderDevice = RenderDevice::Existing();
        if (!device || !renderDevice->CanRestoreResourcesNow()) return;
        // Sized for the device that makes them (one made after the movie opened included).
        SizeTextures();
        if (!m_TextureWidth || !m_TextureHeight) return;
        for (auto& texture : m_Textures) {
            if (device->CreateTexture(m_TextureWidth, m_TextureHeight, 1, 0, gfx::kFmtX8R8G8B8, gfx::kPoolManaged,
                                      texture) != gfx::kOk) {
                m_Textures[0] = m_Textures[1] = nullptr;
                return;
            }
            // Opaque black.
            gfx::LockedRect rect;
            if (texture->LockRect(0, rect, nullptr, 0) == gfx::kOk) {
                for (uint32_t y = 0; y < m_TextureHeight; ++y) {
                    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch);
                    std::fill(row, row + m_TextureWidth, 0xFF000000u);
                }
                texture->UnlockRect(0);
            }
        }
        m_Current = 0;
        m_FrameReady = true;
        gfx::SurfaceDesc desc;
        if (m_Textures[0]->GetLevelDesc(0, desc) != gfx::kOk) return;
        m_TextureFormat = desc.format;
        publish = m_TextureFormat == gfx::kFmtX8R8G8B8;
    }
    // Texture 0 (black) is drawn, texture 1 locked for the first frame.
    if (publish) PublishFrame();
}

void RenTextureRenderer::ReleaseTextures() {
    std::lock_guard lock(m_Lock);
    if (m_Textures[0] || m_Textures[1]) {
        if (gfx::Device* device = TextureVideoResourceDevice())
            for (uint32_t stage = 0; stage < gfx::kMaxTextureStages; ++stage) device->SetTexture(stage, nullptr);
    }
    UnlockCurrent();
    // The slot is emptied only when it shows one of these textures: a stand-in picture that a
    // movie without frames never replaced stays.
    if (m_OutputSlot && *m_OutputSlot &&
        (m_OutputSlot->Get() == m_Textures[0].Get() || m_OutputSlot->Get() == m_Textures[1].Get()))
        *m_OutputSlot = nullptr;
    m_Textures[0] = m_Textures[1] = nullptr;
    m_FrameReady = false;
}

void RenTextureRenderer::PublishFrame() {
    if (!m_FrameReady.load(std::memory_order_acquire)) return;
    std::lock_guard lock(m_Lock);
    if (!m_FrameReady || !m_Textures[0]) return;
    UnlockCurrent();
    if (m_OutputSlot) *m_OutputSlot = m_Textures[m_Current];
    m_Current = 1 - m_Current;
    LockCurrent();
    m_FrameReady = false;
    m_BufferFreeEvent.Set();
}

video::Result RenTextureRenderer::DoRenderSample(const video::Sample* sample) {
    if (!sample || !sample->data) return video::kErrPointer;
    m_BufferFreeEvent.Wait(kHandOffWait);
    std::lock_guard lock(m_Lock);
    // Nothing published yet (the slot is read here, under the lock, not before it).
    if (!m_OutputSlot || !*m_OutputSlot) return video::kErrUnexpected;
    if (!m_Locked.bits || m_FrameReady) {
        ++m_Dropped;
        return video::kErrFail;
    }
    if (m_TextureFormat == gfx::kFmtX8R8G8B8)
        CopyFrame(static_cast<uint8_t*>(m_Locked.bits), m_Locked.pitch, m_TextureWidth, m_TextureHeight,
                  sample->data, sample->size, m_VideoPitch, m_VideoWidth, m_VideoHeight);
    ++m_Copied;
    m_FrameReady = true;
    m_BufferFreeEvent.Reset();
    return video::kOk;
}

RenTextureRenderer::CopyRuns RenTextureRenderer::CopyFrame(uint8_t* texels, int32_t texelPitch, uint32_t textureWidth,
                                                           uint32_t textureHeight, const uint8_t* frame,
                                                           size_t frameSize, uint32_t framePitch, uint32_t width,
                                                           uint32_t height) {
    CopyRuns runs;
    if (!texels || !frame || texelPitch <= 0 || !framePitch) return runs;
    // Only what both hold: the texture's corner and the rows the sample really has.
    const uint32_t w = std::min({width, textureWidth, framePitch / 3, static_cast<uint32_t>(texelPitch / 4)});
    const uint32_t rows = static_cast<uint32_t>(std::min<size_t>({height, textureHeight, frameSize / framePitch}));
    if (!w || !rows) return runs;
    runs.runsOfFour = w / 4;
    runs.singles = w % 4;
#if defined(RENDER_VIDEO_WIDE_COPY)
    const bool wide = VideoHasWideCopy();
#endif
    for (uint32_t y = 0; y < rows; ++y) {
        // The first texel row takes the frame's last row (the frame is bottom-up).
        const uint8_t* source = frame + size_t(rows - 1 - y) * framePitch;
        auto* dest = reinterpret_cast<uint32_t*>(texels + size_t(y) * static_cast<size_t>(texelPitch));
        uint32_t done = 0;
#if defined(RENDER_VIDEO_WIDE_COPY)
        if (wide) done = VideoCopyRowWide(dest, source, w, framePitch);
#endif
        source += size_t{done} * 3;
        dest += done;
        for (uint32_t run = done / 4; run < runs.runsOfFour; ++run) {
            // b0 g0 r0 b1 g1 r1 b2 g2 r2 b3 g3 r3, read as two overlapping 8-byte words (from the
            // first byte and from the fifth), each giving two texels in one write, the lower first
            // as the earlier form's words did: half the operations of a texel at a time, on every
            // frame a movie shows.
            uint64_t low, high;
            std::memcpy(&low, source, 8);
            std::memcpy(&high, source + 4, 8);
            constexpr uint64_t kFirst = 0x0000000000FFFFFFull, kSecond = 0x00FFFFFF00000000ull;
            constexpr uint64_t kOpaque = 0xFF000000FF000000ull;
            const uint64_t texels01 = (low & kFirst) | ((low << 8) & kSecond) | kOpaque;
            const uint64_t texels23 = ((high >> 16) & kFirst) | ((high >> 8) & kSecond) | kOpaque;
            std::memcpy(dest, &texels01, 8);
            std::memcpy(dest + 2, &texels23, 8);
            source += 12;
            dest += 4;
        }
        for (uint32_t i = 0; i < runs.singles; ++i) {
            *dest++ = 0xFF000000u | uint32_t{source[0]} | (uint32_t{source[1]} << 8) | (uint32_t{source[2]} << 16);
            source += 3;
        }
    }
    return runs;
}

// ---- RenTextureVideoResource ----------------------------------------------------------------------

RenTextureVideoResource::RenTextureVideoResource(const std::string& name, uint8_t kind)
    : RenTextureResource(name, kind) {
    m_BuildResult = BuildGraph(name);
    VideoTextureList::Instance().m_Resources.push_back(this);
}

RenTextureVideoResource::~RenTextureVideoResource() {
    std::erase(VideoTextureList::Instance().m_Resources, this);
    ReleaseGraph();
}

video::Result RenTextureVideoResource::BuildGraph(const std::string& fileName) {
    ReleaseGraph();
    m_Renderer = std::make_unique<RenTextureRenderer>(&m_Texture);
    const video::Result r = video::Movie::Open(plat::ResolvePath(fileName), m_Renderer.get(), m_Movie);
    if (video::Failed(r)) {
        // No movie: no texture of its own either (a stand-in picture, when there is one, stays).
        m_Renderer.reset();
        return r;
    }
    playing = 0;
    m_Info = {};
    m_Info.width = m_Renderer->GetTextureWidth();
    m_Info.height = m_Renderer->GetTextureHeight();
    m_Info.format = m_Renderer->GetTextureFormat();
    m_Info.resourceType = gfx::kRTypeTexture;
    return video::kOk;
}

void RenTextureVideoResource::ReleaseGraph() {
    // The decoding thread is stopped and gone before the renderer's textures are.
    if (m_Movie) m_Movie->Stop();
    m_Movie.reset();
    m_Renderer.reset();
}

void RenTextureVideoResource::Play() {
    if (m_Movie) m_Movie->Run();
    playing = 1;
}

void RenTextureVideoResource::Stop() {
    if (m_Movie) m_Movie->Stop();
    playing = 0;
}

bool RenTextureVideoResource::IsComplete() {
    int32_t code = 0;
    if (!m_Movie || !m_Movie->GetEvent(code)) return false;
    return code == video::kEventComplete;
}

void RenTextureVideoResource::Update() {
    // A movie that does not loop keeps its completion for its player to see (IsComplete).
    if (loop && IsComplete() && m_Movie) m_Movie->SetPosition(0.0);
    if (playing && m_Renderer) m_Renderer->PublishFrame();
}

void RenTextureVideoResource::RestoreDeviceObjects() {
    if (!m_Renderer) return;
    m_Renderer->CreateTextures();
    m_Info.width = m_Renderer->GetTextureWidth();
    m_Info.height = m_Renderer->GetTextureHeight();
    m_Info.format = m_Renderer->GetTextureFormat();
    if (playing) Play();
}

void RenTextureVideoResource::InvalidateDeviceObjects() {
    if (!m_Renderer) {
        RenTextureResource::InvalidateDeviceObjects();
        return;
    }
    if (playing) Stop();
    // A movie left running with its flag cleared by hand is stopped too: no frame may be written
    // into textures that are going.
    if (m_Movie && m_Movie->IsRunning()) m_Movie->Stop();
    m_Renderer->ReleaseTextures();
}

// ---- VideoTextureList -----------------------------------------------------------------------------

VideoTextureList& VideoTextureList::Instance() {
    static VideoTextureList list;
    return list;
}

void VideoTextureList::UpdateAll() {
    // A copy: an update never adds or removes one, but the walk must not depend on it.
    const std::vector<RenTextureVideoResource*> resources = m_Resources;
    for (RenTextureVideoResource* resource : resources) resource->Update();
}
