/*
 * Trades six floats between an instance and its glow shader, so that the shader draws with the
 * instance's values between one Swap and the next. Swap and Capture do nothing while no glow
 * shader is held.
 */
#include "render/shaders/RenShaderParamsGlow.h"

#include <utility>

#include "render/shaders/RenShaderGlow.h"

RenShaderParamsGlow::RenShaderParamsGlow(RenShader* shader)
    : RenShaderParams(shader), m_GlowShader(dynamic_cast<RenShaderGlow*>(shader)) {}

void RenShaderParamsGlow::Swap() {
    if (!m_GlowShader) return;
    std::swap(m_EmissiveFactor, m_GlowShader->m_EmissiveFactor);
    std::swap(m_GlowFactor, m_GlowShader->m_GlowFactor);
    std::swap(m_UScale, m_GlowShader->m_UScale);
    std::swap(m_VScale, m_GlowShader->m_VScale);
    std::swap(m_ScrollU, m_GlowShader->m_ScrollU);
    std::swap(m_ScrollV, m_GlowShader->m_ScrollV);
}

void RenShaderParamsGlow::SendExchanged(RenShader& shader) {
    // A shader other than the held one, or any shader while none is held, gets the full
    // BindMaterial.
    if (m_GlowShader == &shader)
        m_GlowShader->BindExchanged();
    else
        shader.BindMaterial();
}

void RenShaderParamsGlow::Capture() {
    if (!m_GlowShader) return;
    m_EmissiveFactor = m_GlowShader->m_EmissiveFactor;
    m_GlowFactor = m_GlowShader->m_GlowFactor;
    m_UScale = m_GlowShader->m_UScale;
    m_VScale = m_GlowShader->m_VScale;
    m_ScrollU = m_GlowShader->m_ScrollU;
    m_ScrollV = m_GlowShader->m_ScrollV;
}

bool RenShaderParamsGlow::Accept(RenShader* shader) {
    auto* glow = dynamic_cast<RenShaderGlow*>(shader);
    // A refused shader, null included, leaves the earlier one held.
    if (!glow) return false;
    m_GlowShader = glow;
    return true;
}
