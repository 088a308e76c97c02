#include "packages/FileSystem.h"

#include <sys/stat.h>

#include <csignal>
#include <string_view>
#include <fstream>

#include "core/DirectoryNode.h"
#include "core/StringUtil.h"
#include "platform/os/Os.h"

namespace {

// What a directory search tells of one name: whether it is there, a folder, its size and time.
struct DiskEntry {
    bool found = false;
    bool isFolder = false;
    uint64_t size = 0;
    uint64_t time = 0;
};

DiskEntry DescribeOnDisk(const std::string& name) {
    DiskEntry d;
    // The system ends a name at a zero byte, so it would open another file than the one named.
    if (name.empty() || name.find('\0') != std::string::npos) return d;
    struct stat st {};
    if (stat(FileSystem::DiskPath(name).c_str(), &st) != 0) return d;
    d.isFolder = S_ISDIR(st.st_mode);
    // Devices, sockets and pipes are no data files (the system files of the original
    // platform's search).
    d.found = d.isFolder || S_ISREG(st.st_mode);
    d.size = uint64_t(st.st_size);
    d.time = plat::ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return d;
}

bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
    return false;
}

}  // namespace

FileSystem& FileSystem::Instance() {
    static FileSystem instance;
    return instance;
}

FileSystem::~FileSystem() {
    // Each deletion takes its own entry out of the cache.
    while (!m_DiskFiles.empty()) delete m_DiskFiles.begin()->second;
    m_Packs.clear();
}

void FileSystem::CheckDebugBreak(const std::string& name) const {
    if (m_DebugBreakNames.empty()) return;
    for (const std::string& part : m_DebugBreakNames) {
        // Without a debugger the trap would end the program, so it is skipped.
        if (name.find(part) != std::string::npos && DebuggerAttached()) std::raise(SIGTRAP);
    }
}

std::string FileSystem::DiskPath(const std::string& name) {
    // Data names are kept in upper case, the root's part with them. Matched letter case by
    // letter case, each folder above the root whose spelling differs would be listed whole for
    // every file read; the root is spelt as the game found it, so that part is taken as it is.
    const std::string& root = DataRootNode().GetName();
    size_t length = root.size();
    while (length > 1 && (root[length - 1] == '/' || root[length - 1] == '\\')) --length;
    const bool under = length > 1 && name.size() > length && (name[length] == '/' || name[length] == '\\') &&
                       EqualsNoCase(std::string_view(name).substr(0, length), std::string_view(root).substr(0, length));
    if (!under) return plat::ResolvePath(name);
    return plat::ResolvePath(root.substr(0, length) + name.substr(length));
}

Brask::File* FileSystem::Open(const std::string& name) {
    CheckDebugBreak(name);
    switch (m_SourceMode) {
        case FILESOURCE_PACKS_FIRST: {
            Brask::File* file = FindInPacks(name).second;
            if (file && file->GetKind() != FILEKIND_ONDEMAND_DISKFIRST) return file;
            return OpenFromDisk(name);
        }
        case FILESOURCE_DISK_FIRST: {
            Brask::File* file = OpenFromDisk(name);
            if (file && file->GetKind() != FILEKIND_ONDEMAND_DISKFIRST) return file;
            return FindInPacks(name).second;
        }
        case FILESOURCE_PACKS_ONLY:
            return FindInPacks(name).second;
        case FILESOURCE_DISK_ONLY:
            return OpenFromDisk(name);
        default:
            return nullptr;
    }
}

Brask::File* FileSystem::Find(const std::string& name) {
    Brask::File* cached = FindCachedDiskFile(name);
    if (cached || m_SourceMode == FILESOURCE_DISK_ONLY) return cached;
    return FindInPacks(name).second;
}

std::pair<PackFile*, Brask::File*> FileSystem::FindInPacks(const std::string& name) const {
    for (PackFile* pack : m_Packs)
        if (const PackEntry* entry = pack->FindEntry(name)) return {pack, entry->file};
    return {nullptr, nullptr};
}

Brask::File* FileSystem::FindCachedDiskFile(const std::string& name) const {
    auto it = m_DiskFiles.find(name);
    return it == m_DiskFiles.end() ? nullptr : it->second;
}

Brask::File* FileSystem::OpenFromDisk(const std::string& name) {
    if (Brask::File* cached = FindCachedDiskFile(name)) return cached;
    const DiskEntry d = DescribeOnDisk(name);
    if (!d.found || d.isFolder) return nullptr;
    // The size is kept in 32 bits, as the file objects hold it.
    auto* file = new Brask::FileFromDisk(this, name, uint32_t(d.size), d.time);
    m_DiskFiles.emplace(name, file);
    return file;
}

void FileSystem::ForgetDiskFile(const std::string& name, Brask::File* file) {
    // By the whole name it was cached under: the file's C string would stop at a zero byte,
    // miss the entry and leave it pointing at a deleted file.
    auto it = m_DiskFiles.find(name);
    if (it != m_DiskFiles.end() && it->second == file) m_DiskFiles.erase(it);
}

void FileSystem::AddPackFile(PackFile* pack) {
    m_Packs.push_front(pack);
}

void FileSystem::RemovePackFile(PackFile* pack) {
    for (auto it = m_Packs.begin(); it != m_Packs.end(); ++it) {
        if (*it == pack) {
            m_Packs.erase(it);
            return;
        }
    }
}

bool FileSystem::IsPackFileOpen(const PackFile& pack) const {
    for (const PackFile* open : m_Packs)
        if (open->GetPath() == pack.GetPath()) return true;
    return false;
}

void FileSystem::ListInPacks(const std::string& prefix, const std::string& suffix,
                             FileList& list) const {
    for (const PackFile* pack : m_Packs) pack->ListMatching(prefix, suffix, list);
}

bool FileSystem::Exists(const std::string& name) {
    if (Find(name)) return true;
    if (m_SourceMode == FILESOURCE_PACKS_ONLY) return false;
    const DiskEntry d = DescribeOnDisk(name);
    return d.found && !d.isFolder;
}

uint64_t FileSystem::GetFileTime(const std::string& name) {
    if (Brask::File* file = Find(name)) return *file->GetFileTime();
    if (m_SourceMode == FILESOURCE_PACKS_ONLY) return 0;
    const DiskEntry d = DescribeOnDisk(name);
    return d.found ? d.time : 0;
}

FileDataRef OpenFileWithMode(const std::string& name, uint32_t mode) {
    FileSystem& fs = FileSystem::Instance();
    const uint32_t previous = fs.GetSourceMode();
    fs.SetSourceMode(mode);
    FileDataRef ref(fs.Open(name));
    fs.SetSourceMode(previous);
    return ref;
}

// ---- FileList ----------------------------------------------------------------------------

FileList::FileList(const std::string& pattern) {
    const uint32_t mode = FileSystem::Instance().GetSourceMode();
    if (mode != FILESOURCE_PACKS_ONLY) {
        const size_t slash = pattern.rfind('\\');
        const std::string folder =
            slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
        for (const plat::FoundFile& found : plat::FindFiles(pattern))
            m_Names.insert(folder + found.name);
    }
    if (mode != FILESOURCE_DISK_ONLY) {
        const size_t star = pattern.find('*');
        if (star != std::string::npos)
            FileSystem::Instance().ListInPacks(pattern.substr(0, star), pattern.substr(star + 1),
                                               *this);
    }
    m_Position = m_Names.begin();
}
