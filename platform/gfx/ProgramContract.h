// The contract between program files and the graphics backends.
//
// A program file (a ".vsh" vertex program, a ".psh" pixel program, or a ".hlsl" file of several
// programs) is a body of GLSL 3.30 of our own. The backend puts the prelude of the program's stage
// before it and an epilogue after it (ComposeProgram); the prelude supplies, by stage:
//
// Vertex programs
//   uniform vec4 vc[256]        the constant registers c0-c255 (SetVertexShaderConstantF)
//   in vec4 aPosition0 ...      the vertex's elements, named by usage and index (VertexInputName):
//                               aPosition0, aBlendWeight0, aBlendIndices0, aNormal0, aPSize0,
//                               aTexCoord0-aTexCoord7, aTangent0, aBinormal0, aPositionT0,
//                               aColor0, aColor1, aFog0; an element the layout does not give
//                               reads (0, 0, 0, 1), a colour element reads (r, g, b, a) in 0-1
//   vec4 oPos                   written by the program: the position in the old clip space
//                               (x and y from -w to w with y up, z from 0 to w); the epilogue
//                               turns it into the backend's own
//   out vec4 vD0, vD1           the two colours the pixel program reads
//   out vec4 vT0 ... vT7        the eight texture coordinates the pixel program reads
//   uniform vec4 tol_ClipPlane[6]
//                               the clip planes (SetClipPlane) in the old clip space; the
//                               epilogue measures oPos against them
//
// Pixel programs
//   uniform vec4 pc[32]         the constant registers c0-c31 (SetPixelShaderConstantF)
//   uniform sampler2D s0-s7     the texture of stage 0-7, for a 2-D texture
//   uniform samplerCube sCube0-sCube7, uniform sampler3D sVolume0-sVolume7
//                               the same stages for cube and volume textures; a program reads
//                               each stage through one of the three only
//   in vec4 vD0, vD1, vT0-vT7   as the vertex program wrote them
//   uniform vec4 tol_TextureFactor
//                               the texture factor (kRsTextureFactor) as r, g, b, a from 0 to 1
//   uniform vec4 tol_BumpEnvMat[8], uniform vec2 tol_BumpEnvLuminance[8]
//                               each stage's bump matrix (00, 01, 10, 11) and its luminance
//                               scale and offset (the kTssBumpEnv states)
//   out vec4 oC0                written by the program: the colour of render target 0; the
//                               epilogue runs the alpha test (kRsAlphaTestEnable) on it, in
//                               the program's alpha-tested text (WithAlphaTest) only
//
// Named constants and #include lines: ProgramConstants.h.
//
// The macro TOL_VERTEX or TOL_PIXEL names the stage, so that a ".hlsl" file can hold programs of
// both stages in #ifdef sections. A program starts in its entry point: `main` for ".vsh" and
// ".psh" files; for ".hlsl" files the function the caller names, whose head carries its profile
// tag in a comment (`void MainPS() // #>ps_2_0<#`). Names beginning with "tol_" belong to the
// prelude. There is no translator of older program code: every program is written this way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gfx {

enum class ProgramStage { Vertex, Pixel };

inline constexpr const char* kVertexConstantsName = "vc";
inline constexpr const char* kPixelConstantsName = "pc";

// The text before a program's body.
std::string_view ProgramPrelude(ProgramStage stage);
// The complete source of a program: prelude, body (from its line 1) and the epilogue that calls
// the entry point (empty: "main") and finishes the stage. A profile ("vs_2_0") becomes the
// macros TOL_PROFILE_vs_2_0 and TOL_PROFILE_VERSION (0x200), so that one source may differ by
// profile.
std::string ComposeProgram(ProgramStage stage, std::string_view body, std::string_view entryPoint,
                           std::string_view profile = {});

// A composed pixel program's text with the epilogue's alpha test compiled in. A program that may
// discard a pixel has its depth test put after its shading (and loses a rasteriser's shortcuts
// for opaque pixels), so the test is in the programs drawn with it on only.
std::string WithAlphaTest(std::string_view composed);

// The input a vertex program reads an element of this usage and index as; empty when the
// prelude has none.
std::string VertexInputName(uint32_t usage, uint32_t index);
// The sampler a pixel program reads stage `stage` through, for a texture of the resource type
// (kRTypeTexture, kRTypeCubeTexture, kRTypeVolumeTexture); empty for another type or stage.
std::string SamplerName(uint32_t stage, uint32_t resourceType);

// The stage and version (major << 8 | minor) a profile names, as "vs_2_0" or "ps_1_4"; false
// for a profile the engine does not know.
bool ParseProfile(std::string_view profile, ProgramStage& stage, uint32_t& version);

// Uniforms of the epilogues that the backend sets: the position transform (gl_Position.xyz =
// oPos.xyz * tol_PositionScale.xyz + oPos.w * tol_PositionOffset.xyz, w kept) and the alpha test
// (tol_AlphaFunc a kCmp value, 8 passes everything; tol_AlphaRef from 0 to 1).
inline constexpr const char* kPositionScaleName = "tol_PositionScale";
inline constexpr const char* kPositionOffsetName = "tol_PositionOffset";
inline constexpr const char* kAlphaFuncName = "tol_AlphaFunc";
inline constexpr const char* kAlphaRefName = "tol_AlphaRef";
// Uniforms of the preludes that the backend sets from the device's settings.
inline constexpr const char* kClipPlaneName = "tol_ClipPlane";
inline constexpr const char* kTextureFactorName = "tol_TextureFactor";
inline constexpr const char* kBumpEnvMatName = "tol_BumpEnvMat";
inline constexpr const char* kBumpEnvLuminanceName = "tol_BumpEnvLuminance";

}  // namespace gfx
