// One model instance's own values for the shaders that can be overridden per instance besides
// glow: bump-specular, anisotropic, two-texture blend and unlit shaders. Each block keeps its
// shader typed (only when the shader is of its class) and exchanges its values with the shader's
// around the instance's draw (Swap twice restores both). Colours are red, green, blue, alpha.
#pragma once

#include "platform/math/MathTypes.h"
#include "render/shaders/RenShaderParams.h"

class RenShaderBumpAnisotropic;
class RenShaderBumpSpecular;
class RenShaderBumpTexBlend2;
class RenShaderUnlit;

// The colour block (diffuse, ambient, specular) and the four UV scales.
class RenShaderParamsAnisotropic : public RenShaderParams {
public:
    explicit RenShaderParamsAnisotropic(RenShader* shader = nullptr);
    void Swap() override;
    void Capture() override;
    bool Accept(RenShader* shader) override;
    RenShaderBumpAnisotropic* GetTypedShader() const { return m_Typed; }

    Vec4 diffuse{1, 1, 1, 1}, ambient{1, 1, 1, 1}, specular{1, 1, 1, 1};
    float uvScale[4] = {1, 1, 1, 1};

private:
    void Forget() override { m_Typed = nullptr; }
    RenShaderBumpAnisotropic* m_Typed = nullptr;
};

// The colour block and the four texture scales, of which Swap exchanges the first three.
class RenShaderParamsTexBlend2 : public RenShaderParams {
public:
    explicit RenShaderParamsTexBlend2(RenShader* shader = nullptr);
    void Swap() override;
    void Capture() override;
    bool Accept(RenShader* shader) override;
    RenShaderBumpTexBlend2* GetTypedShader() const { return m_Typed; }

    Vec4 diffuse{1, 1, 1, 1}, ambient{1, 1, 1, 1}, specular{1, 1, 1, 1};
    float textureScale[4] = {1, 1, 1, 1};

private:
    void Forget() override { m_Typed = nullptr; }
    RenShaderBumpTexBlend2* m_Typed = nullptr;
};

// The material's diffuse, ambient and specular colours, the UV scales and the UV offsets.
class RenShaderParamsBumpSpec : public RenShaderParams {
public:
    explicit RenShaderParamsBumpSpec(RenShader* shader = nullptr);
    void Swap() override;
    void Capture() override;
    bool Accept(RenShader* shader) override;
    RenShaderBumpSpecular* GetTypedShader() const { return m_Typed; }

    Vec4 diffuse{1, 1, 1, 1}, ambient{1, 1, 1, 1}, specular{1, 1, 1, 1};
    float uvScale[4] = {1, 1, 1, 1};
    float uvOffset[4] = {0, 0, 0, 0};

private:
    void Forget() override { m_Typed = nullptr; }
    RenShaderBumpSpecular* m_Typed = nullptr;
};

// The material's diffuse and ambient colours, the pulse frequency and the two texture velocities
// (given to the shader through SetTextureVelocity: a texture brought to a stand starts again
// from offset 0).
class RenShaderParamsUnlit : public RenShaderParams {
public:
    explicit RenShaderParamsUnlit(RenShader* shader = nullptr);
    void Swap() override;
    void Capture() override;
    bool Accept(RenShader* shader) override;
    RenShaderUnlit* GetTypedShader() const { return m_Typed; }

    Vec4 diffuse{1, 1, 1, 1}, ambient{1, 1, 1, 1};
    float pulseFrequency = -1.0f;
    float velocityU = 0.0f, velocityV = 0.0f;

private:
    void Forget() override { m_Typed = nullptr; }
    RenShaderUnlit* m_Typed = nullptr;
};
