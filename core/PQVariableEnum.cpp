#include "core/PQVariableEnum.h"

void PQEnumTable::SetNames(std::initializer_list<const char*> names) {
    m_Names.clear();
    m_Names.reserve(names.size());
    for (const char* name : names) m_Names.emplace_back(name);
}

const InternedName& PQEnumTable::GetName(int index) const {
    static const InternedName* empty = new InternedName("");
    if (index < 0 || index >= GetCount()) return *empty;
    return m_Names[static_cast<size_t>(index)];
}

int PQEnumTable::Find(const std::string& text) const {
    for (size_t i = 0; i < m_Names.size(); ++i) {
        if (m_Names[i].GetText() == text) return static_cast<int>(i);
    }
    return -1;
}

bool PQVariableEnumBase::FromString(const std::string& text, bool) {
    int index = m_Table->Find(text);
    if (index < 0) return false;
    m_Value = index;
    return true;
}
