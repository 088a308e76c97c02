/*
 * Draws full-screen filters over the current target: a tinted blur, a zoom view, a plain copy, a
 * luminance pass and a noise pass. Each effect builds its device objects in RestoreDeviceObjects,
 * drops them in InvalidateDeviceObjects and only uses them in Apply, which does nothing without a
 * source. An Apply puts a state block in force, binds programs, constants and textures, draws once
 * and unbinds the stages it used. The vertex program comes from PostProcessManager, as do the
 * index buffers of all but the zoom and the triangle of the copy and luminance passes.
 */
#include "render/post/PostProcessFilters.h"

#include <cstring>

#include "core/RandomR250.h"
#include "platform/gfx/GfxStates.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/post/PostProcessManager.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenTexRenderTarget.h"

namespace {

constexpr uint32_t kFiltersWhite = 0xFFFFFFFF;
// The zoom lens bends the picture by this much; the bump matrix takes twice it.
constexpr float kLensStrength = 0.05f;

// Without a device or a loaded device texture the stage keeps its present binding.
void FiltersBindTexture(uint32_t stage, const TextureHandle& texture) {
    gfx::Device* device = post::Device();
    if (device && texture.HasDeviceTexture()) device->SetTexture(stage, texture.GetDeviceTexture());
}

// With the off-diagonal entries at 0, the first offset component moves only u and the second only
// v, both by the same scale. Stage states are 32-bit integers, so the float goes in as its bit
// pattern, not as a converted number.
void FiltersSetBumpMatrix(uint32_t stage, float diagonal) {
    const uint32_t d = gfx::FloatBits(diagonal);
    post::SetStageState(stage, gfx::kTssBumpEnvMat00, d);
    post::SetStageState(stage, gfx::kTssBumpEnvMat01, 0);
    post::SetStageState(stage, gfx::kTssBumpEnvMat10, 0);
    post::SetStageState(stage, gfx::kTssBumpEnvMat11, d);
}

// The manager's vertex program and index buffer, made on first use with the manager.
void BindManagerProgram() {
    if (RenVertexShader* program = PostProcessManager::Instance().GetVertexShader()) program->Set();
}

RenIndexBuffer* ManagerIndices() { return PostProcessManager::Instance().GetIndexBuffer(); }

// Taking the array by reference keeps its size in the type: sizeof triangle is 3 x 56 = 168 bytes,
// where a pointer parameter would give the size of a pointer. The buffer lies in the default pool,
// so it has to be released before a device reset and built again after it.
std::unique_ptr<RenVertexBuffer> MakeTriangleBuffer(const PostProcessVertex (&triangle)[3]) {
    auto buffer =
        std::make_unique<RenVertexBuffer>(sizeof(PostProcessVertex), 3, gfx::kUsageWriteOnly, 0, gfx::kPoolDefault);
    post::Upload(buffer.get(), triangle, sizeof triangle);
    return buffer;
}

}  // namespace

// ---- Blur ---------------------------------------------------------------------------------------

PostProcessEffectBlur::PostProcessEffectBlur() : RenResource(0) { CreateIfDeviceExists(); }

PostProcessEffectBlur::~PostProcessEffectBlur() { InvalidateDeviceObjects(); }

// The centre and the three side taps add up to 1 - x + 3 * (x / 3) = 1, so blurring alone keeps
// the brightness. An x of 0.5 gives the starting weights, 0.5 and 0.1667.
void PostProcessEffectBlur::SetAmount(float x) {
    centreWeights = Vec4{1 - x, 1 - x, 1 - x, 1 - x};
    const float side = x / 3.0f;
    sideWeights = Vec4{side, side, side, side};
}

void PostProcessEffectBlur::RestoreDeviceObjects() {
    float w = 1, h = 1;
    post::ScreenSize(w, h);
    const float p = spread;
    const float taps[4][2] = {{0, 0}, {0, p}, {-p, -p}, {p, -p}};
    PostProcessVertex triangle[3];
    // The legs are twice the screen's size, so the long edge passes through the corner (w, h) and
    // one triangle covers every pixel. The half-texel start makes pixels read texel centres: at w
    // = 800, pixel 10 reads u = 10.5 / 800.
    post::FillTriangle(triangle, 0, 0, 2 * w, 2 * h, 0.5f / w, 0.5f / h, 2, 2, taps);
    m_Triangle = MakeTriangleBuffer(triangle);
    if (!m_Program) m_Program = std::make_unique<RenPixelShader>("Programs\\PostProcessEffectBlur.psh");
}

void PostProcessEffectBlur::InvalidateDeviceObjects() {
    m_Triangle.reset();
    m_Program.reset();
}

void PostProcessEffectBlur::Apply(RenTargetHandle* source) {
    if (!source) return;
    PostProcessStateBlock().Apply();
    BindManagerProgram();
    if (m_Program) m_Program->Set();
    post::SetPixelConstant(0, colour.x, colour.y, colour.z, colour.w);
    post::SetPixelConstant(1, colour.w, colour.w, colour.w, colour.w);
    post::SetPixelConstant(2, centreWeights.x, centreWeights.y, centreWeights.z, centreWeights.w);
    post::SetPixelConstant(3, sideWeights.x, sideWeights.y, sideWeights.z, sideWeights.w);
    // The same picture goes on all four stages because each stage reads it through its own
    // coordinate set, which carries that tap's offset.
    post::BindSource(source, 0, 3);
    post::DrawTriangle(m_Triangle.get(), ManagerIndices());
    // The source is itself a render target, and must not stay bound as a texture when something is
    // next drawn into it.
    post::Unbind(0, 3);
}

// ---- Zoom ---------------------------------------------------------------------------------------

PostProcessEffectZoom::PostProcessEffectZoom() : RenResource(0) { CreateIfDeviceExists(); }

PostProcessEffectZoom::~PostProcessEffectZoom() { InvalidateDeviceObjects(); }

void PostProcessEffectZoom::RestoreDeviceObjects() {
    if (!m_Zoom) m_Zoom = std::make_unique<RenPixelShader>("Programs\\PostProcessEffectZoom.psh");
    if (!m_ZoomNoDistort)
        m_ZoomNoDistort = std::make_unique<RenPixelShader>("Programs\\PostProcessEffectZoomNoDistort.psh");
    m_Vignette.SetName("Textures\\ZoomVignette.dds");
    m_Lens.SetName("Textures\\ZoomDistortion.dds");
    m_Indices.reset(post::MakeTriangleIndices());
    float w = 1, h = 1;
    post::ScreenSize(w, h);
    PostProcessVertex triangle[3];
    // Here the half-pixel step is in the positions, not the coordinates: pixel 0 lies 0.5 pixels
    // inside the edge and so reads u = 0.5 / w, the same texel centre as in the blur.
    post::FillTriangle(triangle, -0.5f, -0.5f, 2 * w - 0.5f, 2 * h - 0.5f, 0, 0, 2, 2);
    // The lens reads the picture a little off its corner.
    for (PostProcessVertex& v : triangle) {
        // Only set 3, the one for the bumped stage, is moved. Apply's matrix scales offsets by
        // 0.1, so an offset of 0.5 adds 0.05 and cancels this shift.
        v.uv[3][0] -= kLensStrength;
        v.uv[3][1] -= kLensStrength;
    }
    m_Triangle = MakeTriangleBuffer(triangle);
}

// The two texture handles keep their names; only programs and buffers are dropped here.
void PostProcessEffectZoom::InvalidateDeviceObjects() {
    m_Zoom.reset();
    m_ZoomNoDistort.reset();
    m_Indices.reset();
    m_Triangle.reset();
}

void PostProcessEffectZoom::Apply(RenTargetHandle* source) {
    if (!source) return;
    // Any setting other than 1 takes the program without the lens, and stages 2 and 3 are then not
    // bound.
    const bool distort = RenderSettings::Distort() == 1;
    if (distort) FiltersSetBumpMatrix(3, 2 * kLensStrength);
    ZoomStateBlock().Apply();
    BindManagerProgram();
    RenPixelShader* program = distort ? m_Zoom.get() : m_ZoomNoDistort.get();
    if (program) program->Set();
    post::SetPixelConstant(1, record.values[0], record.values[1], record.values[2], record.values[3]);
    source->SetTexture(0);
    FiltersBindTexture(1, m_Vignette);
    if (distort) {
        FiltersBindTexture(2, m_Lens);
        // The picture is bound a second time, for the lens to read it displaced while stage 0
        // gives it straight.
        source->SetTexture(3);
    }
    post::DrawTriangle(m_Triangle.get(), m_Indices.get());
    post::Unbind(0, 3);
    // Stage states outlast the draw, so the matrix goes back to 0 for whatever uses stage 3 next.
    if (distort) FiltersSetBumpMatrix(3, 0.0f);
}

// ---- Copy and luminance -------------------------------------------------------------------------

PostProcessEffectCopy::PostProcessEffectCopy() : PostProcessEffectCopy("Programs\\PostProcessEffectCopy.psh") {}

// The name is stored before the body runs because RestoreDeviceObjects builds the program from it.
// Only the pointer is kept, so the string must outlive the effect; the constructors here pass
// literals.
PostProcessEffectCopy::PostProcessEffectCopy(const char* program) : RenResource(0), m_ProgramName(program) {
    CreateIfDeviceExists();
}

PostProcessEffectCopy::~PostProcessEffectCopy() { InvalidateDeviceObjects(); }

void PostProcessEffectCopy::RestoreDeviceObjects() {
    if (!m_Program) m_Program = std::make_unique<RenPixelShader>(m_ProgramName);
}

void PostProcessEffectCopy::InvalidateDeviceObjects() { m_Program.reset(); }

// The part shared by the copy and luminance passes. The caller must have checked the source for
// null, applied the state block and bound the vertex program.
void PostProcessEffectCopy::DrawWith(RenTargetHandle* source) {
    PostProcessManager& manager = PostProcessManager::Instance();
    if (m_Program) m_Program->Set();
    source->SetTexture(0);
    post::DrawTriangle(manager.GetVertexBuffer(), manager.GetIndexBuffer());
    post::Unbind(0, 0);
}

void PostProcessEffectCopy::Apply(RenTargetHandle* source) {
    if (!source) return;
    PostProcessStateBlock().Apply();
    BindManagerProgram();
    // No rectangles means the whole target. Only the colour is cleared, so the depth and stencil
    // arguments have no effect.
    if (gfx::Device* device = post::Device()) device->Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    DrawWith(source);
}

PostProcessEffectLuminance::PostProcessEffectLuminance() : PostProcessEffectCopy("Programs\\PPE_Luminance.psh") {}

void PostProcessEffectLuminance::Apply(RenTargetHandle* source) {
    if (!source) return;
    PostProcessStateBlock().Apply();
    BindManagerProgram();
    post::SetPixelConstant(1, 0, 0, 0, amount);
    DrawWith(source);
}

// ---- Noise --------------------------------------------------------------------------------------

PostProcessEffectNoise::PostProcessEffectNoise() : RenResource(0) { CreateIfDeviceExists(); }

PostProcessEffectNoise::~PostProcessEffectNoise() { InvalidateDeviceObjects(); }

void PostProcessEffectNoise::RestoreDeviceObjects() {
    float w = 1, h = 1;
    post::ScreenSize(w, h);
    const float cx = 0.5f / w, cy = 0.5f / h;
    PostProcessScreenVertex quad[4];
    std::memset(quad, 0, sizeof quad);
    // Strip order: top left, top right, bottom left, bottom right. Bit 0 of the index means right
    // and bit 1 bottom, so vertex 2 is at (-1, -1) with v near 1: y points up while v points down.
    const float xs[4] = {-1, 1, -1, 1}, ys[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        const float right = (i & 1) ? 1.0f : 0.0f, bottom = (i & 2) ? 1.0f : 0.0f;
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        quad[i].colour0 = quad[i].colour1 = kFiltersWhite;
        for (int k = 0; k < 4; ++k) {
            // The noise (set 1) repeats four times across the screen.
            const float repeat = k == 1 ? 4.0f : 1.0f;
            quad[i].uv[k][0] = cx + right * repeat;
            quad[i].uv[k][1] = cy + bottom * repeat;
        }
    }
    m_Quad = std::make_unique<RenVertexBuffer>(sizeof(PostProcessScreenVertex), 4, gfx::kUsageWriteOnly, 0, gfx::kPoolDefault);
    post::Upload(m_Quad.get(), quad, sizeof quad);
    if (!m_Program) m_Program = std::make_unique<RenPixelShader>("Programs\\PostProcessEffectNoise.psh");
    m_Noise.SetName("default_noise.tga");
}

void PostProcessEffectNoise::InvalidateDeviceObjects() {
    m_Quad.reset();
    m_Program.reset();
}

void PostProcessEffectNoise::Apply(RenTargetHandle* source) {
    gfx::Device* device = post::Device();
    if (!source || !device || !m_Quad) return;
    PostProcessStateBlock().Apply();
    ScreenVertexDecl().Set();
    m_Quad->Set(0);
    if (RenIndexBuffer* indices = ManagerIndices()) indices->Set();
    BindManagerProgram();
    if (m_Program) m_Program->Set();
    RandomR250Generator& random = GlobalRandomR250();
    // Dividing by 2^32 as a double scales a 32-bit draw to the range 0 to 1: 2147483648 gives 0.5.
    // Both draws advance the global generator, which other users share.
    const float r1 = static_cast<float>(random.Next() / 4294967296.0);
    const float r2 = static_cast<float>(random.Next() / 4294967296.0);
    post::SetVertexConstant(0, r1, r2, 0, 0);
    source->SetTexture(0);
    FiltersBindTexture(1, m_Noise);
    // Four vertices in a strip make two triangles.
    device->DrawPrimitive(gfx::kPtTriangleStrip, 0, 2);
    post::Unbind(0, 1);
}
