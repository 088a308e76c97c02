/*
 * Answers questions about pixel formats and result codes from fixed switches, and makes the System
 * that the rest of the program draws through. The size functions build on each other: a format has
 * either a block size or a pixel size, and the row functions ask for the block size first to
 * decide how to count. Creation goes through one process-wide factory slot: a factory installed
 * there wins, and otherwise the start-up backend choice decides.
 */
#include "platform/gfx/Gfx.h"

#include "platform/gfx/GlGfx.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/os/Backends.h"
#include "platform/os/Os.h"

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
        // A code without a name of its own is still sorted into error or success by Failed, so a
        // new result code gives a usable word before it gets a case here.
        default: return Failed(r) ? "error" : "ok";
    }
}

// Answers 0 for block-compressed formats as well as for unknown ones, since a compressed texel has
// no whole-byte size. Check for 0 before dividing by the answer.
uint32_t BytesPerPixel(uint32_t format) {
    switch (format) {
        case kFmtA32B32G32R32F: return 16;
        case kFmtA16B16G16R16:
        case kFmtA16B16G16R16F:
        case kFmtG32R32F: return 8;
        case kFmtA8R8G8B8:
        case kFmtX8R8G8B8:
        case kFmtA2B10G10R10:
        case kFmtA8B8G8R8:
        case kFmtX8B8G8R8:
        case kFmtG16R16:
        case kFmtA2R10G10B10:
        case kFmtQ8W8V8U8:
        case kFmtV16U16:
        case kFmtD32:
        case kFmtD24S8:
        case kFmtD24X8:
        case kFmtD24X4S4:
        case kFmtD32FLockable:
        case kFmtG16R16F:
        case kFmtR32F:
        case kFmtIndex32: return 4;
        case kFmtR8G8B8: return 3;
        case kFmtR5G6B5:
        case kFmtX1R5G5B5:
        case kFmtA1R5G5B5:
        case kFmtA4R4G4B4:
        case kFmtA8R3G3B2:
        case kFmtX4R4G4B4:
        case kFmtA8L8:
        case kFmtV8U8:
        case kFmtD16Lockable:
        case kFmtD15S1:
        case kFmtD16:
        case kFmtL16:
        case kFmtR16F:
        case kFmtIndex16: return 2;
        case kFmtR3G3B2:
        case kFmtA8:
        case kFmtL8:
        case kFmtA4L4: return 1;
        default: return 0;
    }
}

// Bytes in one 4x4 block. The 0 for other formats doubles as the test for "not block-compressed"
// in RowPitch and RowCount, so a new compressed format must be added here to be measured properly
// there.
uint32_t BytesPerBlock(uint32_t format) {
    switch (format) {
        case kFmtDxt1: return 8;
        case kFmtDxt2:
        case kFmtDxt3:
        case kFmtDxt4:
        case kFmtDxt5: return 16;
        default: return 0;
    }
}

// Size cannot stand in for this list: kFmtD16 and kFmtL16 both take 2 bytes, but only the first is
// a depth format.
bool IsDepthFormat(uint32_t format) {
    switch (format) {
        case kFmtD16Lockable:
        case kFmtD32:
        case kFmtD15S1:
        case kFmtD24S8:
        case kFmtD24X8:
        case kFmtD24X4S4:
        case kFmtD16:
        case kFmtD32FLockable: return true;
        default: return false;
    }
}

uint32_t RowPitch(uint32_t format, uint32_t width) {
    // A partly covered block is stored whole, so the width rounds up: 5 texels of kFmtDxt1 give (5
    // + 3) / 4 = 2 blocks, or 16 bytes.
    if (uint32_t block = BytesPerBlock(format)) return ((width + 3) / 4) * block;
    return width * BytesPerPixel(format);
}

// Counts rows of blocks for compressed formats, to match the pitch from RowPitch: a height of 10
// gives 13 / 4 = 3 rows, and a 1-texel level still has one.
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
        case kFmtR3G3B2: return "R3G3B2";
        case kFmtA8: return "A8";
        case kFmtA8R3G3B2: return "A8R3G3B2";
        case kFmtX4R4G4B4: return "X4R4G4B4";
        case kFmtA2B10G10R10: return "A2B10G10R10";
        case kFmtA8B8G8R8: return "A8B8G8R8";
        case kFmtX8B8G8R8: return "X8B8G8R8";
        case kFmtG16R16: return "G16R16";
        case kFmtA2R10G10B10: return "A2R10G10B10";
        case kFmtA16B16G16R16: return "A16B16G16R16";
        case kFmtL8: return "L8";
        case kFmtA8L8: return "A8L8";
        case kFmtA4L4: return "A4L4";
        case kFmtV8U8: return "V8U8";
        case kFmtQ8W8V8U8: return "Q8W8V8U8";
        case kFmtV16U16: return "V16U16";
        case kFmtD16Lockable: return "D16_LOCKABLE";
        case kFmtD32: return "D32";
        case kFmtD15S1: return "D15S1";
        case kFmtD24S8: return "D24S8";
        case kFmtD24X8: return "D24X8";
        case kFmtD24X4S4: return "D24X4S4";
        case kFmtD16: return "D16";
        case kFmtL16: return "L16";
        case kFmtD32FLockable: return "D32F_LOCKABLE";
        case kFmtVertexData: return "VERTEXDATA";
        case kFmtIndex16: return "INDEX16";
        case kFmtIndex32: return "INDEX32";
        case kFmtR16F: return "R16F";
        case kFmtG16R16F: return "G16R16F";
        case kFmtA16B16G16R16F: return "A16B16G16R16F";
        case kFmtR32F: return "R32F";
        case kFmtG32R32F: return "G32R32F";
        case kFmtA32B32G32R32F: return "A32B32G32R32F";
        case kFmtDxt1: return "DXT1";
        case kFmtDxt2: return "DXT2";
        case kFmtDxt3: return "DXT3";
        case kFmtDxt4: return "DXT4";
        case kFmtDxt5: return "DXT5";
        default: return "?";
    }
}

namespace {
// Never destroyed: a static of the program that outlives it (a benchmark's or a tool's
// installation) may set it again from its destructor at exit.
SystemFactory& Factory() {
    // Built at the first call, so a static in another source file can install a factory before
    // main without depending on initialisation order.
    static SystemFactory& factory = *new SystemFactory;
    return factory;
}
}  // namespace

// The slot is replaced without a lock, so this must not run at the same time as CreateSystem on
// another thread.
void SetSystemFactory(SystemFactory factory) { Factory() = std::move(factory); }

Ref<System> CreateSystem() {
    std::string error;
    return CreateSystem(error);
}

Ref<System> CreateSystem(std::string& error) {
    // Cleared first, so a caller reusing the string does not read an earlier failure after a
    // success.
    error.clear();
    // Asked before the backend choice, so an installed factory overrides it. The factory is not
    // handed `error`, which stays empty on this path.
    if (Factory()) return Factory()();
    switch (plat::ProgramBackends().gfx) {
        // The braces give `quiet` a scope of its own; C++ does not allow a jump to a later case
        // label past an initialised local.
        case plat::GfxBackend::Gl: {
            // The OpenGL drivers' start-up chatter; the caller says what went wrong.
            const plat::QuietLibraryOutput quiet;
            // The result is made before `quiet` is destroyed, so the quieting covers the whole of
            // the system's creation.
            return CreateGlSystem(GlSurfaceKind::Window, error);
        }
        case plat::GfxBackend::Egl: {
            const plat::QuietLibraryOutput quiet;
            return CreateGlSystem(GlSurfaceKind::Surfaceless, error);
        }
        case plat::GfxBackend::Recording: break;
    }
    // Reached for the recording backend, and also for a value that matches no case above.
    return Ref<System>(new RecordingSystem(RecordingConfigFromEnvironment()));
}

}  // namespace gfx
