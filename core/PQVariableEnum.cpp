#include "core/PQVariableEnum.h"

PQEnumTable::PQEnumTable(std::initializer_list<const char*> names) {
    m_Names.reserve(names.size());
    m_Texts.reserve(names.size());
    m_Keys.reserve(names.size());
    for (const char* name : names) {
        m_Names.emplace_back(name);
        m_Texts.emplace_back(name ? name : "");
        m_Keys.push_back(KeyOf(m_Texts.back()));
    }
}

const InternedName& PQEnumTable::GetName(int index) const {
    static const InternedName* empty = new InternedName("");
    if (index < 0 || index >= GetCount()) return *empty;
    return m_Names[static_cast<size_t>(index)];
}

const std::string& PQEnumTable::GetText(int index) const {
    static const std::string* empty = new std::string;
    if (index < 0 || index >= GetCount()) return *empty;
    return m_Texts[static_cast<size_t>(index)];
}

// FNV-1a over the bytes, with the length in the top byte: names of one table rarely share a
// key, so the text comparison runs about once per search.
uint64_t PQEnumTable::KeyOf(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return (hash >> 8) | (uint64_t(text.size() & 0xff) << 56);
}

int PQEnumTable::Find(std::string_view text) const {
    const uint64_t key = KeyOf(text);
    for (size_t i = 0; i < m_Keys.size(); ++i) {
        if (m_Keys[i] == key && m_Texts[i] == text) return static_cast<int>(i);
    }
    return -1;
}

bool PQVariableEnumBase::FromString(const std::string& text, bool) {
    int index = m_Table->Find(text);
    if (index < 0) return false;
    m_Value = index;
    return true;
}
