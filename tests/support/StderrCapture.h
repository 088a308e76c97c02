// Keeps what the program writes on its error output while it lives, through a pipe rather than
// a file, so that it also works under a file-size limit (tests/support/FileSizeLimit.h).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        if (pipe(m_Pipe) != 0) return;
        fcntl(m_Pipe[0], F_SETFL, O_NONBLOCK);
        m_Saved = dup(2);
        dup2(m_Pipe[1], 2);
    }
    ~StderrCapture() { Text(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far (at most a pipe's worth); the error output is given back.
    const std::string& Text() {
        if (m_Saved >= 0) {
            std::fflush(stderr);
            dup2(m_Saved, 2);
            close(m_Saved);
            m_Saved = -1;
            close(m_Pipe[1]);
            char buffer[4096];
            ssize_t n;
            while ((n = read(m_Pipe[0], buffer, sizeof buffer)) > 0)
                m_Text.append(buffer, size_t(n));
            close(m_Pipe[0]);
        }
        return m_Text;
    }

private:
    int m_Pipe[2] = {-1, -1};
    int m_Saved = -1;
    std::string m_Text;
};
