// The aim scatter: the table of variances a Setup builds, where the shots land, and its index
// in quick saves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/AIFuzzyTargetting.h"
#include "core/PQVariable.h"
#include "core/RandomR250.h"
#include "platform/math/Math.h"

namespace {

TEST(FuzzyTargetting, TheTableFromMinimumToMaximum) {
    struct Row {
        float minimum, maximum;
        int32_t intervals;
        std::vector<float> table;
        int32_t index;
    };
    const Row rows[] = {
        {1, 3, 3, {1, 2, 3}, 2},    {0, 1, 5, {0, 0.25f, 0.5f, 0.75f, 1}, 4},
        {3, 1, 3, {}, -1},           // minimum above maximum
        {1, 3, 1, {1}, 0},           // one interval: the minimum alone
        {2, 2, 4, {2, 2, 2, 2}, 3},  // equal bounds: the step is 0, n entries end it
        {1, 3, 0, {1}, 0},           // fewer than one interval counts as one
        {1, 3, -7, {1}, 0},         {std::nanf(""), 3, 3, {}, -1},
    };
    for (const Row& row : rows) {
        AIFuzzyTargetting aim;
        aim.Setup(row.minimum, row.maximum, row.intervals);
        ASSERT_EQ(aim.GetTableSize(), row.table.size()) << row.minimum << " " << row.intervals;
        for (size_t i = 0; i < row.table.size(); ++i)
            EXPECT_NEAR(aim.GetTable()[i], row.table[i], 1e-6f) << i;
        EXPECT_EQ(aim.m_currentVarianceIndex, row.index);
    }
    AIFuzzyTargetting many;
    many.Setup(0, 1, 1000000);
    EXPECT_EQ(many.GetTableSize(), size_t(AIFuzzyTargetting::kMaxEntries));
    EXPECT_EQ(many.m_currentVarianceIndex, AIFuzzyTargetting::kMaxEntries - 1);
}

TEST(FuzzyTargetting, ShotsLandInTheCubeOfTheCurrentVariance) {
    SeedRandomR250();
    AIFuzzyTargetting aim;
    aim.Setup(0.5f, 4.0f, 8);
    const Vec3 target{10, 20, 30};
    for (int32_t index : {7, 3, 0}) {
        aim.m_currentVarianceIndex = index;
        const float v = aim.GetTable()[size_t(index)];
        float widest = 0;
        for (int shot = 0; shot < 200; ++shot) {
            Vec3 at;
            aim.GetAimPoint(target, at);
            for (float d : {at.x - target.x, at.y - target.y, at.z - target.z}) {
                EXPECT_LE(std::fabs(d), v);
                widest = std::max(widest, std::fabs(d));
            }
        }
        EXPECT_GT(widest, 0.9f * v) << index;  // the spread fills the cube
    }
    // An index outside the table, or no table, aims at the target itself.
    for (int32_t index : {-1, 8, 1000}) {
        aim.m_currentVarianceIndex = index;
        Vec3 at;
        aim.GetAimPoint(target, at);
        EXPECT_EQ(at, target) << index;
    }
    AIFuzzyTargetting empty;
    empty.Setup(2, 1, 3);
    Vec3 at;
    empty.GetAimPoint(target, at);
    EXPECT_EQ(at, target);
}

TEST(FuzzyTargetting, QuickSavesKeepOnlyTheIndex) {
    PQVariableSet set("QUICKSAVE_Owner");
    AIFuzzyTargetting saved;
    saved.Setup(1, 3, 3);
    saved.m_currentVarianceIndex = 1;
    saved.DeclareQuickSave(&set);
    saved.WriteQuickSave(&set);
    ASSERT_NE(set.Find("m_currentVarianceIndex"), nullptr);
    AIFuzzyTargetting loaded;
    loaded.Setup(1, 3, 3);
    loaded.ReadQuickSave(&set);
    EXPECT_EQ(loaded.m_currentVarianceIndex, 1);
}

}  // namespace
