/*
 * Supplies the tint-and-distort kind to the generic shader resource: the base class holds the
 * shader pointer, and the overrides here say which fields of that shader answer to which property.
 * Links covers the two textures and the colour by address, while the texture velocity goes through
 * the three Extras methods because it is reached by getters and a setter. Declaring works before a
 * shader exists; reading and writing extras need one.
 */
#include "render/shaders/ResourceShaderTintDistort.h"

#include "core/Builder.h"
#include "core/FileReader.h"
#include "core/KeptCast.h"
#include "core/PQVariableTemplate.h"
#include "render/shaders/RenShaderTintDistort.h"

PQ_REGISTER_BUILDER(ResourceShaderTintDistort, 1);

ResourceShaderTintDistort::ResourceShaderTintDistort() {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderTintDistort>("ShaderTintDistort");
    m_bPreload = false;
}

ResourceShaderTintDistort::ResourceShaderTintDistort(RenShaderTintDistort* shader) : ResourceShaderLinked(shader) {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderTintDistort>("ShaderTintDistort");
    AdoptShaderName();
}

RenShaderTintDistort* ResourceShaderTintDistort::GetTintShader() const {
    // Asked at every read and write of the record and of the properties: the answer kept per class.
    return KeptCast<RenShaderTintDistort>(m_Shader);
}

ShaderPropertyLinks ResourceShaderTintDistort::Links() {
    // The table is built afresh at each call, so its addresses belong to the shader held now.
    // Without a shader they are null, and the names and defaults still stand.
    RenShaderTintDistort* s = GetTintShader();
    return {
        {"Tint texture", ShaderPropertyLink::kTexture, s ? &s->tint : nullptr, 0.0f, &m_TexTint},
        {"Distort texture", ShaderPropertyLink::kTexture, s ? &s->distort : nullptr, 0.0f, &m_TexDistort},
        {"Ambient", ShaderPropertyLink::kColour, s ? &s->ambient : nullptr, 1.0f},
    };
}

void ResourceShaderTintDistort::CreateRenderShader([[maybe_unused]] bool blended) {
    // A shader already held is kept, so a second call changes nothing, whatever `blended` it
    // passes.
    if (m_Shader) return;
    const TextureHandle empty(TextureHandle::kReducible);
    m_Shader = new RenShaderTintDistort(empty, empty, Vec4{1.0f, 1.0f, 1.0f, 1.0f}, InternedName(GetName() + "_ActualShader"), blended);
}

RenShader* ResourceShaderTintDistort::KindShader() const {
    return GetTintShader();
}

RenShader* ResourceShaderTintDistort::MakeEmptyShader() const {
    return new RenShaderTintDistort();
}

bool ResourceShaderTintDistort::IsShaderBlended() const {
    // Needs a shader: the pointer is used unchecked.
    return GetTintShader()->IsBlended();
}

void ResourceShaderTintDistort::DeclareExtras(PQVariableSet* set) {
    const RenShaderTintDistort* shader = GetTintShader();
    shaderprops::DeclareVelocity(set, shader ? shader->GetVelocityU() : 0.0f, shader ? shader->GetVelocityV() : 0.0f);
}

void ResourceShaderTintDistort::ReadExtras(PQVariableSet* set) {
    RenShaderTintDistort* shader = GetTintShader();
    // Starts from the velocity in force; the shader is touched only when ReadVelocity reports
    // true.
    float u = shader->GetVelocityU(), v = shader->GetVelocityV();
    if (shaderprops::ReadVelocity(set, u, v)) shader->SetTextureVelocity(u, v);
}

void ResourceShaderTintDistort::WriteExtras(PQVariableSet* set) {
    RenShaderTintDistort* shader = GetTintShader();
    shaderprops::WriteVelocity(set, shader->GetVelocityU(), shader->GetVelocityV());
}
