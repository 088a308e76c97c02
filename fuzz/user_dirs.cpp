// The user's folder list, "user-dirs.dirs" in the configuration folder, where the documents
// folder (and with it every file the game keeps for the user) is looked up. The input is the
// file; after a line "--- env ---" comes the value of XDG_DOCUMENTS_DIR.
//
// Promises: the documents folder is what the list's rules give (worked out here on their own:
// the last "XDG_DOCUMENTS_DIR=" line wins, quotes go, "$HOME" or an absolute path, the home
// folder alone switching the folder off, the variable before the file); it is always an absolute
// path without a zero byte or a closing slash, and never the home folder itself.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/os/Os.h"

namespace {

constexpr std::string_view kEnvLine = "\n--- env ---\n";

std::string Expanded(std::string_view v, const std::string& home) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    std::string path;
    if (v.substr(0, 5) == "$HOME" && (v.size() == 5 || v[5] == '/'))
        path = home + std::string(v.substr(5));
    else if (!v.empty() && v[0] == '/')
        path = std::string(v);
    else
        return {};
    if (path.find('\0') != std::string::npos) return {};  // no folder has that name
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path == home ? std::string() : path;
}

std::string FromList(std::string_view text, const std::string& home) {
    std::string found;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    size_t start = 0;
    for (bool more = !text.empty(); more;) {
        size_t end = text.find('\n', start);
        more = end != std::string_view::npos;
        std::string_view line = text.substr(start, more ? end - start : std::string_view::npos);
        start = end + 1;
        while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
        if (line.substr(0, 18) != "XDG_DOCUMENTS_DIR=") continue;
        std::string_view value = line.substr(18);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.remove_suffix(1);
        found = Expanded(value, home);
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string home = fuzz::Scratch() + "/home";
    static const std::string config = fuzz::Scratch() + "/config";
    static const bool ready = [] {
        std::filesystem::create_directories(config);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        unsetenv("TOLVENAR_DOCUMENTS");
        return true;
    }();
    FUZZ_CHECK(ready);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find(kEnvLine);
    const std::string_view list = input.substr(0, split);
    // The environment holds no zero byte: the variable ends at the first.
    std::string variable;
    if (split != std::string_view::npos) {
        variable = std::string(input.substr(split + kEnvLine.size()));
        variable.resize(variable.find('\0') == std::string::npos ? variable.size() : variable.find('\0'));
    }
    if (variable.empty())
        unsetenv("XDG_DOCUMENTS_DIR");
    else
        setenv("XDG_DOCUMENTS_DIR", variable.c_str(), 1);
    fuzz::WriteFile(config + "/user-dirs.dirs", list);

    std::string expected = variable.empty() ? std::string() : Expanded(variable, home);
    if (expected.empty()) expected = FromList(list, home);
    if (expected.empty()) expected = home + "/Documents";

    const std::string folder = plat::DocumentsFolder();
    FUZZ_CHECK(folder == expected);
    FUZZ_CHECK(!folder.empty() && folder[0] == '/' && folder.find('\0') == std::string::npos);
    FUZZ_CHECK(folder == "/" || folder.back() != '/');
    FUZZ_CHECK(folder != home);
    return 0;
}
