#include "render/pipelines/frame/RenPipelineSM15.h"

#include "platform/gfx/Gfx.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessGlow.h"
#include "render/post/PostProcessManager.h"
#include "render/scene/DecalRenderer.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderImps.h"
#include "render/shaders/RenShaderPerLight.h"

namespace {

bool AtLeast(uint32_t version, uint32_t major, uint32_t minor) {
    // Only the major and minor bytes count: the capability record's high word marks the stage.
    return version != 0 && (version & 0xFFFFu) >= ((major << 8) | minor);
}

template <class Shader>
void Uninstall(RenShaderImp* imp) {
    if (imp && Shader::GetClassImp() == imp) Shader::SetImp(nullptr);
}

}  // namespace

RenPipelineSM15::RenPipelineSM15() = default;

RenPipelineSM15::~RenPipelineSM15() {
    // Shader classes keep no implementation that goes with the pipeline.
    Uninstall<RenShaderBumpSpecular>(m_BumpSpecularImp.get());
    Uninstall<RenShaderBumpTexBlend2>(m_TexBlend2Imp.get());
    Uninstall<RenShaderBumpAnisotropic>(m_AnisotropicImp.get());
    Uninstall<RenShaderOverlay>(m_OverlayImp.get());
}

bool RenPipelineSM15::IsSupported() {
    RenderDevice* device = RenderDevice::Existing();
    if (!device) return false;
    const gfx::Caps caps = device->GetCaps();
    return AtLeast(caps.vertexShaderVersion, 2, 0) && AtLeast(caps.pixelShaderVersion, 1, 4);
}

void RenPipelineSM15::Activate() {
    if (!m_BumpSpecularImp) {
        m_BumpSpecularImp = std::make_unique<RenShaderImpBumpSpecularSM15>();
        m_TexBlend2Imp = std::make_unique<RenShaderImpTexBlend2SM15>();
        m_AnisotropicImp = std::make_unique<RenShaderImpAnisotropicSM15>();
        m_OverlayImp = std::make_unique<RenShaderImpOverlaySM15>();
    }
    RenShaderBumpSpecular::SetImp(m_BumpSpecularImp.get());
    RenShaderBumpTexBlend2::SetImp(m_TexBlend2Imp.get());
    RenShaderBumpAnisotropic::SetImp(m_AnisotropicImp.get());
    RenShaderOverlay::SetImp(m_OverlayImp.get());
    m_LastShadows = -1;
}

void RenPipelineSM15::Deactivate() {
    PostProcessManager* manager = PostProcessManager::FindInstance();
    if (manager) manager->GetList(PostProcessManager::kGlow).clear();
    Withdraw(m_GlowEffect.get());
    m_GlowEffect.reset();
    DropShadowEffects();
    if (manager) manager->GetList(PostProcessManager::kDistortion).clear();
    Withdraw(m_DistortEffect.get());
    m_DistortEffect.reset();
}

void RenPipelineSM15::AddScene(RenderScene* scene) {
    if (TakeScene(scene)) QueuePixelLights(scene);
}

void RenPipelineSM15::UpdateGlowList() {
    PostProcessEffectList& list = PostProcessManager::Instance().GetList(PostProcessManager::kGlow);
    m_FrameHasGlow = DebugMode() == 0 && FrameHasGlow();
    if (m_FrameHasGlow) {
        if (!m_GlowEffect) m_GlowEffect = std::make_unique<PostProcessEffectAlphaGlow>();
        if (list.empty()) list.push_back(m_GlowEffect.get());
    } else {
        list.clear();
    }
}

void RenPipelineSM15::Render() {
    Requests().particles = 0;
    EmptyQueues();
    BuildQueues(kNearOnlyDistances);
    UpdateShadowList();
    UpdateGlowList();
    const bool distortion = UpdateDistortion(false);

    ClearBackBuffer();
    if (RenAtmosphere* atmosphere = RenAtmosphere::Existing()) atmosphere->SetFogConstants();
    SetBaseStates();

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

        RenAtmosphere* atmosphere = RenAtmosphere::Existing();
        RenderLight(atmosphere ? atmosphere->m_MainLight : nullptr);
        if (atmosphere && atmosphere->m_SecondLight && atmosphere->m_SecondLight->IsEnabled())
            RenderLight(atmosphere->m_SecondLight);
        // By index: a light destroyed by a pass leaves the list.
        for (size_t i = 0; i < m_Lights.size(); ++i) RenderLight(m_Lights[i]);

        RenderVertexLights();
        for (RenLight* light : m_QueueA)
            light->SetQueuedBits(static_cast<uint8_t>(light->GetQueuedBits() & ~kQueueABit));
        m_QueueA.clear();

        RenderTranslucentPass(true);
        if (distortion) RenderDistortionPass();
        RenderAfterLightsPass();

        const int32_t particleGlow = RenderSettings::ParticleGlow();
        if (particleGlow == 1) RenderParticlesBackwards();
        ReleaseRenderGlobals();
        if (m_FrameHasGlow) RenderGlowItems();
        if (particleGlow == 0) RenderParticlesBackwards();
        if (distortion) PostProcessManager::Instance().Apply(PostProcessManager::kDistortion);
    }
    EndFrame();
}
