// Coloured text lines: their own copy of the text, colours and time, and joining two lines.
#include <gtest/gtest.h>

#include <string>

#include "resources/TextLine.h"

namespace {

TEST(TextLine, KeepsItsOwnCopyColoursAndTime) {
    wchar_t buffer[] = L"Reload!";
    TextLine line(buffer, 255.0f, 128.0f, 0.0f, 64.0f);
    buffer[0] = L'X';
    ASSERT_NE(line.GetText(), nullptr);
    EXPECT_EQ(std::wstring(line.GetText()), L"Reload!");
    EXPECT_FLOAT_EQ(line.GetColour(0), 255.0f);
    EXPECT_FLOAT_EQ(line.GetColour(1), 128.0f);
    EXPECT_FLOAT_EQ(line.GetColour(2), 0.0f);
    EXPECT_FLOAT_EQ(line.GetColour(3), 64.0f);
    EXPECT_DOUBLE_EQ(line.GetDisplayTime(), 10.0);

    TextLine none(static_cast<const wchar_t*>(nullptr), 1, 2, 3, 4, 0.1);
    EXPECT_FALSE(none.HasText());
    EXPECT_EQ(none.GetText(), nullptr);
    EXPECT_DOUBLE_EQ(none.GetDisplayTime(), 0.1);

    TextLine empty(L"", 1, 2, 3, 4);  // an empty text is still a text
    EXPECT_TRUE(empty.HasText());
}

TEST(TextLine, AppendMakesASubtitle) {
    TextLine speaker(L"Sergeant: ", 255, 255, 0, 255, 4.0);
    TextLine spoken(L"Move out!", 0, 0, 0, 0, 1.0);
    speaker.Append(spoken);
    EXPECT_EQ(std::wstring(speaker.GetText()), L"Sergeant: Move out!");
    EXPECT_FLOAT_EQ(speaker.GetColour(2), 0.0f);
    EXPECT_DOUBLE_EQ(speaker.GetDisplayTime(), 4.0);
    EXPECT_EQ(std::wstring(spoken.GetText()), L"Move out!");

    speaker.Append(speaker);
    EXPECT_EQ(std::wstring(speaker.GetText()), L"Sergeant: Move out!Sergeant: Move out!");

    // A line without text joins as an empty text instead of failing.
    TextLine none(static_cast<const wchar_t*>(nullptr), 0, 0, 0, 0);
    TextLine name(L"Quessel", 0, 0, 0, 0);
    name.Append(none);
    EXPECT_EQ(std::wstring(name.GetText()), L"Quessel");
    none.Append(TextLine(static_cast<const wchar_t*>(nullptr), 0, 0, 0, 0));
    EXPECT_FALSE(none.HasText());
    none.Append(name);
    EXPECT_EQ(std::wstring(none.GetText()), L"Quessel");
}

}  // namespace
