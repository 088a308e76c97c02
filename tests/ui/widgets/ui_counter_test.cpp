// The counting text: the running value shown truncated toward zero, up or down at a constant
// rate to its end, a count of equal ends or of no time, and the number before any count.
#include <gtest/gtest.h>

#include <vector>

#include "ui/UIManager.h"
#include "ui/widgets/UIWidgetStaticTextCounter.h"

namespace {

class CounterTest : public ::testing::Test {
protected:
    void TearDown() override { UIManager::DestroyInstance(); }
    // The texts shown after each update of the given seconds.
    static std::vector<std::wstring> Shown(UIWidgetStaticTextCounter& counter, const std::vector<float>& steps) {
        std::vector<std::wstring> shown;
        for (const float seconds : steps) {
            UIManager::Instance().Update(seconds);
            counter.Update();
            shown.push_back(counter.text.text);
        }
        return shown;
    }
};

}  // namespace

TEST_F(CounterTest, ItCountsToItsEndTruncatingTheRunningValue) {
    struct Case {
        const char* what;
        float start, end, seconds;
        std::vector<float> steps;
        std::vector<std::wstring> shown;
    } cases[] = {
        {"up, stopping at the end", 0.0f, 1000.0f, 2.0f, {1.0f, 0.9f, 0.2f, 1.0f}, {L"500", L"950", L"1000", L"1000"}},
        {"down: 9 as soon as the value drops below 10", 10.0f, 0.0f, 10.0f, {0.0f, 0.5f, 9.0f, 1.0f},
         {L"10", L"9", L"0", L"0"}},
        {"equal ends do not count", 7.9f, 7.9f, 3.0f, {1.0f}, {L"7"}},
        {"negative values keep their sign", -3.0f, -8.0f, 1.0f, {0.5f, 1.0f}, {L"-5", L"-8"}},
        {"no time shows the end at once", 0.0f, 250.0f, 0.0f, {0.0f}, {L"250"}},
        {"a negative time too", 40.0f, 5.0f, -1.0f, {0.0f}, {L"5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIWidgetStaticTextCounter counter(1001, 0x52);
        counter.StartCount(c.start, c.end, c.seconds);
        EXPECT_EQ(Shown(counter, c.steps), c.shown);
    }
}

TEST_F(CounterTest, BeforeAnyCountItShowsZeroAndAFinishedCountStops) {
    UIWidgetStaticTextCounter counter(1001, 0x52);
    EXPECT_EQ(counter.text.text, L"");
    EXPECT_EQ(Shown(counter, {1.0f}), (std::vector<std::wstring>{L"0"}));
    counter.StartCount(0.0f, 10.0f, 1.0f);
    Shown(counter, {2.0f});
    EXPECT_FALSE(counter.IsCounting());
    EXPECT_FLOAT_EQ(counter.GetRate(), 0.0f);
    // The number is formatted once while it stays.
    const uint32_t formats = counter.text.GetFormatCount();
    Shown(counter, {1.0f, 1.0f});
    EXPECT_EQ(counter.text.GetFormatCount(), formats);
}
