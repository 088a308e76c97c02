#include "core/Timer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/DebugStreams.h"
#include "platform/os/Os.h"

namespace {

// A counter the test steps by hand, so the checks hold however loaded the machine is.
class SteppedClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        Timer warm;  // reads the frequency before the first count is taken
        s_Now = 1000000;
        Timer::SetCounterSource([] { return s_Now; });
    }
    void TearDown() override { Timer::SetCounterSource(nullptr); }
    static void AdvanceMilliseconds(int64_t ms) {
        s_Now += static_cast<int64_t>(Timer::GetCounterFrequency()) * ms / 1000;
    }
    static inline int64_t s_Now = 0;
};

TEST_F(SteppedClockTest, CountsFromConstructionAndFromStart) {
    Timer timer;
    EXPECT_EQ(timer.GetElapsedSeconds(), 0.0L);
    AdvanceMilliseconds(20);
    EXPECT_NEAR(static_cast<double>(timer.GetElapsedSeconds()), 0.020, 1e-9);
    EXPECT_NEAR(static_cast<double>(timer.GetElapsedSeconds()), 0.020, 1e-9);  // no restart
    timer.Start();
    EXPECT_EQ(timer.GetElapsedSeconds(), 0.0L);
    AdvanceMilliseconds(5);
    EXPECT_NEAR(static_cast<double>(timer.GetElapsedSeconds()), 0.005, 1e-9);
}

TEST_F(SteppedClockTest, MillisecondBaseSetAndFlipped) {
    MillisecondTimer timer;
    AdvanceMilliseconds(30);
    EXPECT_EQ(timer.SetMillisecondBase(), 30);
    EXPECT_EQ(timer.GetMillisecondsSinceBase(), 0);
    AdvanceMilliseconds(7);
    EXPECT_EQ(timer.GetMillisecondsSinceBase(), 7);
    // Two flips leave the time since the base lower, than it would be without them, by the
    // milliseconds that passed between them.
    const int64_t at1 = timer.GetElapsedMilliseconds();  // 37
    EXPECT_EQ(timer.FlipMillisecondBase(), 7);
    AdvanceMilliseconds(10);
    const int64_t at2 = timer.GetElapsedMilliseconds();  // 47
    EXPECT_EQ(timer.FlipMillisecondBase(), 40);
    EXPECT_EQ(timer.GetMillisecondsSinceBase(), (at2 - 30) - (at2 - at1));
}

// The real counter: only bounds that no delay can break.
TEST(TimerTest, SystemCounterNeverRunsBackAndSleepsAreCounted) {
    Timer timer;
    EXPECT_GE(timer.GetElapsedSeconds(), 0.0L);
    plat::SleepMilliseconds(20);
    const long double slept = timer.GetElapsedSeconds();
    EXPECT_GE(slept, 0.020L);
    EXPECT_GE(timer.GetElapsedSeconds(), slept);
}

TEST(TimerTest, FrequencyIsAskedOnce) {
    Timer first;
    int queries = Timer::GetFrequencyQueryCount();
    EXPECT_EQ(queries, 1);
    EXPECT_GT(Timer::GetCounterFrequency(), 0.0);
    Timer second;
    EXPECT_EQ(Timer::GetFrequencyQueryCount(), queries);
}

TEST(TimerTest, SecondsToMillisecondsTruncatesTowardZero) {
    EXPECT_EQ(SecondsToMilliseconds(1.9999), 1999);
    EXPECT_EQ(SecondsToMilliseconds(-0.0015), -1);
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

// A registry key that records what is done to it; its subkeys share one value store.
struct FakeKey {
    struct Store {
        std::vector<std::string> opened;
        std::map<std::string, bool> values;
        std::vector<std::string> reads;
        int closed = 0, alive = 0;
        bool refuse = false;
    };
    explicit FakeKey(Store& s) : store(s) { ++store.alive; }
    ~FakeKey() { --store.alive; }
    void OpenSubKey(const std::string& name, FakeKey*& out) {
        store.opened.push_back(name);
        out = store.refuse ? nullptr : new FakeKey(store);
    }
    bool ReadBool(const std::string& value, bool fallback) {
        store.reads.push_back(value);
        auto it = store.values.find(value);
        return it == store.values.end() ? fallback : it->second;
    }
    bool WriteBool(const std::string& value, bool on) {
        store.values[value] = on;
        return true;
    }
    void Close() { ++store.closed; }
    Store& store;
};

TEST(DebugStreamsTest, RegistrySwitchesShareOneSubkey) {
    FakeKey::Store store;
    FakeKey root(store);
    store.values["File"] = true;
    DebugStream::SaveSettings(root, ErrorStream());
    DebugStream::LoadSettings(root, DebugMessageStream());
    EXPECT_EQ(store.opened, (std::vector<std::string>{"Streams", "Streams"}));
    EXPECT_EQ(store.values, (std::map<std::string, bool>{{"File", false}, {"DebugOutput", false}}));
    EXPECT_EQ(store.reads, (std::vector<std::string>{"File", "DebugOutput"}));
    EXPECT_EQ(store.closed, 2);
    EXPECT_EQ(store.alive, 1);  // both subkeys deleted

    // A subkey that cannot be opened: nothing is written, read or closed.
    FakeKey::Store refused;
    refused.refuse = true;
    FakeKey other(refused);
    DebugStream::SaveSettings(other, InfoStream());
    DebugStream::LoadSettings(other, InfoStream());
    EXPECT_TRUE(refused.values.empty());
    EXPECT_TRUE(refused.reads.empty());
    EXPECT_EQ(refused.closed, 0);
}

}  // namespace
