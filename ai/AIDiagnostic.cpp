/*
 * Keeps the latest text in a function-local static, so a report during static initialisation
 * already works, and counts the reports.
 */
#include "ai/AIDiagnostic.h"

namespace {

std::string& Last() {
    static std::string last;
    return last;
}

uint64_t g_Count = 0;

}  // namespace

void ReportAIDiagnostic(const std::string& text) {
    Last() = text;
    ++g_Count;
}

const std::string& GetLastAIDiagnostic() {
    return Last();
}

uint64_t GetAIDiagnosticCount() {
    return g_Count;
}
