// Code page 1252 between narrow bytes and wide characters.
#include "platform/os/Os.h"

namespace plat {

namespace {

// 0x80-0x9F: where code page 1252 departs from Latin-1. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same value,
// so every byte survives a round trip.
constexpr char32_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

wchar_t CharToWide1252(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F) return static_cast<wchar_t>(kHighTable[c - 0x80]);
    return static_cast<wchar_t>(c);
}

bool WideToChar1252(wchar_t w, unsigned char& out) {
    // wchar_t is signed on this platform; a negative value is no character at all.
    if (w < 0) return false;
    const auto code = static_cast<char32_t>(w);
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        out = static_cast<unsigned char>(code);
        return true;
    }
    for (unsigned i = 0; i < 32; ++i) {
        if (kHighTable[i] == code) {
            out = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::wstring NarrowToWide1252(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (char c : text) out.push_back(CharToWide1252(static_cast<unsigned char>(c)));
    return out;
}

std::string WideToNarrow1252(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        unsigned char c = 0;
        out.push_back(WideToChar1252(w, c) ? static_cast<char>(c) : '?');
    }
    return out;
}

}  // namespace plat
