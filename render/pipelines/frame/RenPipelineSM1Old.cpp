/*
 * Lights the back buffer one light at a time. AddScene splits a scene's enabled lights into those
 * to draw and those only marked; Render lays the opaque base, and RenderLightLoop then gives each
 * visible light a lit block, a shadowed step, or both. These steps pass the light, the scene and
 * the terms to draw through shared state (CurrentLight, CurrentScene, LightPassTerms), which has
 * to be set before a scene draws. Marks live on the lights themselves, so they have to be cleared
 * once the frame is over.
 */
#include "render/pipelines/frame/RenPipelineSM1Old.h"

#include <algorithm>

#include "platform/gfx/Gfx.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/pipelines/frame/ShaderImpSet.h"
#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessGlow.h"
#include "render/post/PostProcessManager.h"
#include "render/scene/DecalRenderer.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShader.h"

RenPipelineSM1Old::RenPipelineSM1Old() = default;
RenPipelineSM1Old::~RenPipelineSM1Old() {
    // The lists do not own the lights. A light marked by AddScene with no Render after it would
    // otherwise keep its bit and be skipped as already queued.
    for (RenLight* light : m_Passed) light->SetQueuedBits(0);
}

bool RenPipelineSM1Old::IsSupported() {
    return ShadersAtLeast(1, 1, 1, 1);
}

void RenPipelineSM1Old::Activate() {
    ShaderImpSet::InstallNone();
    m_LastShadows = -1;
}

void RenPipelineSM1Old::Deactivate() {
    DropGlowEffect();
    DropShadowEffects();
    DropDistortEffect();
}

void RenPipelineSM1Old::AddScene(RenderScene* scene) {
    if (!TakeScene(scene)) return;
    RenLight* main = MainLight();
    for (RenLight* light : scene->GetPixelLights()) {
        if ((light->GetQueuedBits() & kOwnListBit) || !light->IsEnabled()) continue;
        if (light == main) {
            // At the front because a directional main light overwrites the base instead of
            // blending; the contribution of a light drawn before it would be lost.
            QueueOwn(light, true);
        } else if (light->GetType() != RenLight::kDirectional) {
            QueueOwn(light);
        } else {
            // Another directional light: marked, so that it is looked at once, and never drawn.
            light->SetQueuedBits(static_cast<uint8_t>(light->GetQueuedBits() | kOwnListBit));
            m_Passed.push_back(light);
        }
    }
}

// Without a main light the queues are left as they are; with the setting at 0 they are emptied and
// stay so. Otherwise the setting picks the near-only limit: 3 gives 80, and 9 is clamped to 4 and
// gives 200. The queues have to be sorted before the lit blocks, since SetupSceneLight takes only
// the first few lights of A and B.
void RenPipelineSM1Old::BuildLightQueues() {
    if (!MainLight()) return;
    EmptyQueues();
    const int32_t setting = RenderSettings::GraphicsDynamicLights();
    if (setting == 0) return;
    const float limit = NearOnlyDistance(setting, kNearOnlyDistancesSM1);
    const RenderScene* root = RenderScene::GetGlobal();
    const Vec3 eye = CameraPosition();
    for (RenderScene* scene : m_Scenes) {
        if (scene == root) continue;
        SweepScene(scene, limit);
        SortQueues(eye);
    }
}

// Walks the frame-wide item set over every scene of the frame, not just the scenes of the current
// light, so it runs once per light and outside the per-scene loops.
void RenPipelineSM1Old::RenderSecondaryLightPass() {
    if (!CurrentLight || CurrentLight->GetSecondaryMode() == 0) return;
    CurrentPassId = RenderScene::kGlobalPass;
    RenItemModels* models = RenItemModels::Get();
    std::vector<RenSceneInstance*> instances;
    if (models) {
        for (const RenModelComponentRef* item : GlobalPassSet) {
            if (!item->component || !item->shader) continue;
            for (RenderScene* scene : m_Scenes) {
                models->GetVisibleInstances(*item->component, scene, instances);
                for (RenSceneInstance* instance : instances) {
                    CurrentScene = scene;
                    item->shader->RenderLit(item->component, instance);
                }
            }
        }
    }
    ReleaseRenderGlobals();
}

void RenPipelineSM1Old::UpdateGlowList() {
    m_FrameHasGlow = FrameHasGlow();
    if (!m_GlowEffect) m_GlowEffect = std::make_unique<PostProcessEffectAlphaGlow>();
    PostProcessEffectList& list = PostProcessManager::Instance().GetList(PostProcessManager::kGlow);
    if (m_FrameHasGlow) {
        // An effect already in the list keeps its place, and this one is then not added.
        if (list.empty()) list.push_back(m_GlowEffect.get());
    } else {
        // Only this pipeline's effect leaves: others in the list are not its to take.
        list.remove(m_GlowEffect.get());
    }
}

void RenPipelineSM1Old::RenderDebugFrame(int debug) {
    RenderDebugViews();
    // Makes RenderLitBlock add directional light too, since overwriting would wipe out the debug
    // drawing.
    m_DebugDrawn = true;
    // In mode 1 the normal frame follows and applies its own effects.
    if (debug == 1) return;
    PostProcessManager& manager = PostProcessManager::Instance();
    if (RenderSettings::Shadows() != 0) manager.Apply(PostProcessManager::kShadows);
    if (m_FrameHasGlow) manager.Apply(PostProcessManager::kGlow);
    // The offsets are cleared only in their own target, never over the frame.
    if (manager.GetDistortionTarget()) {
        manager.BeginDistortion();
        Clear(gfx::kClearTarget, kNoDistortion, 1.0f, 0);
        manager.EndDistortion();
    }
    manager.Apply(PostProcessManager::kDistortion);
}

void RenPipelineSM1Old::RenderLitBlock(RenLight* light, bool useShadowEffect) {
    const bool main = light == MainLight();
    const bool directional = light->GetType() == RenLight::kDirectional;
    const bool overwrite = !m_DebugDrawn && directional;
    SetLightPassBlend(overwrite);
    ReleaseRenderGlobals();
    ForDrawnScenes(light, [&](RenderScene* scene) {
        CurrentScene = scene;
        // Suspends the queue A lights this pass folds in, scene by scene; the restore after the
        // draw has to stay paired with it, or the scene would go on without those vertex lights.
        if (main) SetupSceneLight(scene, true, true, true);
        scene->RenderLightPasses();
        if (main) scene->RestoreSuspendedLights();
    });
    RenderSecondaryLightPass();
    // Back to adding without depth writes, so that the decals that follow do not replace the lit
    // colour just written.
    if (overwrite) {
        SetState(gfx::kRsAlphaBlendEnable, 1);
        SetState(gfx::kRsZWriteEnable, 0);
    }
    RenderLightDecals(light, useShadowEffect);

    BeginLayerStates(main);
    ReleaseRenderGlobals();
    ForDrawnScenes(light, [](RenderScene* scene) {
        CurrentScene = scene;
        scene->RenderLayers();
    });
    EndLayerStates();
}

// Counts the shadow volumes in the stencil, then either lets the shadow list darken a picture that
// is already fully lit, or adds the direct term where the count is 0. Colour writes, off during
// the count, have to return before anything visible is drawn.
void RenPipelineSM1Old::RenderShadowedLight(RenLight* light, bool useShadowEffect) {
    BeginShadowCount();
    RenderShadowVolumes(light, false);
    if (CanMaskColour()) SetState(gfx::kRsColorWriteEnable, 15);
    SetState(gfx::kRsZFunc, gfx::kCmpLessEqual);
    RenderShadowAtlas(light);
    if (useShadowEffect) {
        PostProcessManager::Instance().Apply(PostProcessManager::kShadows);
    } else {
        // The direct term only where no volume counted: the unshadowed pixels.
        SetMaskedLightStates();
        LightPassTerms = 1;
        ReleaseRenderGlobals();
        ForDrawnScenes(light, [](RenderScene* scene) {
            CurrentScene = scene;
            scene->RenderLightPasses();
        });
        RenderSecondaryLightPass();
        DecalRenderer::RenderAll();
    }
    // Left on, the stencil test would mask the next light with this light's shadows.
    SetState(gfx::kRsStencilEnable, 0);
    SetState(gfx::kRsZEnable, 1);
}

void RenPipelineSM1Old::RenderLightLoop() {
    const int32_t shadows = RenderSettings::Shadows();
    RenderManager* renderManager = RenderManager::FindInstance();
    // By index: a light destroyed by a pass leaves the list.
    for (size_t i = 0; i < m_Lights.size(); ++i) {
        RenLight* light = m_Lights[i];
        if (!light->IsEnabled() || !LightVisible(*light)) continue;
        CurrentLight = light;
        const bool directional = light->GetType() == RenLight::kDirectional;
        const bool useShadowEffect = shadows != 0 && directional;
        LightPassTerms = 2;
        const bool castsShadow = light->CastsShadows() && shadows != 0 && !light->IsBlack();
        bool hasCasters = false;
        if (!ScanLightScenes(light, castsShadow, hasCasters)) continue;
        ReleaseRenderGlobals();
        // With casters, the stencil-masked pass adds the direct term: the lit block before it
        // draws the ambient term alone, and only for a light that has one.
        if (hasCasters && !useShadowEffect) LightPassTerms = 0;
        // With shadows on, a point light with casters has terms 0 here: the lit block runs only if
        // it has an ambient term, and the masked step then adds the direct one with terms 1. A
        // directional light keeps 2, is drawn in full and darkened afterwards by the shadow
        // effect. A light without casters also keeps 2 and needs no second step.
        if (light->IsAmbientDirectional() || LightPassTerms == 2)
            RenderLitBlock(light, useShadowEffect);
        if (hasCasters) RenderShadowedLight(light, useShadowEffect);
        if (renderManager) ++renderManager->GetStatistics().perPixelLights;
    }
}

void RenPipelineSM1Old::Render() {
    m_DebugDrawn = false;
    UpdateShadowList();
    UpdateGlowList();
    const bool distortion = UpdateDistortion(true);
    ClearBackBuffer();
    UploadFogConstants();
    // Nearest first; the order of equal keys does not matter here.
    std::sort(m_Scenes.begin(), m_Scenes.end(), [](const RenderScene* a, const RenderScene* b) {
        return a->GetSortKey() < b->GetSortKey();
    });
    SetBaseStates();

    const int debug = DebugMode();
    // Without a main light the debug views are drawn even in mode 0, and the normal frame still
    // follows.
    if ((debug >= 1 && debug <= 6) || !MainLight()) RenderDebugFrame(debug);
    if (debug == 0 || debug == 1) {
        BuildLightQueues();
        RenderOpaqueBase();
        RenderLightLoop();

        RenderTranslucentPass(false);
        if (distortion) RenderDistortionPass();
        RenderAfterLightsPass();
        if (m_FrameHasGlow) {
            ReleaseRenderGlobals();
            RenderGlowItems();
        }
        if (gfx::Device* device = Device()) device->SetTexture(1, nullptr);
        RenderParticlesBackwards();
        if (distortion) PostProcessManager::Instance().Apply(PostProcessManager::kDistortion);
    }
    // These lights are in neither the own list nor a queue, so their bits are cleared here;
    // otherwise AddScene would pass over them in the next frame.
    for (RenLight* light : m_Passed) light->SetQueuedBits(0);
    m_Passed.clear();
    EndFrame();
}

void RenPipelineSM1Old::ForgetLight(const RenLight* light) {
    RenPipelineBackBuffer::ForgetLight(light);
    // Render and the destructor write to every light in this list, so a light that is going away
    // must not stay in it.
    m_Passed.erase(std::remove(m_Passed.begin(), m_Passed.end(), light), m_Passed.end());
}
