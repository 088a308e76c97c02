#include "audio/ResourceSound.h"

#include <algorithm>

#include "audio/AudioPlayable.h"
#include "core/Builder.h"
#include "core/PQVariableEnum.h"

PQ_REGISTER_BUILDER(ResourceSound);

PQ_ENUM_NAMES(eSoundGroupName, "Special FX", "Music", "Speech");

ResourceSound::ResourceSound() {
    m_KeyName = InternedName("ResourceSound");
}

ResourceSound::~ResourceSound() {
    for (AudioPlayable* playable : m_Playables) delete playable;
}

AudioPlayable* ResourceSound::CreatePlayable() {
    return Keep(new AudioPlayable);
}

AudioPlayable* ResourceSound::Keep(AudioPlayable* playable) {
    m_Playables.push_back(playable);
    return playable;
}

void ResourceSound::ReleasePlayable(AudioPlayable* playable) {
    auto found = std::find(m_Playables.begin(), m_Playables.end(), playable);
    if (found == m_Playables.end()) return;
    m_Playables.erase(found);
    delete playable;
}
