// A run the reach test plays too (the whole campaign, the failure path, the extra level, and the
// network rounds the multiplayer tests play) hands its reach report over, so that the reach test
// reads it instead of playing the same script again: the report is written into one folder of
// the build's tests, shared by the test programs, and kept only when every check of the test
// passed. The reach test takes a report (and removes it) only when it is newer than the game
// executable and the test program; otherwise it plays the run itself.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#ifndef REACH_RUNS_FOLDER
#error "the test programs are given the folder they share reach reports in (REACH_RUNS_FOLDER)"
#endif

class SharedReachReport {
public:
    explicit SharedReachReport(const std::string& run) : m_Path(Folder() + "/" + run + ".txt") {
        std::error_code ignored;
        std::filesystem::create_directories(Folder(), ignored);
        std::filesystem::remove(m_Path, ignored);
        std::filesystem::remove(Partial(), ignored);
    }
    ~SharedReachReport() {
        std::error_code ignored;
        if (::testing::Test::HasFailure()) std::filesystem::remove(Partial(), ignored);
        else std::filesystem::rename(Partial(), m_Path, ignored);
    }
    SharedReachReport(const SharedReachReport&) = delete;
    SharedReachReport& operator=(const SharedReachReport&) = delete;
    // The variable that has the run write its report.
    std::pair<std::string, std::string> Variable() const { return {"TOLVENAR_REACH_REPORT", Partial()}; }

    // The report a passing run of `run` left for the reach test, taken: its text, or nothing when
    // there is none newer than the programs that made it.
    static std::optional<std::string> Take(const std::string& run) {
        const std::string path = Folder() + "/" + run + ".txt";
        std::error_code error;
        const auto written = std::filesystem::last_write_time(path, error);
        if (error) return std::nullopt;
        bool fresh = true;
        for (const char* program : {GAME_EXECUTABLE, "/proc/self/exe"}) {
            std::error_code unknown;
            const auto built = std::filesystem::last_write_time(std::filesystem::canonical(program, unknown), unknown);
            if (unknown || built >= written) fresh = false;
        }
        std::ifstream in(path, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        std::filesystem::remove(path, error);
        if (!fresh || text.empty()) return std::nullopt;
        return text;
    }

private:
    static std::string Folder() { return REACH_RUNS_FOLDER; }
    std::string Partial() const { return m_Path + ".part"; }
    std::string m_Path;
};
