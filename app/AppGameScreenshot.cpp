// The high-resolution screenshot: the frame drawn as 4 x 4 tiles through zoomed, shifted
// projections and put together into one picture four times the display size each way; the HUD
// and the overlay texts over the scene, as the player sees them.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/AppGame.h"
#include "app/PngFile.h"
#include "game/GameSession.h"
#include "game/GameView.h"
#include "platform/gfx/Gfx.h"
#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"
#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessGlow.h"
#include "render/screen/ScreenSprite.h"
#include "render/shaders/RenShaderCommon.h"
#include "ui/hud/HUDManager.h"

namespace {

constexpr int kTiles = 4;
constexpr char kShotPrefix[] = "ovs_hires_";
constexpr char kShotExtension[] = ".png";
// The highest shot number tried before the folder counts as full.
constexpr int kMaxShotNumber = 999999;
constexpr uint32_t kAppGameScreenshotClearAll = gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil;
constexpr uint32_t kAppGameScreenshotOpaqueBlack = 0xFF000000;

// One pixel of the surface format as red, green, blue; false for a format not read here.
bool ToRgb(uint32_t format, const uint8_t* pixel, uint8_t* rgb) {
    switch (format) {
        case gfx::kFmtA8R8G8B8:
        case gfx::kFmtX8R8G8B8:  // bytes blue, green, red, alpha
            rgb[0] = pixel[2];
            rgb[1] = pixel[1];
            rgb[2] = pixel[0];
            return true;
        case gfx::kFmtR5G6B5: {
            const uint16_t v = static_cast<uint16_t>(pixel[0] | pixel[1] << 8);
            rgb[0] = static_cast<uint8_t>((v >> 11 & 0x1F) * 255 / 31);
            rgb[1] = static_cast<uint8_t>((v >> 5 & 0x3F) * 255 / 63);
            rgb[2] = static_cast<uint8_t>((v & 0x1F) * 255 / 31);
            return true;
        }
        default:
            return false;
    }
}

// The surface's pixels as RGB rows; kErrInvalidCall for a format not read here.
gfx::Result ReadRgb(gfx::Surface& surface, std::vector<uint8_t>& rgb) {
    const gfx::SurfaceDesc desc = surface.GetDesc();
    const uint32_t bpp = gfx::BytesPerPixel(desc.format);
    uint8_t probe[3];
    const uint8_t zero[4] = {};
    if (bpp == 0 || !ToRgb(desc.format, zero, probe)) return gfx::kErrInvalidCall;
    gfx::LockedRect locked;
    const gfx::Result r = surface.LockRect(locked, nullptr, 0);
    if (r != gfx::kOk) return r;
    rgb.assign(uint64_t{desc.width} * desc.height * 3, 0);
    for (uint32_t y = 0; y < desc.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(locked.bits) + int64_t{locked.pitch} * y;
        for (uint32_t x = 0; x < desc.width; ++x)
            ToRgb(desc.format, row + x * bpp, &rgb[(uint64_t{y} * desc.width + x) * 3]);
    }
    return surface.UnlockRect();
}

// Copies the whole of one surface into another at (left, top); both are locked on the CPU.
gfx::Result CopyInto(gfx::Surface& source, gfx::Surface& dest, uint32_t left, uint32_t top) {
    const gfx::SurfaceDesc sd = source.GetDesc(), dd = dest.GetDesc();
    const uint32_t bpp = gfx::BytesPerPixel(sd.format);
    if (sd.format != dd.format || bpp == 0 || left + sd.width > dd.width ||
        top + sd.height > dd.height)
        return gfx::kErrInvalidCall;
    gfx::LockedRect from, to;
    gfx::Result r = source.LockRect(from, nullptr, 0);
    if (r != gfx::kOk) return r;
    r = dest.LockRect(to, nullptr, 0);
    if (r != gfx::kOk) {
        source.UnlockRect();
        return r;
    }
    for (uint32_t y = 0; y < sd.height; ++y)
        std::memcpy(static_cast<uint8_t*>(to.bits) + int64_t{to.pitch} * (top + y) + left * bpp,
                    static_cast<const uint8_t*>(from.bits) + int64_t{from.pitch} * y,
                    size_t{sd.width} * bpp);
    dest.UnlockRect();
    return source.UnlockRect();
}

}  // namespace

std::string AppGame::NextHighResolutionScreenshotName(uint32_t width, uint32_t height) const {
    if (!HasUserFolders()) return std::string();
    const std::string base = m_ScreenshotsFolder.GetFullPath() + kShotPrefix +
                             std::to_string(uint64_t{width} * kTiles) + "x" +
                             std::to_string(uint64_t{height} * kTiles) + "_";
    for (int number = 0; number <= kMaxShotNumber; ++number) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03d", number);
        const std::string name = base + digits + kShotExtension;
        if (!plat::FileExists(plat::ResolvePath(name))) return name;
    }
    return std::string();
}

int AppGame::TakeHighResolutionScreenshot(GameView* view) {
    m_TiledShotInProgress = false;
    m_DrawingTiles = false;
    RenderDevice& renderer = RenderDevice::Instance();
    gfx::Device* device = renderer.GetDevice();
    if (!device) return gfx::kErrInvalidCall;

    bool paused = false;
    if (m_Session && !m_Session->IsInterfaceOnly()) {
        SetGamePaused(true, false);
        paused = true;
    }
    GameView* shotView = view ? view : m_GameView;

    // Whatever happens below, the projection, the pause and the flags are put back.
    gfx::Ref<gfx::Surface> picture;
    Matrix44 saved;
    device->GetTransform(gfx::kTransformProjection, saved);
    if (shotView) saved = shotView->GetCamera().projection;
    auto finish = [&](gfx::Result result) {
        device->SetTransform(gfx::kTransformProjection, saved);
        if (shotView) shotView->SetProjection(saved);
        picture = gfx::Ref<gfx::Surface>();
        if (paused) SetGamePaused(false, false);
        m_TiledShotInProgress = false;
        m_DrawingTiles = false;
        PostProcessEffectAlphaGlow::SetCapture(false, false);
        ShaderCommon::SetHighResolutionScreenshot(false);
        SetScreenTile(1, 0, 0);
        PostProcessEffectHit::SetPictureTile(1, 0, 0);
        return static_cast<int>(result);
    };
    // `column` and `row` name the tile drawn, -1 the whole screen.
    auto drawFrame = [&](int column, int row) {
        // The glow is computed once at the normal size and handed out a sixteenth per tile.
        PostProcessEffectAlphaGlow::SetCapture(m_TiledShotInProgress, m_DrawingTiles);
        PostProcessEffectHit::SetPictureTile(column < 0 ? 1 : kTiles, column, row);
        device->BeginScene();
        device->Clear(0, nullptr, kAppGameScreenshotClearAll, kAppGameScreenshotOpaqueBlack, 1.0f, 0);
        // The level as the frame tick draws it: its viewports, then whatever else draws a scene.
        if (m_Session && !m_Session->IsFinished()) m_Session->RenderFrame();
        DrawScene();
        // Then what the player sees over it, as the frame that asked for the shot drew it: the
        // HUD and the session's overlay texts, enlarged onto the tile as the scene is.
        SetScreenTile(column < 0 ? 1 : kTiles, column, row);
        if (HUDManager* hud = HUDManager::FindInstance()) hud->Redraw();
        if (m_Session && !m_Session->IsFinished()) m_Session->DrawOverlayTexts();
        SetScreenTile(1, 0, 0);
        device->EndScene();
    };

    gfx::Ref<gfx::Surface> back;
    gfx::Result r = device->GetBackBuffer(0, back);
    if (r != gfx::kOk) return finish(r);
    const gfx::SurfaceDesc desc = back->GetDesc();
    back = gfx::Ref<gfx::Surface>();
    const uint32_t w = desc.width, h = desc.height;
    r = device->CreateOffscreenPlainSurface(w * kTiles, h * kTiles, desc.format, gfx::kPoolScratch,
                                            picture);
    if (r != gfx::kOk) return finish(r);
    // Each tile comes off the device into system memory before it joins the picture.
    gfx::Ref<gfx::Surface> tile;
    r = device->CreateOffscreenPlainSurface(w, h, desc.format, gfx::kPoolSystemMem, tile);
    if (r != gfx::kOk) return finish(r);

    Matrix44 zoomed = saved;
    zoomed.m[0][0] *= kTiles;
    zoomed.m[1][1] *= kTiles;
    m_TiledShotInProgress = true;
    // The shaders' scrolling textures stand still over the shot, so that the tiles meet.
    ShaderCommon::SetHighResolutionScreenshot(true);
    drawFrame(-1, -1);
    renderer.Present();
    m_DrawingTiles = true;
    for (int i = 0; i < kTiles; ++i)
        for (int j = 0; j < kTiles; ++j) {
            zoomed.m[2][0] = static_cast<float>(3 - 2 * i);
            zoomed.m[2][1] = -static_cast<float>(3 - 2 * j);
            device->SetTransform(gfx::kTransformProjection, zoomed);
            if (shotView) shotView->SetProjection(zoomed);
            drawFrame(i, j);
            r = device->GetBackBuffer(0, back);
            if (r == gfx::kOk) r = device->GetRenderTargetData(back.Get(), tile.Get());
            back = gfx::Ref<gfx::Surface>();
            if (r == gfx::kOk) r = CopyInto(*tile, *picture, w * i, h * j);
            if (r != gfx::kOk) return finish(r);
            renderer.Present();
        }

    const gfx::DisplayMode mode = renderer.GetCurrentMode();
    const std::string name = NextHighResolutionScreenshotName(mode.width ? mode.width : w,
                                                              mode.height ? mode.height : h);
    std::vector<uint8_t> rgb;
    r = ReadRgb(*picture, rgb);
    if (r != gfx::kOk) return finish(r);
    // Without the user's folders nothing is written (start-up has said so); a full folder is
    // said here, a file that cannot be written by the writer itself.
    if (name.empty()) {
        if (HasUserFolders())
            Report("Screenshot: no free name is left in %s",
                   plat::ResolvePath(m_ScreenshotsFolder.GetFullPath()).c_str());
        return finish(gfx::kErrFail);
    }
    const std::string path = plat::ResolvePath(name);
    std::string error;
    if (!WritePngRgb(path, w * kTiles, h * kTiles, rgb, error)) return finish(gfx::kErrFail);
    // The game time says which moment of play the picture shows, and the camera's view times its
    // projection (rows, for points as rows) where in the picture each place of the world lies.
    if (m_Session) {
        std::string camera;
        if (shotView) {
            const Matrix44 viewProjection = MatrixMultiply(shotView->GetRenCamera().GetView(), saved);
            camera = ", view-projection";
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column) {
                    char number[24];
                    std::snprintf(number, sizeof number, " %.9g", double(viewProjection.m[row][column]));
                    camera += number;
                }
        }
        Report("Screenshot: %s (game time %.3f s%s)", path.c_str(), m_Session->GetClock().GetGameTime(),
               camera.c_str());
    } else {
        Report("Screenshot: %s", path.c_str());
    }
    return finish(gfx::kOk);
}
