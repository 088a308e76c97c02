/*
 * Binds the two-texture blend shader to the shared property and record code of
 * ResourceShaderLinked. The link table carries every property of the kind, so there are no extras
 * to declare, read or write. Property reads put texture names into this object's strings, and
 * LoadTextures later passes them to the shader's handles.
 */
#include "render/shaders/ResourceShaderBumpTexBlend2.h"

#include "core/Builder.h"
#include "core/FileReader.h"
#include "core/KeptCast.h"
#include "core/PQVariableTemplate.h"
#include "render/shaders/RenShaderKinds.h"

PQ_REGISTER_BUILDER(ResourceShaderBumpTexBlend2, 1);

namespace {

constexpr uint32_t kBumpTexBlend2Pass = 5;

}  // namespace

ResourceShaderBumpTexBlend2::ResourceShaderBumpTexBlend2() {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderBumpTexBlend2>("ShaderBumpTexBlend2");
    m_bPreload = false;
}

// The base takes ownership first; AdoptShaderName then needs the shader in place, both for its
// name and for the handles whose names fill the three strings.
ResourceShaderBumpTexBlend2::ResourceShaderBumpTexBlend2(RenShaderBumpTexBlend2* shader) : ResourceShaderLinked(shader) {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderBumpTexBlend2, 1>("ShaderBumpTexBlend2_LowQ");
    AdoptShaderName();
}

RenShaderBumpTexBlend2* ResourceShaderBumpTexBlend2::GetTexBlendShader() const {
    // Asked at every read and write of the record and of the properties: the answer kept per class.
    return KeptCast<RenShaderBumpTexBlend2>(m_Shader);
}

// Without a shader each field is null and the last number stands in when the properties are
// declared: the scales show 1, the flag shows false because its number is 0, and the colours are
// 0. Read and Write skip such entries.
ShaderPropertyLinks ResourceShaderBumpTexBlend2::Links() {
    RenShaderBumpTexBlend2* s = GetTexBlendShader();
    return {
        {"Diffuse Texture 1", ShaderPropertyLink::kTexture, s ? &s->first : nullptr, 0.0f, &m_TexFirst},
        {"Diffuse Texture 2", ShaderPropertyLink::kTexture, s ? &s->second : nullptr, 0.0f, &m_TexSecond},
        {"Normal map texture", ShaderPropertyLink::kTexture, s ? &s->normalMap : nullptr, 0.0f, &m_TexNormal},
        {"Ambient", ShaderPropertyLink::kColourTruncated, s ? &s->colours.ambient : nullptr, 0.0f},
        {"Diffuse", ShaderPropertyLink::kColourTruncated, s ? &s->colours.diffuse : nullptr, 0.0f},
        {"Specular", ShaderPropertyLink::kColourTruncated, s ? &s->colours.specular : nullptr, 0.0f},
        {"Texture 1 Scale", ShaderPropertyLink::kFloat, s ? &s->textureScale[0] : nullptr, 1.0f},
        {"Texture 2 Scale", ShaderPropertyLink::kFloat, s ? &s->textureScale[1] : nullptr, 1.0f},
        {"Texture 3 Scale", ShaderPropertyLink::kFloat, s ? &s->textureScale[2] : nullptr, 1.0f},
        {"Apply normal to 1st texture only", ShaderPropertyLink::kBool, s ? &s->normalOnFirstOnly : nullptr, 0.0f},
    };
}

// Does nothing when a shader is held, so a repeated property read keeps the same object and only
// refills its fields.
void ResourceShaderBumpTexBlend2::CreateRenderShader([[maybe_unused]] bool blended) {
    if (m_Shader) return;
    const TextureHandle empty(TextureHandle::kReducible);
    m_Shader = new RenShaderBumpTexBlend2(empty, empty, empty, StartingMaterial(), InternedName(GetName() + "_ActualShader"), kBumpTexBlend2Pass);
}

RenShader* ResourceShaderBumpTexBlend2::KindShader() const {
    return GetTexBlendShader();
}

// ReadShaderRecord takes over the new shader: it is deleted when its record fails and replaces the
// held one otherwise.
RenShader* ResourceShaderBumpTexBlend2::MakeEmptyShader() const {
    return new RenShaderBumpTexBlend2();
}
