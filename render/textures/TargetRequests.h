// The render-target requests of the renderer's off-screen passes, registered with the manager at
// start-up: what the glow, distortion, hit and soft-shadow effects, the post-process manager and
// the shader-model-2 pipeline will acquire. Each owner reaches its list here by name.
#pragma once

#include "render/textures/RenRTManager.h"

// True while "ShaderQuality" is 3: the targets only the shader-model-2 pipeline needs.
class RTConditional : public RenRTManager::Conditional {
public:
    bool IsTrue() const override;
};

extern const RTConditional SoftShadowTargetCondition;
extern const RTConditional PipelineTargetCondition;

namespace TargetRequests {
extern RenRTRequest AlphaGlow;          // a half-size chain, a quarter-size target, a full-size temporary
extern RenRTRequest Distort;            // one full-size target
extern RenRTRequest Hit;                // one full-size temporary
extern RenRTRequest SoftShadows;        // one full-size target
extern RenRTRequest SoftShadowsBlur;    // full-size and two half-size temporaries
extern RenRTRequest SoftShadowsSM2;     // the same, under the shader-model-2 condition
extern RenRTRequest PostProcessManager; // two full-size targets
extern RenRTRequest PipelineSM2;        // two full-size floating-point targets, under its condition
}  // namespace TargetRequests
