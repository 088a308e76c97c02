// Time, process memory and message boxes.
#include <vector>

#include "os_support.h"
#include "platform/os/Os.h"

namespace {

// The tick difference divided by the frequency gives seconds. The lower bound is exactly the 20 ms
// asked for, so a sleep that ends early fails, while the upper bound of 2 s leaves room for a busy
// machine.
TEST(OsTime, CounterRunsForwardAtItsFrequency) {
    ASSERT_GT(plat::CounterFrequency(), 0);
    const int64_t before = plat::QueryCounter();
    plat::SleepMilliseconds(20);
    const int64_t after = plat::QueryCounter();
    const double seconds = double(after - before) / double(plat::CounterFrequency());
    EXPECT_GE(seconds, 0.020);
    EXPECT_LT(seconds, 2.0);
    plat::SleepMilliseconds(0);  // returns at once
}

TEST(OsProcess, MemoryFiguresGrowWithTouchedMemory) {
    plat::MemoryInfo first;
    ASSERT_TRUE(plat::ProcessMemory(first));
    EXPECT_GT(first.workingSetBytes, 0u);
    EXPECT_GE(first.peakWorkingSetBytes, first.workingSetBytes);
    EXPECT_GE(first.virtualBytes, first.workingSetBytes);
    EXPECT_GT(first.privateBytes, 0u);

    // 64 MiB, each byte written with 1.
    std::vector<char> block(64u << 20, 1);  // touched, so it counts as resident
    plat::MemoryInfo second;
    ASSERT_TRUE(plat::ProcessMemory(second));
    // Only half of the block is demanded as growth, which leaves slack for pages the process gives
    // back meanwhile. The peak is compared because it cannot fall when memory is trimmed.
    EXPECT_GE(second.peakWorkingSetBytes, first.workingSetBytes + (32u << 20));
    EXPECT_EQ(block[12345], 1);
}

TEST(OsMessages, MessageBoxesAreKeptInOrder) {
    // The list outlives a single test, so it is emptied first. Otherwise a box shown earlier would
    // upset the count of two.
    plat::ClearShownMessages();
    testing::internal::CaptureStderr();
    plat::ShowMessageBox("Error", "Your graphics card does not support pixel shaders");
    plat::ShowMessageBox("Info", "second");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Your graphics card does not support pixel shaders"), std::string::npos);

    const auto& shown = plat::ShownMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(shown[0].text, "Your graphics card does not support pixel shaders");
    EXPECT_EQ(shown[1].caption, "Info");
    plat::ClearShownMessages();
    EXPECT_TRUE(plat::ShownMessages().empty());
}

}  // namespace
