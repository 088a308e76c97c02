// RenShaderParamsGlow: one model instance's own values for a glow shader: the emissive and glow
// factors and the texture placement (UV scale and scroll offsets), exchanged with the shader's
// around the instance's draw.
#pragma once

#include "render/shaders/RenShaderParams.h"

class RenShaderGlow;

class RenShaderParamsGlow : public RenShaderParams {
public:
    // Kept as its typed shader only when it is a glow shader.
    explicit RenShaderParamsGlow(RenShader* shader = nullptr);

    void Swap() override;
    void Capture() override;
    bool Accept(RenShader* shader) override;
    // The exchange changes the factors and the texture placement alone: those are sent again.
    void SendExchanged(RenShader& shader) override;

    RenShaderGlow* GetGlowShader() const { return m_GlowShader; }

    float m_EmissiveFactor = 1.0f;
    float m_GlowFactor = 1.0f;
    float m_UScale = 1.0f;
    float m_VScale = 1.0f;
    float m_ScrollU = 0.0f;
    float m_ScrollV = 0.0f;

private:
    void Forget() override { m_GlowShader = nullptr; }
    RenShaderGlow* m_GlowShader = nullptr;
};
