#include "render/pipelines/frame/RenPipelineBackBuffer.h"

#include "platform/gfx/Gfx.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessGlow.h"
#include "render/post/PostProcessManager.h"
#include "render/post/PostProcessShadows.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"

RenPipelineBackBuffer::RenPipelineBackBuffer() = default;

RenPipelineBackBuffer::~RenPipelineBackBuffer() {
    Withdraw(m_DarkenShadows.get());
    Withdraw(m_SoftShadows.get());
}

PostProcessEffect* RenPipelineBackBuffer::GetDarkenShadows() const {
    return m_DarkenShadows.get();
}
PostProcessEffect* RenPipelineBackBuffer::GetSoftShadows() const {
    return m_SoftShadows.get();
}
PostProcessEffect* RenPipelineBackBuffer::GetGlowEffect() const {
    return m_GlowEffect.get();
}

void RenPipelineBackBuffer::UpdateShadowList() {
    if (!m_DarkenShadows) m_DarkenShadows = std::make_unique<PostProcessEffectDarkenShadows>();
    if (!m_SoftShadows) m_SoftShadows = std::make_unique<PostProcessEffectSoftShadows>();
    PostProcessManager& manager = PostProcessManager::Instance();
    PostProcessEffectList& list = manager.GetList(PostProcessManager::kShadows);
    const int32_t shadows = RenderSettings::Shadows();
    const bool soft = RenderSettings::SoftShadows() != 0;
    if (shadows == 0) {
        list.clear();
        m_LastShadows = -1;
        return;
    }
    if (shadows == m_LastShadows && soft == m_LastSoftShadows) return;
    list.clear();
    manager.AddEffect(
        soft ? static_cast<PostProcessEffect*>(m_SoftShadows.get()) : m_DarkenShadows.get(),
        PostProcessManager::kShadows);
    m_LastShadows = shadows;
    m_LastSoftShadows = soft;
}

void RenPipelineBackBuffer::DropShadowEffects() {
    if (PostProcessManager* manager = PostProcessManager::FindInstance())
        manager->GetList(PostProcessManager::kShadows).clear();
    Withdraw(m_DarkenShadows.get());
    Withdraw(m_SoftShadows.get());
    m_DarkenShadows.reset();
    m_SoftShadows.reset();
}

bool RenPipelineBackBuffer::FrameHasGlow() const {
    return RenderSettings::Glow() != 0 && (Requests().glow || AnyDrawnSceneHas(10));
}

void RenPipelineBackBuffer::RenderGlowItems() {
    const auto drawGlow = [this] {
        for (RenderScene* scene : m_Scenes) {
            if (scene->IsShadowOnly()) continue;
            CurrentScene = scene;
            scene->RenderGlow();
        }
    };
    if (RenderSettings::Glow() == 2) {
        SetState(gfx::kRsAlphaBlendEnable, 1);
        SetState(gfx::kRsSrcBlend, gfx::kBlendOne);
        SetState(gfx::kRsDestBlend, gfx::kBlendOne);
        drawGlow();
        SetState(gfx::kRsAlphaBlendEnable, 0);
        return;
    }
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
    drawGlow();
    if (m_GlowEffect) m_GlowEffect->ProcessGlowTarget();
    ParticleManager::s_GlowPass = true;
    RenderParticlesBackwards();
    ParticleManager::s_GlowPass = false;
    manager.EndGlow();
    manager.Apply(PostProcessManager::kGlow);
}

void RenPipelineBackBuffer::RenderAfterLightsPass() {
    SetState(gfx::kRsCullMode, gfx::kCullNone);
    SetState(gfx::kRsZWriteEnable, 0);
    ReleaseRenderGlobals();
    RenderScene* root = RenderScene::GetGlobal();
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
}

void RenPipelineBackBuffer::RenderTranslucentPass(bool rootFirst) {
    SetState(gfx::kRsZEnable, 1);
    SetState(gfx::kRsZFunc, gfx::kCmpLessEqual);
    SetState(gfx::kRsZWriteEnable, 0);
    SetState(gfx::kRsAlphaBlendEnable, 1);
    SetState(gfx::kRsCullMode, gfx::kCullNone);
    ReleaseRenderGlobals();
    RenderScene* root = rootFirst ? RenderScene::GetGlobal() : nullptr;
    if (root && InFrame(root)) {
        CurrentScene = root;
        root->RenderBase(true);
    }
    // By index, last added first: shadow-only scenes take part here.
    for (size_t i = m_Scenes.size(); i-- > 0;) {
        if (m_Scenes[i] == root) continue;
        CurrentScene = m_Scenes[i];
        m_Scenes[i]->RenderBase(true);
    }
    SetState(gfx::kRsCullMode, gfx::kCullCcw);
}

void RenPipelineBackBuffer::SetBaseStates() {
    SetState(gfx::kRsAlphaTestEnable, 0);
    SetState(gfx::kRsAlphaFunc, gfx::kCmpGreater);
    SetState(gfx::kRsAlphaRef, 0);
    SetState(gfx::kRsZFunc, gfx::kCmpLessEqual);
    SetState(gfx::kRsZEnable, 1);
    SetState(gfx::kRsZWriteEnable, 1);
    SetState(gfx::kRsCullMode, gfx::kCullCcw);
    SetState(gfx::kRsAlphaBlendEnable, 0);
}

void RenPipelineBackBuffer::ClearBackBuffer() {
    if (RenderDevice* device = RenderDevice::Existing()) device->RestoreBackBuffer();
    RenderManager* renderManager = RenderManager::FindInstance();
    const uint32_t colour = renderManager ? PackClearColour(renderManager->GetClearColour()) : 0;
    Clear(gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil, colour, 1.0f, 0);
}

bool RenPipelineBackBuffer::LightVisible(RenLight& light) {
    if (light.GetType() == RenLight::kPoint)
        return FrameFrustum.TestSphere(light.GetPosition(), light.GetRange());
    if (light.GetType() == RenLight::kSpot) {
        if (!light.AreBoundsValid()) light.BuildVolume();
        const RenBounds& bounds = light.GetBounds();
        return FrameFrustum.TestBox(bounds.minimum, bounds.maximum);
    }
    return true;
}
