/*
 * Holds the sounds of one weapon as references found by property name. The name table ties the
 * methods together: its order is the order of declaration, and an entry's place is also the index
 * into m_Sounds for reading, writing and GetSound. The constructor makes the new object the
 * current one, which GetCurrent looks up through the object registry.
 */
#include "particles/ResourceObjectSFXMoritiaMk2Carbine.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXMoritiaMk2Carbine, 1);

namespace {

const char* const kPackage = "global_aiweapons";
// An entry's position is the sound index that callers pass, so swapping two names here swaps what
// GetSound returns after a read.
const char* const kSoundNames[ResourceObjectSFXMoritiaMk2Carbine::SOUND_COUNT] = {
    "SoundShotPrimary", "SoundTailoffPrimary", "SoundShotSecondary",
    "SoundTailoffSecondary", "SoundEmpty", "SoundReload"};

ResourceObjectSFXMoritiaMk2Carbine* g_Current = nullptr;

}  // namespace

const char* ResourceObjectSFXMoritiaMk2Carbine::GetSoundName(int sound) {
    return sound >= 0 && sound < SOUND_COUNT ? kSoundNames[sound] : "";
}

ResourceObjectSFXMoritiaMk2Carbine::ResourceObjectSFXMoritiaMk2Carbine() {
    m_KeyName = InternedName("ResourceSFXMoritiaMk2Carbine");
    SetPackageByName(kPackage);
    g_Current = this;
}

ResourceObjectSFXMoritiaMk2Carbine::~ResourceObjectSFXMoritiaMk2Carbine() {
    // With two instances made, deleting the first leaves the second current; deleting the second
    // leaves none, even while the first still lives.
    if (g_Current == this) g_Current = nullptr;
}

ResourceObjectSFXMoritiaMk2Carbine* ResourceObjectSFXMoritiaMk2Carbine::GetCurrent() {
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectSFXMoritiaMk2Carbine>(g_Current);
}

void ResourceObjectSFXMoritiaMk2Carbine::DeclareVariables() {
    ResourceObject::DeclareVariables();
    // The package a script leaves out stays the one the constructor chose.
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    for (const char* name : kSoundNames) set->Add(new PQVariableAbstractRef(name));
}

void ResourceObjectSFXMoritiaMk2Carbine::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    for (int i = 0; i < SOUND_COUNT; ++i)
        if (auto* sound = set->FindAs<PQVariableAbstractRef>(kSoundNames[i])) m_Sounds[i].SetByName(sound->ToString());
    m_bPropertiesRead = true;
}

void ResourceObjectSFXMoritiaMk2Carbine::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    for (int i = 0; i < SOUND_COUNT; ++i) {
        auto* variable = set->FindAs<PQVariableAbstractRef>(kSoundNames[i]);
        if (!variable) continue;
        // A reference that holds no object may still keep a name; writing that name keeps the
        // property from being lost. With neither, the variable is left as it is.
        if (ResourceSound* held = m_Sounds[i].Get())
            variable->Set(held, true);
        else if (!m_Sounds[i].GetKeptName().empty())
            variable->FromString(m_Sounds[i].GetKeptName(), true);
    }
}

ResourceSound* ResourceObjectSFXMoritiaMk2Carbine::GetSound(int sound) const {
    return sound >= 0 && sound < SOUND_COUNT ? m_Sounds[sound].Get() : nullptr;
}
