// A localised text named by a string table and a key in it, written "Table:Key". The table is
// an object of the resource layer found by its name; the entry refers to it through an embedded
// reference, so an entry read before its table exists waits for it like any reference.
#pragma once

#include <string>

#include "core/PQVariable.h"
#include "core/PQVariableAbstractRef.h"

// What an entry needs of a string table, which lives in a higher layer: the resource layer's
// string-table class derives from this besides Abstract, and the entry tells a table from any
// other object of the same name by this class.
class StringTableAccess {
public:
    // A hold on the table; the first hold loads it. Every hold is given back.
    virtual void HoldTable() = 0;
    virtual void ReleaseTable() = 0;

protected:
    ~StringTableAccess() = default;
};

class PQVariableStringTableEntry : public PQVariable {
public:
    PQVariableStringTableEntry();  // named "UnnamedVariable"
    explicit PQVariableStringTableEntry(const std::string& name);
    PQVariableStringTableEntry(const PQVariableStringTableEntry& other) = default;
    PQVariableStringTableEntry& operator=(const PQVariableStringTableEntry& other) = default;

    std::string GetTypeName() const override { return "PQVariableStringTableEntry"; }
    // "Table:Key"; ":" while the table is not known.
    std::string ToString() const override;
    // "Table:Key", or the key alone while the table is not known.
    void WriteValue(std::ostream& out) const override;
    // Splits the text at its first ':' into table and key; a text without ':' is both. True
    // when the table exists (the key is then kept, found in the table or not), or while a
    // session is being made (phase 3), when the whole text is kept to be resolved later.
    // Otherwise false, with the key unchanged and the table reference waiting for the table.
    // Throws "Variable locked - cannot assign by validation\n" when locked and not forced.
    bool FromString(const std::string& text, bool force) override;
    PQVariable* Clone() const override;

    // The key; a whole "Table:Key" text kept earlier is first resolved against the tables. A
    // key that merely holds a ':' of its own (taken from "Table:a:b") is not a kept text and
    // stays with its table.
    const std::string& ResolveKey();

    const PQVariableAbstractRef& GetTableReference() const { return m_Table; }
    // The table when it exists; never the pending marker.
    StringTableAccess* GetTable() const { return m_Table.GetTargetAs<StringTableAccess>(); }
    Abstract* GetTableObject() const { return m_Table.GetTargetAs<Abstract>(); }
    const std::string& GetKey() const { return m_Key; }

private:
    // A key still holding "Table:Key" is resolved before the entry is shown or written, so that
    // a table found in the meantime is not written twice ("Table:Table:Key").
    void ResolvePendingKey() const;

    mutable PQVariableAbstractRef m_Table;
    mutable std::string m_Key;
    // The key holds a whole "Table:Key" text kept while a session was being made.
    mutable bool m_KeyIsWholeText = false;
};
