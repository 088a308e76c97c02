// AIFuzzyTargetting: the aim scatter of the bugs that shoot. It holds an ascending table of aim
// variances from a minimum to a maximum and an index into it; the aim point is the target point
// moved by a uniform random offset inside the cube whose half-size is the current variance.
// The owner sets the index: the widest spread (the last entry) for a new target, one step
// tighter after each shot at the same one, never below 0.
//
// The table holds at most n entries (n at least 1) and never more than kMaxEntries; an index
// outside the table aims at the target point itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/MathTypes.h"

class PQVariableSet;

class AIFuzzyTargetting {
public:
    static constexpr int kMaxEntries = 1024;
    static constexpr const char* kQuickSaveName = "m_currentVarianceIndex";

    AIFuzzyTargetting() = default;
    virtual ~AIFuzzyTargetting() = default;

    // Appends min, min + step, ... while the value is not above max, step (max - min) / (n - 1)
    // accumulated in single precision, at most n entries; the index becomes the last entry
    // (-1 for an empty table). The owner calls it once, when it is built.
    void Setup(float minimum, float maximum, int32_t intervals);
    // The target point moved by (1 - 2u) times the current variance on each axis, three draws
    // of the shared generator.
    void GetAimPoint(const Vec3& target, Vec3& out) const;

    int32_t m_currentVarianceIndex = 0;
    const std::vector<float>& GetTable() const { return m_Table; }
    size_t GetTableSize() const { return m_Table.size(); }
    float GetMinimum() const { return m_Minimum; }
    float GetMaximum() const { return m_Maximum; }
    int32_t GetIntervals() const { return m_Intervals; }

    // "m_currentVarianceIndex", an int, directly in the owner's quick-save set; only the index
    // is saved: the table is built again with the owner.
    void DeclareQuickSave(PQVariableSet* set) const;
    void WriteQuickSave(PQVariableSet* set) const;
    void ReadQuickSave(PQVariableSet* set);

private:
    float m_Minimum = 0.0f;
    float m_Maximum = 0.0f;
    int32_t m_Intervals = 0;
    std::vector<float> m_Table;
};
