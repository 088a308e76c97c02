// The settings the renderer reads while it works. They belong to the application's settings,
// which live above the renderer; the application installs the readers. Without them every value
// reads 0: full-size textures, no shader-model-2 targets, anti-aliasing detected.
#pragma once

#include <cstdint>
#include <functional>

struct RenderSettingsHooks {
    std::function<int32_t()> textureQuality;  // "TextureQuality": the divisor of reducible textures
    std::function<int32_t()> shaderQuality;   // "ShaderQuality": 3 is the shader-model-2 pipeline
    std::function<int32_t()> forcedFSAA;      // "ForcedFSAA": 0 detect, 1 off, 2 on
};

void SetRenderSettingsHooks(RenderSettingsHooks hooks);
const RenderSettingsHooks& GetRenderSettingsHooks();

namespace RenderSettings {
int32_t TextureQuality();
int32_t ShaderQuality();
int32_t ForcedFSAA();
}  // namespace RenderSettings
