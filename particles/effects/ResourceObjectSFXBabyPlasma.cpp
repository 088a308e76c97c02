#include "particles/effects/ResourceObjectSFXBabyPlasma.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXBabyPlasma, 1);

namespace {

const char* const kPackage = "global_aibugs";
const char* const kSoundBoltFire = "SoundBoltFire";
const char* const kSoundBoltExplode = "SoundBoltExplode";
const char* const kScaleFactor = "ScaleFactor";
const char* const kMaterialNames[ResourceObjectSFXBabyPlasma::PART_COUNT] = {"MaterialHead", "MaterialRear",
                                                                            "MaterialBody"};

ResourceObjectSFXBabyPlasma* g_Current = nullptr;

}  // namespace

ResourceObjectSFXBabyPlasma::ResourceObjectSFXBabyPlasma() {
    m_KeyName = InternedName("ResourceSFXBabyPlasma");
    SetPackageByName(kPackage);
    g_Current = this;
}

ResourceObjectSFXBabyPlasma::~ResourceObjectSFXBabyPlasma() {
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXBabyPlasma* ResourceObjectSFXBabyPlasma::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXBabyPlasma>(g_Current);
}

const ResourceMaterial* ResourceObjectSFXBabyPlasma::GetMaterial(int part) const {
    return part >= 0 && part < PART_COUNT ? m_Materials[part].Get() : nullptr;
}

void ResourceObjectSFXBabyPlasma::DeclareVariables() {
    ResourceObject::DeclareVariables();
    // The package a script leaves out stays the one the constructor chose.
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kSoundBoltFire));
    set->Add(new PQVariableAbstractRef(kSoundBoltExplode));
    set->Add(new PQVariableTemplate<float>(kScaleFactor, m_ScaleFactor));
    for (const char* name : kMaterialNames) set->Add(new PQVariableAbstractRef(name));
}

void ResourceObjectSFXBabyPlasma::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* sound = set->FindAs<PQVariableAbstractRef>(kSoundBoltFire)) m_SoundBoltFire.SetByName(sound->ToString());
    if (auto* sound = set->FindAs<PQVariableAbstractRef>(kSoundBoltExplode))
        m_SoundBoltExplode.SetByName(sound->ToString());
    if (auto* scale = set->FindAs<PQVariableTemplate<float>>(kScaleFactor)) m_ScaleFactor = scale->Get();
    for (int i = 0; i < PART_COUNT; ++i)
        if (auto* material = set->FindAs<PQVariableAbstractRef>(kMaterialNames[i]))
            m_Materials[i].SetObject(
                dynamic_cast<ResourceObject*>(ObjectRegistry::Instance().FindByName(material->ToString())));
    m_bPropertiesRead = true;
}

void ResourceObjectSFXBabyPlasma::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* variable = set->FindAs<PQVariableAbstractRef>(kSoundBoltFire); variable && m_SoundBoltFire.Get())
        variable->Set(m_SoundBoltFire.Get(), true);
    if (auto* variable = set->FindAs<PQVariableAbstractRef>(kSoundBoltExplode); variable && m_SoundBoltExplode.Get())
        variable->Set(m_SoundBoltExplode.Get(), true);
    if (auto* scale = set->FindAs<PQVariableTemplate<float>>(kScaleFactor)) scale->SetValue(m_ScaleFactor);
    for (int i = 0; i < PART_COUNT; ++i)
        if (auto* variable = set->FindAs<PQVariableAbstractRef>(kMaterialNames[i]); variable && m_Materials[i].GetObject())
            variable->Set(m_Materials[i].GetObject(), true);
}
