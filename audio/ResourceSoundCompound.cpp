// The sounds made of other sounds: pitched and randomised.
#include "audio/AudioPlayablePitched.h"
#include "audio/AudioPlayableManager.h"
#include "audio/AudioPlayableRandomised.h"
#include "audio/ResourceSoundPitched.h"
#include "audio/ResourceSoundRandomised.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"

PQ_REGISTER_BUILDER(ResourceSoundPitched);
PQ_REGISTER_BUILDER(ResourceSoundRandomised);

namespace {

const char* const kLimit = "Limit";
const char* const kSound = "Sound";
const char* const kSounds = "Sounds";

// The variable is bound to the caller's integer by address, so ReadVariables and WriteVariables
// need no lines of their own for the limit. The integer has to live as long as the variable does.
void DeclareLimit(PQVariableSet* set, int32_t* limit) {
    auto* variable = new PQVariableInt(kLimit);
    variable->Bind(limit);
    set->Add(variable);
}

}  // namespace

// ---- ResourceSoundPitched ------------------------------------------------------------------

ResourceSoundPitched::ResourceSoundPitched() {
    m_KeyName = InternedName("SoundPitched");
    // Replaces the base default of 5 with 15 before the properties are declared, so a script
    // without "Limit" keeps 15.
    m_Limit = kCompoundLimit;
}

void ResourceSoundPitched::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareLimit(set, &m_Limit);
    set->Add(new PQVariableAbstractRef(kSound));
    // Comes last because it looks up the properties by name in the set, so they have to be added
    // first.
    WriteVariables();
}

void ResourceSoundPitched::ReadVariables() {
    // Stays false until Load has returned, so code that runs during the read does not see
    // half-read properties as complete.
    m_bPropertiesRead = false;
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->Store();
    // Unlike the limit, the reference is not bound to a member, so its name is copied into m_Sound
    // by hand once the set has been stored.
    if (auto* sound = set->FindAs<PQVariableAbstractRef>(kSound)) m_Sound.SetByName(sound->ToString());
    Load();
    m_bPropertiesRead = true;
}

void ResourceSoundPitched::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    // "Sound" keeps its text; one made afresh shows the name held.
    auto* sound = set->FindAs<PQVariableAbstractRef>(kSound);
    if (sound && sound->GetKeptName().empty() && !m_Sound.GetKeptName().empty())
        sound->FromString(m_Sound.GetKeptName(), true);
}

void ResourceSoundPitched::Load() {
    // Unload only clears the loaded flag for this kind. The name that ReadVariables has just put
    // in m_Sound therefore survives the reload.
    Unload();
    m_bLoaded = true;  // no file of its own
}

AudioPlayable* ResourceSoundPitched::CreatePlayable() {
    auto* playable = new AudioPlayablePitched;
    Keep(playable);
    // The playable refers to the wrapped sound, yet Keep has recorded it with this resource, so it
    // is given back here and not to the wrapped sound.
    playable->SetResource(GetSound());
    playable->SetInterface3D(playable);
    // This kind declares no property for the shift or the random flag, so they are 0 and false
    // unless a setter was called earlier. By PitchedFrequency a shift of 2 means trunc(44100 x
    // 1.06504^2) = 50023 Hz.
    playable->SetSemitoneShift(GetSemitoneShift());
    playable->SetRandomPitch(GetRandom());
    return playable;
}

void ResourceSoundPitched::ReleaseInner(AudioPlayable& playable) {
    if (auto* pitched = dynamic_cast<AudioPlayablePitched*>(&playable)) GiveBack(pitched->TakeInner());
}

// ---- ResourceSoundRandomised ---------------------------------------------------------------

ResourceSoundRandomised::ResourceSoundRandomised() {
    m_KeyName = InternedName("SoundRandomised");
    m_Limit = kCompoundLimit;
}

void ResourceSoundRandomised::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareLimit(set, &m_Limit);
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
    m_Variants.ReadFrom(set->FindAs<PQVariableListAbstractRef>(kSounds));
    m_bLoaded = true;
}

void ResourceSoundRandomised::Unload() {
    m_Variants.Clear();
    m_bLoaded = false;
}

// The positional flag is set on the resource, not on the playable, so IsPositional3D answers false
// until the first playable is made and true from then on.
AudioPlayable* ResourceSoundRandomised::CreatePlayable() {
    auto* playable = new AudioPlayableRandomised;
    Keep(playable);
    // Entries that resolve to no sound are left out: of three entries with one empty, the playable
    // receives two variants.
    for (const ResourcePtr<ResourceSound>& variant : m_Variants.GetEntries())
        if (ResourceSound* sound = variant.Get()) playable->AddVariant(sound);
    playable->SetResource(this);
    // "Type" is not declared for this kind, so GetGroup gives the default, the special effects
    // group, whatever groups the variants have.
    AudioPlayableManager::Instance().AddToGroup(GetGroup(), playable);
    playable->SetInterface3D(playable);
    // Positioned like a positional sound by the manager.
    m_bPositional3D = true;
    return playable;
}

void ResourceSoundRandomised::ReleaseInner(AudioPlayable& playable) {
    // Tested before TakeInner, since taking the inner playable would detach it from a play that
    // has yet to finish.
    if (playable.GetReturnToResource()) return;
    if (auto* randomised = dynamic_cast<AudioPlayableRandomised*>(&playable))
        GiveBack(randomised->TakeInner());
}
