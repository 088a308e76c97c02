/*
 * Connects a RenShaderOverlay to the property system: plain fields go through the table from
 * Links(), the texture velocity through the Extras methods. Both reach the shader through
 * GetOverlayShader(), and Links() and DeclareExtras also work without one, giving null fields and
 * defaults. The scroll position is not a property; it is copied from the texture offsets, so those
 * must be in place before ReadExtras or OnRecordRead runs.
 */
#include "render/shaders/ResourceShaderOverlay.h"

#include "core/Builder.h"
#include "core/FileReader.h"
#include "core/KeptCast.h"
#include "core/PQVariableTemplate.h"
#include "render/shaders/RenShaderKinds.h"

PQ_REGISTER_BUILDER(ResourceShaderOverlay, 1);

namespace {

constexpr uint32_t kOverlayPass = 8;

}  // namespace

ResourceShaderOverlay::ResourceShaderOverlay() {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderOverlay>("ShaderOverlay");
    m_bPreload = false;
}

ResourceShaderOverlay::ResourceShaderOverlay(RenShaderOverlay* shader) : ResourceShaderLinked(shader) {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderOverlay>("ShaderOverlay");
    AdoptShaderName();
}

RenShaderOverlay* ResourceShaderOverlay::GetOverlayShader() const {
    // Asked at every read and write of the record and of the properties: the answer kept per class.
    return KeptCast<RenShaderOverlay>(m_Shader);
}

// The table is built anew at each call because its addresses point into the current shader; a kept
// table would dangle once that shader is replaced. uvScale and uvOffset hold diffuse U, diffuse V,
// normal U, normal V in that order.
ShaderPropertyLinks ResourceShaderOverlay::Links() {
    RenShaderOverlay* s = GetOverlayShader();
    return {
        {"Diffuse texture", ShaderPropertyLink::kTexture, s ? &s->GetDiffuseTexture() : nullptr, 0.0f, &m_TexDiffuse},
        {"Normal map texture", ShaderPropertyLink::kTexture, s ? &s->normalMap : nullptr, 0.0f, &m_TexNormal},
        {"Ambient", ShaderPropertyLink::kColour, s ? &s->GetMaterial().ambient : nullptr, 1.0f},
        {"Diffuse", ShaderPropertyLink::kColour, s ? &s->GetMaterial().diffuse : nullptr, 1.0f},
        {"Specular", ShaderPropertyLink::kColour, s ? &s->GetMaterial().specular : nullptr, 1.0f},
        {"DiffuseUScale", ShaderPropertyLink::kFloat, s ? &s->uvScale[0] : nullptr, 1.0f},
        {"DiffuseVScale", ShaderPropertyLink::kFloat, s ? &s->uvScale[1] : nullptr, 1.0f},
        {"NormalUScale", ShaderPropertyLink::kFloat, s ? &s->uvScale[2] : nullptr, 1.0f},
        {"NormalVScale", ShaderPropertyLink::kFloat, s ? &s->uvScale[3] : nullptr, 1.0f},
        {"DiffuseUOffset", ShaderPropertyLink::kFloat, s ? &s->uvOffset[0] : nullptr, 0.0f},
        {"DiffuseVOffset", ShaderPropertyLink::kFloat, s ? &s->uvOffset[1] : nullptr, 0.0f},
        {"NormalUOffset", ShaderPropertyLink::kFloat, s ? &s->uvOffset[2] : nullptr, 0.0f},
        {"NormalVOffset", ShaderPropertyLink::kFloat, s ? &s->uvOffset[3] : nullptr, 0.0f},
        {"DepthBias", ShaderPropertyLink::kInt, s ? &s->depthBias : nullptr, 0.0f},
        {"Vertex Alpha", ShaderPropertyLink::kBool, s ? &s->vertexAlpha : nullptr, 0.0f},
    };
}

void ResourceShaderOverlay::CreateRenderShader([[maybe_unused]] bool blended) {
    if (m_Shader) return;
    const TextureHandle empty(TextureHandle::kReducible);
    // Both handles start empty; the texture names follow later. An object named "dirt" gets a
    // shader named "dirt_ActualShader".
    m_Shader = new RenShaderOverlay(empty, empty, StartingMaterial(), InternedName(GetName() + "_ActualShader"), blended, kOverlayPass);
}

RenShader* ResourceShaderOverlay::KindShader() const {
    return GetOverlayShader();
}

// The new shader belongs to the caller; m_Shader is left as it is.
RenShader* ResourceShaderOverlay::MakeEmptyShader() const {
    return new RenShaderOverlay();
}

bool ResourceShaderOverlay::IsShaderBlended() const {
    return GetOverlayShader()->IsBlended();
}

void ResourceShaderOverlay::DeclareExtras(PQVariableSet* set) {
    const RenShaderOverlay* shader = GetOverlayShader();
    shaderprops::DeclareVelocity(set, shader ? shader->velocityU : 0.0f, shader ? shader->velocityV : 0.0f);
}

void ResourceShaderOverlay::ReadExtras(PQVariableSet* set) {
    RenShaderOverlay* shader = GetOverlayShader();
    // Starting from the present velocity keeps u and v defined when the set has no velocity
    // property. A shader must exist by now.
    float u = shader->velocityU, v = shader->velocityV;
    if (shaderprops::ReadVelocity(set, u, v)) {
        shader->velocityU = u;
        shader->velocityV = v;
    }
    // Offsets given are where the texture stands now.
    for (int i = 0; i < 4; ++i) shader->scroll[i] = shader->uvOffset[i];
}

void ResourceShaderOverlay::WriteExtras(PQVariableSet* set) {
    RenShaderOverlay* shader = GetOverlayShader();
    shaderprops::WriteVelocity(set, shader->velocityU, shader->velocityV);
}

void ResourceShaderOverlay::OnRecordRead() {
    // The record keeps no scroll position: the texture starts where its offsets put it.
    RenShaderOverlay* shader = GetOverlayShader();
    // The indices match one to one: a U offset of 0.25 for the diffuse texture, in uvOffset[0],
    // makes scroll[0] 0.25.
    for (int i = 0; i < 4; ++i) shader->scroll[i] = shader->uvOffset[i];
}
