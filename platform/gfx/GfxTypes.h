// Values and records of the graphics layer. The numbers are the ones data, files and older
// tools carry (formats, pools, usages, flags, result codes), so they keep their historic values.
#pragma once

#include <cstdint>
#include <string>

namespace gfx {

// An opaque window value: the window layer hands it over, the device only passes it on.
using WindowHandle = void*;

// ---- Results ---------------------------------------------------------------------------------
using Result = int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kErrFail = static_cast<Result>(0x80004005u);
inline constexpr Result kErrOutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result kErrOutOfVideoMemory = static_cast<Result>(0x8876017Cu);
inline constexpr Result kErrDriverInternalError = static_cast<Result>(0x88760827u);
inline constexpr Result kErrDeviceLost = static_cast<Result>(0x88760868u);
inline constexpr Result kErrDeviceNotReset = static_cast<Result>(0x88760869u);
inline constexpr Result kErrNotAvailable = static_cast<Result>(0x8876086Au);
inline constexpr Result kErrInvalidCall = static_cast<Result>(0x8876086Cu);

inline bool Failed(Result r) { return r < 0; }
// A short name for logs: "ok", "lost", "notreset", "invalid", ...
const char* ResultName(Result r);

// ---- Formats ---------------------------------------------------------------------------------
enum Format : uint32_t {
    kFmtUnknown = 0,
    kFmtR8G8B8 = 20,
    kFmtA8R8G8B8 = 21,
    kFmtX8R8G8B8 = 22,
    kFmtR5G6B5 = 23,
    kFmtX1R5G5B5 = 24,
    kFmtA1R5G5B5 = 25,
    kFmtA4R4G4B4 = 26,
    kFmtA8 = 28,
    kFmtL8 = 50,
    kFmtD32 = 71,
    kFmtD24S8 = 75,
    kFmtD24X8 = 77,
    kFmtD16 = 80,
    kFmtIndex16 = 101,
    kFmtIndex32 = 102,
    kFmtDxt1 = 0x31545844,  // four-character codes, first character in the low byte
    kFmtDxt3 = 0x33545844,
    kFmtDxt5 = 0x35545844,
};
// Bytes per pixel of an uncompressed format, 0 for unknown and compressed ones.
uint32_t BytesPerPixel(uint32_t format);
// Bytes per 4x4 block of a compressed format, 0 for the others.
uint32_t BytesPerBlock(uint32_t format);
// Bytes of one row (of pixels, or of blocks for a compressed format) and the number of rows.
uint32_t RowPitch(uint32_t format, uint32_t width);
uint32_t RowCount(uint32_t format, uint32_t height);
const char* FormatName(uint32_t format);

// ---- Pools, usages, flags ---------------------------------------------------------------------
enum Pool : uint32_t { kPoolDefault = 0, kPoolManaged = 1, kPoolSystemMem = 2, kPoolScratch = 3 };

inline constexpr uint32_t kUsageRenderTarget = 0x1;
inline constexpr uint32_t kUsageDepthStencil = 0x2;
inline constexpr uint32_t kUsageWriteOnly = 0x8;
inline constexpr uint32_t kUsageDynamic = 0x200;

inline constexpr uint32_t kLockReadOnly = 0x10;
inline constexpr uint32_t kLockNoOverwrite = 0x1000;
inline constexpr uint32_t kLockDiscard = 0x2000;

inline constexpr uint32_t kClearTarget = 0x1;
inline constexpr uint32_t kClearZBuffer = 0x2;
inline constexpr uint32_t kClearStencil = 0x4;

enum DeviceType : uint32_t { kDevTypeHal = 1, kDevTypeRef = 2, kDevTypeSw = 3 };

inline constexpr uint32_t kCreateFpuPreserve = 0x02;
inline constexpr uint32_t kCreatePureDevice = 0x10;
inline constexpr uint32_t kCreateSoftwareVertexProcessing = 0x20;
inline constexpr uint32_t kCreateHardwareVertexProcessing = 0x40;
inline constexpr uint32_t kCreateMixedVertexProcessing = 0x80;

enum SwapEffect : uint32_t { kSwapDiscard = 1, kSwapFlip = 2, kSwapCopy = 3 };
inline constexpr uint32_t kPresentIntervalDefault = 0;
inline constexpr uint32_t kPresentIntervalImmediate = 0x80000000u;

enum TransformState : uint32_t { kTransformView = 2, kTransformProjection = 3, kTransformTexture0 = 16,
                                 kTransformWorld = 256 };

enum StateBlockType : uint32_t { kStateBlockAll = 1, kStateBlockPixel = 2, kStateBlockVertex = 3 };

enum ResourceType : uint32_t { kRTypeSurface = 1, kRTypeTexture = 3, kRTypeVertexBuffer = 6,
                               kRTypeIndexBuffer = 7 };

// Shader versions as the capability record packs them: 0xFFFF0000 | major << 8 | minor.
inline constexpr uint32_t ShaderVersion(uint32_t major, uint32_t minor) {
    return 0xFFFF0000u | (major << 8) | minor;
}

// ---- Records ---------------------------------------------------------------------------------
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    uint32_t format = kFmtUnknown;
    bool operator==(const DisplayMode&) const = default;
};

struct AdapterIdentifier {
    std::string driver;
    std::string description;
    std::string deviceName;
    uint64_t driverVersion = 0;
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subSysId = 0;
    uint32_t revision = 0;
    uint32_t whqlLevel = 0;
};

// The capability fields the engine reads.
struct Caps {
    uint32_t deviceType = kDevTypeHal;
    uint32_t adapterOrdinal = 0;
    uint32_t devCaps = 0;
    uint32_t maxTextureWidth = 2048;
    uint32_t maxTextureHeight = 2048;
    uint32_t maxSimultaneousTextures = 8;
    uint32_t maxStreams = 16;
    uint32_t vertexShaderVersion = 0;
    uint32_t pixelShaderVersion = 0;
    uint32_t maxVertexShaderConst = 0;
    uint32_t numSimultaneousRTs = 1;
};

struct PresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    uint32_t backBufferFormat = kFmtUnknown;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = 0;
    uint32_t multiSampleQuality = 0;
    uint32_t swapEffect = 0;
    WindowHandle deviceWindow = nullptr;
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    uint32_t autoDepthStencilFormat = kFmtUnknown;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRateInHz = 0;
    uint32_t presentationInterval = kPresentIntervalDefault;
    bool operator==(const PresentParameters&) const = default;
};

struct SurfaceDesc {
    uint32_t format = kFmtUnknown;
    uint32_t type = kRTypeSurface;
    uint32_t usage = 0;
    uint32_t pool = kPoolDefault;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

// One element of a vertex layout, as the layout tables of the renderer carry it.
struct VertexElement {
    uint16_t stream = 0;
    uint16_t offset = 0;
    uint8_t type = 0;
    uint8_t method = 0;
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
};
// Marks the end of a layout table.
inline constexpr VertexElement kVertexElementEnd{0xFF, 0, 17, 0, 0, 0};

// A screen-text font as the debug overlay asks for one.
struct FontDesc {
    int32_t height = 0;
    uint32_t width = 0;
    uint32_t weight = 0;
    uint32_t mipLevels = 0;
    bool italic = false;
    uint8_t charSet = 0;
    uint8_t outputPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    std::string faceName;  // at most 31 characters
};

}  // namespace gfx
