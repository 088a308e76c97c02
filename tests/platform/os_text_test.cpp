// Code page 1252 between narrow and wide text.
#include "os_support.h"
#include "platform/os/Os.h"

namespace {

struct Pair {
    unsigned char byte;
    wchar_t wide;
};

// Every byte where the code page is not Latin-1, the undefined five among them, and a few
// around the edges of that range.
const Pair kTable[] = {
    {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A},
    {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6},
    {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D},
    {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D},
    {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161},
    {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D}, {0x9E, 0x017E}, {0x9F, 0x0178}, {0xA0, 0x00A0},
    {0xE9, 0x00E9}, {0xFF, 0x00FF},
};

TEST(OsText, CodePageTableBothWays) {
    for (const Pair& p : kTable) {
        EXPECT_EQ(plat::CharToWide1252(p.byte), p.wide) << std::hex << int(p.byte);
        unsigned char back = 0;
        ASSERT_TRUE(plat::WideToChar1252(p.wide, back)) << std::hex << int(p.wide);
        EXPECT_EQ(back, p.byte);
    }
}

TEST(OsText, AllBytesRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::wstring wide = plat::NarrowToWide1252(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(plat::WideToNarrow1252(wide), all);
}

TEST(OsText, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // C1 controls that the code page gives other meanings, letters beyond Latin-1, an emoji
    // beyond 16 bits, and values no character has.
    const wchar_t outside[] = {0x0080, 0x0099,  0x0100,   0x20AD,
                               0x4E2D, 0x1F600, 0x110000, static_cast<wchar_t>(-1)};
    for (wchar_t w : outside) {
        unsigned char c = 0x55;
        EXPECT_FALSE(plat::WideToChar1252(w, c)) << std::hex << int(w);
    }
    const std::wstring text = {L'A', 0x20AC, 0x4E2D, 0x1F600, L'z'};
    EXPECT_EQ(plat::WideToNarrow1252(text), "A\x80??z");
    EXPECT_EQ(plat::NarrowToWide1252("Caf\xE9 \x80"
                                     "5"),
              L"Caf\u00E9 \u20AC5");
    EXPECT_EQ(plat::NarrowToWide1252(""), L"");
}

}  // namespace
