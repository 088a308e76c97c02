#include "platform/gfx/Gfx.h"

#include "platform/gfx/RecordingGfx.h"

namespace gfx {

const char* ResultName(Result r) {
    switch (r) {
        case kOk: return "ok";
        case kErrFail: return "fail";
        case kErrOutOfMemory: return "outofmemory";
        case kErrOutOfVideoMemory: return "outofvideomemory";
        case kErrDriverInternalError: return "drivererror";
        case kErrDeviceLost: return "lost";
        case kErrDeviceNotReset: return "notreset";
        case kErrNotAvailable: return "notavailable";
        case kErrInvalidCall: return "invalid";
        default: return Failed(r) ? "error" : "ok";
    }
}

uint32_t BytesPerPixel(uint32_t format) {
    switch (format) {
        case kFmtA8R8G8B8:
        case kFmtX8R8G8B8:
        case kFmtD32:
        case kFmtD24S8:
        case kFmtD24X8:
        case kFmtIndex32: return 4;
        case kFmtR8G8B8: return 3;
        case kFmtR5G6B5:
        case kFmtX1R5G5B5:
        case kFmtA1R5G5B5:
        case kFmtA4R4G4B4:
        case kFmtD16:
        case kFmtIndex16: return 2;
        case kFmtA8:
        case kFmtL8: return 1;
        default: return 0;
    }
}

uint32_t BytesPerBlock(uint32_t format) {
    switch (format) {
        case kFmtDxt1: return 8;
        case kFmtDxt3:
        case kFmtDxt5: return 16;
        default: return 0;
    }
}

uint32_t RowPitch(uint32_t format, uint32_t width) {
    if (uint32_t block = BytesPerBlock(format)) return ((width + 3) / 4) * block;
    return width * BytesPerPixel(format);
}

uint32_t RowCount(uint32_t format, uint32_t height) {
    return BytesPerBlock(format) ? (height + 3) / 4 : height;
}

const char* FormatName(uint32_t format) {
    switch (format) {
        case kFmtUnknown: return "UNKNOWN";
        case kFmtR8G8B8: return "R8G8B8";
        case kFmtA8R8G8B8: return "A8R8G8B8";
        case kFmtX8R8G8B8: return "X8R8G8B8";
        case kFmtR5G6B5: return "R5G6B5";
        case kFmtX1R5G5B5: return "X1R5G5B5";
        case kFmtA1R5G5B5: return "A1R5G5B5";
        case kFmtA4R4G4B4: return "A4R4G4B4";
        case kFmtA8: return "A8";
        case kFmtL8: return "L8";
        case kFmtD32: return "D32";
        case kFmtD24S8: return "D24S8";
        case kFmtD24X8: return "D24X8";
        case kFmtD16: return "D16";
        case kFmtIndex16: return "INDEX16";
        case kFmtIndex32: return "INDEX32";
        case kFmtDxt1: return "DXT1";
        case kFmtDxt3: return "DXT3";
        case kFmtDxt5: return "DXT5";
        default: return "?";
    }
}

namespace {
SystemFactory& Factory() {
    static SystemFactory factory;
    return factory;
}
}  // namespace

void SetSystemFactory(SystemFactory factory) { Factory() = std::move(factory); }

Ref<System> CreateSystem() {
    if (Factory()) return Factory()();
    return Ref<System>(new RecordingSystem(RecordingConfigFromEnvironment()));
}

}  // namespace gfx
