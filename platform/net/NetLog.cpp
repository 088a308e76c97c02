/*
 * Each line goes to stderr first, outside the lock, then into a mutex-guarded deque that drops its
 * oldest line once it holds more than 256; readers get a copy.
 */
#include "platform/net/NetLog.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace net {

namespace {
std::mutex g_Mutex;
std::deque<std::string> g_Lines;
constexpr size_t kKeptLines = 256;
}  // namespace

void Log(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::lock_guard lock(g_Mutex);
    g_Lines.push_back(line);
    if (g_Lines.size() > kKeptLines) g_Lines.pop_front();
}

std::vector<std::string> RecentLogLines() {
    std::lock_guard lock(g_Mutex);
    return {g_Lines.begin(), g_Lines.end()};
}

void ClearLogLines() {
    std::lock_guard lock(g_Mutex);
    g_Lines.clear();
}

}  // namespace net
