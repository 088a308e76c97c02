// The shader classes the models need by kind: the stencil shadow-volume shader, and the four
// material shaders whose material colour tints the light colours baked into pre-lit vertices.
#pragma once

#include "platform/math/MathTypes.h"
#include "render/shaders/RenShader.h"

// Draws stencil shadow volumes (pass 2), for unskinned or skinned geometry.
class RenShaderShadow : public RenShader {
public:
    static constexpr uint32_t kShadowPass = 2;
    explicit RenShaderShadow(bool skinned);
    bool IsSkinned() const { return m_Skinned; }

private:
    bool m_Skinned;
};

// A material shader with a colour (red, green, blue, alpha).
class RenShaderMaterial : public RenShader {
public:
    using RenShader::RenShader;
    const Vec4& GetMaterialColour() const { return m_MaterialColour; }
    void SetMaterialColour(const Vec4& colour) { m_MaterialColour = colour; }

private:
    Vec4 m_MaterialColour{1.0f, 1.0f, 1.0f, 1.0f};
};

class RenShaderBumpSpecular : public RenShaderMaterial {
public:
    RenShaderBumpSpecular();
};
class RenShaderBumpTexBlend2 : public RenShaderMaterial {
public:
    RenShaderBumpTexBlend2();
};
class RenShaderBumpAnisotropic : public RenShaderMaterial {
public:
    RenShaderBumpAnisotropic();
};
class RenShaderOverlay : public RenShaderMaterial {
public:
    RenShaderOverlay();
};
