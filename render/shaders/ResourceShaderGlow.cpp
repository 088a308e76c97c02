#include "render/shaders/ResourceShaderGlow.h"

#include "core/Builder.h"
#include "core/FileReader.h"
#include "core/PQVariableTemplate.h"
#include "render/shaders/RenShaderGlow.h"

PQ_REGISTER_BUILDER(ResourceShaderGlow);

namespace {


}  // namespace

ResourceShaderGlow::ResourceShaderGlow() {
    m_KeyName = InternedName("ShaderGlow");
    m_bPreload = false;
}

ResourceShaderGlow::ResourceShaderGlow(RenShaderGlow* shader) : ResourceShader(shader) {
    m_KeyName = InternedName("ShaderGlow");
    if (shader) {
        GenerateUniqueName(shader->GetName().GetText(), true);
        shaderprops::TakeTextureNames(Links());
    }
}

RenShaderGlow* ResourceShaderGlow::GetGlowShader() const {
    return dynamic_cast<RenShaderGlow*>(m_Shader);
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

void ResourceShaderGlow::DeclareVariables() {
    ResourceShader::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    shaderprops::Declare(set, Links());
    shaderprops::DeclareVelocity(set);
    shaderprops::DeclareBlended(set);
    WriteVariables();
}

void ResourceShaderGlow::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    if (!m_Shader) CreateRenderShader(shaderprops::ReadBlended(set));
    ResourceShader::ReadVariables();
    shaderprops::Read(set, Links());
    if (RenShaderGlow* shader = GetGlowShader()) {
        float u = shader->GetVelocityU(), v = shader->GetVelocityV();
        if (shaderprops::ReadVelocity(set, u, v)) shader->SetTextureVelocity(u, v);
    }
    if (GetModelUseCount() > 0) LoadTextures();
    m_bPropertiesRead = true;
    m_bLoaded = true;
}

void ResourceShaderGlow::WriteVariables() {
    ResourceShader::WriteVariables();
    RenShaderGlow* shader = GetGlowShader();
    if (!shader) return;
    PQVariableSet* set = GetVariableSet();
    shaderprops::Write(set, Links());
    shaderprops::WriteVelocity(set, shader->GetVelocityU(), shader->GetVelocityV());
    shaderprops::WriteBlended(set, shader->IsBlended());
}

void ResourceShaderGlow::CreateRenderShader([[maybe_unused]] bool blended) {
    if (m_Shader) return;
    m_Shader = new RenShaderGlow(std::string(), InternedName(GetName() + "_ActualShader"), blended);
}

void ResourceShaderGlow::LoadTextures() {
    shaderprops::LoadTextures(Links());
}

bool ResourceShaderGlow::Read(FileReader& reader) {
    if (!ReadShaderRecord(new RenShaderGlow(), reader)) return false;
    shaderprops::TakeTextureNames(Links());
    WriteVariables();
    return true;
}

bool ResourceShaderGlow::Write(FileWriter& writer) {
    RenShaderGlow* shader = GetGlowShader();
    return shader && shader->Write(writer);
}
