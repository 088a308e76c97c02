// Enumeration variables: an index into the enumeration's name table, read and written as the
// enumerator's name ("AIALERT_IDLE"), matched exactly (letter case and blanks count); numbers
// are not names.
//
// Each enumeration has one program-wide table, declared next to the enumeration with
// PQ_ENUM_TABLE (core/PQEnumTable.h) and filled in the owning folder's source file:
//     PQ_ENUM_NAMES(eAIAlert, "AIALERT_IDLE", "AIALERT_ALERT", ...);
// A value is its name's position, from 0; the count includes closing names such as
// "DOORSTATE_NUM". An index outside the table reads as the empty text; it is never used to
// reach outside the table. Tables never change once built.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/InternedName.h"
#include "core/PQEnumTable.h"
#include "core/PQVariable.h"

// The names of one enumeration, in value order.
class PQEnumTable {
public:
    PQEnumTable() = default;
    PQEnumTable(std::initializer_list<const char*> names);
    PQEnumTable(const PQEnumTable&) = delete;
    PQEnumTable& operator=(const PQEnumTable&) = delete;

    int GetCount() const { return static_cast<int>(m_Names.size()); }
    // The name at the index; the empty name (or text) for an index outside the table.
    const InternedName& GetName(int index) const;
    const std::string& GetText(int index) const;
    // The first position whose name has exactly that text; -1 when none has. Scripts name
    // enumerators by the thousand, so the search goes through a small index of the names' keys
    // rather than along the table; the text is compared only where a key matches.
    int Find(std::string_view text) const;

private:
    static uint64_t KeyOf(std::string_view text);

    std::vector<InternedName> m_Names;
    std::vector<std::string> m_Texts;  // the names' texts, read without the interning tables
    std::vector<uint64_t> m_Keys;      // KeyOf each text
    // Open addressing over the keys: a power of two at least twice the count, each slot a
    // position or -1; a text repeated in the table is entered at its first position only.
    std::vector<int32_t> m_Slots;
};

// Defines the table of an enumeration declared with PQ_ENUM_TABLE; the names in value order.
// The table is made on first use and once more asked for before main, so that it exists from
// start-up to exit.
#define PQ_ENUM_NAMES_JOIN2(a, b) a##b
#define PQ_ENUM_NAMES_JOIN(a, b) PQ_ENUM_NAMES_JOIN2(a, b)
#define PQ_ENUM_NAMES(Enum, ...)                                                            \
    template <>                                                                             \
    const PQEnumTable& EnumTableOf<Enum>() {                                                \
        static const PQEnumTable table{__VA_ARGS__};                                        \
        return table;                                                                       \
    }                                                                                       \
    [[maybe_unused]] static const PQEnumTable& PQ_ENUM_NAMES_JOIN(s_EnumTable_, __LINE__) = \
        EnumTableOf<Enum>()

// The second interface of every enumeration variable, for code that does not know E.
class PQVariableEnumPure {
public:
    virtual ~PQVariableEnumPure() = default;
    virtual int GetCount() const = 0;
    virtual std::string GetNameOf(int index) const = 0;  // empty outside the table
    virtual InternedName GetCurrentName() const = 0;     // empty outside the table
};

// The enumeration-independent part, kept out of the template.
class PQVariableEnumBase : public PQVariable, public PQVariableEnumPure {
public:
    PQVariableEnumBase(std::string name, const PQEnumTable& table)
        : PQVariable(std::move(name)), m_Table(&table) {}

    std::string GetTypeName() const override { return "enum"; }
    std::string ToString() const override { return m_Table->GetText(m_Value); }
    void WriteValue(std::ostream& out) const override { out << ToString(); }
    // Exact, case-sensitive match of a whole name; ignores force and the lock state.
    bool FromString(const std::string& text, bool force) override;

    virtual void SetValue(const int& index) { m_Value = index; }
    virtual int* GetValue() { return &m_Value; }

    int GetCount() const override { return m_Table->GetCount(); }
    std::string GetNameOf(int index) const override { return m_Table->GetText(index); }
    InternedName GetCurrentName() const override { return m_Table->GetName(m_Value); }

    int GetIndex() const { return m_Value; }

private:
    const PQEnumTable* m_Table;
    int m_Value = 0;
};

template <class E>
class PQVariableEnum : public PQVariableEnumBase {
public:
    PQVariableEnum() : PQVariableEnum("UnnamedVariable") {}
    explicit PQVariableEnum(std::string name)
        : PQVariableEnumBase(std::move(name), EnumTableOf<E>()) {}
    PQVariableEnum(std::string name, E value) : PQVariableEnum(std::move(name)) { Set(value); }

    // Name, flags and index.
    PQVariable* Clone() const override {
        auto* copy = new PQVariableEnum<E>();
        copy->CopyNameAndFlags(*this);
        copy->SetValue(GetIndex());
        return copy;
    }

    E Get() const { return static_cast<E>(GetIndex()); }
    void Set(E value) { SetValue(static_cast<int>(value)); }
};
