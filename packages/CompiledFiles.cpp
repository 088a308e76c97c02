/*
 * Keeps files made from sources and tells whether a kept one is still current. Write stores the
 * bytes with a record beside them, in the installation or, when that fails, in the user's cache.
 * ReadCurrent builds the record anew from the bytes on disk and the sources as they stand, and
 * accepts a file only when both texts are equal. Readers look at the cache copy first, so Write
 * removes it once the installation's file is written. The one shared state is the flag that holds
 * the failure message to a single printing.
 */
#include "packages/CompiledFiles.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/DirectoryNode.h"
#include "core/Hash.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Os.h"

namespace {

bool g_Said = false;

// Appended to the full name: "a.bin" has its record in "a.bin.rec".
constexpr char kRecordExtension[] = ".rec";
// Part of the compared text, so changing it makes the existing records stale.
constexpr char kRecordHead[] = "TolvenarCompiledRecord 1";

// The record of those bytes made from the sources as they stand now.
std::string RecordText(std::string_view bytes, const compiledfiles::Sources& sources) {
    // Large enough for the longest line: "bytes ", up to 20 digits, a space, 8 hex digits, the
    // newline and the final zero take 37.
    char line[64];
    std::snprintf(line, sizeof line, "bytes %zu %08x\n", bytes.size(),
                  compiledfiles::Checksum(bytes));
    std::string text = std::string(kRecordHead) + "\n" + line;
    if (sources.hasSignature) {
        std::snprintf(line, sizeof line, "signature %08x\n", sources.signature);
        text += line;
    }
    // The order of the files counts, since records are compared as text. A source is known by its
    // path, size and time, not its content. A missing one gets a line too, so a source that later
    // appears or vanishes changes the record.
    for (const std::string& name : sources.files) {
        const std::string path = plat::ResolvePath(name);
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(path, error);
        uint64_t time = 0;
        if (!error && plat::FileExists(path) && plat::ModificationFileTime(path, time))
            text +=
                "source " + std::to_string(size) + " " + std::to_string(time) + " " + path + "\n";
        else
            text += "source missing " + path + "\n";
    }
    return text;
}

// The file and its record.
void DeleteWithRecord(const std::string& path) {
    // UserCopyPath gives an empty path for a name without a copy; callers pass it on untested.
    if (path.empty()) return;
    if (plat::FileExists(path)) plat::DeleteFile(path);
    if (plat::FileExists(path + kRecordExtension)) plat::DeleteFile(path + kRecordExtension);
}

// The record's line of the bytes (its second), empty when there is none.
std::string BytesLine(const std::string& record) {
    const size_t start = record.find('\n');
    if (start == std::string::npos) return std::string();
    // Without a second newline the length becomes huge and substr stops at the end of the text, so
    // a cut record still gives its line.
    return record.substr(start + 1, record.find('\n', start + 1) - start - 1);
}

// The whole file in one read.
template <class Bytes>
bool ReadWhole(const std::string& path, Bytes& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        // An empty file counts as read: nothing is asked for and nothing comes. After a failed
        // read, out may hold part of the data.
        out.resize(size_t(size));
        ok = std::fread(out.data(), 1, out.size(), file) == out.size();
    }
    std::fclose(file);
    return ok;
}

bool SameFolded(char a, char b) {
    auto fold = [](char c) {
        // The cast is needed because tolower is undefined for negative char values.
        return c == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(c)));
    };
    return fold(a) == fold(b);
}

// The installation's own folder in the user's cache: its name (the last part of the data
// root's path, kept to letters, digits and a few marks) and a hash of its whole path, so that
// two installations never share their copies.
std::string InstallationFolder(const std::string& root) {
    const std::string resolved = plat::ResolvePath(root);
    std::string name;
    // Steps over trailing slashes: "/opt/My Game/" gives "My_Game" before the hash. A path of
    // slashes alone has no last part and becomes "data".
    size_t end = resolved.find_last_not_of('/');
    const size_t start = end == std::string::npos ? 0 : resolved.rfind('/', end) + 1;
    for (size_t i = start; end != std::string::npos && i <= end; ++i) {
        const char c = resolved[i];
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    }
    char hash[16];
    std::snprintf(hash, sizeof hash, "%08x", Hash(resolved).GetValue());
    return (name.empty() ? std::string("data") : name) + "-" + hash;
}

// Writes the file whole, making its folders; false, with the system's error, when any step
// fails (nothing is said: the caller decides what a failure means).
bool TryWrite(const std::string& path, std::string_view bytes, int& error) {
    const size_t slash = path.rfind('/');
    // The folder call's result is not looked at; if the folder is missing, the writer reports the
    // error.
    if (slash != std::string::npos && slash > 0) plat::CreateFolderTree(path.substr(0, slash));
    plat::AtomicFileWriter writer(path, plat::Durability::kCache);
    writer.Write(bytes.data(), bytes.size());
    if (!writer.IsOk()) {
        // The error is taken before Discard ends the writer's work.
        error = writer.GetError();
        writer.Discard();
        return false;
    }
    if (writer.Commit()) return true;
    error = writer.GetError();
    return false;
}

}  // namespace

namespace compiledfiles {

std::string UserCopyPath(const std::string& installedName) {
    const std::string root = DataRootNode().GetFullPath();
    // The length test also keeps the comparison below within the name. The root itself has no
    // copy.
    if (root.empty() || installedName.size() <= root.size()) return std::string();
    for (size_t i = 0; i < root.size(); ++i)
        if (!SameFolded(installedName[i], root[i])) return std::string();
    // The match ignores case and the kind of slash, but the rest keeps its case: with root
    // "/opt/game/", "\OPT\game\Fx\a.bin" leaves "Fx/a.bin". A rest that begins with a slash is
    // refused, so the root's path has to end in a separator.
    std::string relative = installedName.substr(root.size());
    for (char& c : relative)
        if (c == '\\') c = '/';
    // A name that climbs out of its folders has no copy.
    if (relative.empty() || relative[0] == '/' || relative.find("..") != std::string::npos)
        return std::string();
    return plat::UserCacheFolder() + "/compiled/" + InstallationFolder(root) + "/" + relative;
}

// Tests only that the copy exists, not its record; ReadCurrent is the one that checks whether a
// file is current.
std::string PathToRead(const std::string& installedName) {
    const std::string copy = UserCopyPath(installedName);
    return !copy.empty() && plat::FileExists(copy) ? copy : installedName;
}

uint32_t Checksum(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as an unsigned int: large files go in parts.
    size_t at = 0;
    while (at < bytes.size()) {
        // A part is at most 1 GiB: 2.5 GiB goes in three. Each call continues from the last value,
        // so the split does not change the result. No bytes give 0.
        const size_t part = std::min<size_t>(bytes.size() - at, 1u << 30);
        crc =
            crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(part));
        at += part;
    }
    return static_cast<uint32_t>(crc);
}

WrittenTo Write(const std::string& installedName, std::string_view bytes, const Sources& sources) {
    const std::string installed = plat::ResolvePath(installedName);
    const std::string copy = UserCopyPath(installedName);
    // Made once, before any writing, so both places would get the same record.
    const std::string record = RecordText(bytes, sources);
    // The file first, its record last: a file whose record was not written is never used.
    auto writeBoth = [&](const std::string& path, int& error) {
        // The old record goes first: an interruption then leaves a file without a record, which
        // ReadCurrent turns down.
        if (plat::FileExists(path + kRecordExtension)) plat::DeleteFile(path + kRecordExtension);
        return TryWrite(path, bytes, error) && TryWrite(path + kRecordExtension, record, error);
    };
    int installedError = 0;
    if (!installedName.empty() && writeBoth(installed, installedError)) {
        // The installation's file is the current one now: a copy from before would be read first.
        DeleteWithRecord(copy);
        return WrittenTo::kInstallation;
    }
    int copyError = 0;
    if (!copy.empty() && writeBoth(copy, copyError)) return WrittenTo::kUserCopy;
    // Later failures are silent until ForgetSaid; the result still tells the caller.
    if (!g_Said) {
        g_Said = true;
        std::fprintf(
            stderr,
            "Compiled files cannot be written: %s (%s), nor %s (%s); they are made in memory "
            "while the game runs\n",
            installed.c_str(),
            installedError ? std::strerror(installedError) : "not below the data root",
            copy.empty() ? "the user's cache" : copy.c_str(),
            copyError ? std::strerror(copyError) : "no copy for this name");
    }
    return WrittenTo::kNowhere;
}

// Tries the copy, then the installation's file, and a stale copy does not stop the second try. The
// reason in why is that of the last file turned down; it can remain set when the second file is
// current, so callers must go by the result.
Found ReadCurrent(const std::string& installedName, const Sources& sources,
                  std::vector<uint8_t>& bytes, std::string* why) {
    bytes.clear();
    const std::string copy = UserCopyPath(installedName);
    bool any = false;
    for (const std::string& path :
         {copy, installedName.empty() ? std::string() : plat::ResolvePath(installedName)}) {
        if (path.empty() || !plat::FileExists(path)) continue;
        any = true;
        std::string record;
        if (!ReadWhole(path, bytes)) {
            if (why) *why = "cannot be read";
            continue;
        }
        if (!ReadWhole(path + kRecordExtension, record)) {
            if (why) *why = "has no record of its source";
            bytes.clear();
            continue;
        }
        // One comparison covers both damage and changed sources, because the expected text comes
        // from the bytes just read and the sources of now.
        const std::string expected =
            RecordText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), sources);
        if (record != expected) {
            // A different bytes line blames the file: a record of 100 bytes beside a file of 90,
            // for example. With equal lines the difference lies in the head, the signature or the
            // sources.
            if (why)
                *why = BytesLine(record) != BytesLine(expected) ? "does not match its record (damaged, or another's)"
                                                                : "was made from another version of its source";
            bytes.clear();
            continue;
        }
        return Found::kCurrent;
    }
    return any ? Found::kStale : Found::kMissing;
}

// Both places are cleared, as ReadCurrent would otherwise find the one that was left.
void Delete(const std::string& installedName) {
    if (!installedName.empty()) DeleteWithRecord(plat::ResolvePath(installedName));
    DeleteWithRecord(UserCopyPath(installedName));
}

int RemoveLeftoverTemporaries(const std::string& installedFolder) {
    int removed = 0;
    const std::string copy = UserCopyPath(installedFolder);
    for (const std::string& top : {plat::ResolvePath(installedFolder), copy}) {
        if (top.empty() || !plat::FolderExists(top)) continue;
        removed += plat::RemoveLeftoverTemporaries(top);
        std::error_code error;
        // Goes through the folders below the top one, leaving out symbolic links so that the
        // cleaning stays inside the tree. An error while walking ends this tree quietly and keeps
        // the count so far.
        for (auto it = std::filesystem::recursive_directory_iterator(top, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_directory(error) && !it->is_symlink(error))
                removed += plat::RemoveLeftoverTemporaries(it->path().string());
    }
    return removed;
}

// Lets the next Write that fails in both places print its message again.
void ForgetSaid() {
    g_Said = false;
}

}  // namespace compiledfiles
