/*
 * Connects the glow shader to the shared property and record code of ResourceShaderLinked. Plain
 * fields go through the link table, while the texture velocity, reached by getters and one setter,
 * goes through the three extras methods. The base runs the extras after the links, and reads or
 * writes them only when a shader of the kind is held.
 */
#include "render/shaders/ResourceShaderGlow.h"

#include "core/Builder.h"
#include "core/FileReader.h"
#include "core/KeptCast.h"
#include "core/PQVariableTemplate.h"
#include "render/shaders/RenShaderGlow.h"

PQ_REGISTER_BUILDER(ResourceShaderGlow, 1);

ResourceShaderGlow::ResourceShaderGlow() {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderGlow>("ShaderGlow");
    m_bPreload = false;
}

ResourceShaderGlow::ResourceShaderGlow(RenShaderGlow* shader) : ResourceShaderLinked(shader) {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderGlow>("ShaderGlow");
    AdoptShaderName();
}

RenShaderGlow* ResourceShaderGlow::GetGlowShader() const {
    // Asked at every read and write of the record and of the properties: the answer kept per class.
    return KeptCast<RenShaderGlow>(m_Shader);
}

ShaderPropertyLinks ResourceShaderGlow::Links() {
    RenShaderGlow* s = GetGlowShader();
    return {
        {"Glow texture", ShaderPropertyLink::kTexture, s ? &s->GetGlowTexture() : nullptr, 0.0f, &m_TexGlow},
        {"GlowUScale", ShaderPropertyLink::kFloat, s ? &s->m_UScale : nullptr, 1.0f},
        {"GlowVScale", ShaderPropertyLink::kFloat, s ? &s->m_VScale : nullptr, 1.0f},
        {"EmissiveFactor", ShaderPropertyLink::kFloat, s ? &s->m_EmissiveFactor : nullptr, 1.0f},
        {"GlowFactor", ShaderPropertyLink::kFloat, s ? &s->m_GlowFactor : nullptr, 1.0f},
        {"FogFactor", ShaderPropertyLink::kFloat, s ? &s->m_FogFactor : nullptr, 1.0f},
    };
}

// `blended` counts only here: the base asks for the property just before making a shader, so a
// later change of it does not reach one already held.
void ResourceShaderGlow::CreateRenderShader([[maybe_unused]] bool blended) {
    if (m_Shader) return;
    m_Shader = new RenShaderGlow(std::string(), InternedName(GetName() + "_ActualShader"), blended);
}

RenShader* ResourceShaderGlow::KindShader() const {
    return GetGlowShader();
}

RenShader* ResourceShaderGlow::MakeEmptyShader() const {
    return new RenShaderGlow();
}

bool ResourceShaderGlow::IsShaderBlended() const {
    return GetGlowShader()->IsBlended();
}

// Also runs with no shader held, unlike ReadExtras and WriteExtras, so the null check is needed;
// the velocity then shows as 0, 0.
void ResourceShaderGlow::DeclareExtras(PQVariableSet* set) {
    const RenShaderGlow* shader = GetGlowShader();
    shaderprops::DeclareVelocity(set, shader ? shader->GetVelocityU() : 0.0f, shader ? shader->GetVelocityV() : 0.0f);
}

void ResourceShaderGlow::ReadExtras(PQVariableSet* set) {
    RenShaderGlow* shader = GetGlowShader();
    // Starts from the current velocity because ReadVelocity leaves a component alone when its
    // property is missing: with 0.5, 0.25 held and only V given as 1, the shader gets 0.5, 1.
    float u = shader->GetVelocityU(), v = shader->GetVelocityV();
    if (shaderprops::ReadVelocity(set, u, v)) shader->SetTextureVelocity(u, v);
}

void ResourceShaderGlow::WriteExtras(PQVariableSet* set) {
    RenShaderGlow* shader = GetGlowShader();
    shaderprops::WriteVelocity(set, shader->GetVelocityU(), shader->GetVelocityV());
}
