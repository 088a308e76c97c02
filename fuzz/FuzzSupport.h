// What every fuzz target shares: a scratch folder for readers that take a path, and a check
// that stops the run when a reader breaks one of its promises (not only when it crashes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A private folder below /dev/shm (or the system's temporary folder), made on first use and
// removed when the program ends. The user's documents, run-time and cache folders point inside
// it.
const std::string& Scratch();

// Writes the bytes to <Scratch()>/<name>, replacing the file; gives the full path.
std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

// A whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Replaces the file with the bytes.
void WriteFile(const std::string& path, std::string_view bytes);
// Removes the folder with all it holds and makes it again, empty.
void FreshFolder(const std::string& path);

// A line's words, split at blanks (space, tab, CR, LF, vertical tab, form feed), as the text
// readers split their lines; `ends` gets where each word ends.
std::vector<std::string_view> Words(std::string_view line, std::vector<size_t>* ends = nullptr);

[[noreturn]] void Broken(const char* what, const char* file, int line);

}  // namespace fuzz

// Stops with a message naming the broken promise; libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                       \
    do {                                                            \
        if (!(condition)) ::fuzz::Broken(#condition, __FILE__, __LINE__); \
    } while (0)
