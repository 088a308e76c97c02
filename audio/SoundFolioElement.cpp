/*
 * Keeps one sound reference in step with the "Sound" variable. Reading and loading take the sound
 * by the variable's name, and unloading lets it go.
 */
#include "audio/SoundFolioElement.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"

PQ_REGISTER_BUILDER(SoundFolioElement, 1);

namespace {

const char* const kFolioSound = "Sound";

}  // namespace

SoundFolioElement::SoundFolioElement() {
    m_KeyName = InternedName("SoundFolioElement");
}

void SoundFolioElement::DeclareVariables() {
    ResourceObject::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kFolioSound));
}

void SoundFolioElement::ReadVariables() {
    ResourceObject::ReadVariables();
    if (auto* sound = GetVariableSet()->FindAs<PQVariableAbstractRef>(kFolioSound))
        m_Sound.SetByName(sound->ToString());
}

void SoundFolioElement::WriteVariables() {
    ResourceObject::WriteVariables();
    auto* sound = GetVariableSet()->FindAs<PQVariableAbstractRef>(kFolioSound);
    // A name already in the variable wins; the held name is written only into an empty one.
    if (sound && sound->GetKeptName().empty() && !m_Sound.GetKeptName().empty())
        sound->FromString(m_Sound.GetKeptName(), true);
}

void SoundFolioElement::Load() {
    auto* sound = GetVariableSet()->FindAs<PQVariableAbstractRef>(kFolioSound);
    std::string name = sound ? sound->ToString() : std::string();
    if (name.empty()) name = m_Sound.GetKeptName();  // a set made afresh: the sound held
    // Comes after the name is copied out, since that name may come from m_Sound, which Unload
    // resets.
    Unload();
    m_bLoaded = true;  // first, for a sound that holds this element again (SoundFolioGroup)
    m_Sound.SetByName(name);
}

void SoundFolioElement::Unload() {
    m_Sound.Set(nullptr);
    m_bLoaded = false;
}
