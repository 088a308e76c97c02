// Screenshots and movie stills: render target 0 of the frame being drawn, read into a
// system-memory texture and written as an uncompressed 32-bit bottom-up BMP file into the
// user's "Screenshots" or "MovieStills" folder.
#include <cstring>
#include <iomanip>
#include <sstream>

#include "core/HookRegistry.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderGlobals.h"

namespace {

constexpr uint32_t kBmpHeaderSize = 54;
// The free-number search looks no further; later files are numbered on without looking.
constexpr int kScreenshotSearchLimit = 1024;

RenderDevice::CaptureFolderSource& FolderSource() {
    static RenderDevice::CaptureFolderSource source;
    return source;
}

const HookDeclaration kCaptureFolderHook("render/device/RenderDevice.h:SetCaptureFolderSource", &FolderSource);

std::string CaptureFolder(bool movieStill) {
    if (FolderSource()) return FolderSource()(movieStill);
    return plat::DocumentsFolder() + (movieStill ? "/MovieStills" : "/Screenshots");
}

void PutU16(char* out, uint16_t value) {
    out[0] = static_cast<char>(value);
    out[1] = static_cast<char>(value >> 8);
}

void PutU32(char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(value >> (8 * i));
}

// The whole file: the 14-byte file header, the 40-byte information header, then the rows from
// the last one up, each pixel's four bytes as the surface keeps them.
std::string MakeBitmap(uint32_t width, uint32_t height, const uint8_t* bits, int32_t pitch) {
    const uint32_t imageSize = width * height * 4;
    std::string file(kBmpHeaderSize + size_t{imageSize}, '\0');
    char* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    PutU32(h + 2, imageSize + kBmpHeaderSize);
    PutU32(h + 10, kBmpHeaderSize);
    PutU32(h + 14, 40);
    PutU32(h + 18, width);
    PutU32(h + 22, height);
    PutU16(h + 26, 1);
    PutU16(h + 28, 32);
    PutU32(h + 34, imageSize);
    char* out = h + kBmpHeaderSize;
    for (uint32_t row = height; row-- > 0; out += size_t{width} * 4)
        std::memcpy(out, bits + static_cast<ptrdiff_t>(row) * pitch, size_t{width} * 4);
    return file;
}

}  // namespace

std::string RenderDevice::ScreenshotFileName(const std::string& folder, const std::string& base, int number) {
    std::ostringstream name;
    name << folder;
    if (!folder.empty() && folder.back() != '/') name << '/';
    name << base << '_' << std::setw(5) << std::setfill('0') << number << ".bmp";
    return name.str();
}

void RenderDevice::SetCaptureFolderSource(CaptureFolderSource source) { FolderSource() = std::move(source); }

void RenderDevice::SetScreenshotBaseName(const std::string& name) {
    if (name == ScreenshotBaseName) return;
    ScreenshotBaseName = name;
    m_ScreenshotNumber = 0;
}

void RenderDevice::SetMovieStillBaseName(const std::string& name) {
    if (name == MovieStillBaseName) return;
    MovieStillBaseName = name;
    m_StillNumber = 0;
}

void RenderDevice::CreateScreenshotTexture() {
    if (!m_Device) return;
    const gfx::DisplayMode mode = GetCurrentMode();
    gfx::Ref<gfx::Surface> backBuffer;
    if (gfx::Failed(m_Device->GetBackBuffer(0, backBuffer)) || !backBuffer) return;
    const uint32_t format = backBuffer->GetDesc().format;
    backBuffer = nullptr;
    m_ScreenshotTexture = nullptr;
    m_Device->CreateTexture(mode.width, mode.height, 1, gfx::kUsageDynamic, format, gfx::kPoolSystemMem,
                            m_ScreenshotTexture);
}

void RenderDevice::SaveScreenshot() {
    const int request = m_ScreenshotRequest;
    if (request == 0) return;
    const bool still = request != 1;
    const std::string folder = CaptureFolder(still);
    // No folder: the user's folders could not be had, and no picture is written anywhere.
    if (folder.empty()) {
        if (request == 1) m_ScreenshotRequest = 0;
        return;
    }
    if (!still) {
        // Existing screenshots are kept: their numbers are skipped, up to a bound.
        while (m_ScreenshotNumber < kScreenshotSearchLimit &&
               plat::FileExists(ScreenshotFileName(folder, ScreenshotBaseName, m_ScreenshotNumber)))
            ++m_ScreenshotNumber;
    }

    gfx::Ref<gfx::Surface> target;
    if (m_Device) m_Device->GetRenderTarget(0, target);
    if (!m_ScreenshotTexture) CreateScreenshotTexture();
    gfx::Ref<gfx::Surface> copy;
    if (m_ScreenshotTexture) m_ScreenshotTexture->GetSurfaceLevel(0, copy);
    gfx::LockedRect locked;
    if (target && copy && !gfx::Failed(m_Device->GetRenderTargetData(target.Get(), copy.Get())) &&
        !gfx::Failed(copy->LockRect(locked, nullptr, gfx::kLockReadOnly))) {
        const gfx::DisplayMode mode = GetCurrentMode();
        const gfx::SurfaceDesc desc = copy->GetDesc();
        int& number = still ? m_StillNumber : m_ScreenshotNumber;
        const std::string path = ScreenshotFileName(folder, still ? MovieStillBaseName : ScreenshotBaseName, number);
        // The bitmap is the mode's size; a surface of another size or depth gives none.
        if (locked.bits && desc.width == mode.width && desc.height == mode.height &&
            gfx::BytesPerPixel(desc.format) == 4 &&
            plat::WriteFileAtomically(path, MakeBitmap(mode.width, mode.height,
                                                       static_cast<const uint8_t*>(locked.bits), locked.pitch)))
            ++number;
        copy->UnlockRect();
    }
    if (request == 1) m_ScreenshotRequest = 0;
}
