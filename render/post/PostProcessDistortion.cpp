/*
 * Shifts the picture by offsets stored in a distortion target, and blurs and colours it for the
 * hit effect. The distortion effect reads picture and offsets in one draw, limited to the changed
 * rectangle when the manager knows it. The hit effect blurs the source into a temporary target,
 * then combines both in the target that was current before; DrawDistortion separately draws a
 * turning swirl into whatever target is current. Programs, textures and most buffers are shared
 * between instances through function-local statics, which RestoreDeviceObjects fills and
 * InvalidateDeviceObjects empties around a device reset.
 */
#include "render/post/PostProcessDistortion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gfx/GfxStates.h"
#include "platform/math/Math.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/post/PostProcessManager.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"
#include "render/textures/TextureHandle.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// The swirl turns this much every frame it is drawn.
constexpr float kSwirlStep = 0.02f;

// ---- Distortion's shared state ----------------------------------------------------------------

struct DistortShared {
    // Held from the render-target manager and also lent to PostProcessManager as a plain pointer,
    // so the two have to change together.
    RenTargetHandle* target = nullptr;
    std::unique_ptr<RenPixelShader> sm1, sm15;
};
DistortShared& Distort() {
    static DistortShared shared;
    return shared;
}

// A diagonal matrix moves the read of this stage by the diagonal times each offset component,
// without mixing the two directions. Stage states are integers, hence the float's bits; a diagonal
// of 0 means no shift.
void SetBumpMatrix(uint32_t stage, float diagonal) {
    const uint32_t d = gfx::FloatBits(diagonal);
    post::SetStageState(stage, gfx::kTssBumpEnvMat00, d);
    post::SetStageState(stage, gfx::kTssBumpEnvMat01, 0);
    post::SetStageState(stage, gfx::kTssBumpEnvMat10, 0);
    post::SetStageState(stage, gfx::kTssBumpEnvMat11, d);
}

// ---- The hit effect's shared state ----------------------------------------------------------

struct HitShared {
    // Counts the live hit effects; the destructor of the last one frees everything here.
    int instances = 0;
    std::unique_ptr<RenPixelShader> blur, combine, preDistort;
    std::unique_ptr<RenVertexShader> preDistortScale;
    std::unique_ptr<RenVertexBuffer> triangle, combineTriangle, swirl;
    std::unique_ptr<TextureHandle> textures[PostProcessEffectHit::kTextureCount];
    std::unique_ptr<TextureHandle> distortion;
    bool distortionActive = false;
    float amount = 0.0f;
    float angle = 0.0f;
    // The tap distance of the instance that came first, in texture coordinates: 0.01 is a
    // hundredth of the picture.
    float spread = 0.0f;
};
HitShared& Hit() {
    static HitShared shared;
    return shared;
}

// Leaves the stage as it is when the texture has nothing on the device, so a caller that must not
// sample the previous texture unbinds the stage first.
void BindTexture(uint32_t stage, const TextureHandle* texture) {
    gfx::Device* device = post::Device();
    if (device && texture && texture->HasDeviceTexture()) device->SetTexture(stage, texture->GetDeviceTexture());
}

}  // namespace

// ---- Distortion -------------------------------------------------------------------------------

PostProcessEffectDistort::PostProcessEffectDistort(bool shaderModel1) : RenResource(1), m_ShaderModel1(shaderModel1) {
    // m_ShaderModel1 is already set at this point, and RestoreDeviceObjects needs it for the
    // texture coordinates.
    CreateIfDeviceExists();
}

PostProcessEffectDistort::~PostProcessEffectDistort() {
    InvalidateDeviceObjects();
    DistortShared& shared = Distort();
    if (shared.target) {
        if (PostProcessManager* manager = PostProcessManager::FindInstance())
            if (manager->GetDistortionTarget() == shared.target) manager->SetDistortionTarget(nullptr);
        shared.target->Release();
        shared.target = nullptr;
    }
}

RenTargetHandle* PostProcessEffectDistort::GetTarget() { return Distort().target; }

void PostProcessEffectDistort::RestoreDeviceObjects() {
    m_Indices.reset(post::MakeTriangleIndices());
    float w = 1, h = 1;
    post::ScreenSize(w, h);
    PostProcessVertex triangle[3];
    // One triangle twice the screen's size covers it without a diagonal seam; its coordinates run
    // to 2, so the visible part spans 0 to 1. The half-pixel shift puts pixel x at (x + 0.5) / w,
    // the centre of its texel.
    post::FillTriangle(triangle, -0.5f, -0.5f, 2 * w - 0.5f, 2 * h - 0.5f, 0, 0, 2, 2);
    // The bump-mapped read of shader model 1 starts a strength's width up and to the left.
    if (m_ShaderModel1)
        for (PostProcessVertex& v : triangle) {
            v.uv[1][0] -= kStrength;
            v.uv[1][1] -= kStrength;
        }
    m_Triangle = std::make_unique<RenVertexBuffer>(sizeof(PostProcessVertex), 3, gfx::kUsageWriteOnly, 0, gfx::kPoolDefault);
    post::Upload(m_Triangle.get(), triangle, sizeof triangle);
    // Stays empty here; Apply has it filled with the changed rectangle when it draws.
    m_Quad = std::make_unique<RenVertexBuffer>(sizeof(PostProcessVertex), 4, gfx::kUsageWriteOnly, 0, gfx::kPoolDefault);
    DistortShared& shared = Distort();
    // Both programs are made and dropped together, so testing one is enough.
    if (!shared.sm1) {
        shared.sm1 = std::make_unique<RenPixelShader>("Programs\\PPE_Distort_SM1.psh");
        shared.sm15 = std::make_unique<RenPixelShader>("SM15\\Programs\\PPE_Distort_SM15.psh");
    }
    if (shared.target) shared.target->Release();
    shared.target = RenRTManager::Instance()->AcquireTarget(kTargetFull, kTargetBackBufferFormat);
    // The manager has to learn the new pointer after each acquisition, since the one it had has
    // been given back.
    PostProcessManager::Instance().SetDistortionTarget(shared.target);
}

void PostProcessEffectDistort::InvalidateDeviceObjects() {
    m_Triangle.reset();
    m_Quad.reset();
    m_Indices.reset();
    DistortShared& shared = Distort();
    shared.sm1.reset();
    shared.sm15.reset();
    // The reset deletes the pooled target; the restore acquires it again.
    if (shared.target) {
        // The manager forgets the target before it is released, so it does not keep a pointer to
        // one that is gone.
        if (PostProcessManager* manager = PostProcessManager::FindInstance()) manager->SetDistortionTarget(nullptr);
        shared.target->Release();
        shared.target = nullptr;
    }
}

// False only when the changed area is known and empty, where Apply returns before it touches the
// source. Without a manager or a known area the whole picture has to be assumed.
bool PostProcessEffectDistort::ReadsSource() const {
    const PostProcessManager* manager = PostProcessManager::FindInstance();
    return !manager || !manager->GetDistortionArea().known || !manager->GetDistortionArea().Empty();
}

void PostProcessEffectDistort::Apply(RenTargetHandle* source) {
    DistortShared& shared = Distort();
    if (!shared.target || !source) return;
    const PostProcessManager* manager = PostProcessManager::FindInstance();
    const PostProcessManager::ChangedArea area = manager ? manager->GetDistortionArea() : PostProcessManager::ChangedArea{};
    if (area.known && area.Empty()) return;
    post::SetState(gfx::kRsZEnable, 0);
    post::SetState(gfx::kRsZWriteEnable, 0);
    post::SetState(gfx::kRsAlphaBlendEnable, 0);
    // A read pushed past the picture's edge takes the edge, not the far side: the stages keep
    // whatever the last effect left (the glow's wrap), and a distorting object at the top of the
    // frame, or of a tile of a high-resolution picture, showed the bottom's dark in its first rows.
    for (uint32_t stage = 0; stage < 2; ++stage) {
        post::SetSampler(stage, gfx::kSampAddressU, gfx::kTAddressClamp);
        post::SetSampler(stage, gfx::kSampAddressV, gfx::kTAddressClamp);
    }
    if (m_ShaderModel1) {
        // An offset value t from 0 to 1 moves the read by 2 * kStrength * t, less the kStrength
        // already taken from the coordinates: 0.5 is no shift, 0 and 1 are a full strength either
        // way.
        SetBumpMatrix(1, 2 * kStrength);
        // A bump-mapped read can only shift a later stage by an earlier one's result, so the
        // offsets go on stage 0 and the picture on 1. The other program takes them the other way
        // round.
        shared.target->SetTexture(0);
        source->SetTexture(1);
        if (shared.sm1) shared.sm1->Set();
    } else {
        source->SetTexture(0);
        shared.target->SetTexture(1);
        if (shared.sm15) shared.sm15->Set();
        post::SetPixelConstant(0, kStrength, kStrength, 0, 0);
    }
    if (area.known) {
        // A pixel's offset is read where the pixel is: outside the changed rectangle (and a
        // pixel's margin, for the filtering) every offset is none.
        float w = 1, h = 1;
        post::ScreenSize(w, h);
        // Grown by one pixel and held to the screen: on a width of 800, 10 to 20 becomes 9 to 21,
        // while 0 to 800 stays.
        const gfx::Rect r{std::max(area.rect.left - 1, 0), std::max(area.rect.top - 1, 0),
                          std::min(area.rect.right + 1, int32_t(w)), std::min(area.rect.bottom + 1, int32_t(h))};
        // For shader model 1 the quad needs the same coordinate shift that RestoreDeviceObjects
        // builds into the triangle.
        post::DrawPixelRect(m_Quad.get(), r, m_ShaderModel1 ? kStrength : 0.0f);
    } else {
        post::DrawTriangle(m_Triangle.get(), m_Indices.get());
    }
    post::Unbind(0, 1);
    // Zeroed so that a later bump-mapped read on this stage is not shifted by this effect's
    // strength.
    if (m_ShaderModel1) SetBumpMatrix(1, 0.0f);
    // Depth and blending are switched on, not put back: what the caller had set before is not
    // remembered.
    post::SetState(gfx::kRsZEnable, 1);
    post::SetState(gfx::kRsZWriteEnable, 1);
    post::SetState(gfx::kRsAlphaBlendEnable, 1);
}

// ---- Hit ----------------------------------------------------------------------------------------

PostProcessEffectHit::PostProcessEffectHit(float spread) : RenResource(1), m_Spread(spread) { Construct(); }

PostProcessEffectHit::PostProcessEffectHit(float spread, float red, float green, float blue, float alpha)
    : RenResource(0), m_Spread(spread) {
    SetColour(red, green, blue, alpha);
    Construct();
}

void PostProcessEffectHit::Construct() {
    HitShared& shared = Hit();
    if (!shared.blur) shared.blur = std::make_unique<RenPixelShader>("Programs\\PostProcessEffectBlur.psh");
    if (!shared.combine) shared.combine = std::make_unique<RenPixelShader>("Programs\\PostProcessEffectHitCombine.psh");
    if (!shared.preDistort)
        shared.preDistort = std::make_unique<RenPixelShader>("Programs\\PostProcessEffectPreDistort.psh");
    if (!shared.preDistortScale)
        shared.preDistortScale = std::make_unique<RenVertexShader>("Programs\\PostProcessEffectPreDistortScale.vsh");
    // The shared triangle's taps are those of the first instance that builds it.
    if (!shared.triangle) shared.spread = m_Spread;
    // Has to follow the storing of the spread, from which RestoreDeviceObjects builds the taps of
    // the triangle and the swirl.
    CreateIfDeviceExists();
    ++shared.instances;
}

PostProcessEffectHit::~PostProcessEffectHit() {
    if (m_BlurTarget) m_BlurTarget->Release();
    HitShared& shared = Hit();
    // With other instances alive only this one's blur target goes; the shared part stays for them.
    if (--shared.instances > 0) return;
    const float angle = shared.angle;
    // Frees the programs, buffers and textures by assigning a fresh state. This also sets the
    // amount to 0 and turns the swirl off, so both have to be set again for later instances.
    shared = HitShared{};
    shared.angle = angle;  // the swirl's angle is never reset
}

int PostProcessEffectHit::GetInstanceCount() { return Hit().instances; }
float PostProcessEffectHit::GetSwirlAngle() { return Hit().angle; }
bool PostProcessEffectHit::HasSharedPrograms() { return Hit().blur && Hit().combine && Hit().preDistort; }
void PostProcessEffectHit::SetDistortionAmount(float x) { Hit().amount = x; }
void PostProcessEffectHit::SetDistortionActive(bool active) { Hit().distortionActive = active; }
void PostProcessEffectHit::SetPictureTile(int tiles, int column, int row) {
    // The count is per side and at least 1, as Apply divides by it. Column and row are held inside
    // it: with 3 tiles, column 5 becomes 2; with one tile both are 0.
    s_Tiles = tiles > 1 ? tiles : 1;
    s_TileColumn = s_Tiles > 1 ? std::clamp(column, 0, s_Tiles - 1) : 0;
    s_TileRow = s_Tiles > 1 ? std::clamp(row, 0, s_Tiles - 1) : 0;
}

void PostProcessEffectHit::RestoreDeviceObjects() {
    // Each shared piece is made only when missing, so the first instance restored builds them and
    // the others find them ready.
    HitShared& shared = Hit();
    float w = 1, h = 1;
    post::ScreenSize(w, h);
    const float p = shared.spread;
    // One shift for each of the four coordinate sets: the pixel itself, then three points around
    // it at the spread's distance. Apply binds the source to stages 0 to 3 to match.
    const float taps[4][2] = {{0, 0}, {0, p}, {-p, -p}, {p, -p}};
    if (!shared.triangle) {
        PostProcessVertex triangle[3];
        post::FillTriangle(triangle, 0, 0, 2 * w, 2 * h, 0, 0, 2, 2, taps);
        shared.triangle =
            std::make_unique<RenVertexBuffer>(sizeof(PostProcessVertex), 3, gfx::kUsageWriteOnly, 0, gfx::kPoolDefault);
        post::Upload(shared.triangle.get(), triangle, sizeof triangle);
    }
    // Only allocated here: its coordinates depend on the picture tile, so Apply uploads them at
    // every use.
    if (!shared.combineTriangle)
        shared.combineTriangle =
            std::make_unique<RenVertexBuffer>(sizeof(PostProcessVertex), 3, gfx::kUsageWriteOnly, 0, gfx::kPoolDefault);
    if (!shared.swirl) {
        PostProcessScreenVertex quad[4];
        std::memset(quad, 0, sizeof quad);
        // Corners in strip order: top left, top right, bottom left, bottom right. Bit 0 of the
        // index gives u and bit 1 gives v, so corner 2 lies at (-1, -1) with coordinates (0, 1)
        // before the tap is added.
        const float xs[4] = {-1, 1, -1, 1}, ys[4] = {1, 1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            quad[i].x = xs[i];
            quad[i].y = ys[i];
            quad[i].colour0 = quad[i].colour1 = kWhite;
            for (int k = 0; k < 4; ++k) {
                quad[i].uv[k][0] = taps[k][0] + float(i & 1);
                quad[i].uv[k][1] = taps[k][1] + float((i >> 1) & 1);
            }
        }
        shared.swirl = std::make_unique<RenVertexBuffer>(sizeof(PostProcessScreenVertex), 4, gfx::kUsageWriteOnly, 0, gfx::kPoolDefault);
        post::Upload(shared.swirl.get(), quad, sizeof quad);
    }
    for (int i = 0; i < kTextureCount; ++i) {
        if (shared.textures[i]) continue;
        shared.textures[i] = std::make_unique<TextureHandle>(TextureHandle::kReducible);
        char name[16];
        std::snprintf(name, sizeof name, "hit%i.tga", i);
        shared.textures[i]->SetName(name);
    }
    if (!shared.distortion) {
        shared.distortion = std::make_unique<TextureHandle>(TextureHandle::kReducible);
        shared.distortion->SetName("hitDistortion.dds");
    }
}

void PostProcessEffectHit::InvalidateDeviceObjects() {
    // Empties the shared buffers and textures for every instance at once; the programs stay.
    HitShared& shared = Hit();
    shared.triangle.reset();
    shared.combineTriangle.reset();
    shared.swirl.reset();
    for (auto& texture : shared.textures) texture.reset();
    shared.distortion.reset();
    // A blur target held over a reset would be a deleted one after it.
    if (m_BlurTarget) m_BlurTarget->Release();
    m_BlurTarget = nullptr;
}

void PostProcessEffectHit::Apply(RenTargetHandle* source) {
    HitShared& shared = Hit();
    PostProcessManager& manager = PostProcessManager::Instance();
    RenderDevice* renderDevice = RenderDevice::Existing();
    if (!source || !renderDevice || !post::Device()) return;
    // Null when no texture target is current, in which case the second pass goes to the back
    // buffer.
    RenTexRenderTarget* remembered = RenTexRenderTarget::GetCurrent();
    if (m_BlurTarget) m_BlurTarget->Release();
    m_BlurTarget = RenRTManager::Instance()->AcquireTemp(kTargetFull, kTargetBackBufferFormat);
    // With no temporary target to be had the effect is left out, before the render target or any
    // state has changed.
    if (!m_BlurTarget) return;
    m_BlurTarget->SetAsRenderTarget();

    PostProcessStateBlock().Apply();
    post::BindSource(source, 0, 3);
    if (shared.blur) shared.blur->Set();
    post::SetPixelConstant(0, m_Colour[0], m_Colour[1], m_Colour[2], m_Colour[3]);
    // Register 1 is 0 for the blur and takes the intensity before the combine.
    post::SetPixelConstant(1, 0, 0, 0, 0);
    post::SetPixelConstant(2, m_Centre, m_Centre, m_Centre, m_Centre);
    post::SetPixelConstant(3, m_Side, m_Side, m_Side, m_Side);
    post::DrawTriangle(shared.triangle.get(), manager.GetIndexBuffer());

    // The blur target has to stop being the render target before it is bound as a texture below.
    if (remembered)
        remembered->SetAsRenderTarget(0);
    else
        renderDevice->RestoreBackBuffer();
    PostProcessStateBlock().Apply();
    source->SetTexture(0);
    m_BlurTarget->SetTexture(1);
    // The blur left the source on stages 2 and 3: without a hit texture the combine would add the
    // scene itself as one.
    post::Unbind(2, 3);
    // An index outside the range, such as -1, means no hit texture: stage 2 then stays unbound.
    if (m_TextureIndex >= 0 && m_TextureIndex < kTextureCount)
        BindTexture(2, shared.textures[m_TextureIndex].get());
    if (shared.combine) shared.combine->Set();
    post::SetPixelConstant(1, m_Intensity, m_Intensity, m_Intensity, m_Intensity);
    // The scene and its blurred copy are read where the pixel is (set 0), the hit texture where
    // the pixel lies on the whole screen (set 1): the tile's piece of it in a tiled picture.
    float w = 1, h = 1;
    post::ScreenSize(w, h);
    PostProcessVertex combine[3];
    post::FillTriangle(combine, 0, 0, 2 * w, 2 * h, 0, 0, 2, 2);
    // With 2 tiles a side a piece is 0.5 wide: in column 1 the visible coordinates 0 to 1 become
    // 0.5 to 1, the right half of the hit texture.
    const float piece = 1.0f / float(s_Tiles);
    for (PostProcessVertex& v : combine) {
        v.uv[1][0] = (float(s_TileColumn) + v.uv[0][0]) * piece;
        v.uv[1][1] = (float(s_TileRow) + v.uv[0][1]) * piece;
    }
    post::Upload(shared.combineTriangle.get(), combine, sizeof combine);
    post::DrawTriangle(shared.combineTriangle.get(), manager.GetIndexBuffer());
    post::Unbind(0, 3);
    // Held only while Apply runs, so the pool can lend the target to others between frames.
    m_BlurTarget->Release();
    m_BlurTarget = nullptr;
}

void PostProcessEffectHit::DrawDistortion() {
    HitShared& shared = Hit();
    gfx::Device* device = post::Device();
    // Sets no render target of its own, so the caller has to have the distortion target current.
    if (!shared.distortionActive || RenderSettings::Distort() == 0 || !device || !shared.swirl) return;
    PostProcessStateBlock().Apply();
    ScreenVertexDecl().Set();
    shared.swirl->Set(0);
    BindTexture(0, shared.distortion.get());
    if (shared.preDistort) shared.preDistort->Set();
    const float a = shared.amount;
    post::SetPixelConstant(0, a, a, a, a);
    if (shared.preDistortScale) shared.preDistortScale->Set();
    // Shrinks towards 0.5 as the amount reaches 1, grows to 2.5 as it falls to 0.
    const float scale = (1.0f - a) * 2.0f + 0.5f;
    // Advances by draws and not by time: 50 draws add 1.0 at any frame rate. All instances share
    // the angle.
    shared.angle += kSwirlStep;
    // Scales first, then turns. The transpose puts one column of the matrix into each of the four
    // constant registers, the layout for one dot product per output coordinate.
    const Matrix44 m = MatrixTranspose(MatrixScaling(scale, scale, scale) * MatrixRotationZ(shared.angle));
    device->SetVertexShaderConstantF(0, &m.m[0][0], 4);
    device->DrawPrimitive(gfx::kPtTriangleStrip, 0, 2);
}

// ---- Distortion particles -----------------------------------------------------------------------

void PostProcessEffectDistortionParticles::Apply(RenTargetHandle*) {
    // Cleared first, so the list holds this call's particles only. The source is not read and
    // nothing is drawn here; the pointers in systems are used unchecked and must be live.
    m_Collected.clear();
    for (RenParticleSystem* system : systems) system->CollectSecondPassParticles(m_Collected, 1);
}
