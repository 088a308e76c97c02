/*
 * Glow goes through two steps in a frame: ProcessGlowTarget puts the glowing pixels' own colours
 * on the scene while the glow pass is still open, and Apply later spreads them through m_Chain.
 * Two static capture flags choose between a normal frame, a screenshot's preparation frame and one
 * of its tile frames, and m_CaptureGlow carries the finished glow from the preparation to the
 * tiles. MeasureGlowTarget, where it is used, has to run before both, because its results serve
 * one frame and are then forgotten. RestoreDeviceObjects builds the targets, vertices and shaders
 * that the drawing relies on, and InvalidateDeviceObjects gives them back before a reset.
 */
#include "render/post/PostProcessGlow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/FileManager.h"
#include "core/FileReader.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderGlobals.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/post/PostProcessManager.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"

namespace {

constexpr uint32_t kGlowWhite = 0xFFFFFFFF;
// Tiles along each side of a high-resolution capture. The tile vertices, their texture coordinates
// and the tile counters in Apply all depend on it, so 4 here means 16 tile frames.
constexpr int kTiles = 4;
// Each frame the trail keeps this much of what it held.
constexpr float kTrailFactor = 0.9f;
constexpr uint32_t kTrailStage = 3;

// One set of shaders serves every instance of the effect, held in the function-local static of
// Programs(). Invalidating any instance therefore empties it for all of them.
struct GlowPrograms {
    std::unique_ptr<RenPixelShader> emissive, blurDown, blendUp, blendUpAccumulate;
};
GlowPrograms& Programs() {
    static GlowPrograms programs;
    return programs;
}

// A null program leaves the shader that was current in place.
void SetProgram(const std::unique_ptr<RenPixelShader>& program) {
    if (program) program->Set();
}

// Gives null for a null handle as well as for one that is no mip chain, so callers treat both as a
// chain of zero levels.
RenTargetHandleMipMap* AsChain(RenTargetHandle* handle) { return dynamic_cast<RenTargetHandleMipMap*>(handle); }

}  // namespace

// ---- The effect ---------------------------------------------------------------------------------

PostProcessEffectAlphaGlow::PostProcessEffectAlphaGlow() : RenResource(1) { CreateIfDeviceExists(); }

// InvalidateDeviceObjects has already released and nulled the chain and the trail, so the two
// releases after it find nothing. It does not touch m_CaptureGlow, which is why that one is
// dropped here.
PostProcessEffectAlphaGlow::~PostProcessEffectAlphaGlow() {
    InvalidateDeviceObjects();
    if (m_Chain) m_Chain->Release();
    if (m_Trail) m_Trail->Release();
    m_CaptureGlow.reset();
    if (PostProcessManager* manager = PostProcessManager::FindInstance()) manager->ReleaseGlowTarget();
}

uint32_t PostProcessEffectAlphaGlow::GetLevelCount() const {
    const RenTargetHandleMipMap* chain = AsChain(m_Chain);
    return chain ? chain->GetLevelCount() : 0;
}

// Reading clamps the index while writing ignores a bad one: GetLevelWeight(-1) returns weight 0,
// but SetLevelWeight(-1, x) changes nothing. The blur weights follow the same rule with indices 0
// and 1.
float PostProcessEffectAlphaGlow::GetLevelWeight(int i) const {
    return m_Factors.level[std::clamp(i, 0, GlowFactors::kLevelWeights - 1)];
}
void PostProcessEffectAlphaGlow::SetLevelWeight(int i, float value) {
    if (i >= 0 && i < GlowFactors::kLevelWeights) m_Factors.level[i] = value;
}
float PostProcessEffectAlphaGlow::GetBlurWeight(int i) const { return m_Factors.blur[std::clamp(i, 0, 1)]; }
void PostProcessEffectAlphaGlow::SetBlurWeight(int i, float value) {
    if (i >= 0 && i <= 1) m_Factors.blur[i] = value;
}

// A preparation frame is active without tiles, a tile frame has both flags set. EndCapture leaves
// the flags alone, so the caller has to switch them off here once the capture is over.
void PostProcessEffectAlphaGlow::SetCapture(bool active, bool drawingTiles) {
    s_CaptureActive = active;
    s_DrawingTiles = drawingTiles;
}

// Safe to repeat: the targets held before are released and the buffers replaced. All vertices are
// computed here from the screen and level sizes, so the per-frame passes only pick a base vertex.
void PostProcessEffectAlphaGlow::RestoreDeviceObjects() {
    RenRTManager* targets = RenRTManager::Instance();
    if (m_Chain) m_Chain->Release();
    m_Chain = targets->AcquireMipMap(kTargetBackBufferFormat);
    const RenTargetHandleMipMap* chain = AsChain(m_Chain);
    const uint32_t n = chain ? chain->GetLevelCount() : 0;
    float W = 1, H = 1;
    post::ScreenSize(W, H);

    // Three vertices for each level, stored one level after another, so level i starts at vertex 3
    // * i in both buffers.
    std::vector<PostProcessVertex> down(3 * size_t{n}), up(3 * size_t{n});
    for (uint32_t i = 0; i < n; ++i) {
        const RenTexRenderTarget* level = chain->GetLevel(i);
        // Without a level to ask, the size is worked out by halving: for a screen 1024 wide, level
        // 0 gets 1024 / 2 = 512 and level 1 gets 1024 / 4 = 256.
        const float wt = level ? static_cast<float>(level->GetWidth()) : W / float(2u << i);
        const float ht = level ? static_cast<float>(level->GetHeight()) : H / float(2u << i);
        // Size of the image the level reads, needed to turn texels into texture coordinates. Level
        // 0 reads the full-size glow target, a later level the one before it, twice its own size:
        // with W = 1024, level 1 is 256 wide and reads 512.
        const float ws = i == 0 ? W : 2 * wt, hs = i == 0 ? H : 2 * ht;
        // Across on even levels, down on odd ones; sets 0 and 3 read the centre.
        const float t = 2.0f;
        // The side taps lie two source texels from the centre. At level 0 with W = 1024 that is 2
        // / 1024 in u and 0 in v; at level 1 the offset moves to v.
        const float taps[4][2] = {{0, 0},
                                  {(i % 2 == 0 ? t : 0) / ws, (i % 2 == 0 ? 0 : t) / hs},
                                  {(i % 2 == 0 ? -t : 0) / ws, (i % 2 == 0 ? 0 : -t) / hs},
                                  {0, 0}};
        // The triangle is twice as large as the target and its coordinates run to 2, so the part
        // inside the target reads exactly 0 to 1. Starting at -0.5 puts texel centres on pixel
        // centres.
        post::FillTriangle(&down[3 * size_t{i}], -0.5f, -0.5f, 2 * wt - 0.5f, 2 * ht - 0.5f, 0, 0, 2, 2, taps);
        // Level i is drawn up into a target of the screen's size divided by 2^i: level 0 into the
        // full screen, level 1 into the half-size level 0. The cap at 31 keeps the shift within 32
        // bits.
        const float scale = static_cast<float>(1u << std::min<uint32_t>(i, 31));
        post::FillTriangle(&up[3 * size_t{i}], -0.5f, -0.5f, 2 * W / scale - 0.5f, 2 * H / scale - 0.5f, 0, 0, 2, 2);
    }
    // With no levels the count is 0; the buffer is then still created with room for one vertex,
    // and the upload is skipped.
    auto makeBuffer = [](uint32_t count, const void* data) {
        auto buffer = std::make_unique<RenVertexBuffer>(sizeof(PostProcessVertex), std::max(count, 1u),
                                                        gfx::kUsageWriteOnly, 0, gfx::kPoolDefault);
        if (count) post::Upload(buffer.get(), data, count * sizeof(PostProcessVertex));
        return buffer;
    };
    m_BlurDown = makeBuffer(3 * n, down.data());
    m_BlendUp = makeBuffer(3 * n, up.data());

    if (m_Trail) m_Trail->Release();
    // The new trail target holds undefined pixels, so m_TrailCleared goes back to false and the
    // first fade clears it before blending over them.
    m_Trail = targets->AcquireTarget(kTargetFull + 2, kTargetBackBufferFormat);
    m_TrailCleared = false;

    PostProcessVertex quarter[3], emissive[3];
    // Twice a quarter of the screen each way: for W = 1024 it reaches 511.5, so a 256-wide target
    // is covered with u from 0 to 1. FadeAccumulation draws it into the trail.
    post::FillTriangle(quarter, -0.5f, -0.5f, W / 2 - 0.5f, H / 2 - 0.5f, 0, 0, 2, 2);
    post::FillTriangle(emissive, -0.5f, -0.5f, 2 * W - 0.5f, 2 * H - 0.5f, 0, 0, 2, 2);
    m_Quarter = makeBuffer(3, quarter);
    m_Emissive = makeBuffer(3, emissive);
    // Room for four corners, left unfilled: DrawPixelRect writes them for the rectangle measured
    // in the frame.
    m_Rect = std::make_unique<RenVertexBuffer>(sizeof(PostProcessVertex), 4, gfx::kUsageWriteOnly, 0, gfx::kPoolDefault);
    m_Indices.reset(post::MakeTriangleIndices());

    GlowPrograms& programs = Programs();
    // The four shaders are created together and dropped together, so testing one of them stands
    // for all.
    if (!programs.blurDown) {
        programs.emissive = std::make_unique<RenPixelShader>("Programs\\PPE_Glow_Emissive.psh");
        programs.blurDown = std::make_unique<RenPixelShader>("Programs\\PPE_Glow_BlurDown.psh");
        programs.blendUp = std::make_unique<RenPixelShader>("Programs\\PPE_Glow_BlendUp.psh");
        programs.blendUpAccumulate = std::make_unique<RenPixelShader>("Programs\\PPE_Glow_BlendUpAccumulate.psh");
    }

    // Each restore starts again from the default factors and then reads the file over them, so
    // weights changed through the setters do not survive a device reset. If the file is missing or
    // cannot be opened, the defaults stay.
    m_Factors = GlowFactors{};
    FileManager& files = FileManager::Instance();
    const std::string path = ShaderAsmFolderNode.GetFullPath() + "glow_factors.txt";
    if (files.FileExists(path))
        if (const std::unique_ptr<FileReader> file = files.OpenReader(path))
            m_Factors.Read(std::string_view(reinterpret_cast<const char*>(file->Data()), file->Size()));
}

void PostProcessEffectAlphaGlow::InvalidateDeviceObjects() {
    // The target manager deletes every handle once its users are invalidated: the chain and the
    // trail go back now and are not touched again until the restore asks for new ones.
    if (m_Chain) m_Chain->Release();
    if (m_Trail) m_Trail->Release();
    m_Chain = nullptr;
    m_Trail = nullptr;
    m_Indices.reset();
    m_BlurDown.reset();
    m_BlendUp.reset();
    m_Quarter.reset();
    m_Emissive.reset();
    m_Rect.reset();
    m_Tiles.reset();
    // A measure taken before the reset says nothing about the targets made after it.
    m_GlowRectKnown = m_DrawsNothing = false;
    Programs() = GlowPrograms{};
}

// The setting has to be exactly 1. A capture suppresses the trail from its preparation frame until
// EndCapture.
bool PostProcessEffectAlphaGlow::TrailOn() const { return RenderSettings::GlowTrail() == 1 && !s_TrailSuppressed; }

// Meant for a frame whose glow target is already known to be clear: the fade could then add
// nothing new, and what remains is whether the trail itself holds light.
bool PostProcessEffectAlphaGlow::TrailHoldsNothing() const {
    if (!TrailOn() || !m_Trail) return true;
    // A trail not cleared yet is cleared before the blend reads it, where the fade runs.
    const bool fades = (RenderDevice::Instance().GetCaps().destBlendCaps & gfx::kBlendCapsBlendFactor) != 0;
    if (!m_TrailCleared && fades) return true;
    // A trail that cannot be measured counts as holding something, so the glow is drawn rather
    // than skipped.
    const PostProcessManager::ChangedArea trail = PostProcessManager::MeasureChange(m_Trail, 0, true);
    return trail.known && trail.Empty();
}

// Both results are cleared first, so each early return leaves the rectangle unknown and the frame
// is drawn in full.
bool PostProcessEffectAlphaGlow::MeasureGlowTarget(bool mayDrawNothing) {
    m_GlowRectKnown = m_DrawsNothing = false;
    PostProcessManager* manager = PostProcessManager::FindInstance();
    RenTargetHandle* glow = manager ? manager->GetGlowTarget() : nullptr;
    // Under anti-aliasing the glow items were drawn on the back buffer and the target does not
    // hold them yet, so reading it here would measure old contents.
    if (!glow || !manager->MeasuresPasses() || s_CaptureActive || RenderDevice::Instance().IsFSAAActive()) return false;
    const PostProcessManager::ChangedArea area = PostProcessManager::MeasureChange(glow, 0, true);
    if (!area.known) return false;
    m_GlowRectKnown = true;
    m_GlowRect = area.rect;
    // The order saves work: the trail is read back only when the glow target has turned out empty.
    m_DrawsNothing = mayDrawNothing && area.Empty() && TrailHoldsNothing();
    return m_DrawsNothing;
}

// Has to run between BeginGlow and EndGlow, because it uses the stencil raised by the glow items
// and hands the render target back as the open pass expects it. The glow target is read as a
// texture here, so drawing moves to another target first.
void PostProcessEffectAlphaGlow::ProcessGlowTarget() {
    PostProcessManager* manager = PostProcessManager::FindInstance();
    RenTargetHandle* glow = manager ? manager->GetGlowTarget() : nullptr;
    gfx::Device* device = post::Device();
    if (!glow || !device) return;
    RenderDevice& renderDevice = RenderDevice::Instance();
    const bool fsaa = renderDevice.IsFSAAActive();
    if (fsaa) glow->CopyFromBackBuffer();
    const bool preparing = s_CaptureActive && !s_DrawingTiles;
    // A preparation frame collects the whole glow in a target of its own, cleared to zero because
    // everything after this is added to it. Creating it here also replaces one left from an
    // earlier capture.
    if (preparing) {
        m_CaptureGlow = std::make_unique<RenTargetHandleRunTime>(kTargetFull, kTargetBackBufferFormat);
        m_CaptureGlow->SetAsRenderTarget();
        device->Clear(0, nullptr, gfx::kClearTarget, 0, 1.0f, 0);
    }
    post::SetState(gfx::kRsStencilEnable, 0);
    post::SetState(gfx::kRsZEnable, 0);
    post::SetState(gfx::kRsZWriteEnable, 0);
    post::SetState(gfx::kRsAlphaBlendEnable, 1);
    post::SetState(gfx::kRsAlphaTestEnable, 0);
    SetVertexShaderCached(nullptr);
    glow->SetTexture(0);
    post::SetSampler(0, gfx::kSampAddressU, gfx::kTAddressWrap);
    post::SetSampler(0, gfx::kSampAddressV, gfx::kTAddressWrap);
    for (uint32_t s : {gfx::kSampMagFilter, gfx::kSampMinFilter, gfx::kSampMipFilter}) post::SetSampler(0, s, gfx::kTexFLinear);
    if (preparing) {
        // drawn into the capture target made above
    } else if (fsaa) {
        // Under anti-aliasing the scene was set aside when the pass began, in the earlier target
        // or in the second source target. Colours written there survive, since EndGlow copies the
        // second source target back over the back buffer.
        if (RenTexRenderTarget* previous = manager->GetGlowPreviousTarget())
            previous->SetAsRenderTarget(0);
        else if (RenTargetHandle* scene = manager->GetSourceTargetB())
            scene->SetAsRenderTarget();
    } else {
        renderDevice.RestoreBackBuffer();
    }
    SetProgram(Programs().emissive);
    // A pixel is written when its glow alpha is above 0 and its stencil is not 0. Writing it sets
    // the stencil back to 0, so the mark is used up.
    post::SetState(gfx::kRsAlphaBlendEnable, 0);
    post::SetState(gfx::kRsAlphaTestEnable, 1);
    post::SetState(gfx::kRsAlphaFunc, gfx::kCmpGreater);
    post::SetState(gfx::kRsAlphaRef, 0);
    post::SetState(gfx::kRsStencilEnable, 1);
    post::SetState(gfx::kRsStencilRef, 0);
    post::SetState(gfx::kRsStencilFunc, gfx::kCmpNotEqual);
    post::SetState(gfx::kRsStencilPass, gfx::kStencilOpZero);
    // Without a measure the triangle covers the whole screen. A measured but empty rectangle draws
    // nothing at all.
    if (!m_GlowRectKnown) {
        post::DrawTriangle(m_Emissive.get(), m_Indices.get());
    } else if (m_GlowRect.right > m_GlowRect.left && m_GlowRect.bottom > m_GlowRect.top) {
        // Outside the glow target's changed rectangle its alpha is 0, which the alpha test passes
        // nowhere.
        post::DrawPixelRect(m_Rect.get(), m_GlowRect, 0);
    }
    m_GlowRectKnown = false;
    post::SetState(gfx::kRsStencilEnable, 0);
    post::SetState(gfx::kRsAlphaTestEnable, 0);
    // The pass is still open, so drawing returns to where Begin had sent it: the back buffer under
    // anti-aliasing, otherwise the glow target. Items drawn before EndGlow then still land in the
    // glow.
    if (fsaa)
        renderDevice.RestoreBackBuffer();
    else
        glow->SetAsRenderTarget();
}

// Called after the last tile. The suppression flag is the one SetTrailSuppressed sets, so a
// suppression requested there ends here too.
void PostProcessEffectAlphaGlow::EndCapture() {
    m_CaptureGlow.reset();
    m_Tiles.reset();
    s_TrailSuppressed = false;
}

// The glow target is handed back at the end of each path that gets past the first check, so a
// second call in the same frame finds none and returns.
void PostProcessEffectAlphaGlow::Apply(RenTargetHandle*) {
    PostProcessManager* manager = PostProcessManager::FindInstance();
    RenTargetHandle* glow = manager ? manager->GetGlowTarget() : nullptr;
    if (!glow || !post::Device()) return;
    RenderDevice& renderDevice = RenderDevice::Instance();
    if (s_CaptureActive && s_DrawingTiles) {
        renderDevice.RestoreBackBuffer();
        DrawHiResTile(s_TileColumn, s_TileRow);
        // Rows advance before columns: (0,0), (0,1), (0,2), (0,3), then (1,0). After (3,3) the
        // column reaches 4 and the capture's targets and vertices are freed.
        if (++s_TileRow == kTiles) {
            s_TileRow = 0;
            if (++s_TileColumn == kTiles) EndCapture();
        }
        manager->ReleaseGlowTarget();
        return;
    }
    const bool preparing = s_CaptureActive;
    if (preparing) {
        s_TileColumn = s_TileRow = 0;
        // Makes TrailOn false for the BlendUp below, so the still picture holds no light from
        // earlier frames.
        s_TrailSuppressed = true;
        PostProcessVertex tiles[4 * kTiles * kTiles];
        std::memset(tiles, 0, sizeof tiles);
        float W = 1, H = 1;
        post::ScreenSize(W, H);
        for (int row = 0; row < kTiles; ++row)
            for (int column = 0; column < kTiles; ++column) {
                // One screen-filling quad for each tile, showing its sixteenth of the capture.
                // Column 2, row 1 is quad 2 + 4 * 1 = 6, so it starts at vertex 24 and reads u
                // from 0.5 to 0.75 and v from 0.25 to 0.5.
                PostProcessVertex* q = &tiles[4 * (column + kTiles * row)];
                for (int v = 0; v < 4; ++v) {
                    // Bit 0 of v selects the right side and bit 1 the bottom, which gives the
                    // order a two-triangle strip needs: top left, top right, bottom left, bottom
                    // right.
                    const int right = v & 1, bottom = (v >> 1) & 1;
                    q[v].x = right ? W - 0.5f : -0.5f;
                    q[v].y = bottom ? H - 0.5f : -0.5f;
                    q[v].colour0 = q[v].colour1 = kGlowWhite;
                    for (int k = 0; k < 4; ++k) {
                        q[v].uv[k][0] = float(column + right) / kTiles;
                        q[v].uv[k][1] = float(row + bottom) / kTiles;
                    }
                }
            }
        m_Tiles = std::make_unique<RenVertexBuffer>(sizeof(PostProcessVertex), 4 * kTiles * kTiles, gfx::kUsageWriteOnly,
                                                    0, gfx::kPoolDefault);
        post::Upload(m_Tiles.get(), tiles, sizeof tiles);
    }
    post::SetState(gfx::kRsStencilEnable, 0);
    post::SetState(gfx::kRsZEnable, 0);
    post::SetState(gfx::kRsZWriteEnable, 0);
    post::SetState(gfx::kRsAlphaBlendEnable, 1);
    post::SetState(gfx::kRsAlphaTestEnable, 0);
    SetVertexShaderCached(nullptr);
    // ProcessGlowTarget left stage 0 wrapping. Clamping keeps the blur's side taps near an edge
    // from bringing in light from the opposite edge.
    for (uint32_t stage = 0; stage < 4; ++stage) {
        post::SetSampler(stage, gfx::kSampAddressU, gfx::kTAddressClamp);
        post::SetSampler(stage, gfx::kSampAddressV, gfx::kTAddressClamp);
    }
    if (m_DrawsNothing) {
        // A clear chain would add nothing, and fade a clear trail into a clear one.
        m_DrawsNothing = false;
        post::Unbind(0, 7);
        post::SetState(gfx::kRsZEnable, 1);
        post::SetState(gfx::kRsZWriteEnable, 1);
        post::SetState(gfx::kRsAlphaBlendEnable, 0);
        manager->ReleaseGlowTarget();
        return;
    }
    // The order matters. The fade needs the finest level that BlurDown has just written, and must
    // read it before BlendUp adds the coarser levels on top, so the trail takes in the narrow blur
    // alone and not the sum.
    BlurDown(glow);
    const bool blendFactor = (renderDevice.GetCaps().destBlendCaps & gfx::kBlendCapsBlendFactor) != 0;
    if (TrailOn() && blendFactor) FadeAccumulation(kTrailStage, kTrailFactor);
    if (preparing) {
        // The capture target already holds the glowing pixels' own colours from ProcessGlowTarget;
        // the blurred levels are added to them, and the back buffer gets no glow in this frame.
        BlendUp(m_CaptureGlow.get());
        renderDevice.RestoreBackBuffer();
    } else {
        BlendUp(nullptr);
    }
    post::SetState(gfx::kRsStencilEnable, 0);
    post::SetState(gfx::kRsZEnable, 1);
    post::SetState(gfx::kRsZWriteEnable, 1);
    post::SetState(gfx::kRsAlphaBlendEnable, 0);
    manager->ReleaseGlowTarget();
}

// Level 0 reads the glow target and each further level the one before it. No level is cleared:
// blending is off and the triangle covers the target, so old contents are overwritten.
void PostProcessEffectAlphaGlow::BlurDown(RenTargetHandle* glow) {
    RenTargetHandleMipMap* chain = AsChain(m_Chain);
    const uint32_t n = chain ? chain->GetLevelCount() : 0;
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t stage = 0; stage < 3; ++stage) {
            if (i == 0)
                glow->SetTexture(stage);
            else
                chain->SetTexture(stage, i - 1);
        }
        // States and constants set at level 0 hold for the whole chain. Only constant 2 changes,
        // at level 1, and it keeps that value for the later levels, so the loop has to run upwards
        // from 0.
        if (i == 0) {
            for (uint32_t stage = 0; stage < 4; ++stage) {
                post::SetSampler(stage, gfx::kSampMagFilter, gfx::kTexFLinear);
                post::SetSampler(stage, gfx::kSampMinFilter, gfx::kTexFLinear);
            }
            post::SetState(gfx::kRsAlphaTestEnable, 0);
            post::SetState(gfx::kRsAlphaBlendEnable, 0);
            const float b0 = m_Factors.blur[0], b1 = m_Factors.blur[1];
            post::SetPixelConstant(0, b0, b0, b0, b0);
            post::SetPixelConstant(1, b1, b1, b1, b1);
            post::SetPixelConstant(2, 1, 1, 0, 1);
        } else if (i == 1) {
            post::SetPixelConstant(2, 1, 1, 1, 0);
        }
        chain->SetAsRenderTarget(i);
        SetProgram(Programs().blurDown);
        post::DrawTriangle(m_BlurDown.get(), m_Indices.get(), 3 * i);
    }
}

// The new trail is the glow times its alpha plus the old trail times the factor. Expects BlurDown
// to have filled level 0 in this frame.
void PostProcessEffectAlphaGlow::FadeAccumulation(uint32_t stage, float factor) {
    RenTargetHandleMipMap* chain = AsChain(m_Chain);
    gfx::Device* device = post::Device();
    if (!chain || !m_Trail || !device) return;
    // The finest chain level feeds the trail through the stage the argument names; stage 0 reads
    // it too, so the fixed-function colour that enters the trail is the glow itself.
    chain->SetTexture(stage, 0);
    chain->SetTexture(0, 0);
    m_Trail->SetAsRenderTarget();
    if (!m_TrailCleared) {
        device->Clear(0, nullptr, gfx::kClearTarget, 0, 1.0f, 0);
        m_TrailCleared = true;
    }
    SetPixelShaderCached(nullptr);
    post::SetState(gfx::kRsAlphaTestEnable, 0);
    post::SetState(gfx::kRsAlphaBlendEnable, 1);
    // The factor becomes a byte, rounded down: 0.9 * 255 = 229.5 gives 229, repeated in all four
    // channels. With no new glow, a channel holding 200 falls to about 180 in one frame.
    const uint32_t b = static_cast<uint32_t>(factor * 255.0f);
    post::SetState(gfx::kRsBlendFactor, b << 24 | b << 16 | b << 8 | b);
    post::SetState(gfx::kRsSrcBlend, gfx::kBlendSrcAlpha);
    post::SetState(gfx::kRsDestBlend, gfx::kBlendBlendFactor);
    post::DrawTriangle(m_Quarter.get(), m_Indices.get());
    post::SetState(gfx::kRsBlendFactor, 0xFFFFFFFF);
}

// Works from the coarsest level to the finest. With three levels, level 2 is drawn into 1, level 1
// into 0, and level 0 into the destination, where null means the back buffer.
void PostProcessEffectAlphaGlow::BlendUp(RenTargetHandle* destination) {
    RenTargetHandleMipMap* chain = AsChain(m_Chain);
    const uint32_t n = chain ? chain->GetLevelCount() : 0;
    const bool alpha = m_Factors.alphaBlend;
    // The index is unsigned, so it is tested before it is decremented: the last pass has j = 0,
    // and an empty chain skips the loop.
    for (uint32_t j = n; j-- > 0;) {
        // BlurDown and the fade leave chain levels bound as textures. They are unbound because the
        // next target is one of those levels, and a texture must not be read while it is drawn to.
        post::Unbind(0, 7);
        chain->SetTexture(0, j);
        const float w = m_Factors.BlendWeight(j);
        post::SetPixelConstant(0, w, w, w, w);
        post::SetPixelConstant(2, 0.3f, 0.3f, 0.3f, 0.3f);
        if (j > 0) {
            SetProgram(Programs().blendUp);
            post::SetState(gfx::kRsAlphaBlendEnable, 1);
            // Between levels, alphaBlend chooses mixing by the source's alpha over plain adding.
            // The last step onto the destination adds in either case, so it only brightens the
            // scene.
            post::SetState(gfx::kRsSrcBlend, alpha ? gfx::kBlendSrcAlpha : gfx::kBlendOne);
            chain->SetAsRenderTarget(j - 1);
            post::SetState(gfx::kRsDestBlend, alpha ? gfx::kBlendInvSrcAlpha : gfx::kBlendOne);
        } else {
            if (TrailOn() && m_Trail) {
                SetProgram(Programs().blendUpAccumulate);
                m_Trail->SetTexture(1);
            } else {
                SetProgram(Programs().blendUp);
            }
            if (destination)
                destination->SetAsRenderTarget();
            else
                RenderDevice::Instance().RestoreBackBuffer();
            post::SetState(gfx::kRsAlphaBlendEnable, 1);
            post::SetState(gfx::kRsSrcBlend, gfx::kBlendOne);
            post::SetState(gfx::kRsDestBlend, gfx::kBlendOne);
        }
        post::DrawTriangle(m_BlendUp.get(), m_Indices.get(), 3 * j);
    }
    post::SetState(gfx::kRsAlphaBlendEnable, 0);
}

// Does nothing unless a preparation frame has left both the tile vertices and the capture target.
void PostProcessEffectAlphaGlow::DrawHiResTile(int column, int row) {
    gfx::Device* device = post::Device();
    if (!device || !m_Tiles || !m_CaptureGlow) return;
    post::SetSampler(0, gfx::kSampAddressU, gfx::kTAddressWrap);
    post::SetSampler(0, gfx::kSampAddressV, gfx::kTAddressWrap);
    // A quarter of the capture's width and height is stretched over the full screen, so linear
    // filtering smooths the fourfold enlargement.
    for (uint32_t s : {gfx::kSampMagFilter, gfx::kSampMinFilter, gfx::kSampMipFilter}) post::SetSampler(0, s, gfx::kTexFLinear);
    for (uint32_t s : {gfx::kRsStencilEnable, gfx::kRsZEnable, gfx::kRsZWriteEnable, gfx::kRsAlphaTestEnable})
        post::SetState(s, 0);
    const bool alpha = m_Factors.alphaBlend;
    post::SetState(gfx::kRsAlphaBlendEnable, 1);
    post::SetState(gfx::kRsSrcBlend, alpha ? gfx::kBlendSrcAlpha : gfx::kBlendOne);
    post::SetState(gfx::kRsDestBlend, alpha ? gfx::kBlendInvSrcAlpha : gfx::kBlendOne);
    PostProcessVertexDecl().Set();
    m_Tiles->Set(0);
    SetVertexShaderCached(nullptr);
    SetPixelShaderCached(nullptr);
    m_CaptureGlow->SetTexture(0);
    RenderDevice::Instance().RestoreBackBuffer();
    device->DrawPrimitive(gfx::kPtTriangleStrip, static_cast<uint32_t>(4 * (column + kTiles * row)), 2);
}
