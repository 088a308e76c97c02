/*
 * Wraps one other sound and hands out playables that carry this resource's shift and random flag.
 * The wrapped sound is held by name from ReadVariables onwards, and CreatePlayable looks it up
 * when a playable is made. On return, ReleaseInner passes the inner playable back to its own maker
 * before the outer one is deleted.
 */
#include "audio/ResourceSoundPitched.h"

#include "audio/AudioPlayablePitched.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"

PQ_REGISTER_BUILDER(ResourceSoundPitched, 1);

namespace {

const char* const kSound = "Sound";

}  // namespace

ResourceSoundPitched::ResourceSoundPitched() {
    m_KeyName = InternedName("SoundPitched");
    m_Limit = kCompoundLimit;
}

void ResourceSoundPitched::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareLimit();
    set->Add(new PQVariableAbstractRef(kSound));
    WriteVariables();
}

void ResourceSoundPitched::ReadVariables() {
    m_bPropertiesRead = false;
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->Store();
    if (auto* sound = set->FindAs<PQVariableAbstractRef>(kSound)) m_Sound.SetByName(sound->ToString());
    // Runs after the name is set, but does not resolve it: loading here means no more than raising
    // the flag.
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
    Unload();
    m_bLoaded = true;  // no file of its own
}

AudioPlayable* ResourceSoundPitched::CreatePlayable() {
    auto* playable = new AudioPlayablePitched;
    Keep(playable);
    // Resolved anew for each playable, so a changed "Sound" affects the playables made after the
    // change.
    playable->SetResource(GetSound());
    playable->SetInterface3D(playable);
    playable->SetSemitoneShift(GetSemitoneShift());
    playable->SetRandomPitch(GetRandom());
    return playable;
}

void ResourceSoundPitched::ReleaseInner(AudioPlayable& playable) {
    // A playable of another type fails the cast and is left alone.
    if (auto* pitched = dynamic_cast<AudioPlayablePitched*>(&playable)) GiveBack(pitched->TakeInner());
}
