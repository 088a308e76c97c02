// The simple full-screen filters, each one draw into the current target reading the source:
// - PostProcessEffectBlur: four taps of the source (the centre and three around it) weighted by the
//   centre and side weights and tinted; the HUD's low-health warning and a view's colour fade.
// - PostProcessEffectZoom: the weapon's zoomed view through a vignette and, while "Distort" is 1,
//   a bump-mapped lens.
// - PostProcessEffectCopy, PostProcessEffectLuminance, PostProcessEffectNoise: a copy, a grey
//   picture and an added noise; nothing in the game makes them yet.
#pragma once

#include <memory>

#include "platform/math/MathTypes.h"
#include "render/device/RenResource.h"
#include "render/post/PostProcessEffect.h"
#include "render/post/ViewZoom.h"
#include "render/textures/TextureHandle.h"

class RenPixelShader;

class PostProcessEffectBlur : public PostProcessEffect, public RenResource {
public:
    static constexpr float kDefaultSpread = 0.002f;

    PostProcessEffectBlur();
    ~PostProcessEffectBlur() override;

    void Apply(RenTargetHandle* source) override;
    // Centre weights 1 - x, side weights x / 3.
    void SetAmount(float x);

    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;

    // Pixel constant c0; c1 carries its alpha in all four.
    Vec4 colour{0, 0, 0, 0};
    // In texture units; takes effect when the triangle is built (at the next restore).
    float spread = kDefaultSpread;
    Vec4 centreWeights{0.5f, 0.5f, 0.5f, 0.5f};
    Vec4 sideWeights{0.16666667f, 0.16666667f, 0.16666667f, 0.16666667f};

private:
    std::unique_ptr<RenVertexBuffer> m_Triangle;
    std::unique_ptr<RenPixelShader> m_Program;
};

class PostProcessEffectZoom : public PostProcessEffect, public RenResource {
public:
    // The six values the HUD copies in each frame from what the view follows.
    using ZoomRecord = ViewZoomRecord;

    PostProcessEffectZoom();
    ~PostProcessEffectZoom() override;

    void Apply(RenTargetHandle* source) override;
    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;

    ZoomRecord record;

private:
    std::unique_ptr<RenPixelShader> m_Zoom;
    std::unique_ptr<RenPixelShader> m_ZoomNoDistort;
    TextureHandle m_Vignette{TextureHandle::kReducible};
    TextureHandle m_Lens{TextureHandle::kReducible};
    std::unique_ptr<RenIndexBuffer> m_Indices;
    std::unique_ptr<RenVertexBuffer> m_Triangle;
};

class PostProcessEffectCopy : public PostProcessEffect, public RenResource {
public:
    PostProcessEffectCopy();
    ~PostProcessEffectCopy() override;
    // Clears the target to opaque black, then draws the source.
    void Apply(RenTargetHandle* source) override;
    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;

protected:
    explicit PostProcessEffectCopy(const char* program);
    void DrawWith(RenTargetHandle* source);
    std::unique_ptr<RenPixelShader> m_Program;

private:
    const char* m_ProgramName;
};

class PostProcessEffectLuminance : public PostProcessEffectCopy {
public:
    PostProcessEffectLuminance();
    // Without the clear, c1 = (0, 0, 0, amount).
    void Apply(RenTargetHandle* source) override;
    float amount = 1.0f;
};

class PostProcessEffectNoise : public PostProcessEffect, public RenResource {
public:
    PostProcessEffectNoise();
    ~PostProcessEffectNoise() override;
    // The quad through the standard vertex program with a fresh random offset of the noise in
    // vertex constant c0.
    void Apply(RenTargetHandle* source) override;
    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;

private:
    std::unique_ptr<RenVertexBuffer> m_Quad;
    std::unique_ptr<RenPixelShader> m_Program;
    TextureHandle m_Noise{TextureHandle::kFullSize};
};
