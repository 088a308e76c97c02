/*
 * Replaces a file by writing a temporary one in the same folder and renaming it over the target,
 * so a reader opening the path finds the old content or the new, not a part of it. The constructor
 * creates the temporary, Write appends to it and Commit renames it; a writer destroyed without a
 * successful Commit removes it. The first error sticks and turns the later steps into no-ops, so
 * checking Commit alone is enough. Two helpers deal with what a crash or a damaged file leaves
 * behind.
 */
#include "platform/os/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

constexpr char kTemporaryMark[] = ".tmp-";
constexpr size_t kTemporaryMarkLength = sizeof kTemporaryMark - 1;
// mkstemp replaces six X with letters and digits.
constexpr size_t kUniqueLength = 6;

RenameObserver g_RenameObserver = nullptr;

bool IsUniqueChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// The temporary shares the target's folder because rename cannot cross file systems: "save/a.txt"
// is written as "save/.a.txt.tmp-" plus six characters.
AtomicFileWriter::AtomicFileWriter(std::string path, Durability durability)
    : m_Path(std::move(path)), m_Durability(durability) {
    const size_t slash = m_Path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : m_Path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? m_Path : m_Path.substr(slash + 1);
    if (name.empty()) {
        // An empty path, or one ending in a slash, names no file.
        Fail(EISDIR);
        return;
    }
    // A leading dot and an extension keep the temporary file out of folder listings that look
    // for names without one (the profile list).
    m_Temporary = folder + "." + name + kTemporaryMark + std::string(kUniqueLength, 'X');
    // mkstemp overwrites the X characters in place, so m_Temporary then holds the real name. On
    // failure it is cleared, which leaves Discard nothing to unlink.
    m_Fd = mkstemp(m_Temporary.data());
    if (m_Fd < 0) {
        Fail(errno);
        m_Temporary.clear();
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

void AtomicFileWriter::Fail(int error) {
    // Later errors are mostly consequences, so the first one is kept. Zero means no failure in
    // m_Error, hence EIO for an error without a number.
    if (m_Error == 0) m_Error = error ? error : EIO;
}

bool AtomicFileWriter::Write(const void* bytes, size_t size) {
    const auto* data = static_cast<const char*>(bytes);
    size_t written = 0;
    while (IsOk() && written < size) {
        // One call may accept fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(m_Fd, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        // A file-size limit shows as EFBIG, a full disk as ENOSPC (or a write of nothing).
        if (n <= 0) {
            Fail(n < 0 ? errno : ENOSPC);
        } else {
            written += static_cast<size_t>(n);
        }
    }
    return IsOk();
}

bool AtomicFileWriter::Commit() {
    // The flush must come before the rename; otherwise a power cut could leave the new name on
    // content that had not reached the disk.
    if (IsOk() && m_Durability == Durability::kFlushed && ::fsync(m_Fd) != 0) Fail(errno);
    if (m_Fd >= 0 && ::close(m_Fd) != 0) Fail(errno);
    // Reset even when close failed, so that Discard does not close a number the system may have
    // handed out again.
    m_Fd = -1;
    // mkstemp makes the file private; a replaced file keeps the usual permissions.
    if (IsOk() && ::chmod(m_Temporary.c_str(), 0644) != 0) Fail(errno);
    if (IsOk() && g_RenameObserver) g_RenameObserver(RenameStep::kBefore, m_Path);
    if (IsOk() && std::rename(m_Temporary.c_str(), m_Path.c_str()) != 0) Fail(errno);
    if (IsOk() && g_RenameObserver) g_RenameObserver(RenameStep::kAfter, m_Path);
    if (IsOk()) {
        // The temporary name is gone after the rename; clearing it keeps the destructor from
        // unlinking that path.
        m_Temporary.clear();
        return true;
    }
    Discard();
    ReportFailedWrite(m_Path, m_Error);
    return false;
}

void AtomicFileWriter::Discard() {
    if (m_Fd >= 0) ::close(m_Fd);
    m_Fd = -1;
    if (!m_Temporary.empty()) ::unlink(m_Temporary.c_str());
    m_Temporary.clear();
}

void SetRenameObserver(RenameObserver observer) {
    g_RenameObserver = observer;
}

bool WriteFileAtomically(const std::string& path, const std::string& content,
                         Durability durability) {
    AtomicFileWriter writer(path, durability);
    // The result can be ignored, as Commit fails and reports on an earlier error.
    writer.Write(content.data(), content.size());
    return writer.Commit();
}

void ReportFailedWrite(const std::string& path, int error) {
    ReportFailedWrite(path, std::string(std::strerror(error)));
}

void ReportFailedWrite(const std::string& path, const std::string& reason) {
    struct stat st {};
    const bool kept = ::stat(path.c_str(), &st) == 0;
    std::fprintf(stderr, "Cannot write %s: %s; %s\n", path.c_str(), reason.c_str(),
                 kept ? "the file is as it was" : "no file was written");
}

// Tries ".bad", ".bad2" and so on up to ".bad100", and takes the first free name. When all are in
// use it goes back to ".bad", which the rename replaces. An empty result means the rename failed.
std::string KeepFileAside(const std::string& path) {
    constexpr int kMostCopies = 100;
    std::string aside;
    for (int n = 1; n <= kMostCopies; ++n) {
        aside = path + ".bad" + (n == 1 ? std::string() : std::to_string(n));
        struct stat st {};
        if (::lstat(aside.c_str(), &st) != 0) break;
        if (n == kMostCopies) aside = path + ".bad";
    }
    return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
}

bool IsAtomicTemporaryName(const std::string& name) {
    // "." + a name of at least one character + ".tmp-" + six letters or digits.
    const size_t least = 1 + 1 + kTemporaryMarkLength + kUniqueLength;
    if (name.size() < least || name[0] != '.') return false;
    // For ".a.tmp-Ab12Cd", 13 characters and the shortest match, the mark starts at 13 - 6 - 5 =
    // 2.
    const size_t mark = name.size() - kUniqueLength - kTemporaryMarkLength;
    if (name.compare(mark, kTemporaryMarkLength, kTemporaryMark) != 0) return false;
    for (size_t i = name.size() - kUniqueLength; i < name.size(); ++i)
        if (!IsUniqueChar(name[i])) return false;
    return true;
}

// A temporary still being written matches too, so call this while no writer is at work in the
// folder. A folder that cannot be opened counts as 0 removed.
int RemoveLeftoverTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsAtomicTemporaryName(name)) continue;
        const std::string path =
            folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
        struct stat st {};
        // Only files: a folder of that name is not one of ours.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace plat
