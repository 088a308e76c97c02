/*
 * Builds the complete GLSL source of a program by wrapping a body between a fixed prelude for its
 * stage and a generated main, and answers which names the preludes give to vertex inputs and
 * samplers. ComposeProgram joins the pieces in order, and its main calls the entry point and then
 * the prelude's tol_Finish. WithAlphaTest edits such composed text afterwards, switching on a part
 * of the pixel tol_Finish that is otherwise compiled out. The name functions and the prelude
 * strings are tied by spelling alone, so a change to one needs the same change in the other.
 */
#include "platform/gfx/ProgramContract.h"

#include "platform/gfx/GfxTypes.h"

namespace gfx {

namespace {

// The text opens with #version because GLSL allows no other directive or code before it.
// tol_Finish measures the clip planes on oPos before the position transform, as the planes are
// given in that space. With a z scale of 2 and a z offset of -1, for instance, z = 0 becomes -w
// and z = w stays w.
constexpr std::string_view kVertexPrelude = R"(#version 330 core
#define TOL_VERTEX 1
uniform vec4 vc[256];
in vec4 aPosition0;
in vec4 aBlendWeight0;
in vec4 aBlendIndices0;
in vec4 aNormal0;
in vec4 aPSize0;
in vec4 aTexCoord0;
in vec4 aTexCoord1;
in vec4 aTexCoord2;
in vec4 aTexCoord3;
in vec4 aTexCoord4;
in vec4 aTexCoord5;
in vec4 aTexCoord6;
in vec4 aTexCoord7;
in vec4 aTangent0;
in vec4 aBinormal0;
in vec4 aPositionT0;
in vec4 aColor0;
in vec4 aColor1;
in vec4 aFog0;
out vec4 vD0;
out vec4 vD1;
out vec4 vT0;
out vec4 vT1;
out vec4 vT2;
out vec4 vT3;
out vec4 vT4;
out vec4 vT5;
out vec4 vT6;
out vec4 vT7;
vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);
uniform vec4 tol_PositionScale;
uniform vec4 tol_PositionOffset;
uniform vec4 tol_ClipPlane[6];
out float gl_ClipDistance[6];
void tol_Finish() {
    for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = dot(oPos, tol_ClipPlane[i]);
    gl_Position = vec4(oPos.xyz * tol_PositionScale.xyz + oPos.w * tol_PositionOffset.xyz, oPos.w);
}
)";

// Without TOL_ALPHA_TEST tol_Finish is empty, so the generated main can call it in both texts.
// With it, pass starts true and only functions 1 to 7 can change it. At a reference of 0.5,
// function 5 discards an alpha of 0.5 and function 7 keeps it.
constexpr std::string_view kPixelPrelude = R"(#version 330 core
#define TOL_PIXEL 1
uniform vec4 pc[32];
uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
uniform sampler2D s4;
uniform sampler2D s5;
uniform sampler2D s6;
uniform sampler2D s7;
uniform samplerCube sCube0;
uniform samplerCube sCube1;
uniform samplerCube sCube2;
uniform samplerCube sCube3;
uniform samplerCube sCube4;
uniform samplerCube sCube5;
uniform samplerCube sCube6;
uniform samplerCube sCube7;
uniform sampler3D sVolume0;
uniform sampler3D sVolume1;
uniform sampler3D sVolume2;
uniform sampler3D sVolume3;
uniform sampler3D sVolume4;
uniform sampler3D sVolume5;
uniform sampler3D sVolume6;
uniform sampler3D sVolume7;
in vec4 vD0;
in vec4 vD1;
in vec4 vT0;
in vec4 vT1;
in vec4 vT2;
in vec4 vT3;
in vec4 vT4;
in vec4 vT5;
in vec4 vT6;
in vec4 vT7;
layout(location = 0) out vec4 oC0;
uniform vec4 tol_TextureFactor;
uniform vec4 tol_BumpEnvMat[8];
uniform vec2 tol_BumpEnvLuminance[8];
uniform int tol_AlphaFunc;
uniform float tol_AlphaRef;
void tol_Finish() {
#ifdef TOL_ALPHA_TEST
    float a = oC0.a;
    bool pass = true;
    if (tol_AlphaFunc == 1) pass = false;
    else if (tol_AlphaFunc == 2) pass = a < tol_AlphaRef;
    else if (tol_AlphaFunc == 3) pass = a == tol_AlphaRef;
    else if (tol_AlphaFunc == 4) pass = a <= tol_AlphaRef;
    else if (tol_AlphaFunc == 5) pass = a > tol_AlphaRef;
    else if (tol_AlphaFunc == 6) pass = a != tol_AlphaRef;
    else if (tol_AlphaFunc == 7) pass = a >= tol_AlphaRef;
    if (!pass) discard;
#endif
}
)";

// Indexed by usage number, so the order matters. The empty name at 8 holds the place of a usage
// that has no input in the prelude.
constexpr const char* kUsageNames[] = {"Position", "BlendWeight", "BlendIndices", "Normal",   "PSize",
                                       "TexCoord", "Tangent",     "Binormal",     "",         "PositionT",
                                       "Color",    "Fog"};

}  // namespace

std::string_view ProgramPrelude(ProgramStage stage) {
    return stage == ProgramStage::Vertex ? kVertexPrelude : kPixelPrelude;
}

std::string ComposeProgram(ProgramStage stage, std::string_view body, std::string_view entryPoint,
                           std::string_view profile) {
    std::string source(ProgramPrelude(stage));
    // ParseProfile needs a place to write a stage, but the caller's stage alone picks the prelude.
    // An empty or unknown profile adds no macros.
    ProgramStage profileStage = stage;
    uint32_t version = 0;
    if (ParseProfile(profile, profileStage, version)) {
        source += "#define TOL_PROFILE_" + std::string(profile) + " 1\n";
        // The version is written in decimal: "vs_2_0" gives 512, which equals 0x200 in a program's
        // #if.
        source += "#define TOL_PROFILE_VERSION " + std::to_string(version) + "\n";
    }
    // A body's own main becomes a function the epilogue's main calls.
    const bool plainMain = entryPoint.empty() || entryPoint == "main";
    if (plainMain) source += "#define main tol_Main\n";
    // Restarts the numbering so that compiler messages count from the body's first line and not
    // from the prelude's.
    source += "#line 1\n";
    source += body;
    // A body may end without a line break; its last line would otherwise swallow the directive or
    // the main that follows.
    source += "\n";
    // The macro must be gone before the real main is written, or that one would be renamed to
    // tol_Main as well.
    if (plainMain) source += "#undef main\n";
    source += "void main() {\n    ";
    source += plainMain ? std::string_view("tol_Main") : entryPoint;
    source += "();\n    tol_Finish();\n}\n";
    return source;
}

std::string WithAlphaTest(std::string_view composed) {
    std::string text(composed);
    const size_t line = text.find('\n');
    // The macro goes after the #version line, which has to stay first, and before the #ifdef in
    // tol_Finish that looks for it.
    text.insert(line == std::string::npos ? text.size() : line + 1, "#define TOL_ALPHA_TEST 1\n");
    return text;
}

std::string VertexInputName(uint32_t usage, uint32_t index) {
    if (usage >= std::size(kUsageNames) || !*kUsageNames[usage]) return {};
    // These limits repeat the prelude's declarations: index 3 of the texture coordinates gives
    // "aTexCoord3", while a second normal gives an empty name.
    const uint32_t limit = usage == kDeclUsageTexCoord ? 8 : usage == kDeclUsageColor ? 2 : 1;
    if (index >= limit) return {};
    return std::string("a") + kUsageNames[usage] + std::to_string(index);
}

std::string SamplerName(uint32_t stage, uint32_t resourceType) {
    if (stage >= kMaxSamplers) return {};
    switch (resourceType) {
        // A GLSL sampler has one fixed type, so stage 2 has three uniforms: s2, sCube2 and
        // sVolume2.
        case kRTypeTexture: return "s" + std::to_string(stage);
        case kRTypeCubeTexture: return "sCube" + std::to_string(stage);
        case kRTypeVolumeTexture: return "sVolume" + std::to_string(stage);
        default: return {};
    }
}

// Names match exactly, case included. On false both outputs keep what the caller put in them.
bool ParseProfile(std::string_view profile, ProgramStage& stage, uint32_t& version) {
    struct Known {
        std::string_view name;
        ProgramStage stage;
        uint32_t version;
    };
    // The _a and _b profiles share version 0x200 with the plain ones, so a program can tell them
    // apart only by the TOL_PROFILE_ macro that carries the name.
    static constexpr Known kProfiles[] = {
        {"vs_1_1", ProgramStage::Vertex, 0x101}, {"vs_2_0", ProgramStage::Vertex, 0x200},
        {"vs_2_a", ProgramStage::Vertex, 0x200}, {"vs_3_0", ProgramStage::Vertex, 0x300},
        {"ps_1_1", ProgramStage::Pixel, 0x101},  {"ps_1_2", ProgramStage::Pixel, 0x102},
        {"ps_1_3", ProgramStage::Pixel, 0x103},  {"ps_1_4", ProgramStage::Pixel, 0x104},
        {"ps_2_0", ProgramStage::Pixel, 0x200},  {"ps_2_a", ProgramStage::Pixel, 0x200},
        {"ps_2_b", ProgramStage::Pixel, 0x200},  {"ps_3_0", ProgramStage::Pixel, 0x300},
    };
    for (const Known& k : kProfiles)
        if (k.name == profile) {
            stage = k.stage;
            version = k.version;
            return true;
        }
    return false;
}

}  // namespace gfx
