// The AI framework's diagnostics: texts about level data it skipped (a reference to an object
// of the wrong kind, an unknown action). Nothing is shown to the player; the texts are counted
// and the latest kept, for a debugger or a test to read.
#pragma once

#include <cstdint>
#include <string>

void ReportAIDiagnostic(const std::string& text);
const std::string& GetLastAIDiagnostic();
uint64_t GetAIDiagnosticCount();

// The text for a skipped element of an action list: "Trying to set action for unknown object: "
// followed by the element's text.
inline std::string UnknownActionText(const std::string& element) {
    return "Trying to set action for unknown object: " + element;
}
