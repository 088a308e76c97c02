/*
 * Keeps one shared object through which data files are opened, tested, dated, written and deleted,
 * and works out where a source's compiled file belongs. Reads go to the data source when one is
 * set and straight to disk otherwise; writes and deletions go to disk, after the path has been
 * resolved below the data root. A write runs through OpenForWrite, IsWriteStreamGood and
 * CloseWrite on one shared stream. SetCompiledAssetFolders has to come before the compiled-path
 * calls, which give an empty path without a folder.
 */
#include "core/FileManager.h"

#include <cctype>

#include <iterator>
#include <vector>

#include "core/DirectoryNode.h"
#include "core/Paths.h"
#include "platform/os/Os.h"

namespace {

// The package whose compiled assets go below the globals folder.
constexpr char kGlobalPackageName[] = "global";

FileDataSource* g_InstalledSource = nullptr;  // constant-initialised: safe before main

// A local static is made at the first call, so static initialisers of other source files can come
// here in whatever order they run.
std::unique_ptr<FileManager>& InstancePointer() {
    static std::unique_ptr<FileManager> instance;
    return instance;
}

FileReader ReadFromDisk(const std::string& name) {
    if (!FileExistsOnDisk(name)) return FileReader();
    std::ifstream in(plat::ResolvePath(name), std::ios::binary);
    if (!in) return FileReader();
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // The reader counts its size and position in 32 bits; FromBytes would cut a larger size down
    // in its cast.
    if (bytes.size() > UINT32_MAX) return FileReader();
    return FileReader::FromBytes(std::move(bytes));
}

}  // namespace

FileManager& FileManager::Instance() {
    auto& instance = InstancePointer();
    // The constructor is private, which rules out std::make_unique here.
    if (!instance) instance.reset(new FileManager());
    return *instance;
}

void FileManager::DestroyInstance() {
    InstancePointer().reset();
}

// The pointer is kept outside the instance so that it survives DestroyInstance. No instance is
// made here, and a source given to the living one by SetDataSource is replaced.
void FileManager::InstallDataSource(FileDataSource* source) {
    g_InstalledSource = source;
    if (auto& instance = InstancePointer()) instance->m_Source = source;
}

FileManager::FileManager() : m_Source(g_InstalledSource) {}

FileManager::~FileManager() {
    if (m_Output.is_open()) m_Output.close();
}

void FileManager::SetCompiledAssetFolders(const DirectoryNode* globals,
                                          const DirectoryNode* level) {
    m_GlobalsFolder = globals;
    m_LevelFolder = level;
}

std::unique_ptr<FileReader> FileManager::OpenReader(const std::string& name) {
    return std::make_unique<FileReader>(m_Source ? m_Source->Open(name) : ReadFromDisk(name));
}

bool FileManager::FileExists(const std::string& name) {
    return m_Source ? m_Source->Exists(name) : FileExistsOnDisk(name);
}

// Equal times count as newer, so two missing files, both at time 0, give true as well.
bool FileManager::IsNewer(const std::string& a, const std::string& b) {
    auto timeOf = [&](const std::string& name) -> int64_t {
        if (m_Source) return static_cast<int64_t>(m_Source->GetFileTime(name));
        uint64_t time = 0;
        if (!FileExistsOnDisk(name) || !plat::ModificationFileTime(plat::ResolvePath(name), time))
            return 0;
        return static_cast<int64_t>(time);
    };
    return timeOf(a) >= timeOf(b);
}

bool FileManager::DeleteFile(const std::string& path) {
    std::string resolved;
    if (!ResolveWritePathUnderDataRoot(path, resolved)) return false;
    return plat::DeleteFile(resolved);
}

// With the root "/srv/game\" and the path "/srv/game\A\B\c.bin", folders becomes "A\B\" and the
// loop makes "/srv/game\A\" and then "/srv/game\A\B\". The last part is taken as a file name; a
// path that is to be a folder has to end in a backslash.
void FileManager::CreateFolders(const std::string& path) {
    std::string root = DataRootNode().GetFullPath();
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0) return;
    std::string resolved;
    if (!ResolveWritePathUnderDataRoot(path, resolved)) return;  // ".." or absolute below
    size_t lastSeparator = path.rfind('\\');
    if (lastSeparator == std::string::npos || lastSeparator < root.size()) return;
    std::string folders = path.substr(root.size(), lastSeparator + 1 - root.size());
    std::string built = root;
    // One folder at a time, from the top; a folder that exists or cannot be made is passed.
    while (!folders.empty()) {
        // The text ends in a backslash, so a cut is found each time and the text shrinks until it
        // is empty.
        size_t cut = folders.find('\\');
        built += folders.substr(0, cut + 1);
        folders.erase(0, cut + 1);
        plat::CreateFolderTree(plat::ResolvePath(built));
    }
}

std::unique_ptr<FileWriteHandle> FileManager::OpenForWrite(const std::string& path) {
    if (m_Output.is_open()) m_Output.close();
    m_Output.clear();
    std::string resolved;
    if (ResolveWritePathUnderDataRoot(path, resolved)) {
        // Opening a stream makes no folders, so they have to exist before the open.
        CreateFolders(path);
        m_Output.open(resolved, std::ios::binary | std::ios::trunc);
    } else {
        // Data may not steer a write outside the installation.
        m_Output.setstate(std::ios::failbit);
    }
    return std::make_unique<FileWriteHandle>(m_Output);
}

bool FileManager::IsWriteStreamGood() const {
    return m_Output.good();
}

// Clearing the stream also wipes a failed state, so IsWriteStreamGood has to be asked before this
// call. The handle refers to the stream without owning it; dropping it closes nothing.
void FileManager::CloseWrite(std::unique_ptr<FileWriteHandle> handle) {
    if (m_Output.is_open()) m_Output.close();
    m_Output.clear();
    handle.reset();
}

// The base comes with its final dot. With the root "/srv/game\", a globals folder at
// "/srv/game\Shared\", the base "/srv/game\Art\rock." and the extension "bin", a package whose
// name contains "global" gives "/srv/game\Shared\CompiledAssets\Art\rock.bin".
std::string FileManager::CompiledPath(const std::string& base, const std::string& package,
                                      const std::string& extension) const {
    std::string root = DataRootNode().GetFullPath();
    if (base.size() <= root.size()) return std::string();
    // Only a source below the data root has a compiled file: a path elsewhere that is merely
    // longer than the root would otherwise be cut into a name of another place.
    for (size_t i = 0; i < root.size(); ++i) {
        // Case and the two kinds of slash are ignored for the comparison alone; the part after the
        // root keeps its own spelling.
        auto fold = [](char c) { return c == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(c))); };
        if (fold(base[i]) != fold(root[i])) return std::string();
    }
    const DirectoryNode* folder =
        package.find(kGlobalPackageName) != std::string::npos ? m_GlobalsFolder : m_LevelFolder;
    if (!folder) return std::string();
    return folder->GetFullPath() + "CompiledAssets\\" + base.substr(root.size()) + extension;
}

std::string FileManager::CompileAssetPath(const std::string& source, const std::string& package,
                                          const std::string& objectName,
                                          const std::string& extension) {
    size_t separator = source.find_last_of("\\/");
    std::string base = separator == std::string::npos
                           ? source
                           : source.substr(0, separator + 1) + objectName + ".";
    return CompiledPath(base, package, extension);
}

std::string FileManager::GetCompiledAssetPath(const std::string& source, const std::string& package,
                                              const std::string& extension) {
    size_t dot = source.rfind('.');
    std::string base = dot == std::string::npos ? source : source.substr(0, dot + 1);
    return CompiledPath(base, package, extension);
}
