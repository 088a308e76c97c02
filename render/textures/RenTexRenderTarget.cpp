/*
 * Creates and releases the textures behind off-screen targets, and carries the handles' calls
 * through to them. All targets share the device's TargetContext: the saved back buffer, the
 * current target and a count of live surfaces. The first target made saves whatever is render
 * target 0 at that moment, and the last one released drops it. A handle forwards to its target, or
 * to one level of its chain, and goes back to its pool through RenRTManager.
 */
#include "render/textures/RenTexRenderTarget.h"

#include <algorithm>

#include "render/device/RenderDevice.h"
#include "render/textures/RenRTManager.h"

namespace {

gfx::Device* Device() {
    RenderDevice* renderDevice = RenderDevice::Existing();
    return renderDevice ? renderDevice->GetDevice() : nullptr;
}

RenderDevice::TargetContext& Context() { return RenderDevice::GetTargetContext(); }

// The saved back buffer goes as soon as no target holds a surface: a reference to it kept
// longer would hold a device reset back.
void ForgetBackBufferWhenUnused() {
    // Runs after a surface is released and after a failed creation; while other targets still hold
    // surfaces it changes nothing.
    if (Context().surfaces <= 0) {
        Context().surfaces = 0;
        Context().savedBackBuffer = nullptr;
        Context().current = nullptr;
    }
}

}  // namespace

// ---- RenTexRenderTarget --------------------------------------------------------------------------

RenTexRenderTarget::RenTexRenderTarget(uint32_t divisor, bool floatingPoint)
    : RenResource(0), m_Divisor(divisor), m_Width(0), m_Height(0), m_FloatingPoint(floatingPoint) {
    RestoreDeviceObjects();
}

RenTexRenderTarget::RenTexRenderTarget(uint32_t width, uint32_t height, bool floatingPoint)
    : RenResource(0), m_Divisor(0), m_Width(width), m_Height(height), m_FloatingPoint(floatingPoint) {
    RestoreDeviceObjects();
}

RenTexRenderTarget::~RenTexRenderTarget() { InvalidateDeviceObjects(); }

RenTexRenderTarget* RenTexRenderTarget::GetCurrent() { return Context().current; }

void RenTexRenderTarget::RestoreDeviceObjects() {
    // A target that already has its surface is left alone, so it is counted once however often
    // this is called.
    if (m_Surface) return;
    RenderDevice* renderDevice = RenderDevice::Existing();
    gfx::Device* device = renderDevice ? renderDevice->GetDevice() : nullptr;
    // While the resources are released for a reset a new target would hold the reset back; the
    // reset's restore makes it.
    if (!device || !renderDevice->CanRestoreResourcesNow()) return;
    RenderDevice::TargetContext& context = Context();
    // Render target 0 is taken to be the back buffer, so the first target has to be made while the
    // back buffer is bound there. Later targets reuse the saved one.
    if (!context.savedBackBuffer) device->GetRenderTarget(0, context.savedBackBuffer);
    if (!context.savedBackBuffer) return;
    const gfx::SurfaceDesc saved = context.savedBackBuffer->GetDesc();
    // Worked out afresh on each creation, so the target follows a changed display mode; at
    // 1920x1080 a divisor of 4 gives 480x270. The lower bound of 1 matters for tiny modes, where
    // 16 / 32 would be 0. Explicit sizes stay as given.
    if (m_Divisor != 0) {
        const gfx::DisplayMode mode = renderDevice->GetCurrentMode();
        m_Width = std::max(1u, mode.width / m_Divisor);
        m_Height = std::max(1u, mode.height / m_Divisor);
    }
    const uint32_t format = m_FloatingPoint ? gfx::kFmtA16B16G16R16F : saved.format;
    if (!gfx::Failed(device->CreateTexture(m_Width, m_Height, 1, gfx::kUsageRenderTarget, format, gfx::kPoolDefault,
                                           m_Texture)) &&
        m_Texture && !gfx::Failed(m_Texture->GetSurfaceLevel(0, m_Surface)) && m_Surface) {
        // Counted only once texture and surface both exist; InvalidateDeviceObjects takes it back
        // under the same condition.
        ++context.surfaces;
        return;
    }
    // The texture may have been made even though its surface was not, so both are dropped: a
    // target has either both or neither.
    m_Texture = nullptr;
    m_Surface = nullptr;
    // Saved for this target alone, it would outlive every target.
    ForgetBackBufferWhenUnused();
}

void RenTexRenderTarget::InvalidateDeviceObjects() {
    // Without a surface this target was not counted, so a second call, or the destructor after a
    // reset, must not lower the count.
    if (!m_Surface) return;
    RenderDevice::TargetContext& context = Context();
    if (gfx::Device* device = Device()) {
        // The device may still have this texture bound to a stage or its surface as render target
        // 0. Both are unbound before the references are dropped, since a binding would keep them
        // alive.
        for (uint32_t stage = 0; stage < gfx::kMaxTextureStages; ++stage) device->SetTexture(stage, nullptr);
        if (context.savedBackBuffer) device->SetRenderTarget(0, context.savedBackBuffer.Get());
    }
    // Render target 0 is the back buffer again, even if another target was current. Code that
    // releases any target while drawing must set its own target again.
    if (context.savedBackBuffer) context.current = nullptr;
    m_Surface = nullptr;
    m_Texture = nullptr;
    --context.surfaces;
    ForgetBackBufferWhenUnused();
}

void RenTexRenderTarget::SetAsRenderTarget(uint32_t index) {
    if (!m_Surface) return;
    if (gfx::Device* device = Device()) device->SetRenderTarget(index, m_Surface.Get());
    Context().current = this;
}

void RenTexRenderTarget::SetTexture(uint32_t stage) const {
    if (gfx::Device* device = Device()) device->SetTexture(stage, m_Texture.Get());
}

void RenTexRenderTarget::CopyFromBackBuffer() const {
    gfx::Device* device = Device();
    // The null rectangles mean whole surfaces, so a target smaller than the back buffer receives a
    // scaled picture.
    if (device && m_Surface && Context().savedBackBuffer)
        device->StretchRect(Context().savedBackBuffer.Get(), nullptr, m_Surface.Get(), nullptr);
}

void RenTexRenderTarget::CopyToBackBuffer() const {
    gfx::Device* device = Device();
    if (device && m_Surface && Context().savedBackBuffer)
        device->StretchRect(m_Surface.Get(), nullptr, Context().savedBackBuffer.Get(), nullptr);
}

// ---- Handles ------------------------------------------------------------------------------------

namespace {

gfx::Result SetAsTarget(RenTexRenderTarget* target) {
    // Without a surface the call reports success and leaves render target 0 as it was, so later
    // drawing goes wherever it went before.
    if (!target || !target->GetSurface()) return gfx::kOk;
    gfx::Device* device = Device();
    const gfx::Result r = device ? device->SetRenderTarget(0, target->GetSurface()) : gfx::kErrInvalidCall;
    Context().current = target;
    return r;
}

void BindTexture(RenTexRenderTarget* target, uint32_t stage) {
    // A missing target clears the stage, so the texture bound before is not sampled by mistake.
    if (target)
        target->SetTexture(stage);
    else if (gfx::Device* device = Device())
        device->SetTexture(stage, nullptr);
}

}  // namespace

RenTargetHandleSingle::~RenTargetHandleSingle() { delete m_Target; }

gfx::Result RenTargetHandleSingle::SetAsRenderTarget(uint32_t) { return SetAsTarget(m_Target); }

void RenTargetHandleSingle::SetTexture(uint32_t stage, uint32_t) { BindTexture(m_Target, stage); }

void RenTargetHandleSingle::CopyFromBackBuffer(uint32_t) {
    if (m_Target) m_Target->CopyFromBackBuffer();
}

void RenTargetHandleSingle::CopyToBackBuffer(uint32_t) {
    if (m_Target) m_Target->CopyToBackBuffer();
}

void RenTargetHandleTemp::Release() {
    // Asks for an existing manager only, so a release after shut-down does not create a new one.
    if (RenRTManager* manager = RenRTManager::Existing()) manager->ReleaseTemp(this);
}

void RenTargetHandlePerm::Release() {
    if (RenRTManager* manager = RenRTManager::Existing()) manager->ReleasePerm(this);
}

RenTargetHandleRunTime::RenTargetHandleRunTime(uint32_t sizeKind, uint32_t formatCode)
    : RenTargetHandleSingle(kRunTime, sizeKind, formatCode, 0, 0) {
    if (sizeKind < kTargetFull || sizeKind > kTargetThirtySecond) return;
    // Kind 10 gives 1 << 2, a divisor of 4. The handle's size is copied from the target once,
    // here; it is 0 if the target could not be made yet.
    m_Target = new RenTexRenderTarget(1u << (sizeKind - kTargetFull), formatCode == kTargetFloat);
    m_Width = m_Target->GetWidth();
    m_Height = m_Target->GetHeight();
}

RenTargetHandleMipMap::~RenTargetHandleMipMap() {
    // Levels that were never filled are null, which delete accepts.
    for (RenTexRenderTarget* level : m_Levels) delete level;
}

// GetLevel gives null for a level past the end, so this changes nothing and returns kOk, while
// SetTexture with such a level clears the stage.
gfx::Result RenTargetHandleMipMap::SetAsRenderTarget(uint32_t level) { return SetAsTarget(GetLevel(level)); }

void RenTargetHandleMipMap::SetTexture(uint32_t stage, uint32_t level) { BindTexture(GetLevel(level), stage); }

void RenTargetHandleMipMap::CopyFromBackBuffer(uint32_t level) {
    if (RenTexRenderTarget* target = GetLevel(level)) target->CopyFromBackBuffer();
}

void RenTargetHandleMipMap::CopyToBackBuffer(uint32_t level) {
    if (RenTexRenderTarget* target = GetLevel(level)) target->CopyToBackBuffer();
}

void RenTargetHandleMipMap::Release() {
    if (RenRTManager* manager = RenRTManager::Existing()) manager->ReleaseMipMap(this);
}
