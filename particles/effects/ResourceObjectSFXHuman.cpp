#include "particles/effects/ResourceObjectSFXHuman.h"

#include "audio/ResourceSound.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "particles/materials/ResourceMaterial.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXHuman);

namespace {

const char* const kSoundGibBounce = "SoundGibBounce";
const char* const kMaterial = "MaterialMPMarauder";
const char* const kMaterialShield = "MaterialMPMarauderShield";

ResourceObjectSFXHuman* s_Current = nullptr;

template <class T>
void ReadReference(PQVariableSet* set, const char* name, ResourcePtr<T>& field) {
    auto* reference = set ? set->FindAs<PQVariableAbstractRef>(name) : nullptr;
    if (!reference) return;
    const std::string text = reference->ToString();
    field.SetByName(text);
}

template <class T>
void WriteReference(PQVariableSet* set, const char* name, const ResourcePtr<T>& field) {
    if (auto* reference = set ? set->FindAs<PQVariableAbstractRef>(name) : nullptr)
        reference->Set(field.Get(), true);
}

}  // namespace

ResourceObjectSFXHuman::ResourceObjectSFXHuman() {
    // The first instance stays the one every soldier reads.
    if (s_Current) return;
    s_Current = this;
    m_KeyName = InternedName("ResourceSFXHuman");
    SetPackageByName("Global_AIGrunt");
    SetName("AIResourceObjectSFXHuman");
}

ResourceObjectSFXHuman::~ResourceObjectSFXHuman() {
    s_Current = nullptr;
    m_MaterialMPMarauderShield.Clear();
    m_MaterialMPMarauder.Clear();
    m_SoundGibBounce.Clear();
}

ResourceObjectSFXHuman* ResourceObjectSFXHuman::GetInstance() {
    return s_Current;
}

void ResourceObjectSFXHuman::DeclareVariables() {
    ResourceObject::DeclareVariables();
    // A script that names no package leaves the object in the one its constructor chose.
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kSoundGibBounce));
    set->Add(new PQVariableAbstractRef(kMaterial));
    set->Add(new PQVariableAbstractRef(kMaterialShield));
}

void ResourceObjectSFXHuman::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    ReadReference(set, kSoundGibBounce, m_SoundGibBounce);
    ReadReference(set, kMaterial, m_MaterialMPMarauder);
    ReadReference(set, kMaterialShield, m_MaterialMPMarauderShield);
    m_bPropertiesRead = true;
}

void ResourceObjectSFXHuman::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    WriteReference(set, kSoundGibBounce, m_SoundGibBounce);
    WriteReference(set, kMaterial, m_MaterialMPMarauder);
    WriteReference(set, kMaterialShield, m_MaterialMPMarauderShield);
}
