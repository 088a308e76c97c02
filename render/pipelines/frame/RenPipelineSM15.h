// RenPipelineSM15: the frame pipeline of hardware with vertex shaders 2.0 and pixel shaders 1.4
// ("SM1.5"). It draws the frame the way the shader-model-2 pipeline does, with the same
// dynamic-light queues and light passes through the SM15 shader implementations, but straight
// into the back buffer: no floating-point scene target, shadows darkened through the shadow list,
// and the glow pass only in frames that want glow.
#pragma once

#include <string>

#include "render/pipelines/frame/RenPipelineBackBuffer.h"
#include "render/pipelines/frame/ShaderImpSet.h"

class RenPipelineSM15 : public RenPipelineBackBuffer {
public:
    RenPipelineSM15();
    ~RenPipelineSM15() override;

    void AddScene(RenderScene* scene) override;
    void Render() override;
    // Makes the SM15 implementations once and installs them in their shader classes.
    void Activate() override;
    // Withdraws and deletes the glow, shadow and distortion effects; the implementations stay.
    void Deactivate() override;
    // The shadow effect is put back into the shadow list at the next frame.
    void AcquireTargets() override { m_LastShadows = -1; }
    // Vertex shaders 2.0 and pixel shaders 1.4 at least.
    bool IsSupported() override;
    std::string GetName() const override { return "SM1.5"; }

private:
    ShaderImpSet m_Imps;
};
