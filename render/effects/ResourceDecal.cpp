#include "render/effects/ResourceDecal.h"

#include "core/Builder.h"
#include "core/PQVariablePath.h"

PQ_REGISTER_BUILDER(ResourceDecal);

namespace {

const char* const kTexDiffuse = "TexDiffuse";
const char* const kTexNormal = "TexNormal";
const char* const kDiffuse = "Diffuse";
const char* const kAmbient = "Ambient";
const char* const kSpecular = "Specular";

}  // namespace

ResourceDecal::ResourceDecal() { m_KeyName = InternedName("Decal"); }

ResourceDecal::~ResourceDecal() { m_Shader.reset(); }

Vec4 ResourceDecal::ColourOf(PQColour colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    return {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
            float(c >> 24) / 255.0f};
}

void ResourceDecal::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableTexture(kTexDiffuse));
    set->Add(new PQVariableTexture(kTexNormal));
    set->Add(new PQVariableColour(kDiffuse));
    set->Add(new PQVariableColour(kAmbient));
    set->Add(new PQVariableColour(kSpecular));
    WriteVariables();
}

void ResourceDecal::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = set->FindAs<PQVariableTexture>(kTexDiffuse)) m_TexDiffuse = v->GetValue();
    if (auto* v = set->FindAs<PQVariableTexture>(kTexNormal)) m_TexNormal = v->GetValue();
    if (auto* v = set->FindAs<PQVariableColour>(kDiffuse)) m_Diffuse = v->Get();
    if (auto* v = set->FindAs<PQVariableColour>(kAmbient)) m_Ambient = v->Get();
    if (auto* v = set->FindAs<PQVariableColour>(kSpecular)) m_Specular = v->Get();
    m_bPropertiesRead = true;
    // A decal resource is small: it takes its new look at once when it was loaded.
    if (m_bLoaded) Load();
}

void ResourceDecal::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = set->FindAs<PQVariableTexture>(kTexDiffuse)) v->FromString(m_TexDiffuse, true);
    if (auto* v = set->FindAs<PQVariableTexture>(kTexNormal)) v->FromString(m_TexNormal, true);
    if (auto* v = set->FindAs<PQVariableColour>(kDiffuse)) v->SetValue(m_Diffuse);
    if (auto* v = set->FindAs<PQVariableColour>(kAmbient)) v->SetValue(m_Ambient);
    if (auto* v = set->FindAs<PQVariableColour>(kSpecular)) v->SetValue(m_Specular);
}

void ResourceDecal::Load() {
    m_Shader.reset();
    const TextureHandle diffuse = m_TexDiffuse.empty() ? TextureHandle() : TextureHandle(m_TexDiffuse, TextureHandle::kFullSize);
    const TextureHandle normalMap = m_TexNormal.empty() ? TextureHandle() : TextureHandle(m_TexNormal, TextureHandle::kFullSize);
    const DecalMaterial material{ColourOf(m_Diffuse), ColourOf(m_Ambient), ColourOf(m_Specular)};
    m_Shader = std::make_unique<DecalShaderBumpSpecular>(diffuse, normalMap, material, false);
    m_nMemorySize = static_cast<int32_t>(sizeof(DecalShaderBumpSpecular));
    m_bLoaded = true;
}

void ResourceDecal::Unload() {
    m_Shader.reset();
    m_bLoaded = false;
}
