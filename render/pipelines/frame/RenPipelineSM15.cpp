/*
 * Draws a whole frame straight into the back buffer. AddScene collects scenes and their per-pixel
 * lights first; Render then settles the queues and effect lists, lays the opaque base, adds the
 * lights over it and runs the later passes. EndFrame empties what was collected, so scenes have to
 * be added again for each frame.
 */
#include "render/pipelines/frame/RenPipelineSM15.h"

#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessGlow.h"
#include "render/post/PostProcessManager.h"
#include "render/shaders/RenShaderImps.h"

RenPipelineSM15::RenPipelineSM15() = default;
RenPipelineSM15::~RenPipelineSM15() = default;

bool RenPipelineSM15::IsSupported() {
    return ShadersAtLeast(2, 0, 1, 4);
}

void RenPipelineSM15::Activate() {
    m_Imps.MakeOnce<RenShaderImpBumpSpecularSM15, RenShaderImpTexBlend2SM15,
                    RenShaderImpAnisotropicSM15, RenShaderImpOverlaySM15>();
    m_Imps.Install();
    m_LastShadows = -1;
}

void RenPipelineSM15::Deactivate() {
    EmptyList(PostProcessManager::kGlow);
    DropGlowEffect();
    DropShadowEffects();
    DropDistortEffect();
}

void RenPipelineSM15::AddScene(RenderScene* scene) {
    if (TakeScene(scene)) QueuePixelLights(scene);
}

void RenPipelineSM15::Render() {
    Requests().particles = 0;
    EmptyQueues();
    BuildQueues(kNearOnlyDistances);
    UpdateShadowList();
    m_FrameHasGlow = FrameHasGlow();
    ListGlowEffect(m_FrameHasGlow);
    const bool distortion = UpdateDistortion(false);

    ClearBackBuffer();
    UploadFogConstants();
    SetBaseStates();

    const int debug = DebugMode();
    if (debug >= 1 && debug <= 6) RenderDebugViews();
    // Debug 1 draws the debug views and the normal frame, 2 to 6 the views alone.
    if (debug == 0 || debug == 1) {
        RenderOpaqueBase();
        // Must precede RenderFrameLights: the main light's pass takes a limited number from queues
        // A and B, so their order decides which lights get in.
        SortQueues(CameraPosition());
        RenderFrameLights();
        EndLightPasses();

        RenderTranslucentPass(true);
        if (distortion) RenderDistortionPass();
        RenderAfterLightsPass();
        RenderParticlesAroundGlow([this] {
            if (m_FrameHasGlow) RenderGlowItems();
        });
        if (distortion) PostProcessManager::Instance().Apply(PostProcessManager::kDistortion);
    }
    EndFrame();
}
