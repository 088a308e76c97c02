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

    // What a light pass draws of the current light is the pipelines' LightPassTerms (0 its
    // ambient term, 1 its direct term, 2 both), as for every other shader.
    // 2 when the current light's multiplier is above 1, else 1; set by Begin.
    static int32_t GetLightScaleMode() { return s_LightScaleMode; }

    TextureHandle textures[3];
    gfx::Material colours;
    float scales[4] = {1.0f, 1.0f, 1.0f, 1.0f};

private:
    static int32_t s_LightScaleMode;
};
