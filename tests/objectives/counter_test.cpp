// The scripted counter: its value read from a level, stepped both ways, and kept in saved states.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "objectives/AICounter.h"
#include "objective_support.h"

namespace {

using objective_test::ObjectiveTest;

class CounterTest : public ObjectiveTest {};

}  // namespace

TEST_F(CounterTest, ACounterReadsItsValueStepsBothWaysAndIsSaved) {
    Load(Object("AICounter", "Counter_Trips", "\tValue: { \"7\" }\n") + Object("AICounter", "Counter_Fresh"));
    auto* trips = Find<AICounter>("Counter_Trips");
    auto* fresh = Find<AICounter>("Counter_Fresh");
    ASSERT_NE(trips, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(trips->GetValue(), 7);
    EXPECT_EQ(fresh->GetValue(), 0);
    EXPECT_EQ(fresh->GetStorageClass(), GameObject::STORAGE_INSTANCE);

    fresh->Increment(3);
    fresh->Decrement(5);
    EXPECT_EQ(fresh->GetValue(), -2);
    fresh->Increment(-4);  // a negative step goes down
    EXPECT_EQ(fresh->GetValue(), -6);
    // Steps past the ends of the range wrap around instead of overflowing.
    fresh->SetValue(std::numeric_limits<int32_t>::max());
    fresh->Increment(1);
    EXPECT_EQ(fresh->GetValue(), std::numeric_limits<int32_t>::min());

    trips->SetValue(-12);
    trips->WriteVariables();
    EXPECT_EQ(trips->GetVariableSet()->Find("Value")->ToString(), "-12");
}
