/*
 * Keeps one sound reference per property name and hands each pair, by place, to the
 * effect_resource helpers that declare, read and write it.
 */
#include "particles/effects/EffectSoundList.h"

#include "particles/effects/EffectResource.h"

// Only the pointer to the names is stored, so the table must outlive the list and hold at least
// count entries.
EffectSoundList::EffectSoundList(const char* const* names, int count)
    : m_Names(names), m_Sounds(size_t(count > 0 ? count : 0)) {}

EffectSoundList::~EffectSoundList() {
    // The test comes before the decrement, so the unsigned index never wraps inside the loop: two
    // sounds release 1, then 0.
    for (size_t i = m_Sounds.size(); i-- > 0;) m_Sounds[i].Release();
}

const char* EffectSoundList::GetName(int sound) const {
    return sound >= 0 && sound < GetCount() ? m_Names[sound] : "";
}

ResourceSound* EffectSoundList::Get(int sound) const {
    return sound >= 0 && sound < GetCount() ? m_Sounds[size_t(sound)].Get() : nullptr;
}

ResourcePtr<ResourceSound>* EffectSoundList::GetReference(int sound) {
    return sound >= 0 && sound < GetCount() ? &m_Sounds[size_t(sound)] : nullptr;
}

void EffectSoundList::Declare(PQVariableSet* set) const {
    for (int i = 0; i < GetCount(); ++i) effect_resource::DeclareReference(set, m_Names[i]);
}

void EffectSoundList::Read(const PQVariableSet* set) {
    for (int i = 0; i < GetCount(); ++i)
        effect_resource::ReadReference(set, m_Names[i], m_Sounds[size_t(i)]);
}

void EffectSoundList::Write(PQVariableSet* set) const {
    for (int i = 0; i < GetCount(); ++i)
        effect_resource::WriteReference(set, m_Names[i], m_Sounds[size_t(i)]);
}
