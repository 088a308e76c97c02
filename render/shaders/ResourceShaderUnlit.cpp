/*
 * Supplies the unlit kind to the generic shader resource: Links ties property names to fields of
 * the held shader and its material, and the Extras methods carry texture velocity and pulse
 * frequency, which go through accessors. Whether the surface blends is held in the material's flag
 * and also passed to the shader's SetAlphaBlended, so both ways of filling a shader, from
 * properties and from a record, end by handing the flag to that setter.
 */
#include "render/shaders/ResourceShaderUnlit.h"

#include "core/Builder.h"
#include "core/FileReader.h"
#include "core/KeptCast.h"
#include "core/PQVariableTemplate.h"
#include "render/shaders/RenShaderUnlit.h"

PQ_REGISTER_BUILDER(ResourceShaderUnlit, 1);

namespace {

// Declaring, reading and writing look the variable up by this one name, so they can't drift apart.
const char* const kPulseFrequency = "PulseFrequency";

}  // namespace

ResourceShaderUnlit::ResourceShaderUnlit() {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderUnlit>("ShaderUnlit");
    m_bPreload = false;
}

ResourceShaderUnlit::ResourceShaderUnlit(RenShaderUnlit* shader) : ResourceShaderLinked(shader) {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderUnlit>("ShaderUnlit");
    AdoptShaderName();
}

RenShaderUnlit* ResourceShaderUnlit::GetUnlitShader() const {
    // Asked at every read and write of the record and of the properties: the answer kept per class.
    return KeptCast<RenShaderUnlit>(m_Shader);
}

ShaderPropertyLinks ResourceShaderUnlit::Links() {
    // Null until a shader exists; each entry below then carries a null address beside its name and
    // default, so the properties can be listed before anything is created.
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

void ResourceShaderUnlit::CreateRenderShader([[maybe_unused]] bool blended) {
    // Keeps a shader already held: replacing it here would lose the only pointer this method has
    // to it.
    if (m_Shader) return;
    m_Shader = new RenShaderUnlit(std::string(), RenMaterialColours{}, InternedName(GetName() + "_ActualShader"), blended);
}

RenShader* ResourceShaderUnlit::KindShader() const {
    return GetUnlitShader();
}

RenShader* ResourceShaderUnlit::MakeEmptyShader() const {
    return new RenShaderUnlit();
}

bool ResourceShaderUnlit::IsShaderBlended() const {
    // Needs a shader, as the pointer is used unchecked.
    return GetUnlitShader()->IsBlended();
}

void ResourceShaderUnlit::DeclareExtras(PQVariableSet* set) {
    // With no shader yet, velocity and pulse are declared as 0.
    const RenShaderUnlit* shader = GetUnlitShader();
    shaderprops::DeclareVelocity(set, shader ? shader->GetVelocityU() : 0.0f, shader ? shader->GetVelocityV() : 0.0f);
    set->Add(new PQVariableFloat(kPulseFrequency, shader ? shader->GetPulseFrequency() : 0.0f));
}

void ResourceShaderUnlit::ReadExtras(PQVariableSet* set) {
    RenShaderUnlit* shader = GetUnlitShader();
    // Seeded with the current velocity, which stays in place when ReadVelocity returns false.
    float u = shader->GetVelocityU(), v = shader->GetVelocityV();
    if (shaderprops::ReadVelocity(set, u, v)) shader->SetTextureVelocity(u, v);
    // A set without this variable leaves the pulse as it was.
    if (auto* pulse = set->FindAs<PQVariableFloat>(kPulseFrequency)) shader->SetPulseFrequency(pulse->Get());
    // The "Alpha Blended" link holds the address of the material's flag, so a value stored through
    // it bypasses the setter; this call passes the flag on.
    shader->SetAlphaBlended(shader->GetMaterial().alphaBlended);
}

void ResourceShaderUnlit::WriteExtras(PQVariableSet* set) {
    RenShaderUnlit* shader = GetUnlitShader();
    shaderprops::WriteVelocity(set, shader->GetVelocityU(), shader->GetVelocityV());
    // Only fills a variable that DeclareExtras has added; a missing one is passed over, not
    // created.
    if (auto* pulse = set->FindAs<PQVariableFloat>(kPulseFrequency)) pulse->SetValue(shader->GetPulseFrequency());
}

void ResourceShaderUnlit::OnRecordRead() {
    // Blending material draws with the translucent items, as when made from properties.
    RenShaderUnlit* shader = GetUnlitShader();
    shader->SetAlphaBlended(shader->GetMaterial().alphaBlended);
}
