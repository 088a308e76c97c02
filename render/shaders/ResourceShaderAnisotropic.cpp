/*
 * Supplies the anisotropic kind's part of the property and record handling that
 * ResourceShaderLinked runs. A property read makes the shader through CreateRenderShader when none
 * is held, then fills its fields through the table from Links. A record read fills the shader from
 * MakeEmptyShader instead and swaps it in. Texture names wait in this object's strings until
 * LoadTextures gives them to the shader's handles.
 */
#include "render/shaders/ResourceShaderAnisotropic.h"

#include "core/Builder.h"
#include "core/FileReader.h"
#include "core/KeptCast.h"
#include "core/PQVariableTemplate.h"
#include "render/shaders/RenShaderKinds.h"

PQ_REGISTER_BUILDER(ResourceShaderAnisotropic, 1);

namespace {

constexpr uint32_t kPass = 5;

}  // namespace

ResourceShaderAnisotropic::ResourceShaderAnisotropic() {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderAnisotropic>("ShaderAnisotropic");
    m_bPreload = false;
}

// AdoptShaderName calls the virtual Links, so it has to run in this body: here the call reaches
// this class's table and the name strings already exist, while in a base constructor Links is
// still pure.
ResourceShaderAnisotropic::ResourceShaderAnisotropic(RenShaderBumpAnisotropic* shader) : ResourceShaderLinked(shader) {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderAnisotropic>("ShaderAnisotropic");
    AdoptShaderName();
}

RenShaderBumpAnisotropic* ResourceShaderAnisotropic::GetAnisotropicShader() const {
    // Asked at every read and write of the record and of the properties: the answer kept per class.
    return KeptCast<RenShaderBumpAnisotropic>(m_Shader);
}

// The table points into the shader held now, so it is built for each call and must not outlive a
// record read, which may delete that shader.
ShaderPropertyLinks ResourceShaderAnisotropic::Links() {
    RenShaderBumpAnisotropic* s = GetAnisotropicShader();
    return {
        {"Diffuse texture", ShaderPropertyLink::kTexture, s ? &s->diffuse : nullptr, 0.0f, &m_TexDiffuse},
        {"Normal map texture", ShaderPropertyLink::kTexture, s ? &s->normalMap : nullptr, 0.0f, &m_TexNormal},
        {"Anisotropic map texture", ShaderPropertyLink::kTexture, s ? &s->anisotropicMap : nullptr, 0.0f, &m_TexAnisotropic},
        {"Ambient", ShaderPropertyLink::kColourTruncated, s ? &s->colours.ambient : nullptr, 0.0f},
        {"Diffuse", ShaderPropertyLink::kColourTruncated, s ? &s->colours.diffuse : nullptr, 0.0f},
        {"Specular", ShaderPropertyLink::kColourTruncated, s ? &s->colours.specular : nullptr, 0.0f},
        {"DiffuseUScale", ShaderPropertyLink::kFloat, s ? &s->uvScale[0] : nullptr, 1.0f},
        {"DiffuseVScale", ShaderPropertyLink::kFloat, s ? &s->uvScale[1] : nullptr, 1.0f},
        {"NormalUScale", ShaderPropertyLink::kFloat, s ? &s->uvScale[2] : nullptr, 1.0f},
        {"NormalVScale", ShaderPropertyLink::kFloat, s ? &s->uvScale[3] : nullptr, 1.0f},
        {"AlphaTested", ShaderPropertyLink::kBool, s ? &s->alphaTested : nullptr, 0.0f},
        {"DoubleFaced", ShaderPropertyLink::kBool, s ? &s->doubleFaced : nullptr, 0.0f},
        {"IgnoreMipmaps", ShaderPropertyLink::kBool, s ? &s->ignoreMipmaps : nullptr, 0.0f},
    };
}

void ResourceShaderAnisotropic::CreateRenderShader([[maybe_unused]] bool blended) {
    if (m_Shader) return;
    // One empty handle serves all three maps. Emissive and power have no link, so property reads
    // leave them as StartingMaterial set them.
    const TextureHandle empty(TextureHandle::kReducible);
    m_Shader = new RenShaderBumpAnisotropic(empty, empty, empty, StartingMaterial(), InternedName(GetName() + "_ActualShader"), blended, kPass);
}

RenShader* ResourceShaderAnisotropic::KindShader() const {
    return GetAnisotropicShader();
}

RenShader* ResourceShaderAnisotropic::MakeEmptyShader() const {
    return new RenShaderBumpAnisotropic();
}

// Needs a shader of the kind: the base asks KindShader first.
bool ResourceShaderAnisotropic::IsShaderBlended() const {
    return GetAnisotropicShader()->blended;
}
