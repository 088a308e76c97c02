// RenPipelineSM1Old: the frame pipeline of shader-model-1.1 hardware ("SM1"). It installs no
// shader implementations: every item is drawn by its shader's own programs through the scenes'
// light and layer passes. It draws into the back buffer, sorts its scenes itself, draws its
// lights in one loop with the world's main light first, and has no user clip planes and no
// vertex-light step. A point or spot light with shadow casters gets its ambient term everywhere
// (only when it is an ambient-directional light) and its direct term where the stencil count is
// 0; particles are drawn after the glow whatever "ParticleGlow" says.
#pragma once

#include <string>
#include <vector>

#include "render/pipelines/frame/RenPipelineBackBuffer.h"

class RenPipelineSM1Old : public RenPipelineBackBuffer {
public:
    RenPipelineSM1Old();
    ~RenPipelineSM1Old() override;

    void AddScene(RenderScene* scene) override;
    void Render() override;
    // Every implementation-based shader class draws with its own programs again.
    void Activate() override;
    // The glow effect leaves the glow list (other effects stay); the shadow and distortion
    // effects go.
    void Deactivate() override;
    void AcquireTargets() override { m_LastShadows = -1; }
    void ForgetLight(const RenLight* light) override;
    // Vertex and pixel shaders 1.1 at least.
    bool IsSupported() override;
    std::string GetName() const override { return "SM1"; }

    // The three dynamic-light queues of the frame, each scene's sweeps followed by a priority
    // sort; only when the world has a main light.
    void BuildLightQueues();
    // Pass 12 through the shaders' own drawing.
    void RenderSecondaryLightPass();

    // Whether the last frame began with the debug drawing, for tests.
    bool GetDebugDrawn() const { return m_DebugDrawn; }

private:
    void UpdateGlowList();
    // Debug views, and the frame without a main light: the scenes' debug drawing, then (unless
    // mode 1) the effect lists over it.
    void RenderDebugFrame(int debug);
    void RenderLightLoop();
    void RenderLitBlock(RenLight* light, bool useShadowEffect);
    void RenderShadowedLight(RenLight* light, bool useShadowEffect);

    bool m_DebugDrawn = false;
    // Directional lights other than the main light: marked like the queued ones, so that each is
    // looked at once, and unmarked with them at the end of the frame.
    std::vector<RenLight*> m_Passed;
};
