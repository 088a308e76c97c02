#include "particles/resources/ResourceParticleTypeSimple.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"

PQ_REGISTER_BUILDER(ResourceParticleTypeSimple, 1);

namespace {

const char* const kTexture = "Texture";
const char* const kEmissive = "Emissive";
const char* const kDiffuse = "DiffuseColour";
const char* const kAmbient = "AmbientColour";
const char* const kSrcBlend = "SrcBlend";
const char* const kDestBlend = "DestBlend";

// A blend factor from a file: a name outside the table reads as the default.
eBlendType Valid(eBlendType value, eBlendType otherwise) {
    return value > BLEND_INVALID && value <= BLEND_INVBLENDFACTOR ? value : otherwise;
}

}  // namespace

ResourceParticleTypeSimple::ResourceParticleTypeSimple() {
    m_KeyName = InternedName("ResourceParticleTypeSimple");
    Apply();
}

ResourceParticleTypeSimple::~ResourceParticleTypeSimple() = default;

void ResourceParticleTypeSimple::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableString(kTexture, m_TextureName));
    set->Add(new PQVariableColour(kEmissive, PQColour(m_Emissive)));
    set->Add(new PQVariableColour(kDiffuse, PQColour(m_DiffuseColour)));
    set->Add(new PQVariableColour(kAmbient, PQColour(m_AmbientColour)));
    set->Add(new PQVariableEnum<eBlendType>(kSrcBlend, m_SrcBlend));
    set->Add(new PQVariableEnum<eBlendType>(kDestBlend, m_DestBlend));
}

void ResourceParticleTypeSimple::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = set->FindAs<PQVariableString>(kTexture)) m_TextureName = v->Get();
    if (auto* v = set->FindAs<PQVariableColour>(kEmissive)) m_Emissive = uint32_t(v->Get());
    if (auto* v = set->FindAs<PQVariableColour>(kDiffuse)) m_DiffuseColour = uint32_t(v->Get());
    if (auto* v = set->FindAs<PQVariableColour>(kAmbient)) m_AmbientColour = uint32_t(v->Get());
    if (auto* v = set->FindAs<PQVariableEnum<eBlendType>>(kSrcBlend)) m_SrcBlend = Valid(v->Get(), BLEND_SRCALPHA);
    if (auto* v = set->FindAs<PQVariableEnum<eBlendType>>(kDestBlend)) m_DestBlend = Valid(v->Get(), BLEND_ONE);
    Apply();
    m_bPropertiesRead = true;
}

void ResourceParticleTypeSimple::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = set->FindAs<PQVariableString>(kTexture)) v->SetValue(m_TextureName);
    if (auto* v = set->FindAs<PQVariableColour>(kEmissive)) v->SetValue(PQColour(m_Emissive));
    if (auto* v = set->FindAs<PQVariableColour>(kDiffuse)) v->SetValue(PQColour(m_DiffuseColour));
    if (auto* v = set->FindAs<PQVariableColour>(kAmbient)) v->SetValue(PQColour(m_AmbientColour));
    if (auto* v = set->FindAs<PQVariableEnum<eBlendType>>(kSrcBlend)) v->Set(m_SrcBlend);
    if (auto* v = set->FindAs<PQVariableEnum<eBlendType>>(kDestBlend)) v->Set(m_DestBlend);
}

void ResourceParticleTypeSimple::Apply() {
    m_Type.m_Emissive = m_Emissive;
    m_Type.m_DiffuseColour = m_DiffuseColour;
    m_Type.m_AmbientColour = m_AmbientColour;
    m_Type.m_SrcBlend = m_SrcBlend;
    m_Type.m_DestBlend = m_DestBlend;
}

void ResourceParticleTypeSimple::Load() {
    Apply();
    m_Type.m_Texture = m_TextureName.empty() ? TextureHandle() : TextureHandle(m_TextureName, TextureHandle::kFullSize);
    m_bLoaded = true;
}

void ResourceParticleTypeSimple::Unload() {
    m_Type.m_Texture.Reset(TextureHandle::kFullSize);
    m_bLoaded = false;
}

ResourceParticleTypeSimple* ResourceParticleTypeSimple::Find(const std::string& name) {
    if (name.empty()) return nullptr;
    return dynamic_cast<ResourceParticleTypeSimple*>(ObjectRegistry::Instance().FindByName(name));
}
