/*
 * Darkens the parts of the rendered scene that the stencil buffer marks as shadowed: stencil 0 is
 * lit, anything above it is in shadow. The darkening effects do this directly with full-screen
 * draws, while the soft ones first write a shadow mask into alpha, blur it at half size and darken
 * by the result. Plain variants finish in the render target that was current, whereas the
 * shader-model-2 variants draw into the pipeline's second target and then swap the pipeline's
 * targets. When the main light has a shadow atlas, it contributes shadow on pixels the stencil
 * calls lit. Pixel programs sit in one static set shared between effect objects, while vertex and
 * index buffers belong to each object.
 */
#include "render/post/PostProcessShadows.h"

#include <algorithm>
#include <cstring>

#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/post/PostProcessManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"

namespace {

constexpr uint32_t kColourWriteAlpha = 8;
// Direct3D's write mask has one bit per channel: red 1 + green 2 + blue 4 + alpha 8 = 15.
constexpr uint32_t kColourWriteAll = 15;
constexpr int32_t kShaderModel2Pipeline = 2;

// Shared by the effect objects, so invalidating one object drops these programs for others of its
// kind too. Programs made together are also reset together, which is why the restore code tests
// just one of them before making both.
struct ShadowPrograms {
    std::unique_ptr<RenPixelShader> darken, atlas;          // the plain darkening's pair
    std::unique_ptr<RenPixelShader> darkenSM2, atlasSM2;    // the shader-model-2 darkening's pair
    std::unique_ptr<RenPixelShader> darkenSoft, blurSoft;   // the plain soft shadows'
    std::unique_ptr<RenPixelShader> darkenSoftSM2;          // the shader-model-2 soft shadows'
};
ShadowPrograms& ShadowsPrograms() {
    static ShadowPrograms programs;
    return programs;
}

// A missing program leaves the pixel shader that was set before, so the state at the call decides
// what a draw then uses.
void ShadowsSetProgram(const std::unique_ptr<RenPixelShader>& program) {
    if (program) program->Set();
}

// A zero sum gives 0.5 rather than a division by zero, so the two shares of a black light still
// add up to 1.
float Share(float part, float sum) { return sum != 0.0f ? part / sum : 0.5f; }

void SetConstant(uint32_t reg, const Vec4& v) { post::SetPixelConstant(reg, v.x, v.y, v.z, v.w); }

// One triangle of twice the screen's size covers the screen without a diagonal seam. At 800x600 it
// runs from -0.5 to 1599.5 across with texture coordinates 0 to 2, so coordinate 1 falls on the
// right edge at 799.5. The half pixel lines texel centres up with pixel centres, as Direct3D 9
// needs for an unblurred copy.
std::unique_ptr<RenVertexBuffer> FullScreenTriangle() {
    float w = 1, h = 1;
    post::ScreenSize(w, h);
    PostProcessVertex triangle[3];
    post::FillTriangle(triangle, -0.5f, -0.5f, 2 * w - 0.5f, 2 * h - 0.5f, 0, 0, 2, 2);
    auto buffer = std::make_unique<RenVertexBuffer>(sizeof(PostProcessVertex), 3, gfx::kUsageWriteOnly, 0, gfx::kPoolDefault);
    post::Upload(buffer.get(), triangle, sizeof triangle);
    return buffer;
}

RenTargetHandle* ShadowAtlas() {
    PostProcessManager* manager = PostProcessManager::FindInstance();
    return manager ? manager->GetShadowAtlas() : nullptr;
}

// Null unless the graphics pipeline setting selects shader model 2 and a pipeline is active; the
// shader-model-2 effects then draw nothing.
RenPipeline* ShaderModel2Pipeline() {
    if (RenderSettings::GraphicsPipeline() != kShaderModel2Pipeline) return nullptr;
    RenPipelineManager* manager = RenPipelineManager::Existing();
    return manager ? manager->GetActive() : nullptr;
}

// A null target stands for the back buffer, matching what a saved current target means when no
// texture target was set.
void RestoreTarget(RenTexRenderTarget* target) {
    if (target)
        target->SetAsRenderTarget(0);
    else if (RenderDevice* device = RenderDevice::Existing())
        device->RestoreBackBuffer();
}

// Takes the pointer by reference and clears it, so a second release of the same member does
// nothing.
void ShadowsRelease(RenTargetHandle*& handle) {
    if (handle) handle->Release();
    handle = nullptr;
}

}  // namespace

// Splits the light into diffuse and ambient shares: c2 and c3 hold them averaged over the
// channels, c0 and c1 per channel. With ambient 0.2 and diffuse 0.6 in each channel, the diffuse
// share is 0.6 / 0.8 = 0.75 and the ambient share 0.25. Without a light both terms count as 1, so
// every share is 0.5.
ShadowLightTerms ShadowLightTerms::From(const RenLight* light) {
    const Vec4 one{1, 1, 1, 1};
    const Vec4 A = light ? light->GetAmbient() : one;
    const Vec4 D = light ? light->GetDiffuse() : one;
    const float a = (A.x + A.y + A.z) / 3, d = (D.x + D.y + D.z) / 3;
    ShadowLightTerms t;
    const float diffuse = Share(d, a + d), ambient = Share(a, a + d);
    t.c2 = Vec4{diffuse, diffuse, diffuse, 1};
    t.c3 = Vec4{ambient, ambient, ambient, 1};
    t.c0 = Vec4{Share(D.x, A.x + D.x), Share(D.y, A.y + D.y), Share(D.z, A.z + D.z), 1};
    t.c1 = Vec4{Share(A.x, A.x + D.x), Share(A.y, A.y + D.y), Share(A.z, A.z + D.z), 1};
    return t;
}

// The atlas applies just while the atmosphere's main light is the one being processed and the
// shadow setting is 1 or 4. Callers must still check that an atlas target exists.
bool ShadowAtlasCase() {
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    const int32_t shadows = RenderSettings::Shadows();
    return atmosphere && CurrentLight && atmosphere->m_MainLight == CurrentLight && (shadows == 1 || shadows == 4);
}

// ---- Common -------------------------------------------------------------------------------------

PostProcessEffectShadows::PostProcessEffectShadows() : RenResource(1) {}

PostProcessEffectShadows::~PostProcessEffectShadows() {
    if (PostProcessManager* manager = PostProcessManager::FindInstance()) manager->ReleaseShadowAtlas();
}

// Puts depth test, depth writes and blending back on for what is drawn next, and gives up the
// atlas, which must therefore not be read after this call.
void PostProcessEffectShadows::CommonEnd() {
    post::SetState(gfx::kRsStencilEnable, 0);
    post::SetState(gfx::kRsZEnable, 1);
    post::SetState(gfx::kRsAlphaBlendEnable, 1);
    post::SetState(gfx::kRsZWriteEnable, 1);
    if (PostProcessManager* manager = PostProcessManager::FindInstance()) manager->ReleaseShadowAtlas();
}

// ---- Darkening ----------------------------------------------------------------------------------

PostProcessEffectDarkenShadows::PostProcessEffectDarkenShadows() { CreateIfDeviceExists(); }

// For the derived class: a virtual call made in this constructor would reach this class's restore
// and make the plain programs, so creation is left to the derived constructor.
PostProcessEffectDarkenShadows::PostProcessEffectDarkenShadows(NoObjects) : m_Plain(false) {}

// An object built through the NoObjects constructor has already been cleaned up by its derived
// destructor. Invalidating here as well would drop the shared plain programs, which another effect
// may still be using.
PostProcessEffectDarkenShadows::~PostProcessEffectDarkenShadows() {
    if (m_Plain) InvalidateDeviceObjects();
}

// The triangle takes the screen size at this moment, so a change of size needs a new restore.
void PostProcessEffectDarkenShadows::RestoreDeviceObjects() {
    m_Triangle = FullScreenTriangle();
    m_Indices.reset(post::MakeTriangleIndices());
    ShadowPrograms& programs = ShadowsPrograms();
    if (!programs.darken) {
        programs.darken = std::make_unique<RenPixelShader>("Programs\\PostProcessEffectDarkenShadows.psh");
        programs.atlas = std::make_unique<RenPixelShader>("Programs\\PPE_ApplyShadowAtlas.psh");
    }
}

// Default-pool buffers must be gone before Direct3D 9 can reset the device, hence the release here
// and the rebuilding in the restore.
void PostProcessEffectDarkenShadows::InvalidateDeviceObjects() {
    m_Triangle.reset();
    m_Indices.reset();
    ShadowsPrograms().darken.reset();
    ShadowsPrograms().atlas.reset();
}

// Sets what both darkening variants share but leaves the stencil comparison to the caller.
// Reference 0 makes "equal" select lit pixels and "less" select shadowed ones, since the test is
// reference against stored value: 0 < 2 passes. Keeping the stencil on a pass lets several draws
// test the same marks.
void PostProcessEffectDarkenShadows::Start(bool alphaTestOff) {
    post::SetState(gfx::kRsStencilEnable, 1);
    post::SetState(gfx::kRsStencilRef, 0);
    post::SetState(gfx::kRsStencilPass, gfx::kStencilOpKeep);
    post::SetState(gfx::kRsZEnable, 0);
    post::SetState(gfx::kRsAlphaBlendEnable, 0);
    post::SetState(gfx::kRsZWriteEnable, 0);
    if (alphaTestOff) post::SetState(gfx::kRsAlphaTestEnable, 0);
    if (m_Triangle) m_Triangle->Set(0);
    if (m_Indices) m_Indices->Set();
    PostProcessVertexDecl().Set();
    const ShadowLightTerms terms = ShadowLightTerms::From(CurrentLight);
    SetConstant(2, terms.c2);
    SetConstant(3, terms.c3);
    SetVertexShaderCached(nullptr);
}

// Without an atlas, shadowed pixels alone are darkened through the stencil. With one, the atlas is
// first multiplied into the alpha of the scene copy at lit pixels, and the darkening program then
// runs over the whole screen reading that copy.
void PostProcessEffectDarkenShadows::Apply(RenTargetHandle* source) {
    RenderDevice* renderDevice = RenderDevice::Existing();
    if (!source || !renderDevice || !post::Device()) return;
    Start(false);
    RenTargetHandle* atlas = ShadowAtlas();
    if (!ShadowAtlasCase() || !atlas) {
        source->SetTexture(0);
        // The lit pixels (stencil 0) take the scene as it is: when the source is the back
        // buffer's own copy they hold it already, and a full-screen pass would only write it back.
        PostProcessManager* manager = PostProcessManager::FindInstance();
        SetPixelShaderCached(nullptr);
        if (!manager || !manager->SourceMirrorsBackBuffer(source)) {
            post::SetState(gfx::kRsStencilFunc, gfx::kCmpEqual);
            post::DrawTriangle(m_Triangle.get(), m_Indices.get());
        }
        // Now the pixels the stencil counts as shadowed, leaving the lit ones untouched.
        post::SetState(gfx::kRsStencilFunc, gfx::kCmpLess);
        ShadowsSetProgram(ShadowsPrograms().darken);
        post::DrawTriangle(m_Triangle.get(), m_Indices.get());
        post::Unbind(0, 0);
        CommonEnd();
        return;
    }
    post::SetState(gfx::kRsStencilFunc, gfx::kCmpEqual);
    post::SetState(gfx::kRsAlphaBlendEnable, 1);
    // Source times zero plus destination times source alpha: the stored alpha is multiplied by the
    // atlas's. An alpha of 1.0 under an atlas value of 0.25 becomes 0.25. The write mask below
    // keeps the scene's colour out of this.
    post::SetState(gfx::kRsSrcBlend, gfx::kBlendZero);
    post::SetState(gfx::kRsDestBlend, gfx::kBlendSrcAlpha);
    post::SetState(gfx::kRsColorWriteEnable, kColourWriteAlpha);
    RenTexRenderTarget* remembered = RenTexRenderTarget::GetCurrent();
    // Direct3D 9 requires target and depth-stencil surface to have the same sample count, so the
    // stencil test cannot be used on the plain copy under anti-aliasing. The alpha then goes into
    // the back buffer instead.
    const bool fsaa = renderDevice->IsFSAAActive();
    if (!fsaa)
        source->SetAsRenderTarget();
    else
        renderDevice->RestoreBackBuffer();
    atlas->SetTexture(0);
    SetPixelShaderCached(nullptr);
    post::DrawTriangle(m_Triangle.get(), m_Indices.get());
    // Brings the alpha just written, with the scene's colour, into the texture the darkening
    // reads. It has to happen before the final draw changes the back buffer.
    if (fsaa) source->CopyFromBackBuffer();
    post::SetState(gfx::kRsAlphaBlendEnable, 0);
    post::SetState(gfx::kRsColorWriteEnable, kColourWriteAll);
    // The copy is about to be sampled, so it must first stop being the render target.
    RestoreTarget(remembered);
    // The shadow information now travels in the copy's alpha, so the last draw covers lit and
    // shadowed pixels alike.
    post::SetState(gfx::kRsStencilEnable, 0);
    source->SetTexture(0);
    ShadowsSetProgram(ShadowsPrograms().darken);
    post::DrawTriangle(m_Triangle.get(), m_Indices.get());
    post::Unbind(0, 1);
    CommonEnd();
}

// ---- Darkening, shader model 2 ------------------------------------------------------------------

PostProcessEffectDarkenShadowsSM2::PostProcessEffectDarkenShadowsSM2() : PostProcessEffectDarkenShadows(NoObjects{}) {
    CreateIfDeviceExists();
}

// The base destructor skips its cleanup for this class, so the buffers and programs have to be
// dropped here.
PostProcessEffectDarkenShadowsSM2::~PostProcessEffectDarkenShadowsSM2() { InvalidateDeviceObjects(); }

void PostProcessEffectDarkenShadowsSM2::RestoreDeviceObjects() {
    m_Triangle = FullScreenTriangle();
    m_Indices.reset(post::MakeTriangleIndices());
    ShadowPrograms& programs = ShadowsPrograms();
    if (!programs.darkenSM2) {
        programs.darkenSM2 =
            std::make_unique<RenPixelShader>("SM2\\Programs\\PostProcessEffectDarkenShadows.hlsl", "MainPS", "ps_2_0");
        programs.atlasSM2 = std::make_unique<RenPixelShader>("SM2\\Programs\\PPE_ApplyShadowAtlas.hlsl", "MainPS", "ps_2_0");
    }
}

void PostProcessEffectDarkenShadowsSM2::InvalidateDeviceObjects() {
    m_Triangle.reset();
    m_Indices.reset();
    ShadowsPrograms().darkenSM2.reset();
    ShadowsPrograms().atlasSM2.reset();
}

// Reads the source and fills the second target, then swaps. That target does not hold the scene,
// so lit pixels must be drawn too; the "equal" and "less" draws together cover every pixel once,
// and their order does not matter.
void PostProcessEffectDarkenShadowsSM2::Apply(RenTargetHandle* source) {
    RenPipeline* pipeline = ShaderModel2Pipeline();
    if (!pipeline) return;
    RenTargetHandle* second = pipeline->GetSecondTarget();
    if (!source || !second || !post::Device()) return;
    Start(true);
    source->SetTexture(0);
    second->SetAsRenderTarget();
    RenTargetHandle* atlas = ShadowAtlas();
    if (!ShadowAtlasCase() || !atlas) {
        post::SetState(gfx::kRsStencilFunc, gfx::kCmpEqual);
        SetPixelShaderCached(nullptr);
        post::DrawTriangle(m_Triangle.get(), m_Indices.get());
        post::SetState(gfx::kRsStencilFunc, gfx::kCmpLess);
        ShadowsSetProgram(ShadowsPrograms().darkenSM2);
        post::DrawTriangle(m_Triangle.get(), m_Indices.get());
        post::Unbind(0, 0);
        pipeline->SwapTargets();
    } else {
        post::SetState(gfx::kRsStencilFunc, gfx::kCmpLess);
        ShadowsSetProgram(ShadowsPrograms().darkenSM2);
        post::DrawTriangle(m_Triangle.get(), m_Indices.get());
        // The scene stays on stage 0 and the atlas joins it on stage 1, so one program can combine
        // both at the lit pixels.
        atlas->SetTexture(1);
        post::SetState(gfx::kRsStencilFunc, gfx::kCmpEqual);
        ShadowsSetProgram(ShadowsPrograms().atlasSM2);
        post::DrawTriangle(m_Triangle.get(), m_Indices.get());
        post::Unbind(0, 0);
        pipeline->SwapTargets();
        post::Unbind(0, 1);
    }
    CommonEnd();
}

// ---- Soft shadows -------------------------------------------------------------------------------

PostProcessEffectSoftShadows::PostProcessEffectSoftShadows() : PostProcessEffectSoftShadows(false) {}

// The flag is set before the objects are created because the restore reads it to choose the
// programs.
PostProcessEffectSoftShadows::PostProcessEffectSoftShadows(bool shaderModel2) : m_ShaderModel2(shaderModel2) {
    CreateIfDeviceExists();
}

PostProcessEffectSoftShadows::~PostProcessEffectSoftShadows() {
    InvalidateDeviceObjects();
}

// Builds two triangles in one buffer, vertices 0 to 2 for the blur across and 3 to 5 for the blur
// down. They span twice the half-size target, and the offsets are in that target's texels: at
// width 800 and offset 1, ox is 1 / 400 = 0.0025. Sets 0 and 3 sample the centre, 1 and 2 its two
// neighbours. The offset is fixed in the vertices until they are built again.
void PostProcessEffectSoftShadows::BuildBlurGeometry() {
    float W = 1, H = 1;
    post::ScreenSize(W, H);
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    m_TexelOffset = atmosphere ? atmosphere->m_TexelOffset : RenAtmosphere::Instance().m_TexelOffset;
    const float ox = m_TexelOffset / (W / 2), oy = m_TexelOffset / (H / 2);
    const float across[4][2] = {{0, 0}, {-ox, 0}, {ox, 0}, {0, 0}};
    const float down[4][2] = {{0, 0}, {0, -oy}, {0, oy}, {0, 0}};
    PostProcessVertex triangles[6];
    post::FillTriangle(&triangles[0], -0.5f, -0.5f, W - 0.5f, H - 0.5f, 0, 0, 2, 2, across);
    post::FillTriangle(&triangles[3], -0.5f, -0.5f, W - 0.5f, H - 0.5f, 0, 0, 2, 2, down);
    // Colours unset, as the blur program reads none.
    for (PostProcessVertex& v : triangles) v.colour0 = v.colour1 = 0;
    m_Blur = std::make_unique<RenVertexBuffer>(sizeof(PostProcessVertex), 6, gfx::kUsageWriteOnly, 0, gfx::kPoolDefault);
    post::Upload(m_Blur.get(), triangles, sizeof triangles);
}

void PostProcessEffectSoftShadows::RestoreDeviceObjects() {
    m_Triangle = FullScreenTriangle();
    m_Indices.reset(post::MakeTriangleIndices());
    BuildBlurGeometry();
    ShadowPrograms& programs = ShadowsPrograms();
    if (m_ShaderModel2) {
        if (!programs.darkenSoftSM2)
            programs.darkenSoftSM2 = std::make_unique<RenPixelShader>(
                "SM2\\Programs\\PostProcessEffectDarkenSoftShadows.hlsl", "MainPS", "ps_2_0");
        // Held by this object rather than the shared set, so it survives when a plain soft effect
        // is invalidated and drops blurSoft.
        if (!m_OwnBlurProgram)
            m_OwnBlurProgram = std::make_unique<RenPixelShader>("Programs\\PostProcessEffectBlurShadows.psh");
    } else if (!programs.darkenSoft) {
        programs.darkenSoft = std::make_unique<RenPixelShader>("Programs\\PostProcessEffectDarkenSoftShadows.psh");
        programs.blurSoft = std::make_unique<RenPixelShader>("Programs\\PostProcessEffectBlurShadows.psh");
    }
}

void PostProcessEffectSoftShadows::ReleaseTargets() {
    ShadowsRelease(m_Mask);
    ShadowsRelease(m_BlurA);
    ShadowsRelease(m_BlurB);
}

// Resets just the shared programs of its own variant, leaving the other variant's in place.
void PostProcessEffectSoftShadows::InvalidateDeviceObjects() {
    ReleaseTargets();
    m_Triangle.reset();
    m_Indices.reset();
    m_Blur.reset();
    m_OwnBlurProgram.reset();
    ShadowPrograms& programs = ShadowsPrograms();
    if (m_ShaderModel2) {
        programs.darkenSoftSM2.reset();
    } else {
        programs.darkenSoft.reset();
        programs.blurSoft.reset();
    }
}

void PostProcessEffectSoftShadows::Apply(RenTargetHandle* source) { Run(source, nullptr); }

// Works in three steps: a mask whose alpha is 1 in shadow and 0 in light, its blur, and a
// full-screen darkening by the blurred mask. A null output means the target that was current on
// entry. The working targets are held for the length of this call.
void PostProcessEffectSoftShadows::Run(RenTargetHandle* source, RenTargetHandle* output) {
    RenderDevice* renderDevice = RenderDevice::Existing();
    gfx::Device* device = post::Device();
    if (!source || !renderDevice || !device) return;
    ReleaseTargets();
    RenRTManager* targets = RenRTManager::Instance();
    m_Mask = targets->AcquireTemp(kTargetFull, kTargetBackBufferFormat);
    m_BlurA = targets->AcquireTemp(kTargetFull + 1, kTargetBackBufferFormat);
    m_BlurB = targets->AcquireTemp(kTargetFull + 1, kTargetBackBufferFormat);
    // Without its working targets the effect draws nothing.
    if (!m_Mask || !m_BlurA || !m_BlurB) {
        // Some of the three may have been acquired, so those go back before leaving.
        ReleaseTargets();
        return;
    }
    // The shader-model-2 variant draws its mask straight into the mask target whatever the
    // anti-aliasing setting.
    const bool fsaa = !m_ShaderModel2 && renderDevice->IsFSAAActive();

    post::SetState(gfx::kRsStencilEnable, 1);
    post::SetState(gfx::kRsStencilRef, 0);
    post::SetState(gfx::kRsStencilPass, gfx::kStencilOpKeep);
    post::SetState(gfx::kRsZEnable, 0);
    post::SetState(gfx::kRsAlphaBlendEnable, 0);
    post::SetState(gfx::kRsAlphaTestEnable, 0);
    post::SetState(gfx::kRsZWriteEnable, 0);
    m_Indices->Set();
    PostProcessVertexDecl().Set();
    SetVertexShaderCached(nullptr);
    // Must be read before the mask step changes the target, as the final draw returns to it.
    RenTexRenderTarget* remembered = RenTexRenderTarget::GetCurrent();
    m_Triangle->Set(0);

    // The mask: the scene with alpha 1, then alpha 0 where the light reaches.
    source->SetTexture(0);
    if (fsaa)
        renderDevice->RestoreBackBuffer();
    else
        m_Mask->SetAsRenderTarget();
    // The first draw has to reach every pixel, shadowed ones included, to give them alpha 1. Alpha
    // comes from the constant factor 0xFFFFFFFF while colour still comes from the scene.
    post::SetState(gfx::kRsStencilEnable, 0);
    post::SetStageState(0, gfx::kTssAlphaArg1, gfx::kTaTFactor);
    post::SetState(gfx::kRsTextureFactor, 0xFFFFFFFF);
    SetPixelShaderCached(nullptr);
    post::DrawTriangle(m_Triangle.get(), m_Indices.get());
    post::SetStageState(0, gfx::kTssAlphaArg1, gfx::kTaTexture);
    RenTargetHandle* atlas = ShadowAtlas();
    if (!ShadowAtlasCase() || !atlas) {
        post::SetState(gfx::kRsStencilEnable, 1);
        post::SetState(gfx::kRsStencilFunc, gfx::kCmpEqual);
        post::SetStageState(0, gfx::kTssAlphaArg1, gfx::kTaTFactor);
        // A factor of 0 writes alpha 0 where the stencil is 0; shadowed pixels fail the test and
        // keep their 1.
        post::SetState(gfx::kRsTextureFactor, 0);
        SetPixelShaderCached(nullptr);
        post::DrawTriangle(m_Triangle.get(), m_Indices.get());
        post::SetStageState(0, gfx::kTssAlphaArg1, gfx::kTaTexture);
        post::SetState(gfx::kRsStencilEnable, 0);
    } else {
        post::SetState(gfx::kRsStencilEnable, 1);
        post::SetState(gfx::kRsStencilFunc, gfx::kCmpEqual);
        // Lit pixels take the atlas's own alpha in place of a flat 0, since stage 0 reads alpha
        // from the texture again.
        atlas->SetTexture(0);
        SetPixelShaderCached(nullptr);
        post::DrawTriangle(m_Triangle.get(), m_Indices.get());
        post::SetState(gfx::kRsStencilEnable, 0);
        if (PostProcessManager* manager = PostProcessManager::FindInstance()) manager->ReleaseShadowAtlas();
    }
    // The mask was drawn over the scene in the back buffer. Once it is copied out, the final draw
    // can rebuild the picture from the source, which still holds the scene.
    if (fsaa) m_Mask->CopyFromBackBuffer();

    // The blur, across then down at half size, as often as the atmosphere asks.
    RenAtmosphere& atmosphere = RenAtmosphere::Instance();
    ShadowsSetProgram(m_ShaderModel2 ? m_OwnBlurProgram : ShadowsPrograms().blurSoft);
    // The weights go in the fourth component of registers 0 and 1; the other components are 0.
    post::SetPixelConstant(0, 0, 0, 0, atmosphere.m_CentreWeight);
    post::SetPixelConstant(1, 0, 0, 0, atmosphere.m_SideWeight);
    m_Blur->Set(0);
    // A negative count becomes 0 and a large one stops at the maximum.
    const int iterations = std::clamp(atmosphere.m_BlurIterations, 0, kMaxBlurIterations);
    for (int i = 0; i < iterations; ++i) {
        // The first round reads the full-size mask and so also shrinks it; later rounds go on from
        // the previous result. Each round goes through B and ends in A, so two rounds run mask, B,
        // A, B, A, and no target is read while being drawn into.
        post::BindSource(i == 0 ? m_Mask : m_BlurA, 0, 2);
        m_BlurB->SetAsRenderTarget();
        post::DrawTriangle(m_Blur.get(), m_Indices.get(), 0);
        post::BindSource(m_BlurB, 0, 2);
        m_BlurA->SetAsRenderTarget();
        // Start vertex 3 picks the triangle with the vertical offsets.
        post::DrawTriangle(m_Blur.get(), m_Indices.get(), 3);
    }

    // Darken by the blurred mask.
    m_Triangle->Set(0);
    if (output)
        output->SetAsRenderTarget();
    else
        RestoreTarget(remembered);
    source->SetTexture(0);
    m_BlurA->SetTexture(1);
    ShadowsSetProgram(m_ShaderModel2 ? ShadowsPrograms().darkenSoftSM2 : ShadowsPrograms().darkenSoft);
    // Uses the atmosphere's main light, whereas the darkening effects take the current light. All
    // four terms are passed here, against two there.
    const ShadowLightTerms terms = ShadowLightTerms::From(atmosphere.m_MainLight);
    SetConstant(0, terms.c0);
    SetConstant(1, terms.c1);
    SetConstant(2, terms.c2);
    SetConstant(3, terms.c3);
    post::DrawTriangle(m_Triangle.get(), m_Indices.get());
    post::Unbind(0, 2);
    CommonEnd();
    ReleaseTargets();
}

PostProcessEffectSoftShadowsSM2::PostProcessEffectSoftShadowsSM2() : PostProcessEffectSoftShadows(true) {}

// With no active shader-model-2 pipeline or no second target, it returns before drawing or
// swapping anything.
void PostProcessEffectSoftShadowsSM2::Apply(RenTargetHandle* source) {
    RenPipeline* pipeline = ShaderModel2Pipeline();
    if (!pipeline) return;
    RenTargetHandle* second = pipeline->GetSecondTarget();
    if (!second) return;
    Run(source, second);
    pipeline->SwapTargets();
}
