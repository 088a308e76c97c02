// Operating-system layer: single-instance guard, well-known folders, time, process figures
// and message boxes.
#include "platform/os/Os.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>

namespace plat {

namespace {

std::string EnvOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// "/a//" becomes "/a", but a lone "/" stays, so the root folder never turns into an empty string.
std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// HOME wins over the user database; when neither names a folder the answer is "/", so the result
// is never empty.
std::string HomeFolder() {
    std::string home = EnvOrEmpty("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    return StripTrailingSlashes(home.empty() ? "/" : home);
}

// A value as user-dirs.dirs writes it: "$HOME/..." or an absolute path; anything else
// (including "$HOME" alone, which means the folder is switched off) gives empty.
std::string ExpandUserDir(const std::string& value, const std::string& home) {
    std::string v = value;
    // Quotes go only as a pair; a lone opening quote stays and makes the value fail both tests
    // below.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    std::string path;
    if (v.rfind("$HOME", 0) == 0) {
        std::string rest = v.substr(5);
        // "$HOMEWORK/x" names another variable, so what follows "$HOME" has to start with a slash.
        if (!rest.empty() && rest[0] != '/') return {};
        path = home + rest;
    } else if (!v.empty() && v[0] == '/') {
        path = v;
    } else {
        return {};
    }
    // The system would end the name at a zero byte: the folder used would not be the one named.
    if (path.find('\0') != std::string::npos) return {};
    path = StripTrailingSlashes(path);
    return path == home ? std::string() : path;
}

std::string XdgDocumentsFolder(const std::string& home) {
    std::string env = EnvOrEmpty("XDG_DOCUMENTS_DIR");
    if (!env.empty()) {
        // The variable obeys the same rules as the file; a refused value falls through to
        // user-dirs.dirs.
        std::string path = ExpandUserDir(env, home);
        if (!path.empty()) return path;
    }
    std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = home + "/.config";
    std::ifstream in(StripTrailingSlashes(config) + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::string found;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        // A line that starts with '#' fails this comparison too, so a commented-out assignment
        // does not count.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        // Trailing blanks and a carriage return go first, since ExpandUserDir takes the quotes off
        // only when the closing one is the last character.
        while (!value.empty() &&
               (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        found = ExpandUserDir(value, home);  // the last assignment wins, as in a shell
    }
    // Empty when the file is missing or has no such line, and also when the last assignment was
    // refused, even after a good one.
    return found;
}

// Only letters, digits, '.', '-' and '_' reach the file name; every other byte is written as
// '%' and two hex digits. A lock name can never name a folder or climb out of the runtime
// folder, and two different names never share a file.
std::string LockFileName(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string safe;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (ok) {
            safe.push_back(c);
        } else {
            // Without the cast a byte above 127 could give a negative index where char is signed.
            // "a/b" becomes "a%2Fb", and '%' itself becomes "%25", which keeps escaped and plain
            // names apart.
            const auto b = static_cast<unsigned char>(c);
            safe += {'%', kHex[b >> 4], kHex[b & 15]};
        }
    }
    return "tolvenar-" + safe + ".lock";
}

// Held while a message is added or the list is cleared, and around each use of g_messageAnswer.
std::mutex g_messageMutex;
std::vector<ShownMessage>& MessageList() {
    static std::vector<ShownMessage> list;
    return list;
}

}  // namespace

// ---- Single-instance guard -----------------------------------------------------------------

std::string RuntimeFolder() {
    for (const char* var : {"TOLVENAR_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
        std::string v = EnvOrEmpty(var);
        if (!v.empty()) return StripTrailingSlashes(v);
    }
    return UserCacheFolder();
}

std::string UserCacheFolder() {
    const std::string own = EnvOrEmpty("TOLVENAR_CACHE_DIR");
    if (!own.empty()) return StripTrailingSlashes(own);
    std::string cache = EnvOrEmpty("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME counts as unset, while TOLVENAR_CACHE_DIR is taken as given, with
    // no "tolvenar" added below it.
    if (cache.empty() || cache[0] != '/') cache = HomeFolder() + "/.cache";
    return StripTrailingSlashes(cache) + "/tolvenar";
}

InstanceLock::~InstanceLock() {
    Release();
}

LockOutcome InstanceLock::Acquire(const std::string& name) {
    // A lock already held is given up first, so an Acquire that does not succeed leaves this
    // object holding nothing.
    Release();
    m_Failure.clear();
    const std::string folder = RuntimeFolder();
    const std::string path = folder + "/" + LockFileName(name);
    auto fail = [&](int error) {
        m_Failure =
            "The single-instance lock " + path + " cannot be taken: " + std::strerror(error);
        return LockOutcome::Failed;
    };
    // Cleared so that an old error number is not reported; if the folder fails without setting
    // one, EIO stands in.
    errno = 0;
    if (CreateFolderTree(folder) == CreateFolderResult::Failed) return fail(errno ? errno : EIO);
    // O_NOFOLLOW refuses a symbolic link under the lock's name. O_CLOEXEC keeps a program started
    // with exec from inheriting the descriptor, and with it the lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail(errno);
    // flock belongs to this open file: the kernel drops it when the process ends, however
    // it ends. The file itself stays; removing it would race with a starting instance.
    int rc;
    do {
        // LOCK_NB answers at once instead of waiting for the holder. A second InstanceLock in this
        // same process is refused as well, because it opened the file separately.
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first, since close may change errno.
        const int error = errno;
        close(fd);
        // Only a lock that someone holds means another instance; anything else is a failure.
        return error == EWOULDBLOCK ? LockOutcome::HeldElsewhere : fail(error);
    }
    m_Fd = fd;
    return LockOutcome::Taken;
}

void InstanceLock::Release() {
    if (m_Fd >= 0) {
        // The explicit unlock frees the lock even while a forked child still has a copy of the
        // descriptor.
        flock(m_Fd, LOCK_UN);
        close(m_Fd);
        // Makes a second Release, or the destructor after one, do nothing.
        m_Fd = -1;
    }
}

// ---- Folders -------------------------------------------------------------------------------

std::string DocumentsFolder() {
    std::string forced = EnvOrEmpty("TOLVENAR_DOCUMENTS");
    if (!forced.empty()) return StripTrailingSlashes(forced);
    const std::string home = HomeFolder();
    std::string xdg = XdgDocumentsFolder(home);
    if (!xdg.empty()) return xdg;
    // Appending to the root folder would give "//Documents".
    return home == "/" ? "/Documents" : home + "/Documents";
}

std::string ProgramFolder() {
    std::string buf(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    // readlink writes no terminating zero and cuts a long path silently, so a completely filled
    // buffer counts as a failure.
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return CurrentFolder();
    buf.resize(static_cast<size_t>(n));
    size_t cut = buf.find_last_of('/');
    if (cut == std::string::npos) return CurrentFolder();
    // For "/game" the only slash is at 0, and an empty substring would not name the root folder.
    return cut == 0 ? "/" : buf.substr(0, cut);
}

std::string CurrentFolder() {
    std::string buf(4096, '\0');
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        // Only a buffer that is too small is worth another try. It doubles from 4096 bytes, and
        // the last attempt is made with 2 MiB.
        if (errno != ERANGE || buf.size() > (1u << 20)) return ".";
        buf.resize(buf.size() * 2);
    }
    // Drops the zero padding after the path, which would otherwise stay part of the string.
    buf.resize(std::strlen(buf.c_str()));
    return StripTrailingSlashes(buf);
}

QuietLibraryOutput::QuietLibraryOutput() {
    const char* verbose = std::getenv(kVerboseVariable);
    if (verbose && *verbose && std::strcmp(verbose, "0") != 0) return;
    // Text buffered before the guard still belongs on the real error output.
    std::fflush(stderr);
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (sink < 0) return;
    // The redirection works on the descriptor, so libraries that write to it without stdio are
    // silenced too, in every thread of the process.
    m_Saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (m_Saved >= 0 && dup2(sink, STDERR_FILENO) < 0) {
        close(m_Saved);
        // With -1 the destructor leaves the error output alone, as it was never redirected.
        m_Saved = -1;
    }
    close(sink);
}

QuietLibraryOutput::~QuietLibraryOutput() {
    if (m_Saved < 0) return;
    // What was buffered during the guard has to reach /dev/null before the real output comes back.
    std::fflush(stderr);
    dup2(m_Saved, STDERR_FILENO);
    close(m_Saved);
}

std::string DataRootOverride() {
    std::string v = EnvOrEmpty("TOLVENAR_DATA_ROOT");
    return v.empty() ? v : StripTrailingSlashes(v);
}

// ---- Time ----------------------------------------------------------------------------------

namespace {

// Negative while the frame clock is not running. Read from any thread.
std::atomic<int64_t> g_FrameClock{-1};
int64_t g_FrameStep = 0;

}  // namespace

// Counts nanoseconds: 3 s and 5 ns read as 3000000005.
int64_t QueryWallCounter() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int64_t QueryCounter() {
    // Loaded once, so the value tested is the value returned.
    const int64_t frame = g_FrameClock.load(std::memory_order_relaxed);
    return frame >= 0 ? frame : QueryWallCounter();
}

void StartFrameClock(int64_t stepCounts) {
    // A step of zero or less becomes 1, so each StepFrameClock moves the time forward.
    g_FrameStep = std::max<int64_t>(stepCounts, 1);
    g_FrameClock.store(QueryWallCounter(), std::memory_order_relaxed);
}

void StepFrameClock() {
    // Does nothing before StartFrameClock; adding to the -1 marker could make the clock look
    // started.
    if (g_FrameClock.load(std::memory_order_relaxed) >= 0) g_FrameClock.fetch_add(g_FrameStep, std::memory_order_relaxed);
}

bool FrameClockRunning() { return g_FrameClock.load(std::memory_order_relaxed) >= 0; }

// Has to match the unit of QueryWallCounter. The frame clock starts from that reading, so its
// steps are nanoseconds too.
int64_t CounterFrequency() {
    return 1000000000LL;
}

void SleepMilliseconds(uint32_t ms) {
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep refuses a nanosecond part of a whole second
    // or more.
    timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

// ---- Process -------------------------------------------------------------------------------

bool ProcessMemory(MemoryInfo& out) {
    std::ifstream in("/proc/self/status");
    if (!in) return false;
    // Filled apart from the caller's struct, which stays unchanged when the answer is false.
    MemoryInfo info;
    int seen = 0;
    std::string line;
    while (std::getline(in, line)) {
        struct Field {
            const char* key;
            uint64_t* dest;
        };
        const Field fields[] = {{"VmRSS:", &info.workingSetBytes},
                                {"VmHWM:", &info.peakWorkingSetBytes},
                                {"VmData:", &info.privateBytes},
                                {"VmSize:", &info.virtualBytes}};
        for (const Field& f : fields) {
            if (line.rfind(f.key, 0) != 0) continue;
            // "VmRSS:	    1234 kB"
            *f.dest = std::strtoull(line.c_str() + std::strlen(f.key), nullptr, 10) * 1024u;
            ++seen;
        }
    }
    // One known line is enough for success; a figure whose line is absent stays 0.
    if (seen == 0) return false;
    out = info;
    return true;
}

void ShowMessageBox(const std::string& caption, const std::string& text) {
    // Covers both steps, so the printed order and the kept order agree between threads.
    std::lock_guard<std::mutex> lock(g_messageMutex);
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    MessageList().push_back({caption, text});
}

namespace {
int g_messageAnswer = kMessageAnswerCancel;
}

int AskYesNoCancel(const std::string& caption, const std::string& text) {
    // Has to come before the lock below: ShowMessageBox takes the same mutex, which one thread
    // cannot lock twice.
    ShowMessageBox(caption, text);
    std::lock_guard<std::mutex> lock(g_messageMutex);
    return g_messageAnswer;
}

void SetMessageBoxAnswer(int answer) {
    std::lock_guard<std::mutex> lock(g_messageMutex);
    g_messageAnswer = answer;
}

// Goes to the error output only; unlike a message box it is not added to the kept list.
void ReportDamagedFile(const std::string& subject, const std::string& name,
                       const std::string& problem, const std::string& whatWasDone) {
    std::fprintf(stderr, "%s: %s %s; %s\n", subject.c_str(), ResolvePath(name).c_str(),
                 problem.c_str(), whatWasDone.c_str());
}

const std::vector<ShownMessage>& ShownMessages() {
    return MessageList();
}

// Empties the list only; the answer set by SetMessageBoxAnswer stays in force.
void ClearShownMessages() {
    std::lock_guard<std::mutex> lock(g_messageMutex);
    MessageList().clear();
}

}  // namespace plat
