// Enumeration variables: an index into the enumeration's name table, read and written as the
// enumerator's name ("AIALERT_IDLE"), matched with exact case; numbers are not names.
//
// Each enumeration has one program-wide table, filled before main by the subsystem that owns
// the enumeration, next to the enumeration:
//     PQ_ENUM_NAMES(eAIAlert, "AIALERT_IDLE", "AIALERT_SUSPICIOUS", ...);
// An index outside the table (or any index of an empty table) reads as the empty text; it is
// never used to reach outside the table.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "core/InternedName.h"
#include "core/PQVariable.h"

// The names of one enumeration, in value order.
class PQEnumTable {
public:
    void SetNames(std::initializer_list<const char*> names);
    int GetCount() const { return static_cast<int>(m_Names.size()); }
    // The name at the index; the empty name for an index outside the table.
    const InternedName& GetName(int index) const;
    int Find(const std::string& text) const;  // -1 when no entry has exactly that text

private:
    std::vector<InternedName> m_Names;
};

// The table of enumeration E, made on first use.
template <class E>
PQEnumTable& EnumTableOf() {
    static PQEnumTable table;
    return table;
}

// Fills an enumeration's table during static initialisation.
template <class E>
struct PQEnumNames {
    PQEnumNames(std::initializer_list<const char*> names) { EnumTableOf<E>().SetNames(names); }
};

#define PQ_ENUM_NAMES_JOIN2(a, b) a##b
#define PQ_ENUM_NAMES_JOIN(a, b) PQ_ENUM_NAMES_JOIN2(a, b)
#define PQ_ENUM_NAMES(Enum, ...)                                                \
    static const PQEnumNames<Enum> PQ_ENUM_NAMES_JOIN(s_EnumNames_, __LINE__) { \
        __VA_ARGS__                                                             \
    }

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
    PQVariableEnumBase(const std::string& name, const PQEnumTable& table)
        : PQVariable(name), m_Table(&table) {}

    std::string GetTypeName() const override { return "enum"; }
    std::string ToString() const override { return m_Table->GetName(m_Value).GetText(); }
    void WriteValue(std::ostream& out) const override { out << ToString(); }
    // Exact, case-sensitive match of a whole name; ignores force and the lock state.
    bool FromString(const std::string& text, bool force) override;

    virtual void SetValue(const int& index) { m_Value = index; }
    virtual int* GetValue() { return &m_Value; }

    int GetCount() const override { return m_Table->GetCount(); }
    std::string GetNameOf(int index) const override { return m_Table->GetName(index).GetText(); }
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
    explicit PQVariableEnum(const std::string& name) : PQVariableEnumBase(name, EnumTableOf<E>()) {}
    PQVariableEnum(const std::string& name, E value) : PQVariableEnum(name) { Set(value); }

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
