// Values and records of the graphics layer. The numbers are the ones data, files and older
// tools carry (formats, pools, usages, flags, result codes), so they keep their historic values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    kFmtR3G3B2 = 27,
    kFmtA8R3G3B2 = 29,
    kFmtX4R4G4B4 = 30,
    kFmtA2B10G10R10 = 31,
    kFmtA8B8G8R8 = 32,
    kFmtX8B8G8R8 = 33,
    kFmtG16R16 = 34,
    kFmtA2R10G10B10 = 35,
    kFmtA16B16G16R16 = 36,
    kFmtL8 = 50,
    kFmtA8L8 = 51,
    kFmtA4L4 = 52,
    kFmtV8U8 = 60,
    kFmtQ8W8V8U8 = 63,
    kFmtV16U16 = 64,
    kFmtD16Lockable = 70,
    kFmtD32 = 71,
    kFmtD15S1 = 73,
    kFmtD24S8 = 75,
    kFmtD24X8 = 77,
    kFmtD24X4S4 = 79,
    kFmtD16 = 80,
    kFmtL16 = 81,
    kFmtD32FLockable = 82,
    kFmtVertexData = 100,
    kFmtIndex16 = 101,
    kFmtIndex32 = 102,
    kFmtR16F = 111,
    kFmtG16R16F = 112,
    kFmtA16B16G16R16F = 113,
    kFmtR32F = 114,
    kFmtG32R32F = 115,
    kFmtA32B32G32R32F = 116,
    kFmtDxt1 = 0x31545844,  // four-character codes, first character in the low byte
    kFmtDxt2 = 0x32545844,
    kFmtDxt3 = 0x33545844,
    kFmtDxt4 = 0x34545844,
    kFmtDxt5 = 0x35545844,
};
// Whether the format holds depth (and maybe stencil) values.
bool IsDepthFormat(uint32_t format);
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
inline constexpr uint32_t kUsageSoftwareProcessing = 0x10;
inline constexpr uint32_t kUsageDoNotClip = 0x20;
inline constexpr uint32_t kUsagePoints = 0x40;
inline constexpr uint32_t kUsageDynamic = 0x200;
inline constexpr uint32_t kUsageAutoGenMipMap = 0x400;

inline constexpr uint32_t kLockReadOnly = 0x10;
inline constexpr uint32_t kLockNoSysLock = 0x800;
inline constexpr uint32_t kLockNoOverwrite = 0x1000;
inline constexpr uint32_t kLockDiscard = 0x2000;
inline constexpr uint32_t kLockDoNotWait = 0x4000;
inline constexpr uint32_t kLockNoDirtyUpdate = 0x8000;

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
                                 kTransformTexture7 = 23, kTransformWorld = 256 };
// The world matrix of a vertex-blend index (0 is kTransformWorld).
inline constexpr uint32_t WorldMatrix(uint32_t index) { return kTransformWorld + index; }

enum StateBlockType : uint32_t { kStateBlockAll = 1, kStateBlockPixel = 2, kStateBlockVertex = 3 };

enum ResourceType : uint32_t { kRTypeSurface = 1, kRTypeVolume = 2, kRTypeTexture = 3, kRTypeVolumeTexture = 4,
                               kRTypeCubeTexture = 5, kRTypeVertexBuffer = 6, kRTypeIndexBuffer = 7 };

enum CubeFace : uint32_t { kCubeFacePositiveX = 0, kCubeFaceNegativeX = 1, kCubeFacePositiveY = 2,
                           kCubeFaceNegativeY = 3, kCubeFacePositiveZ = 4, kCubeFaceNegativeZ = 5 };

// ---- Limits of the drawing interface ---------------------------------------------------------------
// Texture stages and samplers 0-7, the stages programs read as s0-s7.
inline constexpr uint32_t kMaxTextureStages = 8;
inline constexpr uint32_t kMaxSamplers = 8;
inline constexpr uint32_t kMaxStreams = 16;
// Float constant registers of the two program stages.
inline constexpr uint32_t kMaxVertexConstants = 256;
inline constexpr uint32_t kMaxPixelConstants = 32;
inline constexpr uint32_t kMaxClipPlanes = 6;
// Fixed-function light slots a device keeps.
inline constexpr uint32_t kMaxLights = 4096;

// ---- Render states ---------------------------------------------------------------------------------
// The numbers are those render-state scripts and tools carry; tables of names and starting values
// are in GfxStates.h.
enum RenderStateType : uint32_t {
    kRsZEnable = 7,
    kRsFillMode = 8,
    kRsShadeMode = 9,
    kRsZWriteEnable = 14,
    kRsAlphaTestEnable = 15,
    kRsLastPixel = 16,
    kRsSrcBlend = 19,
    kRsDestBlend = 20,
    kRsCullMode = 22,
    kRsZFunc = 23,
    kRsAlphaRef = 24,
    kRsAlphaFunc = 25,
    kRsDitherEnable = 26,
    kRsAlphaBlendEnable = 27,
    kRsFogEnable = 28,
    kRsSpecularEnable = 29,
    kRsFogColor = 34,
    kRsFogTableMode = 35,
    kRsFogStart = 36,
    kRsFogEnd = 37,
    kRsFogDensity = 38,
    kRsRangeFogEnable = 48,
    kRsStencilEnable = 52,
    kRsStencilFail = 53,
    kRsStencilZFail = 54,
    kRsStencilPass = 55,
    kRsStencilFunc = 56,
    kRsStencilRef = 57,
    kRsStencilMask = 58,
    kRsStencilWriteMask = 59,
    kRsTextureFactor = 60,
    kRsWrap0 = 128,
    kRsWrap1 = 129,
    kRsWrap2 = 130,
    kRsWrap3 = 131,
    kRsWrap4 = 132,
    kRsWrap5 = 133,
    kRsWrap6 = 134,
    kRsWrap7 = 135,
    kRsClipping = 136,
    kRsLighting = 137,
    kRsAmbient = 139,
    kRsFogVertexMode = 140,
    kRsColorVertex = 141,
    kRsLocalViewer = 142,
    kRsNormalizeNormals = 143,
    kRsDiffuseMaterialSource = 145,
    kRsSpecularMaterialSource = 146,
    kRsAmbientMaterialSource = 147,
    kRsEmissiveMaterialSource = 148,
    kRsVertexBlend = 151,
    kRsClipPlaneEnable = 152,
    kRsPointSize = 154,
    kRsPointSizeMin = 155,
    kRsPointSpriteEnable = 156,
    kRsPointScaleEnable = 157,
    kRsPointScaleA = 158,
    kRsPointScaleB = 159,
    kRsPointScaleC = 160,
    kRsMultiSampleAntialias = 161,
    kRsMultiSampleMask = 162,
    kRsPatchEdgeStyle = 163,
    kRsDebugMonitorToken = 165,
    kRsPointSizeMax = 166,
    kRsIndexedVertexBlendEnable = 167,
    kRsColorWriteEnable = 168,
    kRsTweenFactor = 170,
    kRsBlendOp = 171,
    kRsPositionDegree = 172,
    kRsNormalDegree = 173,
    kRsScissorTestEnable = 174,
    kRsSlopeScaleDepthBias = 175,
    kRsAntialiasedLineEnable = 176,
    kRsMinTessellationLevel = 178,
    kRsMaxTessellationLevel = 179,
    kRsAdaptiveTessX = 180,
    kRsAdaptiveTessY = 181,
    kRsAdaptiveTessZ = 182,
    kRsAdaptiveTessW = 183,
    kRsEnableAdaptiveTessellation = 184,
    kRsTwoSidedStencilMode = 185,
    kRsCcwStencilFail = 186,
    kRsCcwStencilZFail = 187,
    kRsCcwStencilPass = 188,
    kRsCcwStencilFunc = 189,
    kRsColorWriteEnable1 = 190,
    kRsColorWriteEnable2 = 191,
    kRsColorWriteEnable3 = 192,
    kRsBlendFactor = 193,
    kRsSrgbWriteEnable = 194,
    kRsDepthBias = 195,
    kRsWrap8 = 198,
    kRsWrap9 = 199,
    kRsWrap10 = 200,
    kRsWrap11 = 201,
    kRsWrap12 = 202,
    kRsWrap13 = 203,
    kRsWrap14 = 204,
    kRsWrap15 = 205,
    kRsSeparateAlphaBlendEnable = 206,
    kRsSrcBlendAlpha = 207,
    kRsDestBlendAlpha = 208,
    kRsBlendOpAlpha = 209,
};
// One past the highest render-state number.
inline constexpr uint32_t kRenderStateLimit = 210;

// Values of the render states.
enum ZBufferType : uint32_t { kZbFalse = 0, kZbTrue = 1, kZbUseW = 2 };
enum FillMode : uint32_t { kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3 };
enum ShadeMode : uint32_t { kShadeFlat = 1, kShadeGouraud = 2, kShadePhong = 3 };
enum Blend : uint32_t {
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcColor = 3,
    kBlendInvSrcColor = 4,
    kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6,
    kBlendDestAlpha = 7,
    kBlendInvDestAlpha = 8,
    kBlendDestColor = 9,
    kBlendInvDestColor = 10,
    kBlendSrcAlphaSat = 11,
    kBlendBothSrcAlpha = 12,
    kBlendBothInvSrcAlpha = 13,
    kBlendBlendFactor = 14,
    kBlendInvBlendFactor = 15,
};
enum BlendOp : uint32_t { kBlendOpAdd = 1, kBlendOpSubtract = 2, kBlendOpRevSubtract = 3, kBlendOpMin = 4,
                          kBlendOpMax = 5 };
// Cull modes name the winding that is dropped: kCullCcw drops counter-clockwise triangles.
enum Cull : uint32_t { kCullNone = 1, kCullCw = 2, kCullCcw = 3 };
enum Cmp : uint32_t { kCmpNever = 1, kCmpLess = 2, kCmpEqual = 3, kCmpLessEqual = 4, kCmpGreater = 5,
                      kCmpNotEqual = 6, kCmpGreaterEqual = 7, kCmpAlways = 8 };
enum StencilOp : uint32_t { kStencilOpKeep = 1, kStencilOpZero = 2, kStencilOpReplace = 3, kStencilOpIncrSat = 4,
                            kStencilOpDecrSat = 5, kStencilOpInvert = 6, kStencilOpIncr = 7, kStencilOpDecr = 8 };
enum FogMode : uint32_t { kFogNone = 0, kFogExp = 1, kFogExp2 = 2, kFogLinear = 3 };
enum MaterialColorSource : uint32_t { kMcsMaterial = 0, kMcsColor1 = 1, kMcsColor2 = 2 };
inline constexpr uint32_t kColorWriteRed = 0x1;
inline constexpr uint32_t kColorWriteGreen = 0x2;
inline constexpr uint32_t kColorWriteBlue = 0x4;
inline constexpr uint32_t kColorWriteAlpha = 0x8;
inline constexpr uint32_t kWrapCoord0 = 0x1;
inline constexpr uint32_t kWrapCoord1 = 0x2;
inline constexpr uint32_t kWrapCoord2 = 0x4;
inline constexpr uint32_t kWrapCoord3 = 0x8;

// ---- Sampler states --------------------------------------------------------------------------------
enum SamplerStateType : uint32_t {
    kSampAddressU = 1,
    kSampAddressV = 2,
    kSampAddressW = 3,
    kSampBorderColor = 4,
    kSampMagFilter = 5,
    kSampMinFilter = 6,
    kSampMipFilter = 7,
    kSampMipMapLodBias = 8,
    kSampMaxMipLevel = 9,
    kSampMaxAnisotropy = 10,
    kSampSrgbTexture = 11,
    kSampElementIndex = 12,
    kSampDmapOffset = 13,
};
inline constexpr uint32_t kSamplerStateLimit = 14;
enum TextureAddress : uint32_t { kTAddressWrap = 1, kTAddressMirror = 2, kTAddressClamp = 3, kTAddressBorder = 4,
                                 kTAddressMirrorOnce = 5 };
enum TextureFilter : uint32_t { kTexFNone = 0, kTexFPoint = 1, kTexFLinear = 2, kTexFAnisotropic = 3,
                                kTexFPyramidalQuad = 6, kTexFGaussianQuad = 7 };

// ---- Texture-stage states --------------------------------------------------------------------------
enum TextureStageStateType : uint32_t {
    kTssColorOp = 1,
    kTssColorArg1 = 2,
    kTssColorArg2 = 3,
    kTssAlphaOp = 4,
    kTssAlphaArg1 = 5,
    kTssAlphaArg2 = 6,
    kTssBumpEnvMat00 = 7,
    kTssBumpEnvMat01 = 8,
    kTssBumpEnvMat10 = 9,
    kTssBumpEnvMat11 = 10,
    kTssTexCoordIndex = 11,
    kTssBumpEnvLScale = 22,
    kTssBumpEnvLOffset = 23,
    kTssTextureTransformFlags = 24,
    kTssColorArg0 = 26,
    kTssAlphaArg0 = 27,
    kTssResultArg = 28,
    kTssConstant = 32,
};
inline constexpr uint32_t kTextureStageStateLimit = 33;
enum TextureOp : uint32_t {
    kTopDisable = 1,
    kTopSelectArg1 = 2,
    kTopSelectArg2 = 3,
    kTopModulate = 4,
    kTopModulate2x = 5,
    kTopModulate4x = 6,
    kTopAdd = 7,
    kTopAddSigned = 8,
    kTopAddSigned2x = 9,
    kTopSubtract = 10,
    kTopAddSmooth = 11,
    kTopBlendDiffuseAlpha = 12,
    kTopBlendTextureAlpha = 13,
    kTopBlendFactorAlpha = 14,
    kTopBlendTextureAlphaPm = 15,
    kTopBlendCurrentAlpha = 16,
    kTopPremodulate = 17,
    kTopModulateAlphaAddColor = 18,
    kTopModulateColorAddAlpha = 19,
    kTopModulateInvAlphaAddColor = 20,
    kTopModulateInvColorAddAlpha = 21,
    kTopBumpEnvMap = 22,
    kTopBumpEnvMapLuminance = 23,
    kTopDotProduct3 = 24,
    kTopMultiplyAdd = 25,
    kTopLerp = 26,
};
// Texture-stage arguments: a source, with the two modifier bits.
enum TextureArg : uint32_t {
    kTaDiffuse = 0,
    kTaCurrent = 1,
    kTaTexture = 2,
    kTaTFactor = 3,
    kTaSpecular = 4,
    kTaTemp = 5,
    kTaConstant = 6,
    kTaSelectMask = 15,
    kTaComplement = 0x10,
    kTaAlphaReplicate = 0x20,
};
enum TextureTransformFlags : uint32_t { kTtffDisable = 0, kTtffCount1 = 1, kTtffCount2 = 2, kTtffCount3 = 3,
                                        kTtffCount4 = 4, kTtffProjected = 256 };
// Texture-coordinate generation, ORed into kTssTexCoordIndex.
inline constexpr uint32_t kTciPassThru = 0;
inline constexpr uint32_t kTciCameraSpaceNormal = 0x10000;
inline constexpr uint32_t kTciCameraSpacePosition = 0x20000;
inline constexpr uint32_t kTciCameraSpaceReflectionVector = 0x30000;
inline constexpr uint32_t kTciSphereMap = 0x40000;

// ---- Primitives ------------------------------------------------------------------------------------
enum PrimitiveType : uint32_t { kPtPointList = 1, kPtLineList = 2, kPtLineStrip = 3, kPtTriangleList = 4,
                                kPtTriangleStrip = 5, kPtTriangleFan = 6 };
// The vertices (or indices) a draw of `count` primitives reads; 0 for an unknown type.
uint64_t PrimitiveVertexCount(uint32_t type, uint32_t count);

// ---- Vertex layouts --------------------------------------------------------------------------------
enum DeclType : uint8_t {
    kDeclTypeFloat1 = 0,
    kDeclTypeFloat2 = 1,
    kDeclTypeFloat3 = 2,
    kDeclTypeFloat4 = 3,
    kDeclTypeD3dColor = 4,  // four bytes B, G, R, A in memory, read as (R, G, B, A)
    kDeclTypeUByte4 = 5,
    kDeclTypeShort2 = 6,
    kDeclTypeShort4 = 7,
    kDeclTypeUByte4N = 8,
    kDeclTypeShort2N = 9,
    kDeclTypeShort4N = 10,
    kDeclTypeUShort2N = 11,
    kDeclTypeUShort4N = 12,
    kDeclTypeUDec3 = 13,
    kDeclTypeDec3N = 14,
    kDeclTypeFloat16_2 = 15,
    kDeclTypeFloat16_4 = 16,
    kDeclTypeUnused = 17,
};
enum DeclMethod : uint8_t { kDeclMethodDefault = 0 };
enum DeclUsage : uint8_t {
    kDeclUsagePosition = 0,
    kDeclUsageBlendWeight = 1,
    kDeclUsageBlendIndices = 2,
    kDeclUsageNormal = 3,
    kDeclUsagePSize = 4,
    kDeclUsageTexCoord = 5,
    kDeclUsageTangent = 6,
    kDeclUsageBinormal = 7,
    kDeclUsageTessFactor = 8,
    kDeclUsagePositionT = 9,
    kDeclUsageColor = 10,
    kDeclUsageFog = 11,
    kDeclUsageDepth = 12,
    kDeclUsageSample = 13,
};
// Bytes of one element of the type; 0 for kDeclTypeUnused and unknown types.
uint32_t DeclTypeSize(uint32_t type);

// Flexible vertex format codes: a vertex laid out by bits instead of a declaration.
inline constexpr uint32_t kFvfPositionMask = 0x400E;
inline constexpr uint32_t kFvfXyz = 0x002;
inline constexpr uint32_t kFvfXyzRhw = 0x004;
inline constexpr uint32_t kFvfXyzB1 = 0x006;
inline constexpr uint32_t kFvfXyzB2 = 0x008;
inline constexpr uint32_t kFvfXyzB3 = 0x00A;
inline constexpr uint32_t kFvfXyzB4 = 0x00C;
inline constexpr uint32_t kFvfXyzB5 = 0x00E;
inline constexpr uint32_t kFvfXyzW = 0x4002;
inline constexpr uint32_t kFvfNormal = 0x010;
inline constexpr uint32_t kFvfPSize = 0x020;
inline constexpr uint32_t kFvfDiffuse = 0x040;
inline constexpr uint32_t kFvfSpecular = 0x080;
inline constexpr uint32_t kFvfTexCountMask = 0xF00;
inline constexpr uint32_t kFvfTexCountShift = 8;
inline constexpr uint32_t kFvfLastBetaUByte4 = 0x1000;
inline constexpr uint32_t kFvfLastBetaD3dColor = 0x8000;
inline constexpr uint32_t FvfTex(uint32_t count) { return count << kFvfTexCountShift; }
// The size code of texture coordinate set `index` (bits 16 and up; two floats when 0).
enum FvfTextureFormat : uint32_t { kFvfTexFormat2 = 0, kFvfTexFormat3 = 1, kFvfTexFormat4 = 2, kFvfTexFormat1 = 3 };
inline constexpr uint32_t FvfTexCoordSize(uint32_t format, uint32_t index) { return format << (index * 2 + 16); }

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

// Capability bits of the fields below.
inline constexpr uint32_t kDevCapsHwTransformAndLight = 0x10000;
inline constexpr uint32_t kDevCapsPureDevice = 0x100000;
// textureCaps
inline constexpr uint32_t kTextureCapsPerspective = 0x1;
inline constexpr uint32_t kTextureCapsPow2 = 0x2;  // 2-D sides must be powers of two
inline constexpr uint32_t kTextureCapsAlpha = 0x4;
inline constexpr uint32_t kTextureCapsSquareOnly = 0x20;
inline constexpr uint32_t kTextureCapsNonPow2Conditional = 0x100;
inline constexpr uint32_t kTextureCapsProjected = 0x400;
inline constexpr uint32_t kTextureCapsCubeMap = 0x800;
inline constexpr uint32_t kTextureCapsVolumeMap = 0x2000;
inline constexpr uint32_t kTextureCapsMipMap = 0x4000;
inline constexpr uint32_t kTextureCapsMipVolumeMap = 0x8000;
inline constexpr uint32_t kTextureCapsMipCubeMap = 0x10000;
inline constexpr uint32_t kTextureCapsCubeMapPow2 = 0x20000;
inline constexpr uint32_t kTextureCapsVolumeMapPow2 = 0x40000;
// stencilCaps
inline constexpr uint32_t kStencilCapsKeep = 0x1;
inline constexpr uint32_t kStencilCapsZero = 0x2;
inline constexpr uint32_t kStencilCapsReplace = 0x4;
inline constexpr uint32_t kStencilCapsIncrSat = 0x8;
inline constexpr uint32_t kStencilCapsDecrSat = 0x10;
inline constexpr uint32_t kStencilCapsInvert = 0x20;
inline constexpr uint32_t kStencilCapsIncr = 0x40;
inline constexpr uint32_t kStencilCapsDecr = 0x80;
inline constexpr uint32_t kStencilCapsTwoSided = 0x100;
// srcBlendCaps and destBlendCaps: bit (blend - 1) for kBlendZero to kBlendBothInvSrcAlpha, and
inline constexpr uint32_t kBlendCapsBlendFactor = 0x2000;
// primitiveMiscCaps
inline constexpr uint32_t kMiscCapsMaskZ = 0x2;
inline constexpr uint32_t kMiscCapsCullNone = 0x10;
inline constexpr uint32_t kMiscCapsCullCw = 0x20;
inline constexpr uint32_t kMiscCapsCullCcw = 0x40;
inline constexpr uint32_t kMiscCapsColorWriteEnable = 0x80;
inline constexpr uint32_t kMiscCapsClipPlaneScaledPoints = 0x100;
inline constexpr uint32_t kMiscCapsTssArgTemp = 0x400;
inline constexpr uint32_t kMiscCapsBlendOp = 0x800;
inline constexpr uint32_t kMiscCapsSeparateAlphaBlend = 0x20000;
// rasterCaps
inline constexpr uint32_t kRasterCapsDepthBias = 0x4000000;
inline constexpr uint32_t kRasterCapsScissorTest = 0x1000000;
inline constexpr uint32_t kRasterCapsAnisotropy = 0x20000;

// The capability fields the engine reads.
struct Caps {
    uint32_t deviceType = kDevTypeHal;
    uint32_t adapterOrdinal = 0;
    uint32_t devCaps = 0;
    uint32_t primitiveMiscCaps = 0;
    uint32_t rasterCaps = 0;
    uint32_t srcBlendCaps = 0;
    uint32_t destBlendCaps = 0;
    uint32_t textureCaps = 0;
    uint32_t stencilCaps = 0;
    uint32_t maxTextureWidth = 2048;
    uint32_t maxTextureHeight = 2048;
    uint32_t maxVolumeExtent = 256;
    uint32_t maxAnisotropy = 1;
    uint32_t maxTextureBlendStages = 8;
    uint32_t maxSimultaneousTextures = 8;
    uint32_t maxActiveLights = 8;
    uint32_t maxUserClipPlanes = 0;
    uint32_t maxPrimitiveCount = 0xFFFFF;
    uint32_t maxVertexIndex = 0xFFFFF;
    uint32_t maxStreams = 16;
    uint32_t maxStreamStride = 255;
    uint32_t vertexShaderVersion = 0;
    uint32_t maxVertexShaderConst = 0;
    uint32_t pixelShaderVersion = 0;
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

struct VolumeDesc {
    uint32_t format = kFmtUnknown;
    uint32_t type = kRTypeVolume;
    uint32_t usage = 0;
    uint32_t pool = kPoolDefault;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
};

// A box of a volume: right, bottom and back are one past the last texel.
struct Box {
    uint32_t left = 0, top = 0, right = 0, bottom = 0, front = 0, back = 0;
};

struct LockedBox {
    int32_t rowPitch = 0;
    int32_t slicePitch = 0;
    void* bits = nullptr;
};

struct VertexBufferDesc {
    uint32_t format = kFmtVertexData;
    uint32_t type = kRTypeVertexBuffer;
    uint32_t usage = 0;
    uint32_t pool = kPoolDefault;
    uint32_t size = 0;
    uint32_t fvf = 0;
};

struct IndexBufferDesc {
    uint32_t format = kFmtIndex16;
    uint32_t type = kRTypeIndexBuffer;
    uint32_t usage = 0;
    uint32_t pool = kPoolDefault;
    uint32_t size = 0;
};

// A colour of four floats, as lights and materials take it.
struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const ColorValue&) const = default;
};

enum LightType : uint32_t { kLightPoint = 1, kLightSpot = 2, kLightDirectional = 3 };

// A fixed-function light.
struct Light {
    uint32_t type = kLightDirectional;
    ColorValue diffuse{1, 1, 1, 0};
    ColorValue specular;
    ColorValue ambient;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 1};
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
    bool operator==(const Light&) const = default;
};

// The fixed-function material.
struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
    bool operator==(const Material&) const = default;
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
// A table longer than this is refused rather than searched for its end.
inline constexpr uint32_t kMaxVertexElements = 64;
inline bool IsVertexElementEnd(const VertexElement& e) { return e.stream == 0xFF && e.type == kDeclTypeUnused; }
// The elements before the end marker; false (and `out` empty) when there is no marker within
// kMaxVertexElements entries or an element is malformed (unknown type or usage, stream past
// kMaxStreams).
bool ReadVertexElements(const VertexElement* elements, std::vector<VertexElement>& out);
// Bytes of one vertex of the stream: the end of its furthest element (0 when it has none).
uint32_t DeclVertexSize(const VertexElement* elements, uint32_t stream);
// Bytes of one vertex of the flexible format; 0 for a code without a position or with bits it
// does not know.
uint32_t FvfVertexSize(uint32_t fvf);
// The declaration that reads vertices of the flexible format from stream 0, with its end marker;
// false when FvfVertexSize refuses the code.
bool DeclarationFromFvf(uint32_t fvf, std::vector<VertexElement>& out);

// Where a program's text comes from and how it is built. The text is the program file's GLSL
// body under the contract of ProgramContract.h; the device keeps nothing of these views.
struct ProgramSource {
    std::string_view text = {};
    // The function the program starts in; empty means "main".
    std::string_view entryPoint = {};
    // The profile ("vs_2_0", "ps_2_0", ...); empty for a plain vertex or pixel program file.
    std::string_view profile = {};
    // The file name, for messages.
    std::string_view name = {};
};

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
