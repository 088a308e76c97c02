/*
 * Lights the opaque scenes in a floating-point target, copies the result to the back buffer and
 * draws the later passes over it. Activation makes the shader implementations and asks for two
 * targets; Render asks again for missing ones, settles where the frame goes, and DrawFrame runs
 * the passes in a fixed order. During the light passes ApplyDirectionalShadow may exchange the
 * targets, so the member pointers, not copies of them, tell where the picture is. The global glow
 * samples the scene target once more after the copy.
 */
#include "render/pipelines/frame/RenPipelineSM2.h"

#include <cstdio>

#include "platform/gfx/Gfx.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessGlow.h"
#include "render/post/PostProcessManager.h"
#include "render/post/PostProcessShadows.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderImps.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"

namespace {

// The render-target manager's request for the two targets: permanent, back-buffer size, the
// 64-bit float format.
constexpr uint32_t kBackBufferSize = 8;
constexpr uint32_t kFloatFormat = 5;

}  // namespace

RenPipelineSM2::RenPipelineSM2() = default;

RenPipelineSM2::~RenPipelineSM2() {
    // The effects are members and are destroyed only after this body, so Withdraw still gets live
    // pointers.
    Withdraw(m_DarkenShadows.get());
    Withdraw(m_SoftShadows.get());
}

bool RenPipelineSM2::IsSupported() {
    if (!ShadersAtLeast(2, 0, 2, 0)) return false;
    if (RenderSettings::DisableSM2() != 0) return false;
    // The device is used without a null check from here on: it has to exist before support is
    // asked for.
    RenderDevice* device = RenderDevice::Existing();
    if (device->IsFSAAActive()) return false;
    gfx::System* system = device->GetD3D();
    if (!system) return false;
    // Asks for the format as a texture that can be drawn into, because the copy and the glow
    // sample what the light passes drew.
    return !gfx::Failed(system->CheckDeviceFormat(
        0, gfx::kDevTypeHal, device->GetCurrentMode().format, gfx::kUsageRenderTarget,
        gfx::kRTypeTexture, gfx::kFmtA16B16G16R16F));
}

// ---- Activation and targets ---------------------------------------------------------------------

void RenPipelineSM2::Activate() {
    // True only on the first activation, so the glow program is made once as well and outlives
    // Deactivate.
    if (m_Imps.MakeOnce<RenShaderImpBumpSpecularSM2, RenShaderImpTexBlend2SM2,
                        RenShaderImpAnisotropicSM2, RenShaderImpOverlaySM2>()) {
        m_CopyGlobalGlowPS =
            std::make_unique<RenPixelShader>(kCopyGlobalGlowProgram, "MainPS", "ps_2_0");
    }
    m_Imps.Install();
    m_LastShadows = -1;
    AcquireBothTargets();
}

void RenPipelineSM2::Deactivate() {
    EmptyList(PostProcessManager::kGlow);
    DropGlowEffect();
    EmptyList(PostProcessManager::kShadows);
    // Both effects are withdrawn and the plain pointer is cleared before their owners are reset,
    // so m_ShadowEffect never points at a deleted effect.
    Withdraw(m_DarkenShadows.get());
    Withdraw(m_SoftShadows.get());
    m_ShadowEffect = nullptr;
    m_DarkenShadows.reset();
    m_SoftShadows.reset();
    DropDistortEffect();
    ReleaseTargets();
    m_TargetsWanted = false;
}

void RenPipelineSM2::AcquireTargets() {
    m_LastShadows = -1;
    // The manager deleted the old handles when it rebuilt its targets: they are not given back.
    m_SceneTarget = nullptr;
    m_ScratchTarget = nullptr;
    AcquireBothTargets();
}

void RenPipelineSM2::ReleaseTargets() {
    if (m_SceneTarget) m_SceneTarget->Release();
    if (m_ScratchTarget) m_ScratchTarget->Release();
    m_SceneTarget = nullptr;
    m_ScratchTarget = nullptr;
}

bool RenPipelineSM2::AcquireBothTargets() {
    RenRTManager* targets = RenRTManager::Existing();
    // Gives the held target back before asking, so that the pool has it to hand out again. If only
    // one of the two is found, HasTargets is false and the next frame returns that one and asks
    // for both afresh.
    if (m_SceneTarget) m_SceneTarget->Release();
    m_SceneTarget = targets ? targets->AcquireTarget(kBackBufferSize, kFloatFormat) : nullptr;
    if (m_ScratchTarget) m_ScratchTarget->Release();
    m_ScratchTarget = targets ? targets->AcquireTarget(kBackBufferSize, kFloatFormat) : nullptr;
    m_TargetsWanted = !HasTargets();
    return !m_TargetsWanted;
}

void RenPipelineSM2::SwapTargets() {
    // Only the pointers change places; what is held stays the same, so ReleaseTargets still gives
    // each target back once.
    std::swap(m_SceneTarget, m_ScratchTarget);
}

// ---- Scenes
// ---------------------------------------------------------------------------------------

void RenPipelineSM2::AddScene(RenderScene* scene) {
    if (TakeScene(scene)) QueuePixelLights(scene);
}

// ---- Effects
// ----------------------------------------------------------------------------------------

void RenPipelineSM2::ChooseShadowEffect() {
    // Made on demand, since Deactivate deletes both effects.
    if (!m_DarkenShadows) m_DarkenShadows = std::make_unique<PostProcessEffectDarkenShadowsSM2>();
    if (!m_SoftShadows) m_SoftShadows = std::make_unique<PostProcessEffectSoftShadowsSM2>();
    bool soft = false;
    // On false the effect chosen in an earlier frame stays in use.
    if (!TakeShadowSettings(soft)) return;
    // Applied by the light passes on the scene target, never through the shadow list.
    m_ShadowEffect =
        soft ? static_cast<PostProcessEffect*>(m_SoftShadows.get()) : m_DarkenShadows.get();
}

void RenPipelineSM2::ApplyDirectionalShadow() {
    // The effect reads the scene target as it is now and leaves the shadowed picture in the
    // other one, which it makes the scene target.
    if (m_ShadowEffect && HasTargets()) m_ShadowEffect->Apply(m_SceneTarget);
}

// The passes forget their programs when they end (ReleaseRenderGlobals) but leave them on the
// device, where the last material's programs would draw the full-screen copies: the device and
// the program caches are both told "none" first.
namespace {
void UnbindPrograms(gfx::Device& device) {
    device.SetVertexShader(nullptr);
    device.SetPixelShader(nullptr);
    RenVertexShader::ForgetCurrent();
    RenPixelShader::ForgetCurrent();
}

// No programs, and the post-processing full-screen triangle on stream 0.
void BindFullScreenTriangle(gfx::Device& device, PostProcessManager& manager) {
    UnbindPrograms(device);
    PostProcessVertexDecl().Set();
    if (RenVertexBuffer* triangle = manager.GetVertexBuffer()) triangle->Set(0);
}
}  // namespace

void RenPipelineSM2::CompositeGlobalGlow() {
    gfx::Device* device = Device();
    PostProcessManager* manager = PostProcessManager::FindInstance();
    // Without its targets the frame is in the back buffer: no scene target to add from.
    if (!device || !manager || !HasTargets()) return;
    BindFullScreenTriangle(*device, *manager);
    m_SceneTarget->SetTexture(0);
    SetPixelShaderCached(m_CopyGlobalGlowPS.get());
    // Source and destination both count in full, so the glow adds to what the current target
    // already holds. These states are left on when the function ends.
    SetState(gfx::kRsAlphaBlendEnable, 1);
    SetState(gfx::kRsSrcBlend, gfx::kBlendOne);
    SetState(gfx::kRsDestBlend, gfx::kBlendOne);
    SetState(gfx::kRsAlphaTestEnable, 1);
    device->DrawPrimitive(gfx::kPtTriangleStrip, 0, 1);
}

void RenPipelineSM2::CopySceneToBackBuffer() {
    // With depth, blending and alpha test off, the triangle replaces every pixel, whatever states
    // the light passes left.
    SetState(gfx::kRsZEnable, 0);
    SetState(gfx::kRsZWriteEnable, 0);
    SetState(gfx::kRsAlphaBlendEnable, 0);
    SetState(gfx::kRsAlphaTestEnable, 0);
    gfx::Device* device = Device();
    PostProcessManager* manager = PostProcessManager::FindInstance();
    if (device && manager && m_SceneTarget) {
        BindFullScreenTriangle(*device, *manager);
        SetPixelShaderCached(nullptr);
        RenderDevice* renderDevice = RenderDevice::Existing();
        // Drawing has to leave the scene target before it is bound as a texture: a surface cannot
        // be sampled while it is being drawn into.
        if (renderDevice->GetSavedBackBuffer()) renderDevice->RestoreBackBuffer();
        m_SceneTarget->SetTexture(0);
        device->DrawPrimitive(gfx::kPtTriangleStrip, 0, 1);
    }
    // Depth comes back for the passes that follow; blending and alpha test stay off.
    SetState(gfx::kRsZEnable, 1);
    SetState(gfx::kRsZWriteEnable, 1);
}

void RenPipelineSM2::RenderGlowPass() {
    const int32_t glow = RenderSettings::Glow();
    // Setting 1 goes through the glow target and adds the scene target's share between begin and
    // finish; 2 adds onto the picture directly; other values draw no glow.
    if (glow == 1) {
        BeginGlowTarget();
        CompositeGlobalGlow();
        FinishGlowTarget();
    } else if (glow == 2) {
        AddGlowOntoPicture();
    }
}

// ---- The frame
// ----------------------------------------------------------------------------------------

void RenPipelineSM2::Render() {
    if (!HasTargets() && m_TargetsWanted) AcquireBothTargets();
    // Taken once for the whole frame, so the target set before the opaque pass and the copy after
    // the lights always go together.
    const bool intoSceneTarget = HasTargets();
    if (!intoSceneTarget) {
        ++m_FallbackFrames;
        if (!m_FallbackReported) {
            m_FallbackReported = true;
            std::fprintf(
                stderr,
                "Pipelines: \"SM2\" has no scene target; frames are drawn into the back buffer\n");
        }
        // Deactivate clears this wish; setting it here makes a pipeline that still renders without
        // targets ask again.
        m_TargetsWanted = true;
    }
    DrawFrame(intoSceneTarget);
}

void RenPipelineSM2::DrawFrame(bool intoSceneTarget) {
    Requests().particles = 0;
    EmptyQueues();
    BuildQueues(kNearOnlyDistances);
    ChooseShadowEffect();
    // The glow effect stays in its list whenever no debug view is drawn.
    ListGlowEffect(DebugMode() == 0);
    const bool distortion = UpdateDistortion(false);

    if (RenderDevice* device = RenderDevice::Existing()) device->RestoreBackBuffer();
    if (intoSceneTarget) m_SceneTarget->SetAsRenderTarget(0);
    ClearToClearColour();
    UploadFogConstants();
    SetBaseStates();

    const int debug = DebugMode();
    if (debug >= 1 && debug <= 6) RenderDebugViews();
    // View 1 is drawn together with the normal frame, views 2 to 6 stand alone, and 0 is the
    // normal frame only.
    if (debug == 0 || debug == 1) {
        RenderOpaqueBase();
        SortQueues(CameraPosition());
        RenderFrameLights();
        // Comes after the lights, whose shadow effects may have exchanged the targets, and before
        // the translucent passes, which draw onto the copied picture. Nothing drawn from here on
        // reaches the scene target through this copy, so the global glow sees opaque surfaces and
        // their light.
        if (intoSceneTarget) CopySceneToBackBuffer();
        EndLightPasses();

        RenderTranslucentPass(true);
        if (distortion) RenderDistortionPass();
        RenderAfterLightsPass();
        RenderParticlesAroundGlow([this] { RenderGlowPass(); });
        if (distortion) PostProcessManager::Instance().Apply(PostProcessManager::kDistortion);
    }
    EndFrame();
}
