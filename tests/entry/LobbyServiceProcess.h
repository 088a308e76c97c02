// `tolvenar --lobby-service` on its address until the test ends it; its first line said it
// listens. The including test defines GAME_EXECUTABLE.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// Owns the child process and the read end of its output pipe, so it cannot be copied: a second
// owner would signal the process and close the pipe twice.
class LobbyServiceProcess {
public:
    LobbyServiceProcess(const char* address, unsigned limitSeconds) {
        int out[2];
        if (pipe(out) != 0) return;
        m_Pid = fork();
        if (m_Pid == 0) {
            close(out[0]);
            dup2(out[1], 1);
            dup2(out[1], 2);
            setenv("TOLVENAR_LOBBY", address, 1);
            alarm(limitSeconds);
            execl(GAME_EXECUTABLE, GAME_EXECUTABLE, "--lobby-service", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Without this the read below would never see the end of the pipe if the child died before
        // writing a full line.
        close(out[1]);
        char c = 0;
        while (m_Pid > 0 && read(out[0], &c, 1) == 1 && c != '\n') m_FirstLine += c;
        // Kept open so that later output from the service does not hit a pipe without a reader.
        m_Out = out[0];
    }
    ~LobbyServiceProcess() {
        // A failed fork leaves -1, which kill would take as every process it may signal.
        if (m_Pid > 0) {
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Out >= 0) close(m_Out);
    }
    LobbyServiceProcess(const LobbyServiceProcess&) = delete;
    LobbyServiceProcess& operator=(const LobbyServiceProcess&) = delete;
    const std::string& FirstLine() const { return m_FirstLine; }

private:
    pid_t m_Pid = -1;
    int m_Out = -1;
    std::string m_FirstLine;
};
