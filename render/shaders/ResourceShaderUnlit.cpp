#include "render/shaders/ResourceShaderUnlit.h"

#include "core/Builder.h"
#include "core/FileReader.h"
#include "core/PQVariableTemplate.h"
#include "render/shaders/RenShaderUnlit.h"

PQ_REGISTER_BUILDER(ResourceShaderUnlit);

namespace {

const char* const kPulseFrequency = "PulseFrequency";

}  // namespace

ResourceShaderUnlit::ResourceShaderUnlit() {
    m_KeyName = InternedName("ShaderUnlit");
    m_bPreload = false;
}

ResourceShaderUnlit::ResourceShaderUnlit(RenShaderUnlit* shader) : ResourceShader(shader) {
    m_KeyName = InternedName("ShaderUnlit");
    if (shader) {
        GenerateUniqueName(shader->GetName().GetText(), true);
        shaderprops::TakeTextureNames(Links());
    }
}

RenShaderUnlit* ResourceShaderUnlit::GetUnlitShader() const {
    return dynamic_cast<RenShaderUnlit*>(m_Shader);
}

ShaderPropertyLinks ResourceShaderUnlit::Links() {
    RenShaderUnlit* s = GetUnlitShader();
    return {
        {"Diffuse texture", ShaderPropertyLink::kTexture, s ? &s->GetMaterial().texture : nullptr, 0.0f, &m_TexDiffuse},
        {"Ambient", ShaderPropertyLink::kColour, s ? &s->GetMaterial().ambient : nullptr, 1.0f},
        {"Diffuse", ShaderPropertyLink::kColour, s ? &s->GetMaterial().diffuse : nullptr, 1.0f},
        {"Specular", ShaderPropertyLink::kColour, s ? &s->GetMaterial().specular : nullptr, 1.0f},
        {"Generate Shadows", ShaderPropertyLink::kBool, s ? &s->GetMaterial().generateShadows : nullptr, 1.0f},
        {"Alpha Tested", ShaderPropertyLink::kBool, s ? &s->GetMaterial().alphaTested : nullptr, 0.0f},
        {"Alpha Blended", ShaderPropertyLink::kBool, s ? &s->GetMaterial().alphaBlended : nullptr, 0.0f},
        {"SrcBlend", ShaderPropertyLink::kUInt, s ? &s->GetMaterial().srcBlend : nullptr, 2.0f},
        {"DestBlend", ShaderPropertyLink::kUInt, s ? &s->GetMaterial().destBlend : nullptr, 1.0f},
        {"FogFactor", ShaderPropertyLink::kFloat, s ? &s->m_FogFactor : nullptr, 1.0f},
        {"FogOutFactor", ShaderPropertyLink::kFloat, s ? &s->m_FogOutFactor : nullptr, 1.0f},
        {"Vertex Alpha", ShaderPropertyLink::kBool, s ? &s->m_VertexAlpha : nullptr, 0.0f},
    };
}

void ResourceShaderUnlit::DeclareVariables() {
    ResourceShader::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    shaderprops::Declare(set, Links());
    shaderprops::DeclareVelocity(set);
    set->Add(new PQVariableFloat(kPulseFrequency, 0.0f));
    shaderprops::DeclareBlended(set);
    WriteVariables();
}

void ResourceShaderUnlit::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    if (!m_Shader) CreateRenderShader(shaderprops::ReadBlended(set));
    ResourceShader::ReadVariables();
    shaderprops::Read(set, Links());
    if (RenShaderUnlit* shader = GetUnlitShader()) {
        float u = shader->GetVelocityU(), v = shader->GetVelocityV();
        if (shaderprops::ReadVelocity(set, u, v)) shader->SetTextureVelocity(u, v);
        if (auto* pulse = set->FindAs<PQVariableFloat>(kPulseFrequency)) shader->SetPulseFrequency(pulse->Get());
        shader->SetAlphaBlended(shader->GetMaterial().alphaBlended);
    }
    if (GetModelUseCount() > 0) LoadTextures();
    m_bPropertiesRead = true;
    m_bLoaded = true;
}

void ResourceShaderUnlit::WriteVariables() {
    ResourceShader::WriteVariables();
    RenShaderUnlit* shader = GetUnlitShader();
    if (!shader) return;
    PQVariableSet* set = GetVariableSet();
    shaderprops::Write(set, Links());
    shaderprops::WriteVelocity(set, shader->GetVelocityU(), shader->GetVelocityV());
    if (auto* pulse = set->FindAs<PQVariableFloat>(kPulseFrequency)) pulse->SetValue(shader->GetPulseFrequency());
    shaderprops::WriteBlended(set, shader->IsBlended());
}

void ResourceShaderUnlit::CreateRenderShader([[maybe_unused]] bool blended) {
    if (m_Shader) return;
    m_Shader = new RenShaderUnlit(std::string(), RenMaterialColours{}, InternedName(GetName() + "_ActualShader"), blended);
}

void ResourceShaderUnlit::LoadTextures() {
    shaderprops::LoadTextures(Links());
}

bool ResourceShaderUnlit::Read(FileReader& reader) {
    if (!ReadShaderRecord(new RenShaderUnlit(), reader)) return false;
    // Blending material draws with the translucent items, as when made from properties.
    if (RenShaderUnlit* shader = GetUnlitShader()) shader->SetAlphaBlended(shader->GetMaterial().alphaBlended);
    shaderprops::TakeTextureNames(Links());
    WriteVariables();
    return true;
}

bool ResourceShaderUnlit::Write(FileWriter& writer) {
    RenShaderUnlit* shader = GetUnlitShader();
    return shader && shader->Write(writer);
}
