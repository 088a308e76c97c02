/*
 * Reads, resolves and prints "Table:Key" texts. FromString splits a text against an existing table
 * or, in the session phase, may keep it whole in m_Key with m_KeyIsWholeText set. ToString,
 * WriteValue and ResolveKey first feed a kept text back to FromString, so reading the entry
 * triggers the late split. Clone does not resolve and carries the kept text and its flag along.
 */
#include "core/PQVariableStringTableEntry.h"

#include "core/ObjectRegistry.h"
#include "core/PQVariableLock.h"

namespace {

const char* const kEntryLockedMessage = "Variable locked - cannot assign by validation\n";

// Holds the table for as long as it lives: the first hold loads it.
class TableHold {
public:
    explicit TableHold(StringTableAccess* table) : m_Table(table) {
        if (m_Table) m_Table->HoldTable();
    }
    ~TableHold() {
        if (m_Table) m_Table->ReleaseTable();
    }
    // A copy would release the table a second time for a single hold.
    TableHold(const TableHold&) = delete;
    TableHold& operator=(const TableHold&) = delete;

private:
    StringTableAccess* m_Table;
};

}  // namespace

PQVariableStringTableEntry::PQVariableStringTableEntry() = default;

PQVariableStringTableEntry::PQVariableStringTableEntry(const std::string& name)
    : PQVariable(name) {}

bool PQVariableStringTableEntry::FromString(const std::string& text, bool force) {
    if (!force && GetLockState() == kVariableValueLocked) throw std::string(kEntryLockedMessage);
    // ToString gives ":" when there is no table, so reading that back empties the entry.
    if (text == ":") {
        m_Table.FromString(std::string(), false);
        m_Key.clear();
        m_KeyIsWholeText = false;
        return true;
    }

    // "T:a:b" splits into table "T" and key "a:b"; "T" alone serves as both.
    std::string::size_type colon = text.find(':');
    std::string tableName = colon == std::string::npos ? text : text.substr(0, colon);
    std::string key = colon == std::string::npos ? text : text.substr(colon + 1);

    m_Table.FromString(tableName, false);
    if (StringTableAccess* table = GetTable()) {
        TableHold hold(table);
        m_Key = key;
        m_KeyIsWholeText = false;
        return true;
    }
    // A key with a further ':' is not kept, so "T:a:b" is refused while T is unknown.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_SESSION && !tableName.empty() &&
        !key.empty() && key.find(':') == std::string::npos) {
        m_Key = text;
        m_KeyIsWholeText = true;
        return true;
    }
    return false;
}

void PQVariableStringTableEntry::ResolvePendingKey() const {
    if (!m_KeyIsWholeText) return;
    // Resolving only moves a kept text to its parts; it is done on behalf of a reader of the
    // value and is as safe to repeat as the assignment that kept the text.
    std::string kept = m_Key;
    // Forced, because the entry may be value-locked by now and reading it must not throw for that.
    // If the table is still missing, m_Key and the flag stay as they are, and the next reader
    // tries again.
    const_cast<PQVariableStringTableEntry*>(this)->FromString(kept, true);
}

const std::string& PQVariableStringTableEntry::ResolveKey() {
    ResolvePendingKey();
    return m_Key;
}

std::string PQVariableStringTableEntry::ToString() const {
    ResolvePendingKey();
    Abstract* table = GetTableObject();
    if (!table) return ":";
    return table->GetName() + ":" + m_Key;
}

void PQVariableStringTableEntry::WriteValue(std::ostream& out) const {
    ResolvePendingKey();
    if (Abstract* table = GetTableObject()) out << table->GetName() << ':';
    out << m_Key;
}

PQVariable* PQVariableStringTableEntry::Clone() const {
    auto* copy = new PQVariableStringTableEntry(GetName());
    copy->m_Table.Assign(m_Table);
    copy->m_Key = m_Key;
    copy->m_KeyIsWholeText = m_KeyIsWholeText;
    copy->SetLockState(GetLockState());
    return copy;
}
