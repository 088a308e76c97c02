// Screenshots and movie stills: the back buffer written as an uncompressed 32-bit bottom-up
// BMP file into the user's "Screenshots" or "MovieStills" folder.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <vector>

#include "core/HookRegistry.h"
#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"

namespace {

constexpr uint32_t kBmpHeaderSize = 54;
constexpr int kScreenshotSearchLimit = 1024;

RenderDevice::CaptureFolderSource& FolderSource() {
    static RenderDevice::CaptureFolderSource source;
    return source;
}

const HookDeclaration kCaptureFolderHook("render/device/RenderDevice.h:SetCaptureFolderSource",
                                         [] { return static_cast<bool>(FolderSource()); });

std::string CaptureFolder(bool movieStill) {
    if (FolderSource()) return FolderSource()(movieStill);
    return plat::DocumentsFolder() + (movieStill ? "/MovieStills" : "/Screenshots");
}

std::string CaptureName(const std::string& folder, const char* stem, int number) {
    std::ostringstream name;
    name << folder;
    if (!folder.empty() && folder.back() != '/') name << '/';
    name << stem << '_' << std::setw(5) << std::setfill('0') << number << ".bmp";
    return name.str();
}

bool FileExists(const std::string& path) {
    return std::ifstream(path, std::ios::binary).good();
}

void PutU16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The 14-byte file header and the 40-byte information header.
std::vector<uint8_t> MakeBmpHeader(uint32_t width, uint32_t height) {
    std::vector<uint8_t> header(kBmpHeaderSize, 0);
    const uint32_t imageSize = width * height * 4;
    header[0] = 'B';
    header[1] = 'M';
    PutU32(&header[2], imageSize + kBmpHeaderSize);
    PutU32(&header[10], kBmpHeaderSize);
    PutU32(&header[14], 40);
    PutU32(&header[18], width);
    PutU32(&header[22], height);
    PutU16(&header[26], 1);
    PutU16(&header[28], 32);
    PutU32(&header[34], imageSize);
    return header;
}

}  // namespace

void RenderDevice::SetCaptureFolderSource(CaptureFolderSource source) {
    FolderSource() = std::move(source);
}

void RenderDevice::Capture() {
    const bool movieStill = m_CaptureRequest != 1;
    if (m_CaptureRequest == 1) m_CaptureRequest = 0;
    gfx::Device* device = GetDevice();
    const gfx::DisplayMode mode = GetCurrentMode();
    if (!device || mode.width == 0 || mode.height == 0) return;

    gfx::Ref<gfx::Surface> backBuffer;
    if (gfx::Failed(device->GetBackBuffer(0, backBuffer)) || !backBuffer) return;
    const gfx::SurfaceDesc desc = backBuffer->GetDesc();
    if (!m_CaptureSurface || m_CaptureSurface->GetDesc().width != desc.width ||
        m_CaptureSurface->GetDesc().height != desc.height ||
        m_CaptureSurface->GetDesc().format != desc.format) {
        m_CaptureSurface = nullptr;
        if (gfx::Failed(device->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format,
                                                            gfx::kPoolSystemMem, m_CaptureSurface)))
            return;
    }
    if (gfx::Failed(device->GetRenderTargetData(backBuffer.Get(), m_CaptureSurface.Get()))) return;
    gfx::LockedRect locked;
    if (gfx::Failed(m_CaptureSurface->LockRect(locked, nullptr, gfx::kLockReadOnly))) return;

    // The image is the display mode's size, taken from the top left of the back buffer.
    const uint32_t width = std::min(mode.width, desc.width);
    const uint32_t height = std::min(mode.height, desc.height);
    const std::string folder = CaptureFolder(movieStill);
    std::string path;
    if (movieStill) {
        path = CaptureName(folder, "moviestill", m_StillNumber++);
    } else {
        // Existing screenshots are kept: their numbers are skipped, up to a bound.
        while (m_ScreenshotNumber < kScreenshotSearchLimit &&
               FileExists(CaptureName(folder, "screenshot", m_ScreenshotNumber)))
            ++m_ScreenshotNumber;
        path = CaptureName(folder, "screenshot", m_ScreenshotNumber++);
    }
    std::ofstream out(path, std::ios::binary);
    if (out) {
        const std::vector<uint8_t> header = MakeBmpHeader(width, height);
        out.write(reinterpret_cast<const char*>(header.data()),
                  static_cast<std::streamsize>(header.size()));
        const auto* bits = static_cast<const uint8_t*>(locked.bits);
        for (uint32_t row = height; row-- > 0;)
            out.write(reinterpret_cast<const char*>(bits + static_cast<size_t>(row) * locked.pitch),
                      static_cast<std::streamsize>(width) * 4);
    }
    m_CaptureSurface->UnlockRect();
}
