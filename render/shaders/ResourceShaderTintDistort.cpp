#include "render/shaders/ResourceShaderTintDistort.h"

#include "core/Builder.h"
#include "core/FileReader.h"
#include "core/PQVariableTemplate.h"
#include "render/shaders/RenShaderTintDistort.h"

PQ_REGISTER_BUILDER(ResourceShaderTintDistort);

namespace {


}  // namespace

ResourceShaderTintDistort::ResourceShaderTintDistort() {
    m_KeyName = InternedName("ShaderTintDistort");
    m_bPreload = false;
}

ResourceShaderTintDistort::ResourceShaderTintDistort(RenShaderTintDistort* shader) : ResourceShader(shader) {
    m_KeyName = InternedName("ShaderTintDistort");
    if (shader) {
        GenerateUniqueName(shader->GetName().GetText(), true);
        shaderprops::TakeTextureNames(Links());
    }
}

RenShaderTintDistort* ResourceShaderTintDistort::GetTintShader() const {
    return dynamic_cast<RenShaderTintDistort*>(m_Shader);
}

ShaderPropertyLinks ResourceShaderTintDistort::Links() {
    RenShaderTintDistort* s = GetTintShader();
    return {
        {"Tint texture", ShaderPropertyLink::kTexture, s ? &s->tint : nullptr, 0.0f, &m_TexTint},
        {"Distort texture", ShaderPropertyLink::kTexture, s ? &s->distort : nullptr, 0.0f, &m_TexDistort},
        {"Ambient", ShaderPropertyLink::kColour, s ? &s->ambient : nullptr, 1.0f},
    };
}

void ResourceShaderTintDistort::DeclareVariables() {
    ResourceShader::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    shaderprops::Declare(set, Links());
    shaderprops::DeclareVelocity(set);
    shaderprops::DeclareBlended(set);
    WriteVariables();
}

void ResourceShaderTintDistort::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    if (!m_Shader) CreateRenderShader(shaderprops::ReadBlended(set));
    ResourceShader::ReadVariables();
    shaderprops::Read(set, Links());
    if (RenShaderTintDistort* shader = GetTintShader()) {
        float u = shader->GetVelocityU(), v = shader->GetVelocityV();
        if (shaderprops::ReadVelocity(set, u, v)) shader->SetTextureVelocity(u, v);
    }
    if (GetModelUseCount() > 0) LoadTextures();
    m_bPropertiesRead = true;
    m_bLoaded = true;
}

void ResourceShaderTintDistort::WriteVariables() {
    ResourceShader::WriteVariables();
    RenShaderTintDistort* shader = GetTintShader();
    if (!shader) return;
    PQVariableSet* set = GetVariableSet();
    shaderprops::Write(set, Links());
    shaderprops::WriteVelocity(set, shader->GetVelocityU(), shader->GetVelocityV());
    shaderprops::WriteBlended(set, shader->IsBlended());
}

void ResourceShaderTintDistort::CreateRenderShader([[maybe_unused]] bool blended) {
    if (m_Shader) return;
    const TextureHandle empty(TextureHandle::kReducible);
    m_Shader = new RenShaderTintDistort(empty, empty, Vec4{1.0f, 1.0f, 1.0f, 1.0f}, InternedName(GetName() + "_ActualShader"), blended);
}

void ResourceShaderTintDistort::LoadTextures() {
    shaderprops::LoadTextures(Links());
}

bool ResourceShaderTintDistort::Read(FileReader& reader) {
    if (!ReadShaderRecord(new RenShaderTintDistort(), reader)) return false;
    shaderprops::TakeTextureNames(Links());
    WriteVariables();
    return true;
}

bool ResourceShaderTintDistort::Write(FileWriter& writer) {
    RenShaderTintDistort* shader = GetTintShader();
    return shader && shader->Write(writer);
}
