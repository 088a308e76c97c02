#include "render/shaders/ResourceShaderBumpTexBlend2.h"

#include "core/Builder.h"
#include "core/FileReader.h"
#include "core/PQVariableTemplate.h"
#include "render/shaders/RenShaderKinds.h"

PQ_REGISTER_BUILDER(ResourceShaderBumpTexBlend2);

namespace {

constexpr uint32_t kPass = 5;

// The material a shader made from properties starts with, before they are read into it.
RenMaterialColours White() {
    RenMaterialColours white;
    white.emissive = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    white.power = 0.0f;
    return white;
}

}  // namespace

ResourceShaderBumpTexBlend2::ResourceShaderBumpTexBlend2() {
    m_KeyName = InternedName("ShaderBumpTexBlend2_LowQ");
    m_bPreload = false;
}

ResourceShaderBumpTexBlend2::ResourceShaderBumpTexBlend2(RenShaderBumpTexBlend2* shader) : ResourceShader(shader) {
    m_KeyName = InternedName("ShaderBumpTexBlend2_LowQ");
    if (shader) {
        GenerateUniqueName(shader->GetName().GetText(), true);
        shaderprops::TakeTextureNames(Links());
    }
}

RenShaderBumpTexBlend2* ResourceShaderBumpTexBlend2::GetTexBlendShader() const {
    return dynamic_cast<RenShaderBumpTexBlend2*>(m_Shader);
}

ShaderPropertyLinks ResourceShaderBumpTexBlend2::Links() {
    RenShaderBumpTexBlend2* s = GetTexBlendShader();
    return {
        {"Diffuse Texture 1", ShaderPropertyLink::kTexture, s ? &s->first : nullptr, 0.0f, &m_TexFirst},
        {"Diffuse Texture 2", ShaderPropertyLink::kTexture, s ? &s->second : nullptr, 0.0f, &m_TexSecond},
        {"Normal map texture", ShaderPropertyLink::kTexture, s ? &s->normalMap : nullptr, 0.0f, &m_TexNormal},
        {"Ambient", ShaderPropertyLink::kColour, s ? &s->colours.ambient : nullptr, 1.0f},
        {"Diffuse", ShaderPropertyLink::kColour, s ? &s->colours.diffuse : nullptr, 1.0f},
        {"Specular", ShaderPropertyLink::kColour, s ? &s->colours.specular : nullptr, 1.0f},
        {"Texture 1 Scale", ShaderPropertyLink::kFloat, s ? &s->textureScale[0] : nullptr, 1.0f},
        {"Texture 2 Scale", ShaderPropertyLink::kFloat, s ? &s->textureScale[1] : nullptr, 1.0f},
        {"Texture 3 Scale", ShaderPropertyLink::kFloat, s ? &s->textureScale[2] : nullptr, 1.0f},
        {"Apply normal to 1st texture only", ShaderPropertyLink::kBool, s ? &s->normalOnFirstOnly : nullptr, 0.0f},
    };
}

void ResourceShaderBumpTexBlend2::DeclareVariables() {
    ResourceShader::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    shaderprops::Declare(set, Links());
    WriteVariables();
}

void ResourceShaderBumpTexBlend2::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    if (!m_Shader) CreateRenderShader(false);
    ResourceShader::ReadVariables();
    shaderprops::Read(set, Links());
    if (GetModelUseCount() > 0) LoadTextures();
    m_bPropertiesRead = true;
    m_bLoaded = true;
}

void ResourceShaderBumpTexBlend2::WriteVariables() {
    ResourceShader::WriteVariables();
    RenShaderBumpTexBlend2* shader = GetTexBlendShader();
    if (!shader) return;
    PQVariableSet* set = GetVariableSet();
    shaderprops::Write(set, Links());
}

void ResourceShaderBumpTexBlend2::CreateRenderShader([[maybe_unused]] bool blended) {
    if (m_Shader) return;
    const TextureHandle empty(TextureHandle::kReducible);
    m_Shader = new RenShaderBumpTexBlend2(empty, empty, empty, White(), InternedName(GetName() + "_ActualShader"), kPass);
}

void ResourceShaderBumpTexBlend2::LoadTextures() {
    shaderprops::LoadTextures(Links());
}

bool ResourceShaderBumpTexBlend2::Read(FileReader& reader) {
    if (!ReadShaderRecord(new RenShaderBumpTexBlend2(), reader)) return false;
    shaderprops::TakeTextureNames(Links());
    WriteVariables();
    return true;
}

bool ResourceShaderBumpTexBlend2::Write(FileWriter& writer) {
    RenShaderBumpTexBlend2* shader = GetTexBlendShader();
    return shader && shader->Write(writer);
}
