#include "core/Timer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/DebugStreams.h"
#include "platform/os/Os.h"

namespace {

TEST(TimerTest, CountsFromConstructionAndFromStart) {
    Timer timer;
    long double first = timer.GetElapsedSeconds();
    EXPECT_GE(first, 0.0L);
    EXPECT_LT(first, 1.0L);
    plat::SleepMilliseconds(20);
    long double second = timer.GetElapsedSeconds();
    EXPECT_GE(second, 0.015L);
    EXPECT_GE(timer.GetElapsedSeconds(), second);  // non-decreasing without Start
    timer.Start();
    EXPECT_LT(timer.GetElapsedSeconds(), second);
}

TEST(TimerTest, FrequencyIsAskedOnce) {
    Timer first;
    int queries = Timer::GetFrequencyQueryCount();
    EXPECT_EQ(queries, 1);
    EXPECT_GT(Timer::GetCounterFrequency(), 0.0);
    Timer second;
    EXPECT_EQ(Timer::GetFrequencyQueryCount(), queries);
}

TEST(TimerTest, Milliseconds) {
    EXPECT_EQ(SecondsToMilliseconds(1.9999), 1999);
    EXPECT_EQ(SecondsToMilliseconds(-0.0015), -1);

    MillisecondTimer timer;
    plat::SleepMilliseconds(30);
    int32_t base = timer.SetMillisecondBase();
    EXPECT_GE(base, 25);
    EXPECT_LT(timer.GetMillisecondsSinceBase(), 25);
    // Two flips leave the time since the base lower, than it would be without them, by the
    // milliseconds that passed between them.
    int64_t at1 = timer.GetElapsedMilliseconds();
    timer.FlipMillisecondBase();
    plat::SleepMilliseconds(10);
    int64_t at2 = timer.GetElapsedMilliseconds();
    timer.FlipMillisecondBase();
    int32_t after = timer.GetMillisecondsSinceBase();
    EXPECT_NEAR(after, (at2 - base) - (at2 - at1), 2);
}

TEST(DebugStreamsTest, NamesAndSwitches) {
    const char* order[] = {"Info", "Warning", "Error", "Debug"};
    ASSERT_EQ(AllDebugStreams().size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(AllDebugStreams()[i]->GetName(), order[i]);
    EXPECT_EQ(&ErrorStream(), AllDebugStreams()[2]);
    for (const DebugStreamSwitches& s : kDebugStreamSwitches) {
        EXPECT_EQ(std::string(s.logSetting), std::string(s.stream) + "StreamLog");
        EXPECT_EQ(std::string(s.outputSetting), std::string(s.stream) + "StreamOutput");
        EXPECT_EQ(s.logDefault, std::string(s.stream) == "Debug" ? 0 : 1);
    }
}

}  // namespace
