/*
 * Keeps the lists of screen effects, runs them over the back buffer, and redirects the glow,
 * distortion and shadow passes into targets of their own. An effect that reads the scene gets a
 * fresh copy of the back buffer in m_SourceA, so it sees what the effects before it drew;
 * m_SourceB holds the scene aside while an anti-aliased pass borrows the back buffer. Begin and
 * End must come in pairs, with the target staying available afterwards for the effect that uses
 * it. The functions in the post namespace are the shared drawing steps, and do nothing while no
 * device exists.
 */
#include "render/post/PostProcessManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/Gfx.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/post/DdsImage.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"

namespace {

constexpr uint32_t kManagerWhite = 0xFFFFFFFF;
// The distortion target's "no offset" colour.
constexpr uint32_t kNoOffsetColour = 0x007F7F00u;

// Both formats take four bytes a pixel with the colours in the same places. They differ in whether
// the top byte means alpha.
bool Is8888(uint32_t format) {
    return format == gfx::kFmtX8R8G8B8 || format == gfx::kFmtA8R8G8B8;
}

bool FSAAActive() {
    RenderDevice* device = RenderDevice::Existing();
    return device && device->GetDevice() && device->IsFSAAActive();
}

void RestoreBackBuffer() {
    if (RenderDevice* device = RenderDevice::Existing()) device->RestoreBackBuffer();
}

// Takes the handle by reference and nulls it, so releasing twice is harmless.
void Release(RenTargetHandle*& handle) {
    if (handle) handle->Release();
    handle = nullptr;
}

}  // namespace

// ---- Shared drawing steps ---------------------------------------------------------------------

namespace post {

gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

// Never gives 0, even without a device or a known mode, because callers divide by these sizes.
void ScreenSize(float& width, float& height) {
    RenderDevice* device = RenderDevice::Existing();
    const gfx::DisplayMode mode = device ? device->GetCurrentMode() : gfx::DisplayMode{};
    width = mode.width ? static_cast<float>(mode.width) : 1.0f;
    height = mode.height ? static_cast<float>(mode.height) : 1.0f;
}

void SetState(uint32_t state, uint32_t value) {
    if (gfx::Device* device = Device()) device->SetRenderState(state, value);
}

void SetStageState(uint32_t stage, uint32_t state, uint32_t value) {
    if (gfx::Device* device = Device()) device->SetTextureStageState(stage, state, value);
}

void SetSampler(uint32_t sampler, uint32_t state, uint32_t value) {
    if (gfx::Device* device = Device()) device->SetSamplerState(sampler, state, value);
}

void SetPixelConstant(uint32_t reg, float x, float y, float z, float w) {
    const float values[4] = {x, y, z, w};
    if (gfx::Device* device = Device()) device->SetPixelShaderConstantF(reg, values, 1);
}

void SetVertexConstant(uint32_t reg, float x, float y, float z, float w) {
    const float values[4] = {x, y, z, w};
    if (gfx::Device* device = Device()) device->SetVertexShaderConstantF(reg, values, 1);
}

// Both ends are included: Unbind(0, 7) clears eight stages.
void Unbind(uint32_t firstStage, uint32_t lastStage) {
    gfx::Device* device = Device();
    if (!device) return;
    for (uint32_t stage = firstStage; stage <= lastStage; ++stage) device->SetTexture(stage, nullptr);
}

void BindSource(RenTargetHandle* source, uint32_t firstStage, uint32_t lastStage) {
    if (!source) return;
    for (uint32_t stage = firstStage; stage <= lastStage; ++stage) source->SetTexture(stage);
}

// The base vertex is added to the indices 0, 1 and 2, so a base of 6 draws vertices 6, 7 and 8.
// This lets one index buffer serve each triangle stored in a larger vertex buffer.
void DrawTriangle(RenVertexBuffer* vertices, RenIndexBuffer* indices, uint32_t baseVertex) {
    gfx::Device* device = Device();
    if (!device || !vertices || !indices) return;
    PostProcessVertexDecl().Set();
    indices->Set();
    vertices->Set(0);
    device->DrawIndexedPrimitive(gfx::kPtTriangleStrip, static_cast<int32_t>(baseVertex), 0, 3, 0, 1);
}

// Builds a right-angled triangle with its corner at (x0, y0). A rectangle half as wide and half as
// high fits under its long side, so a caller doubles the target's size and the coordinate range to
// cover the target with one triangle and no diagonal seam.
void FillTriangle(PostProcessVertex* out, float x0, float y0, float x1, float y1, float u0, float v0, float du,
                  float dv, const float taps[4][2]) {
    const float xs[3] = {x0, x1, x0};
    const float ys[3] = {y0, y0, y1};
    const float us[3] = {u0, u0 + du, u0};
    const float vs[3] = {v0, v0, v0 + dv};
    for (int i = 0; i < 3; ++i) {
        PostProcessVertex& v = out[i];
        std::memset(&v, 0, sizeof v);
        v.x = xs[i];
        v.y = ys[i];
        v.colour0 = v.colour1 = kManagerWhite;
        // Without taps the four coordinate sets are equal; with them each set is shifted by the
        // same offset at all three corners, so the shift stays constant across the triangle.
        for (int k = 0; k < 4; ++k) {
            v.uv[k][0] = us[i] + (taps ? taps[k][0] : 0.0f);
            v.uv[k][1] = vs[i] + (taps ? taps[k][1] : 0.0f);
        }
    }
}

void DrawPixelRect(RenVertexBuffer* quad, const gfx::Rect& rect, float shift1) {
    gfx::Device* device = Device();
    if (!device || !quad) return;
    float w = 1, h = 1;
    ScreenSize(w, h);
    PostProcessVertex corners[4];
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks right over left and bit 1 bottom over top, the corner order of a
        // two-triangle strip.
        const float x = float((i & 1) ? rect.right : rect.left), y = float((i & 2) ? rect.bottom : rect.top);
        PostProcessVertex& v = corners[i];
        std::memset(&v, 0, sizeof v);
        v.x = x - 0.5f;
        v.y = y - 0.5f;
        v.colour0 = v.colour1 = kManagerWhite;
        for (auto& uv : v.uv) {
            uv[0] = x / w;
            uv[1] = y / h;
        }
        // Only set 1 is moved, by the same amount in u and v; the other sets keep the pixel's own
        // position.
        v.uv[1][0] -= shift1;
        v.uv[1][1] -= shift1;
    }
    // If the corners cannot be written, nothing is drawn, as the buffer would still hold an
    // earlier rectangle.
    if (!Upload(quad, corners, sizeof corners)) return;
    PostProcessVertexDecl().Set();
    quad->Set(0);
    device->DrawPrimitive(gfx::kPtTriangleStrip, 0, 2);
}

// Copies no more than the buffer holds and still returns true when it cuts the data short. False
// means there was no buffer or it could not be locked.
bool Upload(RenVertexBuffer* buffer, const void* vertices, uint32_t bytes) {
    if (!buffer) return false;
    void* data = buffer->Lock(0);
    if (!data) return false;
    std::memcpy(data, vertices, std::min(bytes, buffer->GetSize()));
    buffer->Unlock();
    return true;
}

// The caller owns the result: the manager deletes its copy by hand, the glow effect keeps one in a
// unique_ptr.
RenIndexBuffer* MakeTriangleIndices() {
    auto* indices = new RenIndexBuffer(3, gfx::kUsageWriteOnly, gfx::kPoolDefault);
    if (auto* data = static_cast<uint16_t*>(indices->Lock(0))) {
        data[0] = 0;
        data[1] = 1;
        data[2] = 2;
        indices->Unlock();
    }
    return indices;
}

}  // namespace post

// ---- The manager --------------------------------------------------------------------------------

PostProcessManager::PostProcessManager() : RenResource(1) { CreateIfDeviceExists(); }

PostProcessManager::~PostProcessManager() {
    InvalidateDeviceObjects();
    Release(m_SourceA);
    Release(m_SourceB);
}

// Can run again without an invalidate in between, since what it replaces is released or deleted
// first. The glow and shadow targets are not made here but at the start of each pass.
void PostProcessManager::RestoreDeviceObjects() {
    RenRTManager* targets = RenRTManager::Instance();
    Release(m_SourceA);
    Release(m_SourceB);
    m_SourceA = targets->AcquireTarget(kTargetFull, kTargetBackBufferFormat);
    m_SourceB = targets->AcquireTarget(kTargetFull, kTargetBackBufferFormat);
    if (!m_VertexShader) m_VertexShader = new RenVertexShader("Programs\\PostProcessStandard.vsh");
    delete m_Indices;
    m_Indices = post::MakeTriangleIndices();
    delete m_Triangle;
    m_Triangle = new RenVertexBuffer(sizeof(PostProcessVertex), 3, gfx::kUsageWriteOnly, 0, gfx::kPoolDefault);
    float w = 1, h = 1;
    post::ScreenSize(w, h);
    PostProcessVertex triangle[3];
    // Pre-transformed positions (z and rhw 0) twice the screen's size; the half-texel offset puts
    // each texel's centre on its pixel's.
    post::FillTriangle(triangle, 0, 0, 2 * w, 2 * h, 0.5f / w, 0.5f / h, 2, 2);
    post::Upload(m_Triangle, triangle, sizeof triangle);
    // The adapter is asked once per device, not at every pass of every frame.
    m_RasterisesOnCpu = AdapterRasterisesOnCpu();
}

// The back buffer is restored first, because a pass cut off by the reset may still be drawing into
// a pooled target that is about to go.
void PostProcessManager::InvalidateDeviceObjects() {
    RestoreBackBuffer();
    m_RasterisesOnCpu = false;
    delete m_VertexShader;
    m_VertexShader = nullptr;
    delete m_Indices;
    m_Indices = nullptr;
    delete m_Triangle;
    m_Triangle = nullptr;
    // The lists hold plain pointers and delete nothing. After a reset they are empty, so effects
    // have to be added again.
    for (PostProcessEffectList& list : m_Lists) list.clear();
    // What a pass holds between its Begin and End, or until an effect uses it, goes with the
    // targets: the reset deletes every pooled target.
    ReleaseGlowTarget();
    ReleaseShadowAtlas();
    m_Glow = {};
    m_Atlas = {};
    m_Distortion.previous = nullptr;
    m_Distortion.begun = false;
    m_DistortionArea = {};
    Release(m_SourceA);
    Release(m_SourceB);
}

// A bad index gets a shared spare list, emptied on each such request. The caller can use the
// reference, but what it adds there is never run by Apply.
PostProcessEffectList& PostProcessManager::GetList(int list) {
    if (list < 0 || list >= kListCount) {
        m_Scratch.clear();
        return m_Scratch;
    }
    return m_Lists[static_cast<size_t>(list)];
}

// Duplicates are not looked for, so an effect added twice runs twice. The pointer must stay valid
// until the effect leaves the list.
void PostProcessManager::AddEffect(PostProcessEffect* effect, int list) {
    if (!effect || list < 0 || list >= kListCount) return;
    m_Lists[static_cast<size_t>(list)].push_back(effect);
}

// The copy is taken for each effect and not once for the list, so a reading effect gets its
// predecessors' results. Effects whose ReadsSource is false save the copy, but are still handed
// m_SourceA, with whatever it last held.
void PostProcessManager::RunEffect(PostProcessEffect& effect) {
    const bool copy = effect.ReadsSource();
    if (copy && m_SourceA) m_SourceA->CopyFromBackBuffer();
    RestoreBackBuffer();
    ApplyOnCopy(effect, copy);
}

// m_Mirror is set only while an effect runs on a fresh copy. It keeps the handle itself, so
// swapping the source targets during the effect does not change which one counts as the copy.
void PostProcessManager::ApplyOnCopy(PostProcessEffect& effect, bool copied) {
    m_Mirror = copied ? m_SourceA : nullptr;
    effect.Apply(m_SourceA);
    m_Mirror = nullptr;
}

// Tells a running effect that its source equals the back buffer pixel for pixel. Drawing done
// since the copy goes unnoticed, so the effect has to ask before it draws.
bool PostProcessManager::SourceMirrorsBackBuffer(const RenTargetHandle* source) const {
    // Asked by the effect that can use it, so the other effects' runs pay nothing for it.
    if (!source || source != m_Mirror || RenTexRenderTarget::GetCurrent() || FSAAActive()) return false;
    gfx::Device* device = post::Device();
    gfx::Ref<gfx::Surface> back;
    // Asks the device what is really bound and compares sizes, since a copy of another size would
    // be scaled and no longer match.
    if (!device || device->GetRenderTarget(0, back) != gfx::kOk || !back) return false;
    const gfx::SurfaceDesc desc = back->GetDesc();
    return desc.width == source->GetWidth() && desc.height == source->GetHeight();
}

void PostProcessManager::Apply(int list) {
    if (list < 0 || list >= kListCount || m_Lists[static_cast<size_t>(list)].empty()) return;
    // An effect may leave its list while it draws (a fade that ends): walk a copy.
    const std::vector<PostProcessEffect*> effects(m_Lists[static_cast<size_t>(list)].begin(),
                                                  m_Lists[static_cast<size_t>(list)].end());
    // The walk uses copied pointers, so an effect taken off the list by an earlier one still gets
    // its turn and must still exist then.
    for (PostProcessEffect* effect : effects) RunEffect(*effect);
}

// Runs any list, not just the manager's own, and first brings the device to a known state: cached
// shaders off and the post-process state block applied. Apply leaves that to its caller.
void PostProcessManager::ApplyList(const PostProcessEffectList& list) {
    ReleaseRenderGlobals();
    SetVertexShaderCached(nullptr);
    SetPixelShaderCached(nullptr);
    PostProcessStateBlock().Apply();
    const std::vector<PostProcessEffect*> effects(list.begin(), list.end());
    for (PostProcessEffect* effect : effects) {
        RestoreBackBuffer();
        const bool copy = effect->ReadsSource();
        if (copy && m_SourceA) m_SourceA->CopyFromBackBuffer();
        ApplyOnCopy(*effect, copy);
    }
}

void PostProcessManager::SwapSourceTargets() { std::swap(m_SourceA, m_SourceB); }

RenStateBlock& PostProcessManager::GetStateBlock() { return PostProcessStateBlock(); }

// ---- Redirected passes --------------------------------------------------------------------------

void PostProcessManager::Begin(Redirect& pass) {
    // The target in use is remembered, so a pass begun inside another one returns to it and not to
    // the back buffer.
    pass.previous = RenTexRenderTarget::GetCurrent();
    pass.begun = pass.target != nullptr;
    // Without a target the pass draws where it would have drawn anyway, and End does nothing.
    if (!pass.begun) return;
    if (!FSAAActive()) {
        pass.target->SetAsRenderTarget();
        return;
    }
    // The multisampled back buffer cannot pair with a plain target: the pass draws there, and the
    // scene waits in the second source target.
    if (!pass.previous && m_SourceB) m_SourceB->CopyFromBackBuffer();
    RestoreBackBuffer();
}

// Clearing begun first makes a second End harmless. Whether anti-aliasing is active is asked again
// here, so it must not change between Begin and End.
void PostProcessManager::End(Redirect& pass) {
    if (!pass.begun) return;
    pass.begun = false;
    if (FSAAActive()) {
        // The pass's picture is taken off the back buffer before the saved scene is copied over
        // it; in the other order the pass would be lost.
        if (pass.target) pass.target->CopyFromBackBuffer();
        if (!pass.previous) {
            if (m_SourceB) m_SourceB->CopyToBackBuffer();
            RestoreBackBuffer();
        } else {
            pass.previous->SetAsRenderTarget(0);
        }
        return;
    }
    if (pass.previous)
        pass.previous->SetAsRenderTarget(0);
    else
        RestoreBackBuffer();
}

// Releases a target left from an earlier frame in which no effect used it, so at most one is held.
// If none can be had, Begin leaves the pass undirected.
void PostProcessManager::BeginGlow() {
    ReleaseGlowTarget();
    m_Glow.target = RenRTManager::Instance()->AcquireTemp(kTargetFull, kTargetBackBufferFormat);
    Begin(m_Glow);
}

void PostProcessManager::EndGlow() { End(m_Glow); }

// Separate from EndGlow because the glow effect reads the target after the pass has ended; it
// calls this when it is done.
void PostProcessManager::ReleaseGlowTarget() { Release(m_Glow.target); }

void PostProcessManager::BeginDistortion() {
    // Back to unknown, so a measure from the last frame cannot be taken for this one's.
    m_DistortionArea = {};
    Begin(m_Distortion);
}

void PostProcessManager::EndDistortion() {
    // Read before End, which resets it. The measuring comes after End because under anti-aliasing
    // the target receives its pixels only there.
    const bool drawn = m_Distortion.begun;
    End(m_Distortion);
    if (drawn && MeasuresPasses()) m_DistortionArea = MeasureChange(m_Distortion.target, kNoOffsetColour, false);
}

// A choice of 0 or more overrides the adapter: 1 turns measuring on, other values turn it off. A
// negative choice leaves it to the adapter.
bool PostProcessManager::MeasuresPasses() const {
    if (m_MeasureChoice >= 0) return m_MeasureChoice == 1;
    return m_RasterisesOnCpu;
}

// Looks for the names of Mesa's software rasterisers in the adapter's description, matching case.
// If the adapter cannot be asked, the answer is no.
bool PostProcessManager::AdapterRasterisesOnCpu() {
    RenderDevice* device = RenderDevice::Existing();
    gfx::System* system = device ? device->GetD3D() : nullptr;
    gfx::AdapterIdentifier adapter;
    if (!system || gfx::Failed(system->GetAdapterIdentifier(0, 0, adapter))) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (adapter.description.find(name) != std::string::npos) return true;
    return false;
}

// Finds the smallest rectangle around all pixels that differ from the colour. An area that is not
// known means the target could not be read, which callers must keep apart from a known but empty
// one, meaning nothing changed. Changes at (3, 2) and (8, 5) give left 3, top 2, right 9, bottom
// 6.
PostProcessManager::ChangedArea PostProcessManager::MeasureChange(RenTargetHandle* target, uint32_t colour,
                                                                  bool withAlpha) {
    ChangedArea area;
    auto* single = dynamic_cast<RenTargetHandleSingle*>(target);
    gfx::Surface* surface = single && single->GetTarget() ? single->GetTarget()->GetSurface() : nullptr;
    gfx::Device* device = post::Device();
    if (!surface || !device) return area;
    const gfx::SurfaceDesc desc = surface->GetDesc();
    // A target without alpha keeps none to compare (and reads back whatever its fourth byte holds).
    const bool alpha = desc.format == gfx::kFmtA8R8G8B8;
    // Other formats are not compared. A caller that needs alpha also gets unknown for a target
    // without it, since clear colour channels alone would not prove the pixel unchanged.
    if (!Is8888(desc.format) || (withAlpha && !alpha)) return area;
    // The pixels are read through a copy in system memory, which must match the target in size and
    // format for the transfer to work.
    gfx::Ref<gfx::Surface> copy;
    if (gfx::Failed(device->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, gfx::kPoolSystemMem, copy)) ||
        gfx::Failed(device->GetRenderTargetData(surface, copy.Get())))
        return area;
    gfx::LockedRect locked;
    if (gfx::Failed(copy->LockRect(locked, nullptr, gfx::kLockReadOnly)) || !locked.bits ||
        locked.pitch < int32_t(desc.width * 4)) {
        if (locked.bits) copy->UnlockRect();
        return area;
    }
    // Without alpha the top byte is masked off: a pixel 0x12000000 then equals the colour 0.
    const uint32_t mask = alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    const uint32_t wanted = colour & mask;
    // Rows of the colour alone are passed over whole, compared with one such row.
    const std::vector<uint32_t> plain(desc.width, colour);
    const auto differs = [&](const uint8_t* row, uint32_t x) {
        uint32_t value;
        std::memcpy(&value, row + size_t{x} * 4, 4);
        return (value & mask) != wanted;
    };
    const auto width = static_cast<int32_t>(desc.width), height = static_cast<int32_t>(desc.height);
    // Starts inside out, with left and top at the far edge and right and bottom at 0, so the first
    // changed pixel sets all four. If none is found, right stays below left.
    gfx::Rect rect{width, height, 0, 0};
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch);
        // The quick whole-row comparison includes the fourth byte, so it is used only where that
        // byte is alpha. Other targets go through the masked walk.
        if (alpha && std::memcmp(row, plain.data(), size_t(width) * 4) == 0) continue;
        // From each side to the first changed pixel: only the row's unchanged margins are walked.
        int32_t left = 0;
        while (left < width && !differs(row, uint32_t(left))) ++left;
        if (left == width) continue;
        int32_t right = width;
        while (right > left && !differs(row, uint32_t(right - 1))) --right;
        rect.left = std::min(rect.left, left);
        rect.right = std::max(rect.right, right);
        rect.top = std::min(rect.top, y);
        // Rows are visited downwards, so the latest changed row is the lowest and no maximum is
        // needed. The one added makes the edge exclusive.
        rect.bottom = y + 1;
    }
    copy->UnlockRect();
    area.known = true;
    area.rect = rect.right > rect.left ? rect : gfx::Rect{};
    return area;
}

// Releases the previous atlas first, so it stays readable from EndShadowAtlas until the next begin
// or an explicit release.
void PostProcessManager::BeginShadowAtlas() {
    ReleaseShadowAtlas();
    m_Atlas.target = RenRTManager::Instance()->AcquireTarget(kTargetFull, kTargetBackBufferFormat);
    Begin(m_Atlas);
}

void PostProcessManager::EndShadowAtlas() { End(m_Atlas); }

void PostProcessManager::ReleaseShadowAtlas() { Release(m_Atlas.target); }

// ---- Pictures -----------------------------------------------------------------------------------

bool PostProcessManager::SaveToFile(const std::string& path, uint32_t width, uint32_t height,

                                    uint32_t format, int fileFormat) {
    // Only the DDS file type, the two 8-8-8 formats and sizes above zero are accepted; anything
    // else returns false before the device is touched.
    if (fileFormat != IMAGE_FILE_DDS || !Is8888(format) || width == 0 || height == 0)
        return false;
    RenderDevice* renderDevice = RenderDevice::Existing();
    gfx::Device* device = renderDevice ? renderDevice->GetDevice() : nullptr;
    if (!device) return false;

    gfx::Ref<gfx::Surface> frame;
    if (gfx::Failed(device->GetBackBuffer(0, frame)) || !frame) return false;
    // The two 8-8-8 formats share their layout: the target takes the frame's, so the copy is a
    // plain scale, and the file names the format asked for.
    const uint32_t frameFormat = frame->GetDesc().format;
    const uint32_t targetFormat = Is8888(frameFormat) ? frameFormat : format;

    gfx::Ref<gfx::Texture> target;
    gfx::Ref<gfx::Surface> targetSurface;
    // The frame is scaled on the device into a render target of the requested size, and that is
    // then copied to system memory, where it can be locked.
    if (gfx::Failed(device->CreateTexture(width, height, 1, gfx::kUsageRenderTarget, targetFormat,
                                          gfx::kPoolDefault, target)) ||
        gfx::Failed(target->GetSurfaceLevel(0, targetSurface)) ||
        gfx::Failed(device->StretchRect(frame.Get(), nullptr, targetSurface.Get(), nullptr)))
        return false;

    gfx::Ref<gfx::Surface> copy;
    if (gfx::Failed(device->CreateOffscreenPlainSurface(width, height, targetFormat,
                                                        gfx::kPoolSystemMem, copy)) ||
        gfx::Failed(device->GetRenderTargetData(targetSurface.Get(), copy.Get())))
        return false;

    gfx::LockedRect locked;
    if (gfx::Failed(copy->LockRect(locked, nullptr, gfx::kLockReadOnly)) || !locked.bits)
        return false;
    // Rows may be padded beyond width * 4 bytes, so the pitch goes along with the pixels. The
    // unlock waits until the file is written, because the writer reads straight from the locked
    // memory.
    const bool written =
        locked.pitch > 0 && dds::Write(path, width, height, format,
                                         static_cast<const uint8_t*>(locked.bits),
                                         static_cast<size_t>(locked.pitch));
    copy->UnlockRect();
    return written;
}
