// How a program file's text is read: the text itself, the profile a source names next to its
// entry point, the program embedded in a source under a tag, and the rules for program names.
// Each answer is a part of the text it was given, never beyond it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The file's text: its bytes up to the first zero byte (all of them when there is none).
std::string_view ProgramFileText(const uint8_t* data, size_t size);
// The profile a source names for its entry point: from the first occurrence of the entry point's
// name, the first "#>", "<#" and "{" in that order give the text between "#>" and "<#". Else the
// caller's profile.
std::string_view ProgramProfile(std::string_view text, std::string_view entryPoint, std::string_view callerProfile);
// The program embedded for the entry point: after the tag "PQASM(" + entry point + ")", the text
// strictly between the first "{" and the first "}" after the tag, when the "}" comes after the
// "{". Empty when there is none.
std::string_view EmbeddedProgramText(std::string_view text, std::string_view entryPoint);
// A program's name as kept: without its leading backslashes.
std::string ProgramName(std::string_view name);
// Whether the name stays inside the programs folder: no part of it ("\" or "/" apart) is "..".
bool IsProgramNameInside(std::string_view name);
