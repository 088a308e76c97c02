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
#include "render/scene/DecalRenderer.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderImps.h"
#include "render/shaders/RenShaderPerLight.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"

namespace {

// The render-target manager's request for the two targets: permanent, back-buffer size, the
// 64-bit float format.
constexpr uint32_t kBackBufferSize = 8;
constexpr uint32_t kFloatFormat = 5;

gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

RenLight* MainLight() {
    RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    return atmosphere ? atmosphere->m_MainLight : nullptr;
}

bool AtLeast(uint32_t version, uint32_t major, uint32_t minor) {
    // Only the major and minor bytes count: the capability record's high word marks the stage.
    return version != 0 && (version & 0xFFFFu) >= ((major << 8) | minor);
}

template <class Shader>
void Uninstall(RenShaderImp* imp) {
    if (imp && Shader::GetClassImp() == imp) Shader::SetImp(nullptr);
}

}  // namespace

RenPipelineSM2::RenPipelineSM2() = default;

RenPipelineSM2::~RenPipelineSM2() {
    Withdraw(m_DarkenShadows.get());
    Withdraw(m_SoftShadows.get());
    // Shader classes keep no implementation that goes with the pipeline.
    Uninstall<RenShaderBumpSpecular>(m_BumpSpecularImp.get());
    Uninstall<RenShaderBumpTexBlend2>(m_TexBlend2Imp.get());
    Uninstall<RenShaderBumpAnisotropic>(m_AnisotropicImp.get());
    Uninstall<RenShaderOverlay>(m_OverlayImp.get());
}

bool RenPipelineSM2::IsSupported() {
    RenderDevice* device = RenderDevice::Existing();
    if (!device) return false;
    const gfx::Caps caps = device->GetCaps();
    if (!AtLeast(caps.vertexShaderVersion, 2, 0) || !AtLeast(caps.pixelShaderVersion, 2, 0))
        return false;
    if (RenderSettings::DisableSM2() != 0) return false;
    if (device->IsFSAAActive()) return false;
    gfx::System* system = device->GetD3D();
    if (!system) return false;
    return !gfx::Failed(system->CheckDeviceFormat(
        0, gfx::kDevTypeHal, device->GetCurrentMode().format, gfx::kUsageRenderTarget,
        gfx::kRTypeTexture, gfx::kFmtA16B16G16R16F));
}

// ---- Activation and targets ---------------------------------------------------------------------

void RenPipelineSM2::Activate() {
    if (!m_BumpSpecularImp) {
        m_BumpSpecularImp = std::make_unique<RenShaderImpBumpSpecularSM2>();
        m_TexBlend2Imp = std::make_unique<RenShaderImpTexBlend2SM2>();
        m_AnisotropicImp = std::make_unique<RenShaderImpAnisotropicSM2>();
        m_OverlayImp = std::make_unique<RenShaderImpOverlaySM2>();
        m_CopyGlobalGlowPS =
            std::make_unique<RenPixelShader>(kCopyGlobalGlowProgram, "MainPS", "ps_2_0");
    }
    RenShaderBumpSpecular::SetImp(m_BumpSpecularImp.get());
    RenShaderBumpTexBlend2::SetImp(m_TexBlend2Imp.get());
    RenShaderBumpAnisotropic::SetImp(m_AnisotropicImp.get());
    RenShaderOverlay::SetImp(m_OverlayImp.get());
    m_LastShadows = -1;
    AcquireBothTargets();
}

void RenPipelineSM2::Deactivate() {
    PostProcessManager* manager = PostProcessManager::FindInstance();
    if (manager) manager->GetList(PostProcessManager::kGlow).clear();
    Withdraw(m_GlowEffect.get());
    m_GlowEffect.reset();
    if (manager) manager->GetList(PostProcessManager::kShadows).clear();
    Withdraw(m_DarkenShadows.get());
    Withdraw(m_SoftShadows.get());
    m_ShadowEffect = nullptr;
    m_DarkenShadows.reset();
    m_SoftShadows.reset();
    if (manager) manager->GetList(PostProcessManager::kDistortion).clear();
    Withdraw(m_DistortEffect.get());
    m_DistortEffect.reset();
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
    if (m_SceneTarget) m_SceneTarget->Release();
    m_SceneTarget = targets ? targets->AcquireTarget(kBackBufferSize, kFloatFormat) : nullptr;
    if (m_ScratchTarget) m_ScratchTarget->Release();
    m_ScratchTarget = targets ? targets->AcquireTarget(kBackBufferSize, kFloatFormat) : nullptr;
    m_TargetsWanted = !HasTargets();
    return !m_TargetsWanted;
}

void RenPipelineSM2::SwapTargets() {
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
    if (!m_DarkenShadows) m_DarkenShadows = std::make_unique<PostProcessEffectDarkenShadowsSM2>();
    if (!m_SoftShadows) m_SoftShadows = std::make_unique<PostProcessEffectSoftShadowsSM2>();
    PostProcessEffectList& list =
        PostProcessManager::Instance().GetList(PostProcessManager::kShadows);
    const int32_t shadows = RenderSettings::Shadows();
    const bool soft = RenderSettings::SoftShadows() != 0;
    if (shadows == 0) {
        list.clear();
        m_LastShadows = -1;
        return;
    }
    if (shadows == m_LastShadows && soft == m_LastSoftShadows) return;
    list.clear();
    m_ShadowEffect =
        soft ? static_cast<PostProcessEffect*>(m_SoftShadows.get()) : m_DarkenShadows.get();
    m_LastShadows = shadows;
    m_LastSoftShadows = soft;
}

void RenPipelineSM2::UpdateGlow() {
    PostProcessEffectList& list = PostProcessManager::Instance().GetList(PostProcessManager::kGlow);
    if (DebugMode() == 0) {
        if (!m_GlowEffect) m_GlowEffect = std::make_unique<PostProcessEffectAlphaGlow>();
        if (list.empty()) list.push_back(m_GlowEffect.get());
    } else {
        list.clear();
    }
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
}  // namespace

void RenPipelineSM2::CompositeGlobalGlow() {
    gfx::Device* device = Device();
    PostProcessManager* manager = PostProcessManager::FindInstance();
    // Without its targets the frame is in the back buffer: no scene target to add from.
    if (!device || !manager || !HasTargets()) return;
    UnbindPrograms(*device);
    PostProcessVertexDecl().Set();
    if (RenVertexBuffer* triangle = manager->GetVertexBuffer()) triangle->Set(0);
    m_SceneTarget->SetTexture(0);
    SetPixelShaderCached(m_CopyGlobalGlowPS.get());
    SetState(gfx::kRsAlphaBlendEnable, 1);
    SetState(gfx::kRsSrcBlend, gfx::kBlendOne);
    SetState(gfx::kRsDestBlend, gfx::kBlendOne);
    SetState(gfx::kRsAlphaTestEnable, 1);
    device->DrawPrimitive(gfx::kPtTriangleStrip, 0, 1);
}

void RenPipelineSM2::CopySceneToBackBuffer() {
    SetState(gfx::kRsZEnable, 0);
    SetState(gfx::kRsZWriteEnable, 0);
    SetState(gfx::kRsAlphaBlendEnable, 0);
    SetState(gfx::kRsAlphaTestEnable, 0);
    gfx::Device* device = Device();
    PostProcessManager* manager = PostProcessManager::FindInstance();
    if (device && manager && m_SceneTarget) {
        UnbindPrograms(*device);
        PostProcessVertexDecl().Set();
        if (RenVertexBuffer* triangle = manager->GetVertexBuffer()) triangle->Set(0);
        SetPixelShaderCached(nullptr);
        RenderDevice* renderDevice = RenderDevice::Existing();
        if (renderDevice->GetSavedBackBuffer()) renderDevice->RestoreBackBuffer();
        m_SceneTarget->SetTexture(0);
        device->DrawPrimitive(gfx::kPtTriangleStrip, 0, 1);
    }
    SetState(gfx::kRsZEnable, 1);
    SetState(gfx::kRsZWriteEnable, 1);
}

void RenPipelineSM2::RenderGlowPass() {
    const int32_t glow = RenderSettings::Glow();
    if (glow == 1) {
        SetState(gfx::kRsZEnable, 1);
        SetState(gfx::kRsZFunc, gfx::kCmpLessEqual);
        SetState(gfx::kRsZWriteEnable, 1);
        SetState(gfx::kRsAlphaBlendEnable, 0);
        SetState(gfx::kRsAlphaTestEnable, 0);
        SetState(gfx::kRsStencilEnable, 1);
        SetState(gfx::kRsStencilFunc, gfx::kCmpAlways);
        SetState(gfx::kRsStencilPass, gfx::kStencilOpIncr);
        SetState(gfx::kRsStencilZFail, gfx::kStencilOpKeep);
        PostProcessManager& manager = PostProcessManager::Instance();
        manager.BeginGlow();
        Clear(gfx::kClearTarget | gfx::kClearStencil, 0x00000000u, 1.0f, 0);
        for (RenderScene* scene : m_Scenes) {
            if (scene->IsShadowOnly()) continue;
            CurrentScene = scene;
            scene->RenderGlow();
        }
        CompositeGlobalGlow();
        if (m_GlowEffect) m_GlowEffect->ProcessGlowTarget();
        ParticleManager::s_GlowPass = true;
        RenderParticlesBackwards();
        ParticleManager::s_GlowPass = false;
        manager.EndGlow();
        manager.Apply(PostProcessManager::kGlow);
    } else if (glow == 2) {
        SetState(gfx::kRsAlphaBlendEnable, 1);
        SetState(gfx::kRsSrcBlend, gfx::kBlendOne);
        SetState(gfx::kRsDestBlend, gfx::kBlendOne);
        for (RenderScene* scene : m_Scenes) {
            if (scene->IsShadowOnly()) continue;
            CurrentScene = scene;
            scene->RenderGlow();
        }
        SetState(gfx::kRsAlphaBlendEnable, 0);
    }
}

// ---- The frame
// ----------------------------------------------------------------------------------------

void RenPipelineSM2::Render() {
    if (!HasTargets() && m_TargetsWanted) AcquireBothTargets();
    const bool intoSceneTarget = HasTargets();
    if (!intoSceneTarget) {
        ++m_FallbackFrames;
        if (!m_FallbackReported) {
            m_FallbackReported = true;
            std::fprintf(
                stderr,
                "Pipelines: \"SM2\" has no scene target; frames are drawn into the back buffer\n");
        }
        m_TargetsWanted = true;
    }
    DrawFrame(intoSceneTarget);
}

void RenPipelineSM2::DrawFrame(bool intoSceneTarget) {
    Requests().particles = 0;
    EmptyQueues();
    BuildQueues(kNearOnlyDistances);
    ChooseShadowEffect();
    UpdateGlow();
    const bool distortion = UpdateDistortion(false);

    RenderDevice* device = RenderDevice::Existing();
    if (device) device->RestoreBackBuffer();
    if (intoSceneTarget) m_SceneTarget->SetAsRenderTarget(0);
    RenderManager* renderManager = RenderManager::FindInstance();
    const uint32_t clearColour =
        renderManager ? PackClearColour(renderManager->GetClearColour()) : 0;
    Clear(gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil, clearColour, 1.0f, 0);
    if (RenAtmosphere* atmosphere = RenAtmosphere::Existing()) atmosphere->SetFogConstants();

    SetState(gfx::kRsAlphaTestEnable, 0);
    SetState(gfx::kRsAlphaFunc, gfx::kCmpGreater);
    SetState(gfx::kRsAlphaRef, 0);
    SetState(gfx::kRsZFunc, gfx::kCmpLessEqual);
    SetState(gfx::kRsZEnable, 1);
    SetState(gfx::kRsZWriteEnable, 1);
    SetState(gfx::kRsCullMode, gfx::kCullCcw);
    SetState(gfx::kRsAlphaBlendEnable, 0);

    const int debug = DebugMode();
    if (debug >= 1 && debug <= 6) {
        ReleaseRenderGlobals();
        for (RenderScene* scene : m_Scenes) {
            if (scene->IsShadowOnly()) continue;
            CurrentScene = scene;
            scene->RenderDebug();
        }
    }
    if (debug == 0 || debug == 1) {
        ReleaseRenderGlobals();
        for (RenderScene* scene : m_Scenes) {
            if (scene->IsShadowOnly()) continue;
            CurrentScene = scene;
            scene->RenderBase(false);
        }
        DecalRenderer::ResetFrameCounters();
        SetState(gfx::kRsAlphaTestEnable, 0);
        SortQueues(CameraPosition());

        RenderLight(MainLight());
        RenAtmosphere* atmosphere = RenAtmosphere::Existing();
        if (atmosphere && atmosphere->m_SecondLight && atmosphere->m_SecondLight->IsEnabled())
            RenderLight(atmosphere->m_SecondLight);
        // By index: a light destroyed by a pass leaves the list (ForgetLight).
        for (size_t i = 0; i < m_Lights.size(); ++i) RenderLight(m_Lights[i]);

        if (intoSceneTarget) CopySceneToBackBuffer();
        RenderVertexLights();
        for (RenLight* light : m_QueueA)
            light->SetQueuedBits(static_cast<uint8_t>(light->GetQueuedBits() & ~kQueueABit));
        m_QueueA.clear();

        // Translucent: the root first, then the others from the last added.
        SetState(gfx::kRsZEnable, 1);
        SetState(gfx::kRsZFunc, gfx::kCmpLessEqual);
        SetState(gfx::kRsZWriteEnable, 0);
        SetState(gfx::kRsAlphaBlendEnable, 1);
        SetState(gfx::kRsCullMode, gfx::kCullNone);
        ReleaseRenderGlobals();
        RenderScene* root = RenderScene::GetGlobal();
        if (root && InFrame(root)) {
            CurrentScene = root;
            root->RenderBase(true);
        }
        for (size_t i = m_Scenes.size(); i-- > 0;) {
            if (m_Scenes[i] == root) continue;
            CurrentScene = m_Scenes[i];
            m_Scenes[i]->RenderBase(true);
        }
        SetState(gfx::kRsCullMode, gfx::kCullCcw);

        if (distortion) RenderDistortionPass();

        SetState(gfx::kRsCullMode, gfx::kCullNone);
        SetState(gfx::kRsZWriteEnable, 0);
        ReleaseRenderGlobals();
        if (root && InFrame(root) && !root->IsShadowOnly()) {
            CurrentScene = root;
            root->RenderAfterLights();
        }
        for (RenderScene* scene : m_Scenes) {
            if (scene == root || scene->IsShadowOnly()) continue;
            CurrentScene = scene;
            scene->RenderAfterLights();
        }
        SetState(gfx::kRsZWriteEnable, 1);
        SetState(gfx::kRsCullMode, gfx::kCullCcw);

        const int32_t particleGlow = RenderSettings::ParticleGlow();
        if (particleGlow == 1) RenderParticlesBackwards();
        ReleaseRenderGlobals();
        RenderGlowPass();
        if (particleGlow == 0) RenderParticlesBackwards();
        if (distortion) PostProcessManager::Instance().Apply(PostProcessManager::kDistortion);
    }
    EndFrame();
}
