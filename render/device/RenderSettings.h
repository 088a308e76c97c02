// The settings the renderer reads while it works. They belong to the application's settings,
// which live above the renderer; the application installs the readers. Without them every value
// reads 0: full-size textures, no shader-model-2 targets, anti-aliasing detected, model detail 0,
// adaptive performance off, camera shakes frozen. The active pipeline's index, which the renderer
// also writes, is kept by the renderer itself until a reader and a writer are installed.
#pragma once

#include <cstdint>
#include <functional>

struct RenderSettingsHooks {
    std::function<int32_t()> textureQuality;  // "TextureQuality": the divisor of reducible textures
    std::function<int32_t()> shaderQuality;   // "ShaderQuality": 1 to 3 choose the frame pipeline
    std::function<int32_t()> forcedFSAA;      // "ForcedFSAA": 0 detect, 1 off, 2 on
    // "ModelDetail": 0 to 2, or 3 while "AdaptivePerformance" is on (the adaptive budget).
    std::function<int32_t()> modelDetail;
    // "AdaptivePerformance": 0 off, 1 aims at 45 frames per second, 2 at 30.
    std::function<int32_t()> adaptivePerformance;
    // "GraphicsPipeline": the index of the active frame pipeline, read and written.
    std::function<int32_t()> graphicsPipeline;
    std::function<void(int32_t)> setGraphicsPipeline;
    // The current player profile's "CameraShake" (1 on); 0 when there is no profile.
    std::function<int32_t()> cameraShake;
    // "Shadows": 0 none, 1 to 5 the kinds of stencil and atlas shadows the passes draw.
    std::function<int32_t()> shadows;
    // "GlowTrail": 1 keeps a fading copy of earlier frames' glow.
    std::function<int32_t()> glowTrail;
    // "Distort": 1 lets the screen distortion and the zoom's lens bend the picture.
    std::function<int32_t()> distort;
    // "GraphicsDynamicLights": how many vertex lights the pre-lit pass adds (0 none).
    std::function<int32_t()> graphicsDynamicLights;
    // "SoftShadows": the soft shadow effect instead of the darkening one.
    std::function<int32_t()> softShadows;
    // "Glow": 0 none, 2 glow items added straight onto the picture, any other value the glow
    // target and its blur.
    std::function<int32_t()> glow;
    // "ParticleGlow": 1 particles before the glow, 0 after it, else only inside the glow.
    std::function<int32_t()> particleGlow;
    // "GraphicsClipPlanes": 1 clips point and spot lights' passes with user clip planes; the
    // pipelines write 0 when the device refuses a plane.
    std::function<int32_t()> graphicsClipPlanes;
    std::function<void(int32_t)> setGraphicsClipPlanes;
    // "DisableSM2": 1 keeps the shader-model-2 pipeline from being offered.
    std::function<int32_t()> disableSM2;
};

void SetRenderSettingsHooks(RenderSettingsHooks hooks);
const RenderSettingsHooks& GetRenderSettingsHooks();

namespace RenderSettings {
int32_t TextureQuality();
int32_t ShaderQuality();
int32_t ForcedFSAA();
int32_t ModelDetail();
int32_t AdaptivePerformance();
int32_t GraphicsPipeline();
void SetGraphicsPipeline(int32_t index);
int32_t CameraShake();
int32_t Shadows();
int32_t GlowTrail();
int32_t Distort();
int32_t GraphicsDynamicLights();
int32_t SoftShadows();
int32_t Glow();
int32_t ParticleGlow();
int32_t GraphicsClipPlanes();
void SetGraphicsClipPlanes(int32_t value);
int32_t DisableSM2();
}  // namespace RenderSettings
