// Shared string helpers: identifiers made from class and object names, case-insensitive name
// comparison, narrow/wide conversion and play-time text.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

struct Vec3;

// A copy of the text with every blank turned into '_' (tabs and other bytes stay).
// A null text gives the empty string.
std::string MakeIdentifier(const char* text);
std::string MakeIdentifierFromString(const std::string& text);

// Replaces every occurrence of one byte by another, in place.
void ReplaceChar(std::string& text, char oldChar, char newChar);

// Compares with the ASCII letters folded to one case (A-Z to a-z, then unsigned bytes): the
// order of a pack's entry table and of every case-insensitive name map. n = -1 compares the
// whole strings, otherwise only their first n characters. Negative, zero or positive like
// strcmp.
int CompareNoCase(std::string_view a, std::string_view b, int n = -1);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// A copy with the ASCII letters A-Z made lower case; every other byte stays.
std::string LowercaseAscii(std::string text);

// Ordering for maps whose keys ignore letter case.
bool NoCaseLess(const std::string& a, const std::string& b);
struct NoCaseLessThan {
    bool operator()(const std::string& a, const std::string& b) const { return NoCaseLess(a, b); }
};

// Narrow names and wide player-visible text, both through code page 1252. Each stops at the
// first zero character; characters the code page lacks become '?'.
std::wstring NarrowToWide(const std::string& text);
std::string WideToNarrow(const std::wstring& text);

// Play times: each number at least two digits wide, zero-filled, joined by ':'.
// minutes:seconds:hundredths
void FormatMinutesSeconds(std::wostream& out, float seconds);
void FormatMinutesSeconds(std::ostream& out, double seconds);
void FormatMinutesSecondsNarrow(std::ostream& out, float seconds);
void FormatMinutesSecondsDouble(std::wostream& out, double seconds);
// hours:minutes:seconds
void FormatHoursMinutesSeconds(std::wostream& out, float seconds);

// "(x, y, z)" and "(a, b, c, d)" in the stream's current floating-point format.
std::ostream& WriteVector3(std::ostream& out, const Vec3& v);
std::ostream& WriteVector4(std::ostream& out, float a, float b, float c, float d);
