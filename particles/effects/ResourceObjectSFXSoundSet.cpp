#include "particles/effects/ResourceObjectSFXSoundSet.h"

#include "core/PQVariableAbstractRef.h"

namespace {

const char* const kPackage = "global_aiweapons";

}  // namespace

ResourceObjectSFXSoundSet::ResourceObjectSFXSoundSet(const char* keyName, const char* const* soundNames,
                                                     int soundCount)
    : m_SoundNames(soundNames), m_Sounds(size_t(soundCount)) {
    m_KeyName = InternedName(keyName);
    SetPackageByName(kPackage);
}

const char* ResourceObjectSFXSoundSet::GetSoundName(int sound) const {
    return sound >= 0 && sound < GetSoundCount() ? m_SoundNames[sound] : "";
}

ResourceSound* ResourceObjectSFXSoundSet::GetSound(int sound) const {
    return sound >= 0 && sound < GetSoundCount() ? m_Sounds[size_t(sound)].Get() : nullptr;
}

void ResourceObjectSFXSoundSet::DeclareVariables() {
    ResourceObject::DeclareVariables();
    // The package a script leaves out stays the one the constructor chose.
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    for (int i = 0; i < GetSoundCount(); ++i) set->Add(new PQVariableAbstractRef(m_SoundNames[i]));
}

void ResourceObjectSFXSoundSet::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    for (int i = 0; i < GetSoundCount(); ++i)
        if (auto* sound = set->FindAs<PQVariableAbstractRef>(m_SoundNames[i]))
            m_Sounds[size_t(i)].SetByName(sound->ToString());
    m_bPropertiesRead = true;
}

void ResourceObjectSFXSoundSet::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    for (int i = 0; i < GetSoundCount(); ++i) {
        auto* variable = set->FindAs<PQVariableAbstractRef>(m_SoundNames[i]);
        if (!variable) continue;
        const ResourcePtr<ResourceSound>& sound = m_Sounds[size_t(i)];
        if (ResourceSound* held = sound.Get())
            variable->Set(held, true);
        else if (!sound.GetKeptName().empty())
            variable->FromString(sound.GetKeptName(), true);
    }
}
