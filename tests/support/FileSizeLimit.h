// Makes every file write past a few bytes fail while it lives, as a full disk would, so tests can
// show that a failed write leaves the old file whole. Works for root too, unlike permissions.
#pragma once

#include <sys/resource.h>

#include <csignal>


class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes = 16) {
        getrlimit(RLIMIT_FSIZE, &m_Saved);
        // Past the limit the kernel sends SIGXFSZ; ignored, the write fails with EFBIG instead.
        m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_Saved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_Saved);
        std::signal(SIGXFSZ, m_OldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_Saved{};
    void (*m_OldHandler)(int) = nullptr;
};

