/*
 * Checks how CommandLine cuts a text into words and groups those words into options with values.
 * Parse splits the text itself, while SetWords takes words that are already split. BuildOptionMap
 * then prepares what the option queries read, so the tests call it after filling the words and
 * before asking for values; counting or reading words needs no map.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CommandLine.h"

namespace {

CommandLine Parsed(const char* text) {
    CommandLine line;
    line.Parse(text);
    line.BuildOptionMap();
    return line;
}

// A dash makes an option only when something other than a digit follows it. -7 and -0.5 therefore
// stay values, which lets an option take negative numbers.
TEST(CommandLineTest, IsOptionWord) {
    struct Case {
        const char* word;
        bool option;
    } cases[] = {
        {"-l", true},    {"-stresstest", true}, {"-!", true}, {"-", false},     {"-7", false},
        {"-0.5", false}, {"l", false},          {"", false},  {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOptionWord(c.word), c.option) << (c.word ? c.word : "(none)");
}

TEST(CommandLineTest, SplitsOnEveryNonPrintableByte) {
    CommandLine line;
    // The literal is broken after \x7f because the hex escape would otherwise take the following c
    // as one more digit. Tab, 0x7f, 0xe9 and the blank each end a word; ~ is 0x7e, the last
    // printable byte, and stays.
    line.Parse(
        "a\tb\x7f"
        "c\xe9\"d\" ~");
    ASSERT_EQ(line.GetWordCount(), 5);
    EXPECT_STREQ(line.GetWord(0), "a");
    EXPECT_STREQ(line.GetWord(1), "b");
    EXPECT_STREQ(line.GetWord(2), "c");
    EXPECT_STREQ(line.GetWord(3), "\"d\"");  // no quoting
    EXPECT_STREQ(line.GetWord(4), "~");
    // Parsing again replaces the five earlier words instead of adding to them.
    line.Parse("");
    EXPECT_EQ(line.GetWordCount(), 0);
}

// Each line's options with their values, as the queries see them.
TEST(CommandLineTest, OptionsAndValues) {
    using Values = std::vector<std::string>;
    struct Case {
        const char* line;
        const char* option;
        Values values;  // empty with count -1 means absent
        int count;
    } cases[] = {
        {"-l level1 extra -d", "-l", {"level1", "extra"}, 2},
        {"-l level1 extra -d", "-d", {}, 0},
        {"-x -5", "-x", {"-5"}, 1},
        {"-l a -l b c", "-l", {"a", "c"}, 2},  // the repeat's first value is dropped
        {"before -d", "-d", {}, 0},
        {"   -d", "-d", {}, 0},  // leading blanks give an empty first word, which changes nothing
        {"", "-d", {}, -1},
        {"   ", "-d", {}, -1},
        {"-L x", "-l", {}, -1},  // case-sensitive
        {"- -7", "-", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.option);
        CommandLine line = Parsed(c.line);
        EXPECT_EQ(line.HasOption(c.option), c.count >= 0);
        EXPECT_EQ(line.GetOptionValueCount(c.option), c.count);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(line.GetOptionValue(c.option, static_cast<int>(i), ""), c.values[i]);
        // One past the last value must give the default; for an absent or valueless option that is
        // already index 0.
        EXPECT_EQ(line.GetOptionValue(c.option, static_cast<int>(c.values.size()), "dflt"), "dflt");
    }
}

TEST(CommandLineTest, LongInputIsCutNotOverrun) {
    std::string longWord(1000, 'w');
    CommandLine line;
    line.Parse(("-l " + longWord).c_str());
    line.BuildOptionMap();
    EXPECT_EQ(line.GetOptionValue("-l", 0, ""), std::string(255, 'w'));

    std::string many;
    // Each round adds one word, 300 in all, and the count stops at kMaxWords.
    for (int i = 0; i < 300; ++i) many += "x ";
    line.Parse(many.c_str());
    EXPECT_EQ(line.GetWordCount(), CommandLine::kMaxWords);

    // Words given whole are cut and counted the same way.
    line.SetWords({"-l", longWord});
    line.BuildOptionMap();
    EXPECT_EQ(line.GetOptionValue("-l", 0, ""), std::string(255, 'w'));
    line.SetWords(std::vector<std::string>(300, "x"));
    EXPECT_EQ(line.GetWordCount(), CommandLine::kMaxWords);
}

// A program's arguments as the shell split them: each stays one word, whatever it holds.
TEST(CommandLineTest, WordsGivenWholeKeepBlanksAndEveryByte) {
    CommandLine line;
    // Parse would break the second word at its blanks and the sixth at its two non-ASCII bytes.
    // The empty last word still counts, which makes seven.
    line.SetWords({"-l", "Level Cinder holt", "-m", "lowres", "-skipmov", "Level_\xC3\x96lm", ""});
    line.BuildOptionMap();
    ASSERT_EQ(line.GetWordCount(), 7);
    EXPECT_EQ(line.GetOptionValue("-l", 0, ""), "Level Cinder holt");
    EXPECT_EQ(line.GetOptionValue("-m", 0, ""), "lowres");
    EXPECT_EQ(line.GetOptionValue("-skipmov", 0, ""), "Level_\xC3\x96lm");
    EXPECT_STREQ(line.GetWord(6), "");
    line.SetWords({});
    EXPECT_EQ(line.GetWordCount(), 0);
}

}  // namespace
