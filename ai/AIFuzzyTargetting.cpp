/*
 * Builds a table of scatter sizes in even steps and spreads each aim point by the entry the index
 * selects; a quick save carries that index alone.
 */
#include "ai/AIFuzzyTargetting.h"

#include <algorithm>

#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"

void AIFuzzyTargetting::Setup(float minimum, float maximum, int32_t intervals) {
    m_Minimum = minimum;
    m_Maximum = maximum;
    m_Intervals = intervals;
    // Fewer than one interval would make the step run backwards and the loop never end; equal
    // bounds give a step of 0, which the entry count ends.
    const int32_t n = std::max(intervals, 1);
    const size_t most = size_t(std::min(n, kMaxEntries));
    const float step = n > 1 ? (maximum - minimum) / float(n - 1) : 0.0f;
    size_t added = 0;
    for (float v = minimum; v <= maximum && added < most; v += step, ++added) m_Table.push_back(v);
    // Rounding in the repeated additions can lift the last value just above maximum and drop it,
    // so the index comes from the table's size, not from n - 1. Bounds 1 and 3 with 5 intervals
    // give 1, 1.5, 2, 2.5, 3 and index 4.
    m_currentVarianceIndex = m_Table.empty() ? -1 : int32_t(m_Table.size()) - 1;
}

void AIFuzzyTargetting::GetAimPoint(const Vec3& target, Vec3& out) const {
    // The owner and ReadQuickSave set the index freely, so its range is tested at each use.
    if (m_currentVarianceIndex < 0 || size_t(m_currentVarianceIndex) >= m_Table.size()) {
        out = target;
        return;
    }
    RandomPointInCube(target, m_Table[size_t(m_currentVarianceIndex)], out);
}

void AIFuzzyTargetting::DeclareQuickSave(PQVariableSet* set) const {
    if (set) set->Add(new PQVariableInt(kQuickSaveName, m_currentVarianceIndex));
}

void AIFuzzyTargetting::WriteQuickSave(PQVariableSet* set) const {
    if (auto* v = set ? set->FindAs<PQVariableInt>(kQuickSaveName) : nullptr)
        v->SetValue(m_currentVarianceIndex);
}

void AIFuzzyTargetting::ReadQuickSave(PQVariableSet* set) {
    if (auto* v = set ? set->FindAs<PQVariableInt>(kQuickSaveName) : nullptr)
        m_currentVarianceIndex = v->Get();
}
