#include "render/shaders/RenShaderGlow.h"

#include <cmath>

namespace {
// Below this on both axes a texture stands still.
constexpr float kStill = 0.00001f;
}  // namespace

RenShaderGlow::RenShaderGlow(const std::string& texture, const InternedName& name, bool blended)
    : RenShader(InternedName(blended ? "Glow_Blended" : "Glow"), name, kGlowPass),
      m_GlowTexture(texture, TextureHandle::kFullSize),
      m_Blended(blended) {}

RenShaderGlow::RenShaderGlow() : RenShader(InternedName("Glow"), InternedName(), kGlowPass) {}

void RenShaderGlow::SetTextureVelocity(float u, float v) {
    m_VelocityU = u;
    m_VelocityV = v;
    if (std::fabs(u) < kStill && std::fabs(v) < kStill) m_ScrollU = m_ScrollV = 0.0f;
}
