#include "audio/ResourceSoundRandomised.h"

#include "audio/AudioPlayableManager.h"
#include "audio/AudioPlayableRandomised.h"
#include "core/Builder.h"
#include "core/PQVariableList.h"

PQ_REGISTER_BUILDER(ResourceSoundRandomised, 1);

namespace {

const char* const kSounds = "Sounds";

}  // namespace

ResourceSoundRandomised::ResourceSoundRandomised() {
    m_KeyName = InternedName("SoundRandomised");
    m_Limit = kCompoundLimit;
}

void ResourceSoundRandomised::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareLimit();
    set->Add(new PQVariableListAbstractRef(kSounds));
    WriteVariables();
}

void ResourceSoundRandomised::ReadVariables() {
    m_bPropertiesRead = false;
    ResourceObject::ReadVariables();
    GetVariableSet()->Store();
    Load();
    m_bPropertiesRead = true;
}

void ResourceSoundRandomised::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    m_Variants.ShowIn(set->FindAs<PQVariableListAbstractRef>(kSounds));
}

void ResourceSoundRandomised::Load() {
    // The names first: a set made afresh shows the variants held, which Unload lets go.
    PQVariableSet* set = GetVariableSet();
    Unload();
    // Loaded before the variants are taken: one that lists this sound again, directly or
    // through others, then finds it loaded instead of loading it inside its own load.
    m_bLoaded = true;
    m_Variants.ReadFrom(set->FindAs<PQVariableListAbstractRef>(kSounds));
}

void ResourceSoundRandomised::Unload() {
    m_Variants.Clear();
    m_bLoaded = false;
}

AudioPlayable* ResourceSoundRandomised::CreatePlayable() {
    auto* playable = new AudioPlayableRandomised;
    Keep(playable);
    for (const ResourcePtr<ResourceSound>& variant : m_Variants.GetEntries())
        if (ResourceSound* sound = variant.Get()) playable->AddVariant(sound);
    playable->SetResource(this);
    AudioPlayableManager::Instance().AddToGroup(GetGroup(), playable);
    playable->SetInterface3D(playable);
    // Positioned like a positional sound by the manager.
    m_bPositional3D = true;
    return playable;
}

void ResourceSoundRandomised::ReleaseInner(AudioPlayable& playable) {
    if (playable.GetReturnToResource()) return;
    if (auto* randomised = dynamic_cast<AudioPlayableRandomised*>(&playable))
        GiveBack(randomised->TakeInner());
}
