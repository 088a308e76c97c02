// Interned names: each text is held once in a program-wide table with a reference count, and a
// name is a small integer handle to it. Equal texts have equal handles, so comparing, copying
// and ordering names costs one integer operation. The order is the order of interning, never
// alphabetical.
//
// A new text takes the oldest handle given back so far (first in, first out), or, when none
// waits, the number of texts in the table. The tables are made on first use (builders and
// enumeration tables intern their texts before main runs, in any order) and freed when the last
// name goes, after which handles start again at 0.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

// The three interning structures. InternedName uses one program-wide instance; the class is
// usable on its own as well.
class InternTable {
public:
    uint32_t Intern(const std::string& text);  // count + 1, or a new entry with count 1
    uint32_t InternEmpty();                    // Intern(""), without a look-up while it is held
    void AddRef(uint32_t handle);
    void Release(uint32_t handle);  // count - 1; at 0 the text leaves and the handle waits
    const std::string& GetText(uint32_t handle) const;
    size_t GetSize() const { return m_Texts.size() - (m_Empty && m_Empty->second.count == 0); }
    int GetCount(const std::string& text) const;  // 0 when the text is not held

private:
    struct Entry {
        uint32_t handle;
        int32_t count;
    };
    // Names are made from text far more often than the table changes, so the texts are hashed.
    // The handles are dense (a new one is the number of texts held when none waits), so each
    // indexes its entry directly; a freed handle's place is null. A hashed map's entries stay
    // where they are while others come and go.
    using TextMap = std::unordered_map<std::string, Entry>;
    TextMap m_Texts;
    std::vector<TextMap::value_type*> m_Handles;
    std::deque<uint32_t> m_FreeHandles;
    // Every object starts with empty names that its class then replaces, so the empty text is
    // taken and given back far more often than any other: its entry is kept at hand, and when
    // nobody holds it, it stays in the map with count 0 and no handle (its handle waits as any
    // other's) until it is taken again. Another text given back leaves its entry's storage for
    // the next new text, so that a name replaced by a new one (a record read over a default)
    // does not free one entry to make another.
    TextMap::value_type* m_Empty = nullptr;
    TextMap::node_type m_Spare;
};

class InternedName {
public:
    InternedName(const char* text = nullptr);  // null counts as the empty text
    InternedName(const std::string& text);
    InternedName(const InternedName& other);
    InternedName& operator=(const InternedName& other);
    // Takes the other's name and leaves it this one's, given back when the other goes.
    InternedName& operator=(InternedName&& other) noexcept;
    ~InternedName();

    const std::string& GetText() const;
    uint32_t GetHandle() const { return m_Handle; }

    bool operator==(const InternedName& other) const { return m_Handle == other.m_Handle; }
    bool operator!=(const InternedName& other) const { return m_Handle != other.m_Handle; }
    bool operator<(const InternedName& other) const { return m_Handle < other.m_Handle; }

    // Number of distinct texts held program-wide (0 once the tables are freed).
    static size_t GetTableSize();
    // How many names hold the text (0 when it is not interned).
    static int GetTextCount(const std::string& text);

private:
    uint32_t m_Handle;
};

std::ostream& operator<<(std::ostream& out, const InternedName& name);
