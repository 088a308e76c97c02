// Every game process of a network run binds port 3307 on its own loopback address, and ctest runs
// the runs at once: two runs given one address clash, the later one's process cannot bind, and
// the clients of either may find the other's host. Each address is written in one test file only
// (the runs within a file keep theirs apart by variant).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

// The files that start game processes on addresses of their own: those of the multiplayer
// harness and those that set the bind address themselves.
bool StartsNetworkRuns(const std::string& text) {
    return text.find("tests/multiplayer/MultiplayerHarness.h") != std::string::npos ||
           (text.find("tests/entry/GameProcess.h") != std::string::npos &&
            text.find("TOLVENAR_NET_BIND") != std::string::npos);
}

}  // namespace

TEST(MultiplayerAddressesTest, EachLoopbackAddressOfTheNetworkRunsBelongsToOneTestFile) {
    const std::filesystem::path tests = std::filesystem::path(ENGINE_SOURCE_DIR) / "tests";
    const std::regex address(R"(127\.0\.0\.([0-9]{1,3})(?![0-9]))");
    std::map<std::string, std::set<std::string>> filesOf;
    size_t runFiles = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tests)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!StartsNetworkRuns(text)) continue;
        ++runFiles;
        const std::string file = std::filesystem::relative(entry.path(), tests).string();
        for (std::sregex_iterator it(text.begin(), text.end(), address), end; it != end; ++it)
            filesOf[it->str()].insert(file);
    }
    // The scan found the runs: this file's own folder holds several.
    EXPECT_GE(runFiles, 3u);
    std::string shared;
    for (const auto& [at, files] : filesOf) {
        if (files.size() < 2) continue;
        shared += "  " + at + ":";
        for (const std::string& file : files) shared += " " + file;
        shared += "\n";
    }
    EXPECT_EQ(shared, "") << "these addresses are bound by the runs of more than one test file";
}
