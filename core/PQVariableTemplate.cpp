/*
 * Converts between text and the basic value types, and implements the bool and string variables.
 * Each Parse skips leading white space, takes the longest number or word it finds there, ignores
 * the rest, and writes the result only on success. Floating-point numbers go through from_chars
 * and to_chars, which do not depend on the locale, so a decimal comma setting does not change how
 * data is read or written.
 */
#include "core/PQVariableTemplate.h"
#include "core/PQVariableLock.h"

#include <charconv>
#include <limits>

namespace pqtext {

namespace {

bool IsSpace(char c) {
    // std::isspace would depend on the locale and is undefined for negative char values.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

size_t SkipSpace(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    return i;
}

// The longest leading decimal number: sign, digits with an optional point, optional exponent.
template <class F>
bool ParseFloating(const std::string& text, F& value) {
    size_t i = SkipSpace(text);
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    // Digits are counted on both sides of the point, so ".5" and "5." pass while "." and "-" fail.
    if (digits == 0) return false;
    // The exponent counts only when a digit follows it; otherwise i stays before the 'e'. "1e+3"
    // reads as 1000, but "2em" reads as 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    const char* first = text.data() + start;
    const char* last = text.data() + i;
    if (*first == '+') ++first;  // from_chars takes no plus sign
    F parsed{};
    auto result = std::from_chars(first, last, parsed, std::chars_format::general);
    // A number outside the range of F fails here and leaves value untouched, for example "1e50"
    // for a float.
    if (result.ec != std::errc() || result.ptr != last) return false;
    value = parsed;
    return true;
}

// The longest leading decimal integer, within [low, high].
bool ParseInteger(const std::string& text, bool allowMinus, long long low, long long high,
                  long long& value) {
    size_t i = SkipSpace(text);
    bool negative = false;
    // When no minus is allowed the sign is not skipped, so "-5" has no digit at the front and is
    // refused rather than wrapped to a large unsigned number.
    if (i < text.size() && (text[i] == '+' || (allowMinus && text[i] == '-'))) {
        negative = text[i] == '-';
        ++i;
    }
    size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    // Reading stops at the first other character: "12abc" gives 12 and "3.7" gives 3, while a lone
    // sign gives nothing and fails.
    if (i == start) return false;
    unsigned long long magnitude = 0;
    auto result = std::from_chars(text.data() + start, text.data() + i, magnitude);
    if (result.ec != std::errc()) return false;
    // The magnitude must fit a long long before the cast, which also keeps the negation below from
    // overflowing.
    if (magnitude > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        return false;
    long long parsed =
        negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    // For int32_t, "-2147483648" passes and "2147483648" is refused, not clamped.
    if (parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

template <class F>
std::string FormatFloating(F value) {
    char buffer[64];
    // Six significant digits, as with %g: 0.1f gives "0.1" and 1234567 gives "1.23457e+06", so a
    // longer value does not survive a round trip through text exactly.
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string Format(float value) {
    return FormatFloating(value);
}
std::string Format(double value) {
    return FormatFloating(value);
}
std::string Format(int32_t value) {
    return std::to_string(value);
}
std::string Format(uint32_t value) {
    return std::to_string(value);
}
std::string Format(PQColour value) {
    return std::to_string(static_cast<uint32_t>(value));
}
std::string Format(bool value) {
    return value ? "1" : "0";
}
std::string Format(const std::string& value) {
    return value;
}

bool Parse(const std::string& text, float& value) {
    return ParseFloating(text, value);
}
bool Parse(const std::string& text, double& value) {
    return ParseFloating(text, value);
}

bool Parse(const std::string& text, int32_t& value) {
    long long parsed;
    if (!ParseInteger(text, true, std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max(), parsed))
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

bool Parse(const std::string& text, uint32_t& value) {
    long long parsed;
    if (!ParseInteger(text, false, 0, std::numeric_limits<uint32_t>::max(), parsed)) return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool Parse(const std::string& text, PQColour& value) {
    uint32_t parsed;
    if (!Parse(text, parsed)) return false;
    value = static_cast<PQColour>(parsed);
    return true;
}

bool Parse(const std::string& text, bool& value) {
    long long parsed;
    // The range check lets only the numbers 0 and 1 through, so "2" and "true" both fail.
    if (!ParseInteger(text, true, 0, 1, parsed)) return false;
    value = parsed != 0;
    return true;
}

bool Parse(const std::string& text, std::string& value) {
    size_t start = SkipSpace(text);
    size_t end = start;
    while (end < text.size() && !IsSpace(text[end])) ++end;
    if (end == start) return false;
    value = text.substr(start, end - start);
    return true;
}

}  // namespace pqtext

bool PQVariableBool::FromString(const std::string& text, bool force) {
    // A locked bool reports false here, where the path and string table entry variables throw.
    if (!force && GetLockState() == kVariableValueLocked) return false;
    // Any text but these two exact ones counts as true, so "2" does too.
    SetValue(!(text == "0" || text == "False"));
    return true;
}

PQVariable* PQVariableBool::Clone() const {
    auto* copy = new PQVariableBool(GetName());
    CopyValueInto(*copy);
    return copy;
}

// Passes on the whole text, spaces included, whereas Parse for std::string stops after the first
// word and refuses blank text.
bool PQVariableString::FromString(const std::string& text, bool) {
    SetValue(text);
    return true;
}

PQVariable* PQVariableString::Clone() const {
    auto* copy = new PQVariableString(GetName());
    CopyValueInto(*copy);
    return copy;
}

// Explicit instantiation generates the template's members for these seven types in this
// translation unit, whether or not they are used here.
template class PQVariableTemplate<float>;
template class PQVariableTemplate<double>;
template class PQVariableTemplate<int32_t>;
template class PQVariableTemplate<uint32_t>;
template class PQVariableTemplate<PQColour>;
template class PQVariableTemplate<bool>;
template class PQVariableTemplate<std::string>;
