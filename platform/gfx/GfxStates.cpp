/*
 * Keeps the starting value of each render, sampler and texture stage state, and puts a
 * DeviceMirror back to those values. Three constant tables pair a state's number with its name and
 * starting value, and the Find functions search them by either key. The Initial functions read the
 * tables through those searches, but first handle the few states whose start depends on the device
 * or the stage. DeviceMirror::Reset walks the same tables, so a row added to one of them reaches
 * both the lookups and the mirror.
 */
#include "platform/gfx/GfxStates.h"

#include <algorithm>

#include "platform/gfx/DeviceMirror.h"
#include "platform/gfx/GfxTypes.h"

namespace gfx {

namespace {

// State values are all 32-bit integers, so float settings are stored as their IEEE 754 bits. A
// plain 1 in a float state's row would be read as a tiny fraction, not as 1.0.
constexpr uint32_t kOne = 0x3F800000u;  // 1.0f
// The exponent bits hold 133, and 133 - 127 = 6, so the value is 2 to the 6th.
constexpr uint32_t kSixtyFour = 0x42800000u;  // 64.0f
// Serves as a mask with every bit set and, for TEXTUREFACTOR and BLENDFACTOR, as a colour with all
// four channels at 255.
constexpr uint32_t kAll = 0xFFFFFFFFu;

// Depth testing's starting value depends on the device; RenderStateInitial fills it in.
constexpr StateInfo kRenderStates[] = {
    {kRsZEnable, "ZENABLE", kZbFalse},
    {kRsFillMode, "FILLMODE", kFillSolid},
    {kRsShadeMode, "SHADEMODE", kShadeGouraud},
    {kRsZWriteEnable, "ZWRITEENABLE", 1},
    {kRsAlphaTestEnable, "ALPHATESTENABLE", 0},
    {kRsLastPixel, "LASTPIXEL", 1},
    {kRsSrcBlend, "SRCBLEND", kBlendOne},
    {kRsDestBlend, "DESTBLEND", kBlendZero},
    {kRsCullMode, "CULLMODE", kCullCcw},
    {kRsZFunc, "ZFUNC", kCmpLessEqual},
    {kRsAlphaRef, "ALPHAREF", 0},
    {kRsAlphaFunc, "ALPHAFUNC", kCmpAlways},
    {kRsDitherEnable, "DITHERENABLE", 0},
    {kRsAlphaBlendEnable, "ALPHABLENDENABLE", 0},
    {kRsFogEnable, "FOGENABLE", 0},
    {kRsSpecularEnable, "SPECULARENABLE", 0},
    {kRsFogColor, "FOGCOLOR", 0},
    {kRsFogTableMode, "FOGTABLEMODE", kFogNone},
    {kRsFogStart, "FOGSTART", 0},
    {kRsFogEnd, "FOGEND", kOne},
    {kRsFogDensity, "FOGDENSITY", kOne},
    {kRsRangeFogEnable, "RANGEFOGENABLE", 0},
    {kRsStencilEnable, "STENCILENABLE", 0},
    {kRsStencilFail, "STENCILFAIL", kStencilOpKeep},
    {kRsStencilZFail, "STENCILZFAIL", kStencilOpKeep},
    {kRsStencilPass, "STENCILPASS", kStencilOpKeep},
    {kRsStencilFunc, "STENCILFUNC", kCmpAlways},
    {kRsStencilRef, "STENCILREF", 0},
    {kRsStencilMask, "STENCILMASK", kAll},
    {kRsStencilWriteMask, "STENCILWRITEMASK", kAll},
    {kRsTextureFactor, "TEXTUREFACTOR", kAll},
    {kRsWrap0, "WRAP0", 0},
    {kRsWrap1, "WRAP1", 0},
    {kRsWrap2, "WRAP2", 0},
    {kRsWrap3, "WRAP3", 0},
    {kRsWrap4, "WRAP4", 0},
    {kRsWrap5, "WRAP5", 0},
    {kRsWrap6, "WRAP6", 0},
    {kRsWrap7, "WRAP7", 0},
    {kRsClipping, "CLIPPING", 1},
    {kRsLighting, "LIGHTING", 1},
    {kRsAmbient, "AMBIENT", 0},
    {kRsFogVertexMode, "FOGVERTEXMODE", kFogNone},
    {kRsColorVertex, "COLORVERTEX", 1},
    {kRsLocalViewer, "LOCALVIEWER", 1},
    {kRsNormalizeNormals, "NORMALIZENORMALS", 0},
    {kRsDiffuseMaterialSource, "DIFFUSEMATERIALSOURCE", kMcsColor1},
    {kRsSpecularMaterialSource, "SPECULARMATERIALSOURCE", kMcsColor2},
    {kRsAmbientMaterialSource, "AMBIENTMATERIALSOURCE", kMcsMaterial},
    {kRsEmissiveMaterialSource, "EMISSIVEMATERIALSOURCE", kMcsMaterial},
    {kRsVertexBlend, "VERTEXBLEND", 0},
    {kRsClipPlaneEnable, "CLIPPLANEENABLE", 0},
    {kRsPointSize, "POINTSIZE", kOne},
    {kRsPointSizeMin, "POINTSIZE_MIN", kOne},
    {kRsPointSpriteEnable, "POINTSPRITEENABLE", 0},
    {kRsPointScaleEnable, "POINTSCALEENABLE", 0},
    {kRsPointScaleA, "POINTSCALE_A", kOne},
    {kRsPointScaleB, "POINTSCALE_B", 0},
    {kRsPointScaleC, "POINTSCALE_C", 0},
    {kRsMultiSampleAntialias, "MULTISAMPLEANTIALIAS", 1},
    {kRsMultiSampleMask, "MULTISAMPLEMASK", kAll},
    {kRsPatchEdgeStyle, "PATCHEDGESTYLE", 0},
    {kRsDebugMonitorToken, "DEBUGMONITORTOKEN", 0},
    {kRsPointSizeMax, "POINTSIZE_MAX", kSixtyFour},
    {kRsIndexedVertexBlendEnable, "INDEXEDVERTEXBLENDENABLE", 0},
    {kRsColorWriteEnable, "COLORWRITEENABLE", 0xF},
    {kRsTweenFactor, "TWEENFACTOR", 0},
    {kRsBlendOp, "BLENDOP", kBlendOpAdd},
    {kRsPositionDegree, "POSITIONDEGREE", 3},
    {kRsNormalDegree, "NORMALDEGREE", 1},
    {kRsScissorTestEnable, "SCISSORTESTENABLE", 0},
    {kRsSlopeScaleDepthBias, "SLOPESCALEDEPTHBIAS", 0},
    {kRsAntialiasedLineEnable, "ANTIALIASEDLINEENABLE", 0},
    {kRsMinTessellationLevel, "MINTESSELLATIONLEVEL", kOne},
    {kRsMaxTessellationLevel, "MAXTESSELLATIONLEVEL", kOne},
    {kRsAdaptiveTessX, "ADAPTIVETESS_X", 0},
    {kRsAdaptiveTessY, "ADAPTIVETESS_Y", 0},
    {kRsAdaptiveTessZ, "ADAPTIVETESS_Z", kOne},
    {kRsAdaptiveTessW, "ADAPTIVETESS_W", 0},
    {kRsEnableAdaptiveTessellation, "ENABLEADAPTIVETESSELLATION", 0},
    {kRsTwoSidedStencilMode, "TWOSIDEDSTENCILMODE", 0},
    {kRsCcwStencilFail, "CCW_STENCILFAIL", kStencilOpKeep},
    {kRsCcwStencilZFail, "CCW_STENCILZFAIL", kStencilOpKeep},
    {kRsCcwStencilPass, "CCW_STENCILPASS", kStencilOpKeep},
    {kRsCcwStencilFunc, "CCW_STENCILFUNC", kCmpAlways},
    {kRsColorWriteEnable1, "COLORWRITEENABLE1", 0xF},
    {kRsColorWriteEnable2, "COLORWRITEENABLE2", 0xF},
    {kRsColorWriteEnable3, "COLORWRITEENABLE3", 0xF},
    {kRsBlendFactor, "BLENDFACTOR", kAll},
    {kRsSrgbWriteEnable, "SRGBWRITEENABLE", 0},
    {kRsDepthBias, "DEPTHBIAS", 0},
    {kRsWrap8, "WRAP8", 0},
    {kRsWrap9, "WRAP9", 0},
    {kRsWrap10, "WRAP10", 0},
    {kRsWrap11, "WRAP11", 0},
    {kRsWrap12, "WRAP12", 0},
    {kRsWrap13, "WRAP13", 0},
    {kRsWrap14, "WRAP14", 0},
    {kRsWrap15, "WRAP15", 0},
    {kRsSeparateAlphaBlendEnable, "SEPARATEALPHABLENDENABLE", 0},
    {kRsSrcBlendAlpha, "SRCBLENDALPHA", kBlendOne},
    {kRsDestBlendAlpha, "DESTBLENDALPHA", kBlendZero},
    {kRsBlendOpAlpha, "BLENDOPALPHA", kBlendOpAdd},
};
// Stops the build when a row is added or dropped without this count being changed too. It does not
// check the order of the rows, which ByNumber depends on.
static_assert(std::size(kRenderStates) == 103);

// Rows must stay in ascending number order for ByNumber. One row serves all samplers, as no
// starting value here depends on the sampler's index.
constexpr StateInfo kSamplerStates[] = {
    {kSampAddressU, "ADDRESSU", kTAddressWrap},
    {kSampAddressV, "ADDRESSV", kTAddressWrap},
    {kSampAddressW, "ADDRESSW", kTAddressWrap},
    {kSampBorderColor, "BORDERCOLOR", 0},
    {kSampMagFilter, "MAGFILTER", kTexFPoint},
    {kSampMinFilter, "MINFILTER", kTexFPoint},
    {kSampMipFilter, "MIPFILTER", kTexFNone},
    {kSampMipMapLodBias, "MIPMAPLODBIAS", 0},
    {kSampMaxMipLevel, "MAXMIPLEVEL", 0},
    {kSampMaxAnisotropy, "MAXANISOTROPY", 1},
    {kSampSrgbTexture, "SRGBTEXTURE", 0},
    {kSampElementIndex, "ELEMENTINDEX", 0},
    {kSampDmapOffset, "DMAPOFFSET", 0},
};

// These are the values of stage 0. TextureStageStateInitial changes COLOROP, ALPHAOP and
// TEXCOORDINDEX for the later stages, so reading `initial` straight from a row is right only for
// stage 0. Rows must ascend by number here too.
constexpr StateInfo kTextureStageStates[] = {
    {kTssColorOp, "COLOROP", kTopModulate},
    {kTssColorArg1, "COLORARG1", kTaTexture},
    {kTssColorArg2, "COLORARG2", kTaCurrent},
    {kTssAlphaOp, "ALPHAOP", kTopSelectArg1},
    {kTssAlphaArg1, "ALPHAARG1", kTaTexture},
    {kTssAlphaArg2, "ALPHAARG2", kTaCurrent},
    {kTssBumpEnvMat00, "BUMPENVMAT00", 0},
    {kTssBumpEnvMat01, "BUMPENVMAT01", 0},
    {kTssBumpEnvMat10, "BUMPENVMAT10", 0},
    {kTssBumpEnvMat11, "BUMPENVMAT11", 0},
    {kTssTexCoordIndex, "TEXCOORDINDEX", 0},
    {kTssBumpEnvLScale, "BUMPENVLSCALE", 0},
    {kTssBumpEnvLOffset, "BUMPENVLOFFSET", 0},
    {kTssTextureTransformFlags, "TEXTURETRANSFORMFLAGS", kTtffDisable},
    {kTssColorArg0, "COLORARG0", kTaCurrent},
    {kTssAlphaArg0, "ALPHAARG0", kTaCurrent},
    {kTssResultArg, "RESULTARG", kTaCurrent},
    {kTssConstant, "CONSTANT", 0},
};

// Binary search, so the table must be sorted by number; a row out of place could make its own or
// other states impossible to find. The pointer returned leads into a constant table and stays
// valid for the whole run.
const StateInfo* ByNumber(std::span<const StateInfo> table, uint32_t number) {
    auto it = std::lower_bound(table.begin(), table.end(), number,
                               [](const StateInfo& info, uint32_t n) { return info.number < n; });
    // The search stops at the first row not below the number, which need not be a match. With rows
    // numbered 1, 2 and 5, asking for 3 stops at 5 and must answer null; asking for 6 reaches the
    // end, which must not be dereferenced.
    return (it != table.end() && it->number == number) ? &*it : nullptr;
}

// Goes row by row because the tables are sorted by number, not by name. The match is exact and
// case-sensitive, and names carry no prefix: "ZENABLE" is found, "zenable" gives null.
const StateInfo* ByName(std::span<const StateInfo> table, std::string_view name) {
    for (const StateInfo& info : table)
        if (name == info.name) return &info;
    return nullptr;
}

}  // namespace

// The spans view the constant tables without copying them, and run in ascending number order.
std::span<const StateInfo> RenderStates() { return kRenderStates; }
std::span<const StateInfo> SamplerStates() { return kSamplerStates; }
std::span<const StateInfo> TextureStageStates() { return kTextureStageStates; }

const StateInfo* FindRenderState(uint32_t number) { return ByNumber(kRenderStates, number); }
const StateInfo* FindRenderState(std::string_view name) { return ByName(kRenderStates, name); }
const StateInfo* FindSamplerState(uint32_t number) { return ByNumber(kSamplerStates, number); }
const StateInfo* FindSamplerState(std::string_view name) { return ByName(kSamplerStates, name); }
const StateInfo* FindTextureStageState(uint32_t number) { return ByNumber(kTextureStageStates, number); }
const StateInfo* FindTextureStageState(std::string_view name) { return ByName(kTextureStageStates, name); }

// An unknown state answers 0, which is also a genuine starting value for many states. Use
// FindRenderState where the two must be told apart.
uint32_t RenderStateInitial(uint32_t state, bool autoDepthStencil) {
    // Must come before the lookup: the table's row holds kZbFalse whatever the device, while a
    // device with an automatic depth buffer starts with depth testing on.
    if (state == kRsZEnable) return autoDepthStencil ? kZbTrue : kZbFalse;
    const StateInfo* info = FindRenderState(state);
    return info ? info->initial : 0;
}

uint32_t SamplerStateInitial(uint32_t state) {
    const StateInfo* info = FindSamplerState(state);
    return info ? info->initial : 0;
}

uint32_t TextureStageStateInitial(uint32_t stage, uint32_t state) {
    // Only stage 0 starts out active. For kTssColorOp, stage 0 falls through to the table and gets
    // kTopModulate, while stage 1 gets kTopDisable here.
    if (stage != 0 && (state == kTssColorOp || state == kTssAlphaOp)) return kTopDisable;
    // Each stage starts with the texture coordinate set of its own number, so stage 3 reads set 3.
    // The table's 0 could not express that.
    if (state == kTssTexCoordIndex) return stage;
    const StateInfo* info = FindTextureStageState(state);
    return info ? info->initial : 0;
}

// The assignment puts every member back to its default, so whatever the loops below do not fill is
// cleared as well. It has to stay first, or it would wipe the values they write.
void DeviceMirror::Reset(const PresentParameters& params) {
    *this = DeviceMirror{};
    // Entries are placed by state number, not by row position, so numbers that have no row keep
    // the default from the assignment above. Going through RenderStateInitial rather than
    // `info.initial` lets the depth setting follow the parameters.
    for (const StateInfo& info : RenderStates())
        renderStates[info.number] = RenderStateInitial(info.number, params.enableAutoDepthStencil);
    for (uint32_t sampler = 0; sampler < kMaxSamplers; ++sampler)
        for (const StateInfo& info : SamplerStates()) samplerStates[sampler][info.number] = info.initial;
    // The stage is passed along because the starting values differ by stage; copying
    // `info.initial`, as the sampler loop does, would switch on every stage.
    for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage)
        for (const StateInfo& info : TextureStageStates())
            stageStates[stage][info.number] = TextureStageStateInitial(stage, info.number);
    // Covers the whole back buffer with the full depth range: 800 by 600 gives {0, 0, 800, 600, 0,
    // 1}. The sizes are taken as they stand, so zero back-buffer fields must be filled in before
    // this call or the viewport is empty.
    viewport = {0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
}

}  // namespace gfx
