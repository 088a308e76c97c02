// RenShaderTexBlend3: terrain-like surfaces blending three textures, lit per light with the
// vertex and pixel programs of the light's type (type name "TexBlend", pass 5). Lights brighter
// than 1 use the "_x2" pixel programs, which double their output, with halved light colours.
// Record: the shader record only. Meshes are rigid only.
#pragma once

#include "platform/gfx/GfxTypes.h"
#include "render/shaders/RenShader.h"
#include "render/textures/TextureHandle.h"

class RenShaderTexBlend3 : public RenShader {
public:
    RenShaderTexBlend3(const TextureHandle& texture1, const TextureHandle& texture2, const TextureHandle& texture3,
                       const gfx::Material& colours, const InternedName& name);
    ~RenShaderTexBlend3() override;

    RenShader* CheckPrograms() override { return this; }
    void Begin() override;
    void BindMaterial() override;
    void SetObject(RenSceneInstance* instance) override;

    // What the light passes draw of the current light: 0 its ambient term, 1 its direct term,
    // 2 both (the render scene sets it per pass).
    static void SetLightPassMode(int32_t mode) { s_LightPassMode = mode; }
    static int32_t GetLightPassMode() { return s_LightPassMode; }
    // 2 when the current light's multiplier is above 1, else 1; set by Begin.
    static int32_t GetLightScaleMode() { return s_LightScaleMode; }

    TextureHandle textures[3];
    gfx::Material colours;
    float scales[4] = {1.0f, 1.0f, 1.0f, 1.0f};

private:
    static int32_t s_LightPassMode;
    static int32_t s_LightScaleMode;
};
