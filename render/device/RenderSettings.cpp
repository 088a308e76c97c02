#include "render/device/RenderSettings.h"

namespace {

RenderSettingsHooks& Hooks() {
    static RenderSettingsHooks hooks;
    return hooks;
}

int32_t Read(const std::function<int32_t()>& reader) { return reader ? reader() : 0; }

}  // namespace

void SetRenderSettingsHooks(RenderSettingsHooks hooks) { Hooks() = std::move(hooks); }
const RenderSettingsHooks& GetRenderSettingsHooks() { return Hooks(); }

namespace RenderSettings {
int32_t TextureQuality() { return Read(Hooks().textureQuality); }
int32_t ShaderQuality() { return Read(Hooks().shaderQuality); }
int32_t ForcedFSAA() { return Read(Hooks().forcedFSAA); }
}  // namespace RenderSettings
