/*
 * Routes the renderer's settings through a replaceable table of functions, so a value is asked for
 * afresh at each call and not cached here. A reader that is not installed answers 0. The pipeline
 * index is the exception: without hooks it lives in a local variable that SetGraphicsPipeline
 * writes and GraphicsPipeline reads. Installing a table replaces all hooks at once and resets that
 * variable.
 */
#include "render/device/RenderSettings.h"

#include "core/HookRegistry.h"

namespace {

// A function-local static is built on first use, so the table exists even for callers that run
// during static initialization.
RenderSettingsHooks& Hooks() {
    static RenderSettingsHooks hooks;
    return hooks;
}

// The pipeline index while no settings are installed: what the last selection wrote, -1 before.
int32_t& OwnGraphicsPipeline() {
    static int32_t index = -1;
    return index;
}

int32_t Read(const std::function<int32_t()>& reader) { return reader ? reader() : 0; }

const HookTableDeclaration<RenderSettingsHooks> kSettingsHooks(
    "render/device/RenderSettings.h:SetRenderSettingsHooks", &Hooks,
    {
        {"textureQuality", &RenderSettingsHooks::textureQuality},
        {"shaderQuality", &RenderSettingsHooks::shaderQuality},
        {"forcedFSAA", &RenderSettingsHooks::forcedFSAA},
        {"modelDetail", &RenderSettingsHooks::modelDetail},
        {"adaptivePerformance", &RenderSettingsHooks::adaptivePerformance},
        {"graphicsPipeline", &RenderSettingsHooks::graphicsPipeline},
        {"setGraphicsPipeline", &RenderSettingsHooks::setGraphicsPipeline},
        {"cameraShake", &RenderSettingsHooks::cameraShake},
        {"shadows", &RenderSettingsHooks::shadows},
        {"glowTrail", &RenderSettingsHooks::glowTrail},
        {"distort", &RenderSettingsHooks::distort},
        {"graphicsDynamicLights", &RenderSettingsHooks::graphicsDynamicLights},
        {"softShadows", &RenderSettingsHooks::softShadows},
        {"glow", &RenderSettingsHooks::glow},
        {"particleGlow", &RenderSettingsHooks::particleGlow},
        {"graphicsClipPlanes", &RenderSettingsHooks::graphicsClipPlanes},
        {"setGraphicsClipPlanes", &RenderSettingsHooks::setGraphicsClipPlanes},
        {"disableSM2", &RenderSettingsHooks::disableSM2},
    });

}  // namespace

void SetRenderSettingsHooks(RenderSettingsHooks hooks) {
    Hooks() = std::move(hooks);
    // A selection made before the new table came in is forgotten: without a graphicsPipeline hook,
    // the index reads -1 again.
    OwnGraphicsPipeline() = -1;
}
const RenderSettingsHooks& GetRenderSettingsHooks() { return Hooks(); }

namespace RenderSettings {
int32_t TextureQuality() { return Read(Hooks().textureQuality); }
int32_t ShaderQuality() { return Read(Hooks().shaderQuality); }
// In RenderDevice::IsFSAAActive, 0 means detect by drawing, 2 means on, and other values mean off.
int32_t ForcedFSAA() { return Read(Hooks().forcedFSAA); }
int32_t ModelDetail() { return Read(Hooks().modelDetail); }
int32_t AdaptivePerformance() { return Read(Hooks().adaptivePerformance); }
int32_t CameraShake() { return Read(Hooks().cameraShake); }
int32_t Shadows() { return Read(Hooks().shadows); }
int32_t GlowTrail() { return Read(Hooks().glowTrail); }
int32_t Distort() { return Read(Hooks().distort); }
int32_t GraphicsDynamicLights() { return Read(Hooks().graphicsDynamicLights); }
int32_t SoftShadows() { return Read(Hooks().softShadows); }
int32_t Glow() { return Read(Hooks().glow); }
int32_t ParticleGlow() { return Read(Hooks().particleGlow); }
int32_t GraphicsClipPlanes() { return Read(Hooks().graphicsClipPlanes); }
// Without a hook the value is dropped; nothing is kept here for a later read.
void SetGraphicsClipPlanes(int32_t value) {
    if (Hooks().setGraphicsClipPlanes) Hooks().setGraphicsClipPlanes(value);
}
int32_t DisableSM2() { return Read(Hooks().disableSM2); }

int32_t GraphicsPipeline() {
    return Hooks().graphicsPipeline ? Hooks().graphicsPipeline() : OwnGraphicsPipeline();
}

// Reader and writer hooks are tested separately, so they belong together: while only the reader is
// installed, an index stored here is not read back.
void SetGraphicsPipeline(int32_t index) {
    if (Hooks().setGraphicsPipeline)
        Hooks().setGraphicsPipeline(index);
    else
        OwnGraphicsPipeline() = index;
}
}  // namespace RenderSettings
