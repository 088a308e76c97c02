/*
 * Writes the signal number and the calling thread's stack to a file through raw descriptor calls,
 * chained so that the first failed text write skips everything after it except the close.
 */
#include "app/CrashReport.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kMaxFrames = 64;

// A short write counts as failure and is not continued.
bool WriteText(int fd, const char* text) {
    const size_t length = std::strlen(text);
    return write(fd, text, length) == static_cast<ssize_t>(length);
}

// The decimal digits of a number into the buffer, without the C library's formatting.
const char* Decimal(int value, char (&buffer)[16]) {
    char* end = buffer + sizeof buffer - 1;
    *end = '\0';
    char* p = end;
    const bool negative = value < 0;
    // Negating as unsigned also works for the lowest int, where -value would overflow.
    unsigned magnitude = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && p > buffer + 1);
    // The loop stops at buffer + 1, so a place for the sign remains: -11 stores 1, 1, then the
    // minus.
    if (negative) *--p = '-';
    return p;
}

}  // namespace

bool WriteCrashReport(const char* path, int signalNumber) {
    if (!path) return false;
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    char digits[16];
    bool ok = WriteText(fd, "Crash report\nSignal: ") &&
              WriteText(fd, Decimal(signalNumber, digits)) && WriteText(fd, "\nBacktrace:\n");
    if (ok) {
        void* frames[kMaxFrames];
        const int count = backtrace(frames, kMaxFrames);
        backtrace_symbols_fd(frames, count, fd);
    }
    // close stands first so that the descriptor is released even when ok is already false.
    ok = close(fd) == 0 && ok;
    return ok;
}
