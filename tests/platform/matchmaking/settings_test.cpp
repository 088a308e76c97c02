// The matchmaking settings read from the environment.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/matchmaking/MatchAddress.h"

namespace {

// A login's wait: a number of seconds above 0 and at most 600, else the default; a setting that
// does not read so says so on the error channel.
TEST(MatchSettingsTest, TheLoginWaitIsTheSettingWithinItsRangeAndTheDefaultOtherwise) {
    const struct {
        const char* text;  // null: not set
        double seconds;
        bool said;
    } cases[] = {{nullptr, 15.0, false}, {"", 15.0, false},    {"1", 1.0, false},     {"2.5", 2.5, false},
                 {"600", 600.0, false},  {"0", 15.0, true},    {"-3", 15.0, true},    {"601", 15.0, true},
                 {"soon", 15.0, true},   {"4s", 15.0, true},   {"nan", 15.0, true},   {"inf", 15.0, true}};
    for (const auto& c : cases) {
        if (c.text)
            setenv(mm::kLoginSecondsVariable, c.text, 1);
        else
            unsetenv(mm::kLoginSecondsVariable);
        mm::TakeErrorLines();
        EXPECT_EQ(mm::LoginSecondsSetting(15.0), c.seconds) << (c.text ? c.text : "(unset)");
        EXPECT_EQ(mm::TakeErrorLines().find(mm::kLoginSecondsVariable) != std::string::npos, c.said)
            << (c.text ? c.text : "(unset)");
    }
    unsetenv(mm::kLoginSecondsVariable);
}

}  // namespace
