// Failed-check reports: the standard text of a failed assertion, precondition, postcondition or
// missing switch case. Composing the text is all a check does; nothing shows or logs it. The
// last composed report is kept so that a debugger or a test can read it.
#pragma once

#include <string>

enum eCheckKind {
    CHECK_ASSERTION = 0,
    CHECK_PRECONDITION = 1,
    CHECK_POSTCONDITION = 2,
    CHECK_MISSING_CASE = 3,
};

// True at once when the condition holds; otherwise composes the report and answers false.
bool AssertReport(bool result, const char* condition, const char* file, int line,
                  const char* function, int kind);

// The four entry points for conditions that are not yet booleans: each converts the condition
// and forwards every argument to the one above.
bool AssertReport(int result, const char* condition, const char* file, int line,
                  const char* function, int kind);
bool AssertReport(unsigned int result, const char* condition, const char* file, int line,
                  const char* function, int kind);
bool AssertReport(long result, const char* condition, const char* file, int line,
                  const char* function, int kind);
bool AssertReport(const void* result, const char* condition, const char* file, int line,
                  const char* function, int kind);

// The two-line report text, each line ended by a newline.
std::string ComposeCheckReport(const char* condition, const char* file, int line,
                               const char* function, int kind);

// The text of the most recent failed check (empty when none failed yet).
const std::string& LastCheckReport();

#define PQ_ASSERT(cond) AssertReport((cond), #cond, __FILE__, __LINE__, __func__, CHECK_ASSERTION)
#define PQ_PRECONDITION(cond) \
    AssertReport((cond), #cond, __FILE__, __LINE__, __func__, CHECK_PRECONDITION)
#define PQ_POSTCONDITION(cond) \
    AssertReport((cond), #cond, __FILE__, __LINE__, __func__, CHECK_POSTCONDITION)
#define PQ_MISSING_CASE() AssertReport(false, "", __FILE__, __LINE__, __func__, CHECK_MISSING_CASE)
