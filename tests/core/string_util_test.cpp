// Identifiers, case-insensitive names, code page 1252 conversion, play-time text, hashing and
// check reports.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "core/CheckReport.h"
#include "core/Hash.h"
#include "core/StringUtil.h"
#include "platform/math/MathTypes.h"

namespace {

// Each blank becomes an underscore, while a tab stays as it is. A null pointer gives the same
// empty text as an empty string.
TEST(StringUtil, MakeIdentifier) {
    EXPECT_EQ(MakeIdentifier("Model Animated Door"), "Model_Animated_Door");
    EXPECT_EQ(MakeIdentifier("NoBlanks"), "NoBlanks");
    EXPECT_EQ(MakeIdentifier(""), "");
    EXPECT_EQ(MakeIdentifier(nullptr), "");
    EXPECT_EQ(MakeIdentifier("tab\there"), "tab\there");
    EXPECT_EQ(MakeIdentifierFromString("a b c"), "a_b_c");
    std::string same = "x";
    ReplaceChar(same, 'x', 'x');  // must not loop
    EXPECT_EQ(same, "x");
}

TEST(StringUtil, CompareNoCase) {
    EXPECT_EQ(CompareNoCase("Level01", "LEVEL01"), 0);
    // The limit of 5 leaves Level on both sides; the 01 and XX behind it do not count.
    EXPECT_EQ(CompareNoCase("Level01", "LevelXX", 5), 0);
    EXPECT_NE(CompareNoCase("Level01", "LevelXX"), 0);
    // When one text is a prefix of the other, ignoring case, the shorter sorts first.
    EXPECT_LT(CompareNoCase("abc", "ABCD"), 0);
    EXPECT_GT(CompareNoCase("b", "A"), 0);
    EXPECT_EQ(CompareNoCase("ab", "AB", 10), 0);
    std::map<std::string, int, NoCaseLessThan> files{{"global.settings", 1}};
    EXPECT_EQ(files.count("GLOBAL.SETTINGS"), 1u);
}

TEST(StringUtil, CodePage1252BothWays) {
    // The blanks after the hex escapes matter, since an escape takes in every hex digit that
    // follows it. Byte E9 has the same number in Unicode, but 80 and 99 become U+20AC and U+2122,
    // so merely widening each byte would fail.
    const std::string narrow = "Caf\xE9 \x80 \x99";
    const std::wstring wide = NarrowToWide(narrow);
    EXPECT_EQ(wide, L"Caf\u00E9 \u20AC \u2122");
    EXPECT_EQ(WideToNarrow(wide), narrow);
    EXPECT_EQ(WideToNarrow(L"\u4E2D"), "?");                   // not in the code page
    EXPECT_EQ(NarrowToWide(std::string("ab\0cd", 5)), L"ab");  // stops at the first zero
    EXPECT_EQ(WideToNarrow(std::wstring(L"ab\0cd", 5)), "ab");
}

TEST(StringUtil, PlayTimeText) {
    struct Case {
        double seconds;
        const char* minutes;
    };
    // Minutes, seconds and hundredths: 75.5 is 1 minute, 15 seconds and 50 hundredths. Fractions
    // are cut off, not rounded, so 59.999 keeps 99 hundredths and does not become a full minute.
    // Minutes may outgrow two digits, as 6000 seconds show.
    const Case cases[] = {
        {0, "00:00:00"}, {75.5, "01:15:50"}, {59.999, "00:59:99"}, {6000, "100:00:00"}};
    for (const Case& c : cases) {
        std::wostringstream wideOut;
        FormatMinutesSeconds(wideOut, static_cast<float>(c.seconds));
        EXPECT_EQ(WideToNarrow(wideOut.str()), c.minutes) << c.seconds;
        std::ostringstream narrowOut;
        FormatMinutesSeconds(narrowOut, c.seconds);
        EXPECT_EQ(narrowOut.str(), c.minutes) << c.seconds;
    }
    std::wostringstream hours;
    // 3725 is 3600 + 2 * 60 + 5.
    FormatHoursMinutesSeconds(hours, 3725.0f);
    EXPECT_EQ(hours.str(), L"01:02:05");
    std::ostringstream vector;
    WriteVector3(vector, Vec3{1, 2.5f, -3});
    EXPECT_EQ(vector.str(), "(1, 2.5, -3)");
}

TEST(StringUtil, Hash) {
    // Each step multiplies by 31 and adds the next byte: 97, then 97 * 31 + 98 = 3105, then 3105 *
    // 31 + 99 = 96354.
    EXPECT_EQ(Hash("abc").GetValue(), 96354u);
    EXPECT_EQ(Hash(std::string("abc")).GetValue(), 96354u);
    Hash stepped;
    for (char c : std::string("abc")) stepped.Add(static_cast<unsigned char>(c));
    EXPECT_EQ(stepped.GetValue(), 96354u);
    EXPECT_EQ(Hash("").GetValue(), 0u);
    EXPECT_EQ(Hash(static_cast<const char*>(nullptr)).GetValue(), 0u);
    EXPECT_NE(Hash("Abc").GetValue(), Hash("abc").GetValue());
    EXPECT_EQ(Hash("\xFF").GetValue(), 255u);  // bytes are unsigned
    // A std::string is hashed over its full length, so the zero byte is a step of its own.
    EXPECT_EQ(Hash(std::string("a\0b", 3)).GetValue(), (97u * 31u + 0u) * 31u + 98u);
}

TEST(CheckReport, ComposesTheTwoLines) {
    struct Case {
        int kind;
        const char* tail;
    };
    // The kind picks how the second line ends. A missing case leaves the expression out, and kind
    // 7 adds nothing after the location.
    const Case cases[] = {
        {CHECK_ASSERTION, " \"PQ_ASSERT( x > 0 );\""},
        {CHECK_PRECONDITION, " precondition \"x > 0\""},
        {CHECK_POSTCONDITION, " postcondition \"x > 0\""},
        {CHECK_MISSING_CASE, " missing case value"},
        {7, ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(AssertReport(false, "x > 0", "unit.cpp", 12, "Run", c.kind));
        EXPECT_EQ(
            LastCheckReport(),
            std::string("Assertion failure in function: Run\nunit.cpp(12): ") + c.tail + "\n");
    }
    EXPECT_TRUE(AssertReport(true, "x", "f", 1, "g", CHECK_ASSERTION));
    // The condition may be of several types and counts by its truth: 5 and 1L pass, 0u and a null
    // pointer fail.
    EXPECT_TRUE(AssertReport(5, "x", "f", 1, "g", CHECK_ASSERTION));
    EXPECT_FALSE(AssertReport(static_cast<const void*>(nullptr), "p", "f", 1, "g", 0));
    EXPECT_FALSE(AssertReport(0u, "u", "f", 1, "g", 0));
    EXPECT_TRUE(AssertReport(1L, "l", "f", 1, "g", 0));
    // The macro yields the condition's result and passes on its source text, which the report then
    // quotes.
    EXPECT_FALSE(PQ_PRECONDITION(1 == 2));
    EXPECT_NE(LastCheckReport().find(" precondition \"1 == 2\""), std::string::npos);
}

}  // namespace
