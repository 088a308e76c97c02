// An X server of a test's own: Xvfb with one screen (whose only mode is the screen's size), on
// the first display number free (Xvfb picks it and says it), never a fixed one that another
// run may hold. The server ends with the object, and with the test's process if that dies
// first (killed by a time limit), so no run leaves one behind.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class VirtualDisplay {
public:
    // True when Xvfb is installed on the search path.
    static bool Installed() {
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "/usr/bin:/bin";
        for (size_t from = 0; from <= folders.size();) {
            size_t end = folders.find(':', from);
            if (end == std::string::npos) end = folders.size();
            const std::string file = folders.substr(from, end - from) + "/Xvfb";
            if (end > from && access(file.c_str(), X_OK) == 0) return true;
            from = end + 1;
        }
        return false;
    }

    // `screen` as Xvfb takes it: "1024x768x24".
    explicit VirtualDisplay(const std::string& screen) {
        int ready[2];
        if (pipe(ready) != 0) return;
        const pid_t parent = getpid();
        m_Pid = fork();
        if (m_Pid == 0) {
            close(ready[0]);
            // The server goes with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        if (m_Pid < 0) {
            close(ready[0]);
            return;
        }
        // Xvfb writes the display's number once it takes clients, or ends.
        char buffer[32];
        std::string number;
        for (ssize_t n; (n = read(ready[0], buffer, sizeof buffer)) > 0;) {
            number.append(buffer, static_cast<size_t>(n));
            if (number.find('\n') != std::string::npos) break;
        }
        close(ready[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (!number.empty()) m_Name = ":" + number;
    }
    ~VirtualDisplay() {
        if (m_Pid <= 0) return;
        kill(m_Pid, SIGTERM);
        waitpid(m_Pid, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":<number>"; empty when the server did not start.
    const std::string& Name() const { return m_Name; }
    // The server's process while it runs, else -1.
    pid_t Pid() const { return m_Pid; }

private:
    pid_t m_Pid = -1;
    std::string m_Name;
};
