// Windows-style data names on Linux: backslashes and letter case that the disk does not share.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/Os.h"

namespace plat {

namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Splits at '/' and '\', dropping empty components (doubled and trailing separators).
std::vector<std::string> SplitComponents(const std::string& name) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

std::string Join(const std::string& base, const std::string& comp) {
    if (base.empty()) return comp;
    if (base.back() == '/') return base + comp;
    return base + "/" + comp;
}

// A folder's entry names as they were when it was listed, kept while the folder stays as it
// was: a name that is missing on disk (a user copy never written, asked for at every load)
// would otherwise list its folder at every call. Any change of a folder's entries sets its
// modification time to the current time, so a listing is kept only when that time is older
// than the listing by more than a timestamp's granularity: a later change then always gives
// another time. The folder's identity and change time are compared too.
struct FolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    std::shared_ptr<const std::vector<std::string>> names;
};

constexpr size_t kMaxFolderListings = 256;
constexpr time_t kListingMarginSeconds = 2;

std::mutex g_ListingMutex;
std::unordered_map<std::string, FolderListing> g_Listings;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameFolder(const FolderListing& listing, const struct stat& st) {
    return listing.device == st.st_dev && listing.inode == st.st_ino && SameTime(listing.modified, st.st_mtim) &&
           SameTime(listing.changed, st.st_ctim);
}

// The names in `folder`, from the kept listing while the folder is unchanged; null when the
// folder cannot be read.
std::shared_ptr<const std::vector<std::string>> ListFolder(const std::string& folder) {
    const std::string key = folder.empty() ? "." : folder;
    struct stat st;
    if (stat(key.c_str(), &st) != 0) return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_ListingMutex);
        auto it = g_Listings.find(key);
        if (it != g_Listings.end()) {
            if (SameFolder(it->second, st)) return it->second.names;
            g_Listings.erase(it);
        }
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    DIR* dir = opendir(key.c_str());
    if (!dir) return nullptr;
    // The folder as listed, taken before its entries: a change while they are read leaves a
    // time the next look sees as another.
    const bool described = fstat(dirfd(dir), &st) == 0;
    auto names = std::make_shared<std::vector<std::string>>();
    while (dirent* ent = readdir(dir)) names->emplace_back(ent->d_name);
    closedir(dir);
    if (described && st.st_mtim.tv_sec < now.tv_sec - kListingMarginSeconds) {
        std::lock_guard<std::mutex> lock(g_ListingMutex);
        if (g_Listings.size() >= kMaxFolderListings) g_Listings.clear();
        FolderListing& kept = g_Listings[key];
        kept.device = st.st_dev;
        kept.inode = st.st_ino;
        kept.modified = st.st_mtim;
        kept.changed = st.st_ctim;
        kept.names = names;
    }
    return names;
}

// The entry of `folder` whose name equals `comp` ignoring case. Several such entries: the
// first in byte order, so the choice never depends on the order the disk lists them in.
bool FindNoCase(const std::string& folder, const std::string& comp, std::string& found) {
    const std::shared_ptr<const std::vector<std::string>> names = ListFolder(folder);
    if (!names) return false;
    bool any = false;
    for (const std::string& name : *names) {
        if (!EqualNoCase(comp, name.c_str())) continue;
        if (!any || name < found) found = name;
        any = true;
    }
    return any;
}

// Walks the components below `base` (taken as it is), matching each one that does not exist
// exactly against its folder. Once a component matches nothing, the rest are kept as given.
std::string ResolveComponents(std::string base, const std::vector<std::string>& parts) {
    // Most names are spelt as on disk: one look settles them.
    std::string whole = base;
    for (const std::string& comp : parts) whole = Join(whole, comp);
    if (Exists(whole)) return whole;

    bool missing = false;
    for (const std::string& comp : parts) {
        if (!missing && comp != "." && comp != "..") {
            std::string exact = Join(base, comp);
            if (!Exists(exact)) {
                std::string found;
                if (FindNoCase(base, comp, found)) {
                    base = Join(base, found);
                    continue;
                }
                missing = true;
            }
        }
        base = Join(base, comp);
    }
    return base;
}

}  // namespace

std::string ResolvePath(const std::string& name) {
    if (name.empty()) return name;
    const bool absolute = name[0] == '/' || name[0] == '\\';
    std::string result = ResolveComponents(absolute ? "/" : "", SplitComponents(name));
    return result.empty() ? "." : result;
}

bool ResolveUnder(const std::string& root, const std::string& name, std::string& out) {
    if (name.find('\0') != std::string::npos) return false;
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return false;
    // "C:..." names a drive: absolute in the original sense, meaningless here.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    std::vector<std::string> kept;
    for (std::string& comp : SplitComponents(name)) {
        if (comp == ".") continue;
        if (comp == "..") {
            if (kept.empty()) return false;  // would climb above the root
            kept.pop_back();
            continue;
        }
        kept.push_back(std::move(comp));
    }
    std::string base = root;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    out = ResolveComponents(base, kept);
    if (out.empty()) out = ".";
    return true;
}

std::string NormalisePath(const std::string& name) {
    const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
    std::vector<std::string> kept;
    for (std::string& comp : SplitComponents(name)) {
        if (comp == ".") continue;
        if (comp == "..") {
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back("..");  // a relative name may start above its folder
            }                          // "/.." is "/"
            continue;
        }
        kept.push_back(std::move(comp));
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out += kept[i];
    }
    if (out.empty()) out = ".";
    return out;
}

// ---- Files ---------------------------------------------------------------------------------

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& path) {
    if (path.empty()) return false;
    const std::string real = ResolvePath(path);
    struct stat st;
    // Files only, as on the original platform; a folder is not removed this way.
    if (lstat(real.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(real.c_str()) == 0;
}

bool ModificationTime(const std::string& path, int64_t& seconds) {
    struct stat st;
    if (path.empty() || stat(ResolvePath(path).c_str(), &st) != 0) return false;
    seconds = static_cast<int64_t>(st.st_mtime);
    return true;
}

uint64_t ToFileTime(int64_t seconds, int64_t nanoseconds) {
    // 11644473600 s lie between 1601-01-01 and 1970-01-01.
    constexpr int64_t kEpochGap = 11644473600LL;
    if (seconds < -kEpochGap) return 0;  // before 1601: no file time for that
    return static_cast<uint64_t>(seconds + kEpochGap) * 10000000u +
           static_cast<uint64_t>(nanoseconds / 100);
}

bool ModificationFileTime(const std::string& path, uint64_t& fileTime) {
    struct stat st;
    if (path.empty() || stat(ResolvePath(path).c_str(), &st) != 0) return false;
    fileTime = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return true;
}

bool CreateFolder(const std::string& path) {
    return !path.empty() && mkdir(ResolvePath(path).c_str(), 0755) == 0;
}

CreateFolderResult CreateFolderTree(const std::string& path) {
    if (path.empty()) return CreateFolderResult::Failed;
    const std::string real = ResolvePath(path);
    struct stat st;
    if (stat(real.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return CreateFolderResult::AlreadyExists;
        errno = ENOTDIR;  // a file stands in the folder's place
        return CreateFolderResult::Failed;
    }
    // Create each missing level; a level another process makes meanwhile is fine.
    std::string sofar = real[0] == '/' ? "/" : "";
    for (const std::string& comp : SplitComponents(real)) {
        sofar = Join(sofar, comp);
        if (mkdir(sofar.c_str(), 0755) != 0 && errno != EEXIST) return CreateFolderResult::Failed;
    }
    if (stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return CreateFolderResult::Failed;
    return CreateFolderResult::Created;
}

// ---- Wildcard search -----------------------------------------------------------------------

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    // Greedy match with one backtrack point: the last '*' seen.
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    if (p == pattern.size()) return true;
    // A pattern ending in ".*" also takes names without an extension ("*.*" takes all).
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
        return WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

namespace {

bool HasWildcards(const std::string& mask) {
    return mask.find_first_of("*?") != std::string::npos;
}

bool Describe(const std::string& folder, const std::string& entry, FoundFile& f) {
    struct stat st;
    if (stat(Join(folder, entry).c_str(), &st) != 0) return false;  // e.g. a dangling link
    f.name = entry;
    f.isFolder = S_ISDIR(st.st_mode);
    f.isSystem = !f.isFolder && !S_ISREG(st.st_mode);
    f.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    f.writeTime = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return true;
}

}  // namespace

std::vector<FoundFile> FindFiles(const std::string& pattern) {
    std::vector<FoundFile> found;
    const size_t cut = pattern.find_last_of("/\\");
    const std::string folderName = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
    const std::string mask = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    if (mask.empty()) return found;
    const std::string folder = folderName.empty() ? "." : ResolvePath(folderName);

    if (!HasWildcards(mask)) {
        // One name: the same entry that opening the name would reach.
        if (mask == "." || mask == "..") return found;
        const std::string real = ResolveComponents(folder, {mask});
        FoundFile f;
        if (Describe(folder, real.substr(real.find_last_of('/') + 1), f))
            found.push_back(std::move(f));
        return found;
    }

    DIR* dir = opendir(folder.c_str());
    if (!dir) return found;
    while (dirent* ent = readdir(dir)) {
        const std::string entry = ent->d_name;
        if (entry == "." || entry == "..") continue;
        if (!WildcardMatch(mask, entry)) continue;
        FoundFile f;
        if (Describe(folder, entry, f)) found.push_back(std::move(f));
    }
    closedir(dir);
    // The disk lists entries in no particular order; callers get the same order every time.
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    return found;
}

}  // namespace plat
