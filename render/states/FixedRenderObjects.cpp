/*
 * Builds the renderer's fixed state blocks and vertex declarations together, the first time any of
 * them is asked for, and hands out references to them. A Settings list collects the states of one
 * block in order, MakeBlock turns it into a block and empties it, and MakeBlocks repeats this down
 * the whole table. The results live in one FixedObjects behind Objects(), indexed by BlockId and
 * DeclId. DestroyFixedRenderObjects frees them all and ends the life of every reference given out;
 * the next accessor call builds a new set.
 */
#include "render/states/FixedRenderObjects.h"

#include <array>

#include "render/device/RenderDevice.h"

using namespace gfx;

namespace {

// A block's settings in recording order, written the way the tables of blocks read: render
// states, then per sampler its address modes, filters and anisotropy, per stage its operations.
class Settings {
public:
    // Only appends to the list, and returns the object so that calls chain; the order of calls is
    // the order in the block.
    Settings& Render(uint32_t state, uint32_t value) {
        m_List.push_back(std::make_unique<RenStateRender>(state, value));
        return *this;
    }
    // Leaves the W mode out of the block, so whatever W mode the sampler had stays in force.
    Settings& Address(uint32_t sampler, uint32_t u, uint32_t v) {
        Sampler(sampler, kSampAddressU, u);
        return Sampler(sampler, kSampAddressV, v);
    }
    // For look-ups with a third coordinate, such as cube or volume textures: U and V as above,
    // then W.
    Settings& Address(uint32_t sampler, uint32_t u, uint32_t v, uint32_t w) {
        Address(sampler, u, v);
        return Sampler(sampler, kSampAddressW, w);
    }
    // Records no mip filter; the sampler keeps the one it had. Pass a fourth value, kNone
    // included, to fix it.
    Settings& Filter(uint32_t sampler, uint32_t mag, uint32_t min) {
        Sampler(sampler, kSampMagFilter, mag);
        return Sampler(sampler, kSampMinFilter, min);
    }
    Settings& Filter(uint32_t sampler, uint32_t mag, uint32_t min, uint32_t mip) {
        Filter(sampler, mag, min);
        return Sampler(sampler, kSampMipFilter, mip);
    }
    Settings& MaxAnisotropy(uint32_t sampler, uint32_t value) { return Sampler(sampler, kSampMaxAnisotropy, value); }
    // colour OP (A1, A2), alpha OP (A1, A2)
    Settings& Stage(uint32_t stage, uint32_t colourOp, uint32_t colour1, uint32_t colour2, uint32_t alphaOp,
                    uint32_t alpha1, uint32_t alpha2) {
        // Six entries for each call, colour before alpha.
        StageState(stage, kTssColorOp, colourOp);
        StageState(stage, kTssColorArg1, colour1);
        StageState(stage, kTssColorArg2, colour2);
        StageState(stage, kTssAlphaOp, alphaOp);
        StageState(stage, kTssAlphaArg1, alpha1);
        return StageState(stage, kTssAlphaArg2, alpha2);
    }
    // In Direct3D's fixed-function texture stages a disabled colour operation ends the cascade:
    // this stage and those after it are not run.
    Settings& ColourDisable(uint32_t stage) { return StageState(stage, kTssColorOp, kTopDisable); }
    Settings& Disable(uint32_t stage) {
        ColourDisable(stage);
        return StageState(stage, kTssAlphaOp, kTopDisable);
    }

    // Hands the collected states over to a new block and leaves the list empty, so that one
    // Settings object can serve block after block. The glow block, for example, takes eight
    // entries: two render states, two address modes, three filters and one stage operation.
    std::unique_ptr<RenStateBlock> MakeBlock() {
        auto block = std::make_unique<RenStateBlock>();
        for (auto& state : m_List) block->Add(std::move(state));
        // The moves leave null pointers behind; without this they would head the next block's
        // list.
        m_List.clear();
        return block;
    }

private:
    Settings& Sampler(uint32_t sampler, uint32_t state, uint32_t value) {
        m_List.push_back(std::make_unique<RenStateSampler>(sampler, state, value));
        return *this;
    }
    Settings& StageState(uint32_t stage, uint32_t state, uint32_t value) {
        m_List.push_back(std::make_unique<RenStateTextureStage>(stage, state, value));
        return *this;
    }
    // Owns the states until MakeBlock passes them on; the three kinds share one list so that their
    // relative order is kept.
    std::vector<std::unique_ptr<RenState>> m_List;
};

constexpr uint32_t kFalse = 0, kTrue = 1;
constexpr uint32_t kWrap = kTAddressWrap, kClamp = kTAddressClamp;
constexpr uint32_t kNone = kTexFNone, kPoint = kTexFPoint, kLinear = kTexFLinear, kAniso = kTexFAnisotropic;

// The ten settings the overlay, zoom and post-processing blocks open with (the overlay's own
// differ); kept apart so that each block still reads in its own order.
Settings& FullScreenPass(Settings& s) {
    // Depth test and depth writes are both off, so the pass neither depends on the depth buffer
    // nor alters it.
    return s.Render(kRsCullMode, kCullNone)
        .Render(kRsLighting, kFalse)
        .Render(kRsAlphaBlendEnable, kFalse)
        .Render(kRsAlphaTestEnable, kFalse)
        .Render(kRsZEnable, kZbFalse)
        .Render(kRsZWriteEnable, kFalse)
        .Render(kRsStencilEnable, kFalse)
        .Render(kRsBlendOp, kBlendOpAdd)
        .Render(kRsFogEnable, kFalse)
        .Render(kRsColorVertex, kTrue);
}

// Culling and lighting, as every model shader's block opens.
Settings& ModelShader(Settings& s) { return s.Render(kRsCullMode, kCullCcw).Render(kRsLighting, kFalse); }

// The six samplers of the per-light shaders of the shader-model 1.5 and 2 paths: the diffuse map,
// the normal map (filtered as given), two clamped look-ups and the two attenuation maps.
Settings& LightSamplers(Settings& s, uint32_t normalMinFilter, bool specularOrder) {
    s.Address(0, kWrap, kWrap).Filter(0, kLinear, kLinear, kLinear);
    // The anisotropy limit of 4 matters only with an anisotropic filter; the shader-model 2
    // overlay passes kLinear here, the other callers kAniso.
    s.Address(1, kWrap, kWrap).Filter(1, kLinear, normalMinFilter, kLinear).MaxAnisotropy(1, 4);
    s.Address(2, kClamp, kClamp, kClamp).Filter(2, kLinear, kLinear, kPoint);
    // The flag decides which of samplers 3 to 5 clamp W as well. With true, only sampler 4 does,
    // with point mips, while 3 and 5 clamp U and V without mips. With false, 3 clamps W with point
    // mips, 4 clamps U and V only, and 5 clamps W without mips. It must match the order in which
    // the shader's textures are bound.
    if (specularOrder) {
        s.Address(3, kClamp, kClamp).Filter(3, kLinear, kLinear, kNone);
        s.Address(4, kClamp, kClamp, kClamp).Filter(4, kLinear, kLinear, kPoint);
        s.Address(5, kClamp, kClamp).Filter(5, kLinear, kLinear, kNone);
    } else {
        s.Address(3, kClamp, kClamp, kClamp).Filter(3, kLinear, kLinear, kPoint);
        s.Address(4, kClamp, kClamp).Filter(4, kLinear, kLinear, kNone);
        s.Address(5, kClamp, kClamp, kClamp).Filter(5, kLinear, kLinear, kNone);
    }
    return s;
}

// ---- Vertex layouts -------------------------------------------------------------------------------

constexpr VertexElement E(uint16_t offset, uint8_t type, uint8_t usage, uint8_t index = 0) {
    // Every element reads from stream 0 with the default method; only offset, type, usage and
    // usage index vary.
    return {0, offset, type, kDeclMethodDefault, usage, index};
}

// Offsets are in bytes and packed: a Float3 takes 12, a Float2 8 and a D3dColor 4. Here the
// tangent starts at 36 and ends at 48, the size of the vertex data described. Vertex structures
// filled for a layout must match it byte for byte.
constexpr VertexElement kModelElements[] = {
    E(0, kDeclTypeFloat3, kDeclUsagePosition),  E(12, kDeclTypeFloat3, kDeclUsageNormal),
    E(24, kDeclTypeD3dColor, kDeclUsageColor), E(28, kDeclTypeFloat2, kDeclUsageTexCoord),
    E(36, kDeclTypeFloat3, kDeclUsageTangent), kVertexElementEnd,
};
// The model layout unchanged up to byte 48, then a three-component second coordinate set and a
// second colour, ending at 64.
constexpr VertexElement kExtendedModelElements[] = {
    E(0, kDeclTypeFloat3, kDeclUsagePosition),    E(12, kDeclTypeFloat3, kDeclUsageNormal),
    E(24, kDeclTypeD3dColor, kDeclUsageColor),   E(28, kDeclTypeFloat2, kDeclUsageTexCoord),
    E(36, kDeclTypeFloat3, kDeclUsageTangent),    E(48, kDeclTypeFloat3, kDeclUsageTexCoord, 1),
    E(60, kDeclTypeD3dColor, kDeclUsageColor, 1), kVertexElementEnd,
};
// Blend indices sit right after the position and push the normal to 16, so this is not the model
// layout with an addition at the end: it ends at 52. As a D3dColor the four index bytes reach the
// vertex shader as fractions of 255, so a byte of 51 arrives as 0.2. There is no weight element.
constexpr VertexElement kSkinnedModelElements[] = {
    E(0, kDeclTypeFloat3, kDeclUsagePosition),       E(12, kDeclTypeD3dColor, kDeclUsageBlendIndices),
    E(16, kDeclTypeFloat3, kDeclUsageNormal),        E(28, kDeclTypeFloat2, kDeclUsageTexCoord),
    E(36, kDeclTypeFloat3, kDeclUsageTangent),       E(48, kDeclTypeD3dColor, kDeclUsageColor),
    kVertexElementEnd,
};
// 32 bytes, with neither colour nor tangent.
constexpr VertexElement kDecalElements[] = {
    E(0, kDeclTypeFloat3, kDeclUsagePosition),
    E(12, kDeclTypeFloat3, kDeclUsageNormal),
    E(24, kDeclTypeFloat2, kDeclUsageTexCoord),
    kVertexElementEnd,
};
// 40 bytes, with three coordinate sets at 16, 24 and 32.
constexpr VertexElement kParticleElements[] = {
    E(0, kDeclTypeFloat3, kDeclUsagePosition),     E(12, kDeclTypeD3dColor, kDeclUsageColor),
    E(16, kDeclTypeFloat2, kDeclUsageTexCoord),    E(24, kDeclTypeFloat2, kDeclUsageTexCoord, 1),
    E(32, kDeclTypeFloat2, kDeclUsageTexCoord, 2), kVertexElementEnd,
};
// Position and normal only, 24 bytes.
constexpr VertexElement kShadowVolumeElements[] = {
    E(0, kDeclTypeFloat3, kDeclUsagePosition),
    E(12, kDeclTypeFloat3, kDeclUsageNormal),
    kVertexElementEnd,
};
// The four index bytes go between position and normal, which makes 28 bytes.
constexpr VertexElement kSkinnedShadowVolumeElements[] = {
    E(0, kDeclTypeFloat3, kDeclUsagePosition),
    E(12, kDeclTypeD3dColor, kDeclUsageBlendIndices),
    E(16, kDeclTypeFloat3, kDeclUsageNormal),
    kVertexElementEnd,
};
// 20 bytes: a position and one coordinate pair.
constexpr VertexElement kShadowAtlasElements[] = {
    E(0, kDeclTypeFloat3, kDeclUsagePosition),
    E(12, kDeclTypeFloat2, kDeclUsageTexCoord),
    kVertexElementEnd,
};
// PositionT marks positions already in screen space, which Direct3D draws without running vertex
// processing. The four-float position pushes everything after it to 16 and beyond; the data ends
// at 56.
constexpr VertexElement kPostProcessElements[] = {
    E(0, kDeclTypeFloat4, kDeclUsagePositionT),    E(16, kDeclTypeD3dColor, kDeclUsageColor),
    E(20, kDeclTypeD3dColor, kDeclUsageColor, 1),  E(24, kDeclTypeFloat2, kDeclUsageTexCoord),
    E(32, kDeclTypeFloat2, kDeclUsageTexCoord, 1), E(40, kDeclTypeFloat2, kDeclUsageTexCoord, 2),
    E(48, kDeclTypeFloat2, kDeclUsageTexCoord, 3), kVertexElementEnd,
};
// The same colours and coordinate sets as the post-process layout behind a three-float position,
// so each later offset is 4 less: the first colour is at 12 instead of 16, and the data ends at
// 52.
constexpr VertexElement kScreenElements[] = {
    E(0, kDeclTypeFloat3, kDeclUsagePosition),     E(12, kDeclTypeD3dColor, kDeclUsageColor),
    E(16, kDeclTypeD3dColor, kDeclUsageColor, 1),  E(20, kDeclTypeFloat2, kDeclUsageTexCoord),
    E(28, kDeclTypeFloat2, kDeclUsageTexCoord, 1), E(36, kDeclTypeFloat2, kDeclUsageTexCoord, 2),
    E(44, kDeclTypeFloat2, kDeclUsageTexCoord, 3), kVertexElementEnd,
};

// Indices into FixedObjects::blocks. kBlockCount must stay last, as it sizes the array. Each new
// id needs a make call in MakeBlocks: without one its slot stays null, and both the creation loop
// and its accessor would dereference it.
enum BlockId {
    kDecal,
    kOverlay,
    kOverlayUnfiltered,
    kOverlayFiltered,
    kParticle,
    kZoom,
    kPostProcess,
    kText,
    kSprite,
    kBumpAnisotropic,
    kBumpSpecular,
    kBumpTexBlend2,
    kGlow,
    kAnisotropicSM15,
    kAnisotropicSM2,
    kBumpSpecularSM15,
    kBumpSpecularSM2,
    kOverlaySM15,
    kOverlaySM2,
    kTexBlend2SM15,
    kTexBlend2SM2,
    kShaderOverlay,
    kRawGeometry,
    kShadow,
    kShadowAtlas,
    kTexBlend3,
    kTintDistort,
    kUnlit,
    kBlockCount
};

// Indices into FixedObjects::declarations. The order must be that of the `tables` array in
// CreateFixedRenderObjects, which is matched by position alone.
enum DeclId {
    kModelDecl,
    kExtendedModelDecl,
    kSkinnedModelDecl,
    kDecalDecl,
    kParticleDecl,
    kShadowVolumeDecl,
    kSkinnedShadowVolumeDecl,
    kShadowAtlasDecl,
    kPostProcessDecl,
    kScreenDecl,
    kDeclCount
};

// Sole owner of all the objects handed out below; they are made together and freed together.
struct FixedObjects {
    std::array<std::unique_ptr<RenStateBlock>, kBlockCount> blocks;
    std::unique_ptr<RenStateRender> overlayAdditive;
    std::array<std::unique_ptr<::VertexDeclaration>, kDeclCount> declarations;
};

// The one place the set is kept. The pointer is null before creation and after destruction, and
// that null is what the exists and create checks test.
std::unique_ptr<FixedObjects>& Objects() {
    static std::unique_ptr<FixedObjects> objects;
    return objects;
}

// Every block in its start-up order.
void MakeBlocks(FixedObjects& o) {
    // MakeBlock empties `s`, so each block below starts from nothing and contains only what is
    // listed since the previous make.
    auto make = [&](BlockId id, Settings& s) { o.blocks[id] = s.MakeBlock(); };
    Settings s;

    // Depth writes are off, so a decal leaves the depth buffer as the surface under it left it.
    s.Render(kRsCullMode, kCullCcw).Render(kRsLighting, kFalse).Render(kRsZWriteEnable, kFalse);
    s.Address(0, kWrap, kWrap).Filter(0, kLinear, kLinear, kLinear);
    s.Address(1, kWrap, kWrap).Filter(1, kLinear, kAniso, kLinear).MaxAnisotropy(1, 4);
    // The wrap render state concerns how coordinate set 2 is interpolated between vertices, and 0
    // turns that wrapping off; it is separate from the sampler's address mode.
    s.Address(2, kClamp, kClamp, kClamp).Filter(2, kLinear, kLinear, kPoint).Render(kRsWrap2, 0);
    s.Address(3, kClamp, kClamp, kClamp).Filter(3, kLinear, kLinear, kPoint).Render(kRsWrap3, 0);
    make(kDecal, s);

    s.Render(kRsCullMode, kCullNone)
        .Render(kRsLighting, kFalse)
        .Render(kRsAlphaRef, 0)
        .Render(kRsAlphaFunc, kCmpGreater)
        .Render(kRsAlphaBlendEnable, kTrue)
        .Render(kRsZWriteEnable, kFalse)
        .Render(kRsStencilEnable, kFalse)
        .Render(kRsBlendOp, kBlendOpAdd)
        .Render(kRsFogEnable, kFalse)
        .Render(kRsColorVertex, kTrue);
    // Blending is switched on here without blend factors; the filtered and unfiltered blocks that
    // follow record those.
    make(kOverlay, s);

    // Texture times vertex colour, for colour and alpha alike: a texel of 0.5 under a diffuse of
    // 0.5 gives 0.25.
    s.Stage(0, kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse);
    s.Render(kRsSrcBlend, kBlendSrcAlpha).Render(kRsDestBlend, kBlendInvSrcAlpha);
    // Point sampling applies to minifying and mip choice only; magnifying is still linear.
    // Clamping keeps the opposite edge of the texture from bleeding in.
    s.Address(0, kClamp, kClamp).Filter(0, kLinear, kPoint, kPoint).ColourDisable(1);
    make(kOverlayUnfiltered, s);

    s.Stage(0, kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse);
    s.Render(kRsSrcBlend, kBlendSrcAlpha).Render(kRsDestBlend, kBlendInvSrcAlpha);
    // Differs from the unfiltered block in this line alone: the texture repeats and is linear
    // throughout.
    s.Address(0, kWrap, kWrap).Filter(0, kLinear, kLinear, kLinear).ColourDisable(1);
    make(kOverlayFiltered, s);

    // Additive: the source is scaled by its alpha and added to what is there, so 0.8 at alpha 0.5
    // over 0.3 gives 0.7. Depth is tested but not written, so solid surfaces hide particles while
    // particles don't hide one another.
    s.Render(kRsCullMode, kCullNone)
        .Render(kRsLighting, kFalse)
        .Render(kRsSrcBlend, kBlendSrcAlpha)
        .Render(kRsDestBlend, kBlendOne)
        .Render(kRsAlphaRef, 0)
        .Render(kRsAlphaFunc, kCmpGreater)
        .Render(kRsAlphaBlendEnable, kTrue)
        .Render(kRsAlphaTestEnable, kFalse)
        .Render(kRsZEnable, kZbTrue)
        .Render(kRsZWriteEnable, kFalse)
        .Render(kRsStencilEnable, kFalse)
        .Render(kRsBlendOp, kBlendOpAdd)
        .Render(kRsFogEnable, kFalse)
        .Render(kRsColorVertex, kTrue);
    make(kParticle, s);

    FullScreenPass(s);
    // Samplers 0 and 3 read exact texels, 1 and 2 are smoothed; none of the four uses mips.
    s.Address(0, kClamp, kClamp).Filter(0, kPoint, kPoint, kNone);
    s.Address(1, kClamp, kClamp).Filter(1, kLinear, kLinear, kNone);
    s.Address(2, kClamp, kClamp).Filter(2, kLinear, kLinear, kNone);
    s.Address(3, kClamp, kClamp).Filter(3, kPoint, kPoint, kNone);
    make(kZoom, s);

    FullScreenPass(s);
    s.Address(0, kWrap, kWrap).Filter(0, kLinear, kLinear, kLinear);
    s.Address(1, kWrap, kWrap).Filter(1, kLinear, kLinear, kLinear);
    make(kPostProcess, s);

    // Alpha testing is switched on with neither reference nor function recorded, so the values in
    // force from earlier drawing decide which pixels pass.
    s.Render(kRsZEnable, kZbFalse)
        .Render(kRsLighting, kFalse)
        .Render(kRsAlphaTestEnable, kTrue)
        .Render(kRsAlphaBlendEnable, kTrue)
        .Render(kRsSrcBlend, kBlendSrcAlpha)
        .Render(kRsDestBlend, kBlendInvSrcAlpha);
    s.Address(0, kClamp, kClamp).Filter(0, kLinear, kLinear, kLinear);
    s.Stage(0, kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse).Disable(1);
    make(kText, s);

    // No mip filter here, unlike the text block.
    s.Render(kRsZEnable, kZbFalse)
        .Render(kRsLighting, kFalse)
        .Render(kRsAlphaBlendEnable, kTrue)
        .Render(kRsSrcBlend, kBlendSrcAlpha)
        .Render(kRsDestBlend, kBlendInvSrcAlpha)
        .Render(kRsAlphaTestEnable, kTrue);
    s.Address(0, kClamp, kClamp).Filter(0, kLinear, kLinear);
    // Stage 2 is disabled as well as stage 1, which the text block stops at.
    s.Stage(0, kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse).Disable(1).Disable(2);
    make(kSprite, s);

    // The bump and overlay shaders give sampler 1 anisotropy 4 over a linear minifying filter,
    // the decal and the per-light blocks an anisotropic one: each as listed.
    ModelShader(s);
    s.Address(0, kWrap, kWrap).Filter(0, kLinear, kLinear, kLinear);
    s.Address(1, kWrap, kWrap).Filter(1, kLinear, kLinear, kLinear).MaxAnisotropy(1, 4);
    s.Address(2, kClamp, kClamp, kClamp).Filter(2, kLinear, kLinear, kPoint);
    s.Address(3, kClamp, kClamp, kClamp).Filter(3, kLinear, kLinear, kPoint);
    make(kBumpAnisotropic, s);

    ModelShader(s);
    s.Address(0, kWrap, kWrap).Filter(0, kLinear, kLinear, kLinear);
    s.Address(1, kWrap, kWrap).Filter(1, kLinear, kLinear, kLinear).MaxAnisotropy(1, 4);
    // Sampler settings as in the block above; the additions are the two wrap states, set to 0 for
    // coordinate sets 2 and 3.
    s.Address(2, kClamp, kClamp, kClamp).Filter(2, kLinear, kLinear, kPoint).Render(kRsWrap2, 0);
    s.Address(3, kClamp, kClamp, kClamp).Filter(3, kLinear, kLinear, kPoint).Render(kRsWrap3, 0);
    make(kBumpSpecular, s);

    ModelShader(s);
    s.Address(0, kWrap, kWrap).Filter(0, kLinear, kLinear, kLinear);
    s.Address(1, kWrap, kWrap).Filter(1, kLinear, kLinear, kLinear);
    s.Address(2, kWrap, kWrap).Filter(2, kLinear, kLinear, kLinear);
    // Address modes only: the filters of sampler 3 stay as they were.
    s.Address(3, kClamp, kClamp, kClamp);
    make(kBumpTexBlend2, s);

    ModelShader(s);
    // One texture is used, so the stages end after stage 0.
    s.Address(0, kWrap, kWrap).Filter(0, kLinear, kLinear, kLinear).ColourDisable(1);
    make(kGlow, s);

    ModelShader(s);
    // The shader-model 1.5 and 2 blocks of this kind hold the same settings but are separate
    // objects, so either can be changed alone.
    LightSamplers(s, kAniso, false);
    make(kAnisotropicSM15, s);
    ModelShader(s);
    LightSamplers(s, kAniso, false);
    make(kAnisotropicSM2, s);
    ModelShader(s);
    LightSamplers(s, kAniso, true);
    make(kBumpSpecularSM15, s);
    ModelShader(s);
    LightSamplers(s, kAniso, true);
    make(kBumpSpecularSM2, s);
    ModelShader(s);
    LightSamplers(s, kAniso, true);
    make(kOverlaySM15, s);
    ModelShader(s);
    // Here the two overlay blocks part: linear minifying for the normal map against anisotropic in
    // the 1.5 block.
    LightSamplers(s, kLinear, true);
    make(kOverlaySM2, s);

    // Two blocks with the same content. The anisotropic map is on sampler 2 rather than 1, as two
    // wrapped textures come before it, and samplers 3 to 5 are set as LightSamplers sets them with
    // specularOrder false.
    for (BlockId id : {kTexBlend2SM15, kTexBlend2SM2}) {
        ModelShader(s);
        s.Address(0, kWrap, kWrap).Filter(0, kLinear, kLinear, kLinear);
        s.Address(1, kWrap, kWrap).Filter(1, kLinear, kLinear, kLinear);
        s.Address(2, kWrap, kWrap).Filter(2, kLinear, kAniso, kLinear).MaxAnisotropy(2, 4);
        s.Address(3, kClamp, kClamp, kClamp).Filter(3, kLinear, kLinear, kPoint);
        s.Address(4, kClamp, kClamp).Filter(4, kLinear, kLinear, kNone);
        s.Address(5, kClamp, kClamp, kClamp).Filter(5, kLinear, kLinear, kNone);
        make(id, s);
    }

    // The same settings as the bump-specular block, kept under an id of its own.
    ModelShader(s);
    s.Address(0, kWrap, kWrap).Filter(0, kLinear, kLinear, kLinear);
    s.Address(1, kWrap, kWrap).Filter(1, kLinear, kLinear, kLinear).MaxAnisotropy(1, 4);
    s.Address(2, kClamp, kClamp, kClamp).Filter(2, kLinear, kLinear, kPoint).Render(kRsWrap2, 0);
    s.Address(3, kClamp, kClamp, kClamp).Filter(3, kLinear, kLinear, kPoint).Render(kRsWrap3, 0);
    make(kShaderOverlay, s);

    // Lighting only: culling, blending, depth and samplers stay as the previous drawing left them.
    s.Render(kRsLighting, kFalse);
    make(kRawGeometry, s);
    s.Render(kRsLighting, kFalse);
    make(kShadow, s);

    ModelShader(s);
    // Clamped, so coordinates beyond the texture's edge repeat the edge texel and don't wrap round
    // to the other side.
    s.Address(0, kClamp, kClamp).Filter(0, kLinear, kLinear, kLinear);
    make(kShadowAtlas, s);

    ModelShader(s);
    s.Address(0, kWrap, kWrap).Filter(0, kLinear, kLinear, kLinear);
    s.Address(1, kWrap, kWrap).Filter(1, kLinear, kLinear, kLinear);
    // Three wrapped, linearly filtered textures on samplers 0 to 2, then a clamped sampler 3 whose
    // filters are left alone, as in the bump two-texture block.
    s.Address(2, kWrap, kWrap).Filter(2, kLinear, kLinear, kLinear);
    s.Address(3, kClamp, kClamp, kClamp);
    make(kTexBlend3, s);

    // No culling mode is recorded, unlike the blocks opened by ModelShader, so the one in force
    // applies.
    s.Render(kRsLighting, kFalse);
    s.Address(0, kWrap, kWrap).Filter(0, kLinear, kLinear, kLinear);
    // Two textures, on stages 0 and 1, so stage 2 is the first one disabled.
    s.Address(1, kWrap, kWrap).Filter(1, kLinear, kLinear, kLinear).ColourDisable(2);
    make(kTintDistort, s);

    // Culling is left to the state in force here too, and the stages end after the single texture.
    s.Render(kRsLighting, kFalse);
    s.Address(0, kWrap, kWrap).Filter(0, kLinear, kLinear, kLinear).ColourDisable(1);
    make(kUnlit, s);
}

FixedObjects& Get() {
    // Creation on demand: the accessors below never meet a null set, and one called after
    // DestroyFixedRenderObjects brings the whole set back.
    if (!Objects()) CreateFixedRenderObjects();
    return *Objects();
}

}  // namespace

void CreateFixedRenderObjects() {
    // Repeated calls are harmless: a set already there is kept, and references to it stay valid.
    if (Objects()) return;
    // Built aside and stored in Objects() only at the end, so FixedRenderObjectsExist answers
    // false until the set is complete.
    auto objects = std::make_unique<FixedObjects>();
    MakeBlocks(*objects);
    // A single state rather than a block: applied after an overlay block, it replaces the
    // destination factor InvSrcAlpha by One and so turns that overlay additive.
    objects->overlayAdditive = std::make_unique<RenStateRender>(kRsDestBlend, kBlendOne);
    // Must follow DeclId entry for entry; a swap would compile and give a drawing the wrong vertex
    // layout.
    const VertexElement* tables[kDeclCount] = {kModelElements,          kExtendedModelElements,
                                               kSkinnedModelElements,   kDecalElements,
                                               kParticleElements,       kShadowVolumeElements,
                                               kSkinnedShadowVolumeElements, kShadowAtlasElements,
                                               kPostProcessElements,    kScreenElements};
    for (int i = 0; i < kDeclCount; ++i) objects->declarations[i] = std::make_unique<::VertexDeclaration>(tables[i]);
    // Made after the device's creation pass: record now rather than at the next reset.
    RenderDevice* device = RenderDevice::Existing();
    // With no device, or one that can't restore resources yet, this step is skipped.
    if (device && device->CanRestoreResourcesNow())
        for (auto& block : objects->blocks) block->CreateDeviceBlock();
    Objects() = std::move(objects);
}

// References obtained earlier dangle after this, so callers should ask the accessors again rather
// than store what they returned.
void DestroyFixedRenderObjects() { Objects().reset(); }
// Asks without creating, which the accessors can't do.
bool FixedRenderObjectsExist() { return Objects() != nullptr; }

// This and the accessors that follow may build the whole set on their first call; the references
// last until DestroyFixedRenderObjects.
RenStateBlock& DecalStateBlock() { return *Get().blocks[kDecal]; }
RenStateBlock& OverlayStateBlock() { return *Get().blocks[kOverlay]; }
RenStateBlock& OverlayUnfilteredStateBlock() { return *Get().blocks[kOverlayUnfiltered]; }
RenStateBlock& OverlayFilteredStateBlock() { return *Get().blocks[kOverlayFiltered]; }
RenStateBlock& ParticleStateBlock() { return *Get().blocks[kParticle]; }
RenStateBlock& ZoomStateBlock() { return *Get().blocks[kZoom]; }
RenStateBlock& PostProcessStateBlock() { return *Get().blocks[kPostProcess]; }
RenStateBlock& TextStateBlock() { return *Get().blocks[kText]; }
RenStateBlock& SpriteStateBlock() { return *Get().blocks[kSprite]; }
RenStateBlock& ShaderBumpAnisotropicStateBlock() { return *Get().blocks[kBumpAnisotropic]; }
RenStateBlock& ShaderBumpSpecularStateBlock() { return *Get().blocks[kBumpSpecular]; }
RenStateBlock& ShaderBumpTexBlend2StateBlock() { return *Get().blocks[kBumpTexBlend2]; }
RenStateBlock& ShaderGlowStateBlock() { return *Get().blocks[kGlow]; }
RenStateBlock& ShaderAnisotropicSM15StateBlock() { return *Get().blocks[kAnisotropicSM15]; }
RenStateBlock& ShaderAnisotropicSM2StateBlock() { return *Get().blocks[kAnisotropicSM2]; }
RenStateBlock& ShaderBumpSpecularSM15StateBlock() { return *Get().blocks[kBumpSpecularSM15]; }
RenStateBlock& ShaderBumpSpecularSM2StateBlock() { return *Get().blocks[kBumpSpecularSM2]; }
RenStateBlock& ShaderOverlaySM15StateBlock() { return *Get().blocks[kOverlaySM15]; }
RenStateBlock& ShaderOverlaySM2StateBlock() { return *Get().blocks[kOverlaySM2]; }
RenStateBlock& ShaderTexBlend2SM15StateBlock() { return *Get().blocks[kTexBlend2SM15]; }
RenStateBlock& ShaderTexBlend2SM2StateBlock() { return *Get().blocks[kTexBlend2SM2]; }
RenStateBlock& ShaderOverlayStateBlock() { return *Get().blocks[kShaderOverlay]; }
RenStateBlock& ShaderRawGeometryStateBlock() { return *Get().blocks[kRawGeometry]; }
RenStateBlock& ShaderShadowStateBlock() { return *Get().blocks[kShadow]; }
RenStateBlock& ShaderShadowAtlasStateBlock() { return *Get().blocks[kShadowAtlas]; }
RenStateBlock& ShaderTexBlend3StateBlock() { return *Get().blocks[kTexBlend3]; }
RenStateBlock& ShaderTintDistortStateBlock() { return *Get().blocks[kTintDistort]; }
RenStateBlock& ShaderUnlitStateBlock() { return *Get().blocks[kUnlit]; }

// Unlike the blocks it is returned const: callers can apply it but not alter the shared value.
const RenStateRender& OverlayAdditiveState() { return *Get().overlayAdditive; }

::VertexDeclaration& ModelVertexDecl() { return *Get().declarations[kModelDecl]; }
::VertexDeclaration& ExtendedModelVertexDecl() { return *Get().declarations[kExtendedModelDecl]; }
::VertexDeclaration& SkinnedModelVertexDecl() { return *Get().declarations[kSkinnedModelDecl]; }
::VertexDeclaration& DecalVertexDecl() { return *Get().declarations[kDecalDecl]; }
::VertexDeclaration& ParticleVertexDecl() { return *Get().declarations[kParticleDecl]; }
::VertexDeclaration& ShadowVolumeVertexDecl() { return *Get().declarations[kShadowVolumeDecl]; }
::VertexDeclaration& SkinnedShadowVolumeVertexDecl() { return *Get().declarations[kSkinnedShadowVolumeDecl]; }
::VertexDeclaration& ShadowAtlasVertexDecl() { return *Get().declarations[kShadowAtlasDecl]; }
::VertexDeclaration& PostProcessVertexDecl() { return *Get().declarations[kPostProcessDecl]; }
::VertexDeclaration& ScreenVertexDecl() { return *Get().declarations[kScreenDecl]; }
