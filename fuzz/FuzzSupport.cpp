/*
 * Gives the process one scratch folder, small file and text helpers, and the abort behind
 * FUZZ_CHECK. A constant at namespace scope asks for the folder during static initialisation, so
 * the folder and the environment variables that point into it are ready before main. The folder is
 * removed by a static destructor at normal exit; abort runs no such destructor, so after a broken
 * promise it stays on disk.
 */
#include "fuzz/FuzzSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fuzz {

namespace {

struct ScratchFolder {
    ScratchFolder() {
        const std::filesystem::path parent = std::filesystem::exists("/dev/shm")
                                                 ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path();
        std::string pattern = (parent / "tolvenar_fuzz_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // afterwards the pattern holds the real name.
        if (!mkdtemp(pattern.data())) {
            std::perror("fuzz: cannot make a scratch folder");
            std::abort();
        }
        path = pattern;
        std::filesystem::create_directories(path + "/Documents");
        std::filesystem::create_directories(path + "/run");
        std::filesystem::create_directories(path + "/cache");
        // The final 1 overwrites a value already in the environment; with 0 an inherited setting
        // would win.
        setenv("TOLVENAR_DOCUMENTS", (path + "/Documents").c_str(), 1);
        setenv("TOLVENAR_RUNTIME_DIR", (path + "/run").c_str(), 1);
        // Compiled files are looked for in the user's copy first.
        setenv("TOLVENAR_CACHE_DIR", (path + "/cache").c_str(), 1);
        owner = getpid();
    }
    ~ScratchFolder() {
        // A forked child must not remove its parent's folder.
        if (getpid() != owner) return;
        std::error_code ec;
        // The error-code form reports a failed removal through ec, where the other form would
        // throw out of a destructor.
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
    pid_t owner = 0;
};

}  // namespace

const std::string& Scratch() {
    static ScratchFolder folder;
    return folder.path;
}

namespace {
// Made before any input runs, so that no reader reaches the real documents folder, also when a
// target asks for a path before it asks for the scratch folder.
const bool g_ScratchFirst = !Scratch().empty();
}  // namespace

std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = Scratch() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) Broken("the scratch file can be written", __FILE__, __LINE__);
    // For an empty input the write is skipped, and the fopen above has already left an empty file.
    if (size && std::fwrite(data, 1, size, f) != size)
        Broken("the scratch file can be written", __FILE__, __LINE__);
    std::fclose(f);
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void FreshFolder(const std::string& path) {
    std::error_code ec;
    // A folder that does not exist yet is no error here, so the first call for a path works like
    // later ones.
    std::filesystem::remove_all(path, ec);
    std::filesystem::create_directories(path);
}

// The words are views into the line's text, which must outlive them. Each end is the offset just
// past a word and is appended without clearing the vector: "ab  c" gives ends 2 and 5.
std::vector<std::string_view> Words(std::string_view line, std::vector<size_t>* ends) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    std::vector<std::string_view> words;
    for (size_t i = 0; i < line.size();) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < line.size() && !blank(line[j])) ++j;
        words.push_back(line.substr(i, j - i));
        if (ends) ends->push_back(j);
        i = j;
    }
    return words;
}

void Broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "\n==== promise broken: %s (%s:%d)\n", what, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz
