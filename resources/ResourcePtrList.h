// ResourcePtrList<T>: an ordered list of typed references made from the names of a list
// property, for resources that hold other resources by list ("Sounds", "SoundElements"...).
// Each entry follows its name like any ResourcePtr: it holds the object of that name when that
// is a T, waits for one made later, and holds nothing for an object of another class, keeping
// its place in the list.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "core/PQVariableList.h"
#include "resources/ResourcePtr.h"

template <class T>
class ResourcePtrList {
public:
    // The list becomes one reference per name of the property, in order (none: empty).
    void ReadFrom(const PQVariableListAbstractRef* names) {
        std::vector<std::string> wanted;
        if (names)
            for (const PQVariableAbstractRef& entry : names->GetElements())
                wanted.push_back(entry.GetKeptName());
        Clear();
        // A deque: references never move once made, as they are registered by address.
        for (const std::string& name : wanted) m_Entries.emplace_back().SetByName(name);
    }
    // A property made afresh (its object's set was freed after loading) shows the names held,
    // so that the next read keeps them; a property that has entries keeps them.
    void ShowIn(PQVariableListAbstractRef* names) const {
        if (!names || names->GetCount() != 0) return;
        for (const ResourcePtr<T>& entry : m_Entries)
            if (!entry.GetKeptName().empty()) names->Append(entry.GetKeptName(), true);
    }
    void Clear() { m_Entries.clear(); }

    size_t Size() const { return m_Entries.size(); }
    bool Empty() const { return m_Entries.empty(); }
    // The resource of that entry, none when it holds nothing or is outside the list.
    T* Get(size_t index) const { return index < m_Entries.size() ? m_Entries[index].Get() : nullptr; }
    const std::deque<ResourcePtr<T>>& GetEntries() const { return m_Entries; }

private:
    std::deque<ResourcePtr<T>> m_Entries;
};
