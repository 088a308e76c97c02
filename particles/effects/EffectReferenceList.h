// The references of an effect resource that are one property each, of the property's own name,
// in a fixed order (its sounds, a bug's damage materials). The resource holds the list and hands
// its declaration, reading and writing to it after the base's; the entities read the held
// resources by place.
#pragma once

#include <cstddef>
#include <vector>

#include "particles/effects/EffectResource.h"
#include "resources/ResourcePtr.h"

class PQVariableSet;

template <class Resource>
class EffectReferenceList {
public:
    // The names are kept, not copied: a table of the class's own.
    EffectReferenceList(const char* const* names, int count)
        : m_Names(names), m_References(size_t(count > 0 ? count : 0)) {}
    // Gives the resources back in the reverse order of their declaration.
    ~EffectReferenceList() {
        for (size_t i = m_References.size(); i-- > 0;) m_References[i].Release();
    }
    EffectReferenceList(const EffectReferenceList&) = delete;
    EffectReferenceList& operator=(const EffectReferenceList&) = delete;

    void Declare(PQVariableSet* set) const {
        for (int i = 0; i < GetCount(); ++i) effect_resource::DeclareReference(set, m_Names[i]);
    }
    void Read(const PQVariableSet* set) {
        for (int i = 0; i < GetCount(); ++i)
            effect_resource::ReadReference(set, m_Names[i], m_References[size_t(i)]);
    }
    void Write(PQVariableSet* set) const {
        for (int i = 0; i < GetCount(); ++i)
            effect_resource::WriteReference(set, m_Names[i], m_References[size_t(i)]);
    }

    int GetCount() const { return int(m_References.size()); }
    // "" outside the list.
    const char* GetName(int place) const { return InList(place) ? m_Names[place] : ""; }
    // The held resource of that place; none outside the list, while empty or while waiting.
    Resource* Get(int place) const { return InList(place) ? m_References[size_t(place)].Get() : nullptr; }
    // The reference itself, for a caller that sets it by hand (a test, a tool).
    ResourcePtr<Resource>* GetReference(int place) {
        return InList(place) ? &m_References[size_t(place)] : nullptr;
    }

private:
    bool InList(int place) const { return place >= 0 && place < GetCount(); }

    const char* const* m_Names;
    std::vector<ResourcePtr<Resource>> m_References;
};
