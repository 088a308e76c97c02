#include "render/post/PostProcessManager.h"

#include "platform/gfx/Gfx.h"
#include "render/device/RenderDevice.h"
#include "render/post/DdsImage.h"

namespace {

bool Is8888(uint32_t format) {
    return format == gfx::kFmtX8R8G8B8 || format == gfx::kFmtA8R8G8B8;
}

}  // namespace

bool PostProcessManager::SaveToFile(const std::string& path, uint32_t width, uint32_t height,
                                    uint32_t format, int fileFormat) {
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
    const bool written =
        locked.pitch > 0 && dds::Write(path, width, height, format,
                                         static_cast<const uint8_t*>(locked.bits),
                                         static_cast<size_t>(locked.pitch));
    copy->UnlockRect();
    return written;
}
