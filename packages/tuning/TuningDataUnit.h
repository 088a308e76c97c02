// One tuning value of one value set.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/PQEnumTable.h"

// The value set of a tuning-data script, and the column of the manager's tables.
enum eTDScriptType {
    TDSTYPE_GLOBALEASY = 0,
    TDSTYPE_GLOBALNORMAL = 1,  // base values; the other sets are multipliers
    TDSTYPE_GLOBALHARD = 2,
    TDSTYPE_GLOBALVHARD = 3,
    TDSTYPE_LEVEL = 4,
    TDSTYPE_NUM = 5,  // count of sets; also "no set yet"
};
PQ_ENUM_TABLE(eTDScriptType);

inline bool IsValidTDScriptType(int set) {
    return set >= 0 && set < TDSTYPE_NUM;
}

// Created and owned by the script that registers it; the manager's table only refers to it.
// Index and value are read directly by the manager and the scripts; the value is written through
// SetValue, which counts the change.
class TuningDataUnit {
public:
    TuningDataUnit(int index, std::string name, std::string group, float value)
        : m_Index(index), m_Name(std::move(name)), m_Group(std::move(group)), m_Value(value) {}

    std::string GetName() const { return m_Name; }
    std::string GetGroup() const { return m_Group; }
    float GetValue() const { return m_Value; }
    void SetValue(float value) {
        m_Value = value;
        ++s_Changes;
    }

    // Counts every SetValue of any unit and every change of the manager's tables (the manager
    // reads it as its change count): a reader that keeps the values it read compares the count
    // instead of reading them again.
    inline static uint64_t s_Changes = 0;

    int m_Index;
    std::string m_Name;   // the value's name inside its group
    std::string m_Group;  // the property set that holds it in the text form
    float m_Value;
};
