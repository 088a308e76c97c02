// RenPipelineBackBuffer: what the two pipelines that draw straight into the back buffer share
// (shader model 1.5 and shader model 1). They darken shadows through the post-process shadow
// list rather than with an effect of their own, keep the glow effect in the glow list only in
// frames that want glow, and draw the glow items either additively onto the picture ("Glow" 2)
// or into the glow target, whose blur the glow list then adds.
#pragma once

#include <cstdint>
#include <memory>

#include "render/pipelines/frame/RenPipelineLights.h"

class PostProcessEffectDarkenShadows;
class PostProcessEffectSoftShadows;

class RenPipelineBackBuffer : public RenPipelineLights {
public:
    ~RenPipelineBackBuffer() override;

    // ---- For tests
    int32_t GetLastShadows() const { return m_LastShadows; }
    PostProcessEffect* GetDarkenShadows() const;
    PostProcessEffect* GetSoftShadows() const;
    PostProcessEffect* GetGlowEffect() const;
    // Whether the last frame wanted glow.
    bool GetFrameHadGlow() const { return m_FrameHasGlow; }

protected:
    RenPipelineBackBuffer();

    // "Shadows" 0 empties the shadow list; a changed "Shadows" or "SoftShadows" puts the chosen
    // effect (soft or darkening) alone into it. The list, not the pipeline, applies it.
    void UpdateShadowList();
    // The effects leave every list and go; the next frame makes them again.
    void DropShadowEffects();
    // No debug view, "Glow" not 0, and a particle system asked for glow or some drawn scene has
    // glow items.
    bool FrameHasGlow() const;
    // Glow items of every drawn scene: "Glow" 2 adds them onto the back buffer; any other value
    // draws them into the glow target, blurs it and applies the glow list.
    void RenderGlowItems();
    // Clears the back buffer (made render target 0), its depth and stencil.
    static void ClearBackBuffer();

    bool m_FrameHasGlow = false;

private:
    std::unique_ptr<PostProcessEffectDarkenShadows> m_DarkenShadows;
    std::unique_ptr<PostProcessEffectSoftShadows> m_SoftShadows;
};
