// The shadow effects: they turn the stencil counts a light's shadow volumes left (above 0 in
// shadow) and, for the main light, the shadow atlas into darkened pixels, once per shadow-casting
// light. Darkening rewrites shadowed pixels with the light's ambient share of the scene; soft
// shadows first make a mask of the shadow, blur it at half size and darken by it. The plain forms
// read a copy of the back buffer and write the back buffer; the shader-model-2 forms, which run only
// under "GraphicsPipeline" 2, read the pipeline's current target, write its second one and exchange
// the two.
#pragma once

#include <memory>

#include "platform/math/MathTypes.h"
#include "render/device/RenResource.h"
#include "render/post/PostProcessEffect.h"

class RenLight;
class RenPixelShader;

// The constants of a light's ambient A and diffuse D (a missing light counts as all ones), with a
// and d the means of their colour channels: c2 = the diffuse share d / (a + d), c3 = the ambient
// share, and per channel for the soft forms c0 = D / (A + D), c1 = A / (A + D). A sum of 0 gives
// equal shares.
struct ShadowLightTerms {
    Vec4 c0, c1, c2, c3;
    static ShadowLightTerms From(const RenLight* light);
};

// The atlas case: the current light is the atmosphere's main light and "Shadows" is 1 or 4.
bool ShadowAtlasCase();

class PostProcessEffectShadows : public PostProcessEffect, public RenResource {
public:
    PostProcessEffectShadows();
    // Lets go of the shadow atlas if one is held.
    ~PostProcessEffectShadows() override;

protected:
    // Stencil off, depth on, blending on, depth writes on; the shadow atlas released.
    static void CommonEnd();
};

class PostProcessEffectDarkenShadows : public PostProcessEffectShadows {
public:
    PostProcessEffectDarkenShadows();
    ~PostProcessEffectDarkenShadows() override;
    void Apply(RenTargetHandle* source) override;
    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;

protected:
    // For the shader-model-2 form, which makes its own objects.
    struct NoObjects {};
    explicit PostProcessEffectDarkenShadows(NoObjects);
    // The darkening's start: stencil reference 0 kept, no depth, no blending, the triangle, the
    // current light's shares, no vertex program.
    void Start(bool alphaTestOff);
    std::unique_ptr<RenIndexBuffer> m_Indices;
    std::unique_ptr<RenVertexBuffer> m_Triangle;

private:
    bool m_Plain = true;
};

class PostProcessEffectDarkenShadowsSM2 : public PostProcessEffectDarkenShadows {
public:
    PostProcessEffectDarkenShadowsSM2();
    ~PostProcessEffectDarkenShadowsSM2() override;
    void Apply(RenTargetHandle* source) override;
    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;
};

class PostProcessEffectSoftShadows : public PostProcessEffectShadows {
public:
    // "BlurIterations" is kept within this.
    static constexpr int kMaxBlurIterations = 16;

    PostProcessEffectSoftShadows();
    ~PostProcessEffectSoftShadows() override;
    void Apply(RenTargetHandle* source) override;
    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;

protected:
    explicit PostProcessEffectSoftShadows(bool shaderModel2);
    void BuildBlurGeometry();
    void ReleaseTargets();
    // The ten steps; the shader-model-2 form writes the second target at the end.
    void Run(RenTargetHandle* source, RenTargetHandle* output);

    bool m_ShaderModel2;
    std::unique_ptr<RenIndexBuffer> m_Indices;
    std::unique_ptr<RenVertexBuffer> m_Triangle;
    std::unique_ptr<RenVertexBuffer> m_Blur;
    std::unique_ptr<RenPixelShader> m_OwnBlurProgram;
    RenTargetHandle* m_Mask = nullptr;
    RenTargetHandle* m_BlurA = nullptr;
    RenTargetHandle* m_BlurB = nullptr;
    float m_TexelOffset = 0.0f;
};

class PostProcessEffectSoftShadowsSM2 : public PostProcessEffectSoftShadows {
public:
    PostProcessEffectSoftShadowsSM2();
    void Apply(RenTargetHandle* source) override;
};
