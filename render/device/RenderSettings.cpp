#include "render/device/RenderSettings.h"

#include "core/HookRegistry.h"

namespace {

RenderSettingsHooks& Hooks() {
    static RenderSettingsHooks hooks;
    return hooks;
}

int32_t Read(const std::function<int32_t()>& reader) { return reader ? reader() : 0; }

const HookDeclaration kSettingsHooks[] = {
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.textureQuality",
     [] { return static_cast<bool>(Hooks().textureQuality); }},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.shaderQuality",
     [] { return static_cast<bool>(Hooks().shaderQuality); }},
    {"render/device/RenderSettings.h:SetRenderSettingsHooks.forcedFSAA",
     [] { return static_cast<bool>(Hooks().forcedFSAA); }},
};

}  // namespace

void SetRenderSettingsHooks(RenderSettingsHooks hooks) { Hooks() = std::move(hooks); }
const RenderSettingsHooks& GetRenderSettingsHooks() { return Hooks(); }

namespace RenderSettings {
int32_t TextureQuality() { return Read(Hooks().textureQuality); }
int32_t ShaderQuality() { return Read(Hooks().shaderQuality); }
int32_t ForcedFSAA() { return Read(Hooks().forcedFSAA); }
}  // namespace RenderSettings
