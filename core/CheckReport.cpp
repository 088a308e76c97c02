/*
 * Turns a failed check into text and keeps the latest one. The AssertReport overloads reduce their
 * condition to a bool and end in the bool form, which composes and stores a report only on
 * failure. A failed check does not stop the program, so a caller that depends on the condition
 * must test the answer.
 */
#include "core/CheckReport.h"

namespace {

// Built on first use, so a check that fails while other statics are still being constructed finds
// a valid string.
std::string& LastReport() {
    static std::string text;
    return text;
}

// Appending a null char pointer to a std::string is undefined, so null becomes empty text.
const char* OrEmpty(const char* text) {
    return text ? text : "";
}

}  // namespace

std::string ComposeCheckReport(const char* condition, const char* file, int line,
                               const char* function, int kind) {
    std::string text = "Assertion failure in function: ";
    text += OrEmpty(function);
    text += '\n';
    text += OrEmpty(file);
    text += '(';
    text += std::to_string(line);
    text += "): ";
    switch (kind) {
        case CHECK_ASSERTION:
            text += " \"PQ_ASSERT( ";
            text += OrEmpty(condition);
            text += " );\"";
            break;
        case CHECK_PRECONDITION:
            text += " precondition \"";
            text += OrEmpty(condition);
            text += '"';
            break;
        case CHECK_POSTCONDITION:
            text += " postcondition \"";
            text += OrEmpty(condition);
            text += '"';
            break;
        case CHECK_MISSING_CASE:
            text += " missing case value";
            break;
        default:
            break;
    }
    text += '\n';
    return text;
}

bool AssertReport(bool result, const char* condition, const char* file, int line,
                  const char* function, int kind) {
    if (result) return true;
    LastReport() = ComposeCheckReport(condition, file, line, function, kind);
    return false;
}

bool AssertReport(int result, const char* condition, const char* file, int line,
                  const char* function, int kind) {
    // The comparison yields a bool, which matches the first overload exactly, so this does not
    // call itself; -1 passes like any nonzero value.
    return AssertReport(result != 0, condition, file, line, function, kind);
}

bool AssertReport(unsigned int result, const char* condition, const char* file, int line,
                  const char* function, int kind) {
    return AssertReport(result != 0, condition, file, line, function, kind);
}

bool AssertReport(long result, const char* condition, const char* file, int line,
                  const char* function, int kind) {
    return AssertReport(result != 0, condition, file, line, function, kind);
}

bool AssertReport(const void* result, const char* condition, const char* file, int line,
                  const char* function, int kind) {
    return AssertReport(result != nullptr, condition, file, line, function, kind);
}

const std::string& LastCheckReport() {
    return LastReport();
}
