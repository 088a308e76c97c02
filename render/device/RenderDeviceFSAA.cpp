// Whether the driver anti-aliases the frame. The game never asks for multisampling itself, so
// only a driver setting can turn it on; a multisampled back buffer changes what the
// post-processing and the shader-model-2 pipeline may do. The answer comes from the "ForcedFSAA"
// setting or, once per run, from drawing three thin slanted triangles and looking for blended
// edge colours in what comes back.
#include <algorithm>

#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"

namespace {

// The block the triangles cover at the frame's centre.
constexpr int32_t kBlockWidth = 48;
constexpr int32_t kBlockHeight = 16;

}  // namespace

gfx::Rect RenderDevice::FSAATestBlock(uint32_t width, uint32_t height) {
    const int32_t w = static_cast<int32_t>(std::min<uint32_t>(width, INT32_MAX));
    const int32_t h = static_cast<int32_t>(std::min<uint32_t>(height, INT32_MAX));
    return {std::max(0, w / 2 - kBlockWidth / 2), std::max(0, h / 2 - kBlockHeight / 2),
            std::min(w, w / 2 + kBlockWidth / 2), std::min(h, h / 2 + kBlockHeight / 2)};
}

bool RenderDevice::BlockShowsBlendedEdges(const uint8_t* bits, int32_t pitch, uint32_t width, uint32_t height) {
    if (!bits) return false;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * pitch;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t blue = row[x * 4];
            if (blue != 0 && blue != 255) return true;
        }
    }
    return false;
}

bool RenderDevice::IsFSAAActive() {
    const int32_t forced = RenderSettings::ForcedFSAA();
    if (forced != 0) {
        // Forgets an earlier detection, which the forced answer replaced: going back to 0
        // detects again.
        m_FSAAActive = forced == 2;
        m_FSAADetermined = false;
        return m_FSAAActive;
    }
    if (m_FSAADetermined) return m_FSAAActive;
    // The vendor's control panel, which some drivers answer through, has no counterpart here:
    // the drawing below decides.
    m_FSAAActive = false;
    if (!m_Device) return false;
    const gfx::DisplayMode mode = GetCurrentMode();
    const uint32_t w = mode.width, h = mode.height;
    gfx::Ref<gfx::Surface> readBack;
    if (w == 0 || h == 0 ||
        gfx::Failed(m_Device->CreateOffscreenPlainSurface(w, h, gfx::kFmtA8R8G8B8, gfx::kPoolSystemMem, readBack))) {
        m_FSAADetermined = true;
        return false;
    }

    gfx::Device& d = *m_Device;
    d.BeginScene();
    d.Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil, 0xFFFFFFFF, 1.0f, 0);
    d.SetTransform(gfx::kTransformView, MatrixLookAtLH({3, 10, 0.5f}, {3, 0, 0.5f}, {0, 0, 1}));
    d.SetTransform(gfx::kTransformProjection,
                   MatrixOrthoLH(static_cast<float>(w) / 8.0f, static_cast<float>(h) / 16.0f, 0.1f, 100.0f));
    d.SetRenderState(gfx::kRsZEnable, 1);
    d.SetRenderState(gfx::kRsZWriteEnable, 1);
    d.SetRenderState(gfx::kRsStencilEnable, 0);
    d.SetRenderState(gfx::kRsCullMode, gfx::kCullNone);
    d.SetRenderState(gfx::kRsAlphaBlendEnable, 0);
    d.SetRenderState(gfx::kRsAlphaTestEnable, 0);
    d.SetVertexShader(nullptr);
    d.SetPixelShader(nullptr);
    d.SetFVF(gfx::kFvfXyz);
    // Three thin slanted triangles in the plane y = 0, black on white under the default lighting.
    const float triangles[9][3] = {{0, 0, 0.1f}, {1, 0, 0.25f}, {2, 0, 0}, {2, 0, 0.1f}, {3, 0, 0.5f},
                                   {4, 0, 0},    {4, 0, 0.1f},  {5, 0, 1},  {6, 0, 0}};
    d.DrawPrimitiveUP(gfx::kPtTriangleList, 3, triangles, 12);
    d.EndScene();

    gfx::Ref<gfx::Surface> target;
    if (!gfx::Failed(d.GetRenderTarget(0, target)) && target &&
        !gfx::Failed(d.GetRenderTargetData(target.Get(), readBack.Get()))) {
        // A mode smaller than the block is read inside its own edges only.
        const gfx::Rect block = FSAATestBlock(w, h);
        gfx::LockedRect locked;
        if (!gfx::Failed(readBack->LockRect(locked, &block, gfx::kLockReadOnly))) {
            m_FSAAActive = BlockShowsBlendedEdges(static_cast<const uint8_t*>(locked.bits), locked.pitch,
                                                  static_cast<uint32_t>(block.right - block.left),
                                                  static_cast<uint32_t>(block.bottom - block.top));
            readBack->UnlockRect();
        }
    }
    m_FSAADetermined = true;
    return m_FSAAActive;
}
