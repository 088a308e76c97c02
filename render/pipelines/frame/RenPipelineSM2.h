// RenPipelineSM2: the frame pipeline of shader-model-2 hardware ("SM2"). It draws the opaque
// scenes and one additive pass per light into a floating-point scene target, applies the chosen
// shadow effect per shadowed directional light with that target as its source, copies the target
// to the back buffer, then draws the translucent, distortion, after-light, particle and glow
// passes and runs the post-process lists.
//
// The shadow effects draw into the second target and then exchange the two (SwapTargets): every
// use of the scene target reads the member at that moment.
//
// Without one of its two targets (none free in the pool, or made in vain) a frame is drawn
// straight into the back buffer the way the shader-model-1.5 pipeline draws it; this is reported
// once, and the targets are asked for again at the next frame.
#pragma once

#include <memory>
#include <string>

#include "render/pipelines/frame/RenPipelineLights.h"
#include "render/pipelines/frame/ShaderImpSet.h"

class PostProcessEffectDarkenShadowsSM2;
class PostProcessEffectSoftShadowsSM2;
class RenPixelShader;

class RenPipelineSM2 : public RenPipelineLights {
public:
    // The program that adds the scene target's bright parts into the glow target.
    static constexpr const char* kCopyGlobalGlowProgram = "SM2\\Programs\\CopyGlobalGlow.hlsl";

    RenPipelineSM2();
    ~RenPipelineSM2() override;

    void AddScene(RenderScene* scene) override;
    void Render() override;
    void Activate() override;
    void Deactivate() override;
    void AcquireTargets() override;
    // Shader versions 2.0 for both stages, "DisableSM2" off, anti-aliasing not forced, and the
    // 64-bit float format usable as a render-target texture.
    bool IsSupported() override;
    std::string GetName() const override { return "SM2"; }

    RenTargetHandle* GetCurrentTarget() override { return m_SceneTarget; }
    RenTargetHandle* GetSecondTarget() override { return m_ScratchTarget; }
    // The two targets change places (the soft and darkening shadow effects, once they have
    // written the shadowed scene into the second target).
    void SwapTargets() override;

    // Adds the bright parts of the scene target into the glow target (the current target).
    void CompositeGlobalGlow();

    // ---- For tests
    PostProcessEffect* GetShadowEffect() const { return m_ShadowEffect; }
    bool HasTargets() const { return m_SceneTarget && m_ScratchTarget; }
    // Frames drawn without the targets since the pipeline was made.
    int GetFallbackFrames() const { return m_FallbackFrames; }

protected:
    void ApplyDirectionalShadow() override;

private:
    void ChooseShadowEffect();
    // Both targets, released first when held; false when either is missing afterwards.
    bool AcquireBothTargets();
    void ReleaseTargets();
    void CopySceneToBackBuffer();
    void RenderGlowPass();
    void DrawFrame(bool intoSceneTarget);

    ShaderImpSet m_Imps;
    PostProcessEffect* m_ShadowEffect = nullptr;
    std::unique_ptr<PostProcessEffectDarkenShadowsSM2> m_DarkenShadows;
    std::unique_ptr<PostProcessEffectSoftShadowsSM2> m_SoftShadows;
    std::unique_ptr<RenPixelShader> m_CopyGlobalGlowPS;
    RenTargetHandle* m_SceneTarget = nullptr;
    RenTargetHandle* m_ScratchTarget = nullptr;
    bool m_TargetsWanted = false;     // asked for again at the next frame
    bool m_FallbackReported = false;  // the missing targets were reported
    int m_FallbackFrames = 0;
};
