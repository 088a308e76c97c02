/*
 * Builds identifiers, compares text ignoring ASCII letter case, converts between narrow and wide
 * text, and writes play times and vectors to streams. The case-insensitive tests and the map order
 * all rest on CompareNoCase, which folds through FoldAscii, so they agree on which names are
 * equal. The time writers cut a number of seconds into three whole parts and pass them to
 * WriteTimeParts. No state is kept between calls.
 */
#include "core/StringUtil.h"

#include <iomanip>

#include "platform/math/MathTypes.h"
#include "platform/os/Os.h"

std::string MakeIdentifier(const char* text) {
    // The call below builds a std::string from the pointer, which must not be null.
    if (!text) return std::string();
    return MakeIdentifierFromString(text);
}

std::string MakeIdentifierFromString(const std::string& text) {
    std::string out = text;
    ReplaceChar(out, ' ', '_');
    return out;
}

void ReplaceChar(std::string& text, char oldChar, char newChar) {
    if (oldChar == newChar) return;  // would never end otherwise
    for (std::string::size_type pos = text.find(oldChar); pos != std::string::npos;
         pos = text.find(oldChar)) {
        text[pos] = newChar;
    }
}

namespace {

// Takes an unsigned char so that bytes above 127 sort after ASCII instead of turning negative.
int FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b, int n) {
    size_t limit = n < 0 ? std::string::npos : static_cast<size_t>(n);
    size_t i = 0;
    for (; i < limit; ++i) {
        bool endA = i >= a.size(), endB = i >= b.size();
        // Must come before the indexing below. The text that ends first sorts first: "ab" against
        // "abc" gives -1.
        if (endA || endB) return endA == endB ? 0 : (endA ? -1 : 1);
        int ca = FoldAscii(static_cast<unsigned char>(a[i]));
        int cb = FoldAscii(static_cast<unsigned char>(b[i]));
        // Folding down, not up, fixes where '_' (95) sorts: before 'b' (98), though 'B' is 66.
        if (ca != cb) return ca - cb;
    }
    return 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    // The size test keeps the subtraction below from wrapping around.
    return text.size() >= suffix.size() &&
           EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string LowercaseAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
    return text;
}

bool NoCaseLess(const std::string& a, const std::string& b) {
    return CompareNoCase(a, b) < 0;
}

std::wstring NarrowToWide(const std::string& text) {
    // Without a zero character find gives npos, and substr then takes the whole text.
    return plat::NarrowToWide1252(text.substr(0, text.find('\0')));
}

std::string WideToNarrow(const std::wstring& text) {
    return plat::WideToNarrow1252(text.substr(0, text.find(L'\0')));
}

namespace {

template <class Stream>
void WriteTimeParts(Stream& out, int a, int b, int c) {
    auto fill = out.fill();
    out.fill('0');
    // The width lasts for one number only, so it is set three times; the fill would persist, so it
    // is put back.
    out << std::setw(2) << a << ':' << std::setw(2) << b << ':' << std::setw(2) << c;
    out.fill(fill);
}

template <class Stream>
void MinutesFromFloat(Stream& out, float x) {
    // Parts are truncated, not rounded: 75.5 gives 1, 15 and 50, written "01:15:50".
    int minutes = static_cast<int>(x * 0.016666668f);
    float rest = x - static_cast<float>(minutes) * 60.0f;
    int seconds = static_cast<int>(rest);
    int hundredths = static_cast<int>((rest - static_cast<float>(seconds)) * 100.0f);
    WriteTimeParts(out, minutes, seconds, hundredths);
}

// Splits in double arithmetic, so the last digit can differ from the float version's.
template <class Stream>
void MinutesFromDouble(Stream& out, double x) {
    int minutes = static_cast<int>(x * (1.0 / 60.0));
    double rest = x - minutes * 60.0;
    int seconds = static_cast<int>(rest);
    int hundredths = static_cast<int>((rest - seconds) * 100.0);
    WriteTimeParts(out, minutes, seconds, hundredths);
}

}  // namespace

void FormatMinutesSeconds(std::wostream& out, float seconds) {
    MinutesFromFloat(out, seconds);
}
void FormatMinutesSeconds(std::ostream& out, double seconds) {
    MinutesFromDouble(out, seconds);
}
void FormatMinutesSecondsNarrow(std::ostream& out, float seconds) {
    MinutesFromFloat(out, seconds);
}
void FormatMinutesSecondsDouble(std::wostream& out, double seconds) {
    MinutesFromDouble(out, seconds);
}

void FormatHoursMinutesSeconds(std::wostream& out, float x) {
    // 3725 gives 1 hour, rest 125, then 2 minutes and 5 seconds: "01:02:05".
    int hours = static_cast<int>(x * 0.00027777778f);
    float rest = x - static_cast<float>(hours) * 3600.0f;
    int minutes = static_cast<int>(rest * 0.016666668f);
    int seconds = static_cast<int>(rest - static_cast<float>(minutes) * 60.0f);
    WriteTimeParts(out, hours, minutes, seconds);
}

std::ostream& WriteVector3(std::ostream& out, const Vec3& v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

std::ostream& WriteVector4(std::ostream& out, float a, float b, float c, float d) {
    return out << '(' << a << ", " << b << ", " << c << ", " << d << ')';
}
