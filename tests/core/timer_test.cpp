#include "core/Timer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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
