// The index of object names: each name (case-sensitive) maps to the one living Abstract that
// holds it, which is what makes object names unique.
//
// A level load enters every object's name and looks many up, and nothing walks the names in
// order, so the index is one flat hash table whose entries hold their name, its hash and the
// object: a lookup reads one entry (short names live inside it) instead of following a chain
// of nodes through memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Abstract;

class ObjectNameIndex {
public:
    static ObjectNameIndex& Instance();  // made on first use, never destroyed

    // Enters name -> object when the name is free; false (entry untouched) when it is taken,
    // and for no object.
    bool Add(const std::string& name, Abstract* object);

    // Erases the entry under the object's current name when that entry holds this object. The
    // object keeps its name, unindexed, until it is renamed.
    void Remove(Abstract* object);
    // Erases the entry under that name, whichever object it holds.
    void Erase(std::string_view name);

    Abstract* Find(std::string_view name) const;
    // Asks for the entry where a look-up or entry of the name starts, for one soon after.
    void Prefetch(std::string_view name) const;

    // Gives the object a made-up unique name: seconds since 1970, milliseconds and a try counter
    // from 1, all in decimal with nothing between them; retried until the name is free. The
    // name is written into `name`.
    void AssignEmptyName(Abstract* object, std::string& name);

    size_t GetSize() const { return m_Count; }
    // Counts every entry made or erased: while it stays the same, Find answers every name as it
    // did before.
    uint64_t GetChanges() const { return m_Changes; }
    // Counts every entry erased: while it stays the same, every name that was taken is taken
    // still (and by the same object).
    uint64_t GetErasures() const { return m_Erasures; }

private:
    struct Entry {
        uint64_t hash = 0;
        Abstract* object = nullptr;  // none for a free slot
        std::string name;
    };

    static uint64_t HashOf(std::string_view name);
    size_t Home(uint64_t hash) const { return size_t(hash >> m_Shift); }
    // The slot holding the name, or the free slot where the probe for it ended.
    size_t Probe(std::string_view name, uint64_t hash) const;
    void EraseAt(size_t slot);
    void Grow();

    std::vector<Entry> m_Entries;
    size_t m_Mask = 0;
    unsigned m_Shift = 63;
    size_t m_Count = 0;
    uint64_t m_Changes = 0;
    uint64_t m_Erasures = 0;
};

// The object of one fixed name, for a path that asks for it per hit or per frame: the index is
// asked again only after some name was entered or erased since the last answer, so a look-up
// that finds nothing is kept as well as one that finds the object.
class NamedObjectLookup {
public:
    explicit NamedObjectLookup(std::string name) : m_Name(std::move(name)) {}
    Abstract* Get() {
        const ObjectNameIndex& index = ObjectNameIndex::Instance();
        if (!m_Asked || m_Changes != index.GetChanges()) {
            m_Object = index.Find(m_Name);
            m_Changes = index.GetChanges();
            m_Asked = true;
        }
        return m_Object;
    }

private:
    std::string m_Name;
    Abstract* m_Object = nullptr;
    uint64_t m_Changes = 0;
    bool m_Asked = false;
};
