/*
 * Four blocks of per-instance values that follow one pattern: Accept or the constructor ties a
 * block to a shader of its class, Capture fills the block from that shader, and Swap trades the
 * values in place. Between two Swaps the shader holds the instance's values and the block holds
 * the shader's, so the calls must come in pairs. A block without a typed shader leaves both sides
 * as they are.
 */
#include "render/shaders/RenShaderParamsPerLight.h"

#include <utility>

#include "render/shaders/RenShaderPerLight.h"
#include "render/shaders/RenShaderUnlit.h"

namespace {

// Neither array may be shorter than count. A count of 3 on four floats leaves index 3 of both as
// it was.
void SwapFloats(float* a, float* b, int count) {
    for (int i = 0; i < count; ++i) std::swap(a[i], b[i]);
}

void CopyFloats(float* to, const float* from, int count) {
    for (int i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace

// ---- Anisotropic

RenShaderParamsAnisotropic::RenShaderParamsAnisotropic(RenShader* shader)
    : RenShaderParams(shader), m_Typed(dynamic_cast<RenShaderBumpAnisotropic*>(shader)) {}

void RenShaderParamsAnisotropic::Swap() {
    if (!m_Typed) return;
    std::swap(diffuse, m_Typed->colours.diffuse);
    std::swap(ambient, m_Typed->colours.ambient);
    std::swap(specular, m_Typed->colours.specular);
    SwapFloats(uvScale, m_Typed->uvScale, 4);
}

// Copies one way and leaves the shader unchanged. It must not run between the two Swaps of a draw:
// the block then holds the shader's own values, and copying over them would lose them.
void RenShaderParamsAnisotropic::Capture() {
    if (!m_Typed) return;
    diffuse = m_Typed->colours.diffuse;
    ambient = m_Typed->colours.ambient;
    specular = m_Typed->colours.specular;
    CopyFloats(uvScale, m_Typed->uvScale, 4);
}

bool RenShaderParamsAnisotropic::Accept(RenShader* shader) {
    auto* typed = dynamic_cast<RenShaderBumpAnisotropic*>(shader);
    // The cast gives null for a null shader as well as for another class; either way the earlier
    // shader stays held.
    if (!typed) return false;
    m_Typed = typed;
    return true;
}

// ---- Two-texture blend

RenShaderParamsTexBlend2::RenShaderParamsTexBlend2(RenShader* shader)
    : RenShaderParams(shader), m_Typed(dynamic_cast<RenShaderBumpTexBlend2*>(shader)) {}

void RenShaderParamsTexBlend2::Swap() {
    if (!m_Typed) return;
    std::swap(diffuse, m_Typed->colours.diffuse);
    std::swap(ambient, m_Typed->colours.ambient);
    std::swap(specular, m_Typed->colours.specular);
    // The fourth scale has no property and stays the shader's.
    SwapFloats(textureScale, m_Typed->textureScale, 3);
}

void RenShaderParamsTexBlend2::Capture() {
    if (!m_Typed) return;
    diffuse = m_Typed->colours.diffuse;
    ambient = m_Typed->colours.ambient;
    specular = m_Typed->colours.specular;
    // All four scales are copied although Swap trades three, so the fourth is only a reading of
    // the shader's value and does not go back through Swap.
    CopyFloats(textureScale, m_Typed->textureScale, 4);
}

bool RenShaderParamsTexBlend2::Accept(RenShader* shader) {
    auto* typed = dynamic_cast<RenShaderBumpTexBlend2*>(shader);
    if (!typed) return false;
    m_Typed = typed;
    return true;
}

// ---- Bump-specular

RenShaderParamsBumpSpec::RenShaderParamsBumpSpec(RenShader* shader)
    : RenShaderParams(shader), m_Typed(dynamic_cast<RenShaderBumpSpecular*>(shader)) {}

void RenShaderParamsBumpSpec::Swap() {
    if (!m_Typed) return;
    // Must be a reference: the swaps below have to change the shader's own material, and a copy
    // would leave the draw with the old colours.
    RenMaterial& material = m_Typed->GetMaterial();
    std::swap(diffuse, material.diffuse);
    std::swap(ambient, material.ambient);
    std::swap(specular, material.specular);
    SwapFloats(uvScale, m_Typed->uvScale, 4);
    SwapFloats(uvOffset, m_Typed->uvOffset, 4);
}

void RenShaderParamsBumpSpec::Capture() {
    if (!m_Typed) return;
    const RenMaterial& material = m_Typed->GetMaterial();
    diffuse = material.diffuse;
    ambient = material.ambient;
    specular = material.specular;
    CopyFloats(uvScale, m_Typed->uvScale, 4);
    CopyFloats(uvOffset, m_Typed->uvOffset, 4);
}

bool RenShaderParamsBumpSpec::Accept(RenShader* shader) {
    auto* typed = dynamic_cast<RenShaderBumpSpecular*>(shader);
    if (!typed) return false;
    m_Typed = typed;
    return true;
}

// ---- Unlit

RenShaderParamsUnlit::RenShaderParamsUnlit(RenShader* shader)
    : RenShaderParams(shader), m_Typed(dynamic_cast<RenShaderUnlit*>(shader)) {}

void RenShaderParamsUnlit::Swap() {
    if (!m_Typed) return;
    RenMaterial& material = m_Typed->GetMaterial();
    std::swap(diffuse, material.diffuse);
    std::swap(ambient, material.ambient);
    // The frequency is reached through a getter and a setter, so std::swap cannot be used: the
    // shader's value is saved first, then overwritten, then stored in the block.
    const float frequency = m_Typed->GetPulseFrequency();
    m_Typed->SetPulseFrequency(pulseFrequency);
    pulseFrequency = frequency;
    // Both velocities are read before the one call that replaces them together; reading V after it
    // would return the instance's value and lose the shader's.
    const float u = m_Typed->GetVelocityU(), v = m_Typed->GetVelocityV();
    m_Typed->SetTextureVelocity(velocityU, velocityV);
    velocityU = u;
    velocityV = v;
}

void RenShaderParamsUnlit::Capture() {
    if (!m_Typed) return;
    const RenMaterial& material = m_Typed->GetMaterial();
    diffuse = material.diffuse;
    ambient = material.ambient;
    pulseFrequency = m_Typed->GetPulseFrequency();
    velocityU = m_Typed->GetVelocityU();
    velocityV = m_Typed->GetVelocityV();
}

bool RenShaderParamsUnlit::Accept(RenShader* shader) {
    auto* typed = dynamic_cast<RenShaderUnlit*>(shader);
    if (!typed) return false;
    m_Typed = typed;
    return true;
}
