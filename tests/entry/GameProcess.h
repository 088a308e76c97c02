// The game executable started as a real process, its arguments passed as separate words (as a
// shell would split them) and its standard output and error read back together.
#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct GameRun {
    int exitCode = -1;  // -1 when the process did not exit by itself
    std::string output;
};

// Runs a program in a folder with some environment variables set on top of the test's own.
// With `obeyPermissions`, a program started by root cannot pass over files' permissions either
// (the capabilities that let it are dropped), so that a folder without write permission is one
// it cannot write, as for any other user. With `limitSeconds`, an alarm armed in the child
// (it survives the program's start) ends a run that does not end by itself: exit code -1.
inline GameRun RunProcess(const char* program, const std::string& folder, const std::vector<std::string>& arguments,
                          const std::vector<std::pair<std::string, std::string>>& environment,
                          bool obeyPermissions = false, unsigned limitSeconds = 0) {
    GameRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[1]);
        if (chdir(folder.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        if (obeyPermissions) {
            prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        }
        if (limitSeconds != 0) alarm(limitSeconds);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return run;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

// The game itself, run so.
inline GameRun RunGameProcess(const std::string& folder, const std::vector<std::string>& arguments,
                              const std::vector<std::pair<std::string, std::string>>& environment,
                              bool obeyPermissions = false, unsigned limitSeconds = 0) {
    return RunProcess(GAME_EXECUTABLE, folder, arguments, environment, obeyPermissions, limitSeconds);
}

// How many times a text appears in the output.
inline int CountInOutput(const std::string& output, const std::string& text) {
    int count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
        ++count;
    return count;
}

// Every file below a folder with its size and time, to see that a run changed nothing there.
inline std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> SnapshotFolder(
    const std::string& root) {
    std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        files[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                        entry.last_write_time()};
    return files;
}
