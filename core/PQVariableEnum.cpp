/*
 * Builds a small hash index over an enumeration's names and answers look-ups both ways, from index
 * to name and from text to index. The constructor fills the names, texts and keys in parallel,
 * then enters positions into the slots, using Find itself to skip repeats. Enumeration variables
 * read their text through that table and take a value from text through Find.
 */
#include "core/PQVariableEnum.h"

#include <cstring>

PQEnumTable::PQEnumTable(std::initializer_list<const char*> names) {
    m_Names.reserve(names.size());
    m_Texts.reserve(names.size());
    m_Keys.reserve(names.size());
    for (const char* name : names) {
        m_Names.emplace_back(name);
        m_Texts.emplace_back(name ? name : "");
        m_Keys.push_back(KeyOf(m_Texts.back()));
    }
    // At most half the slots are filled, so a probe for an unknown name reaches a -1 and ends.
    // Five names need ten slots, so 8 doubles to 16.
    size_t slots = 8;
    while (slots < 2 * m_Texts.size()) slots *= 2;
    m_Slots.assign(slots, -1);
    for (size_t i = 0; i < m_Texts.size(); ++i) {
        if (Find(m_Texts[i]) >= 0) continue;  // the first of equal names answers
        size_t slot = m_Keys[i] & (slots - 1);
        while (m_Slots[slot] >= 0) slot = (slot + 1) & (slots - 1);
        m_Slots[slot] = static_cast<int32_t>(i);
    }
}

const InternedName& PQEnumTable::GetName(int index) const {
    // Allocated once and not freed, so the returned reference stays valid while the program exits.
    static const InternedName* empty = new InternedName("");
    if (index < 0 || index >= GetCount()) return *empty;
    return m_Names[static_cast<size_t>(index)];
}

const std::string& PQEnumTable::GetText(int index) const {
    static const std::string* empty = new std::string;
    if (index < 0 || index >= GetCount()) return *empty;
    return m_Texts[static_cast<size_t>(index)];
}

// The length and the first and last eight bytes, mixed: enough to tell the names of one table
// apart (they share prefixes and lengths, rarely both ends), and cheap to compute.
uint64_t PQEnumTable::KeyOf(std::string_view text) {
    const size_t size = text.size();
    uint64_t head = 0;
    uint64_t tail = 0;
    // From 8 to 15 characters the two loads overlap: "DOORSTATE_NUM" gives "DOORSTAT" and
    // "TATE_NUM".
    if (size >= 8) {
        std::memcpy(&head, text.data(), 8);
        std::memcpy(&tail, text.data() + size - 8, 8);
    } else if (size > 0) {
        std::memcpy(&head, text.data(), size);
    }
    uint64_t key = head * 0x9E3779B97F4A7C15ull;
    key ^= (tail * 0xC2B2AE3D27D4EB4Full) >> 7;
    key ^= size * 0x165667B19E3779F9ull;
    return key ^ (key >> 32);
}

int PQEnumTable::Find(std::string_view text) const {
    // A default-made table has no slots, and the mask below would wrap around.
    if (m_Slots.empty()) return -1;
    const uint64_t key = KeyOf(text);
    const size_t mask = m_Slots.size() - 1;
    for (size_t slot = key & mask;; slot = (slot + 1) & mask) {
        const int32_t index = m_Slots[slot];
        if (index < 0) return -1;
        if (m_Keys[size_t(index)] == key && m_Texts[size_t(index)] == text) return index;
    }
}

bool PQVariableEnumBase::FromString(const std::string& text, bool) {
    int index = m_Table->Find(text);
    // Unknown text leaves the current value in place.
    if (index < 0) return false;
    m_Value = index;
    return true;
}
