#include "render/device/RenderSettings.h"

#include "core/HookRegistry.h"

namespace {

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

template <auto Member>
bool Installed() {
    return static_cast<bool>(Hooks().*Member);
}

const HookDeclaration kSettingsHooks[] = {
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.textureQuality", &Installed<&RenderSettingsHooks::textureQuality>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.shaderQuality", &Installed<&RenderSettingsHooks::shaderQuality>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.forcedFSAA", &Installed<&RenderSettingsHooks::forcedFSAA>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.modelDetail", &Installed<&RenderSettingsHooks::modelDetail>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.adaptivePerformance",
     &Installed<&RenderSettingsHooks::adaptivePerformance>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.graphicsPipeline",
     &Installed<&RenderSettingsHooks::graphicsPipeline>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.setGraphicsPipeline",
     &Installed<&RenderSettingsHooks::setGraphicsPipeline>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.cameraShake", &Installed<&RenderSettingsHooks::cameraShake>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.shadows", &Installed<&RenderSettingsHooks::shadows>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.glowTrail", &Installed<&RenderSettingsHooks::glowTrail>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.distort", &Installed<&RenderSettingsHooks::distort>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.softShadows", &Installed<&RenderSettingsHooks::softShadows>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.glow", &Installed<&RenderSettingsHooks::glow>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.particleGlow", &Installed<&RenderSettingsHooks::particleGlow>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.graphicsClipPlanes",
     &Installed<&RenderSettingsHooks::graphicsClipPlanes>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.setGraphicsClipPlanes",
     &Installed<&RenderSettingsHooks::setGraphicsClipPlanes>},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.disableSM2", &Installed<&RenderSettingsHooks::disableSM2>},
};

}  // namespace

void SetRenderSettingsHooks(RenderSettingsHooks hooks) {
    Hooks() = std::move(hooks);
    OwnGraphicsPipeline() = -1;
}
const RenderSettingsHooks& GetRenderSettingsHooks() { return Hooks(); }

namespace RenderSettings {
int32_t TextureQuality() { return Read(Hooks().textureQuality); }
int32_t ShaderQuality() { return Read(Hooks().shaderQuality); }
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
void SetGraphicsClipPlanes(int32_t value) {
    if (Hooks().setGraphicsClipPlanes) Hooks().setGraphicsClipPlanes(value);
}
int32_t DisableSM2() { return Read(Hooks().disableSM2); }

int32_t GraphicsPipeline() {
    return Hooks().graphicsPipeline ? Hooks().graphicsPipeline() : OwnGraphicsPipeline();
}

void SetGraphicsPipeline(int32_t index) {
    if (Hooks().setGraphicsPipeline)
        Hooks().setGraphicsPipeline(index);
    else
        OwnGraphicsPipeline() = index;
}
}  // namespace RenderSettings
