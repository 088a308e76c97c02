// The one way to a data file by name: the opened pack files and the disk, in one of four
// source orders. Names are taken unchanged; pack lookups ignore ASCII letter case, the cache
// of disk files compares exactly, and the disk is reached through plat::ResolvePath.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "packages/File.h"
#include "packages/PackFile.h"

enum eFileSource : uint32_t {
    FILESOURCE_PACKS_FIRST = 0,  // packs; the disk when no pack has it or it is kind 3
    FILESOURCE_DISK_FIRST = 1,   // disk; the packs when the disk has no such file
    FILESOURCE_PACKS_ONLY = 2,
    FILESOURCE_DISK_ONLY = 3,
};

class FileSystem {
public:
    static FileSystem& Instance();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    void SetSourceMode(uint32_t mode) { m_SourceMode = mode; }
    uint32_t GetSourceMode() const { return m_SourceMode; }

    // Finds the file in the mode's order; takes no reference.
    Brask::File* Open(const std::string& name);
    // Finds without reading the disk: the disk-file cache, then (unless disk only) the packs.
    Brask::File* Find(const std::string& name);
    std::pair<PackFile*, Brask::File*> FindInPacks(const std::string& name) const;
    Brask::File* OpenFromDisk(const std::string& name);
    void ForgetDiskFile(const std::string& name, Brask::File* file);
    Brask::File* FindCachedDiskFile(const std::string& name) const;

    void AddPackFile(PackFile* pack);
    void RemovePackFile(PackFile* pack);
    bool IsPackFileOpen(const PackFile& pack) const;
    const std::deque<PackFile*>& GetPackFiles() const { return m_Packs; }
    void ListInPacks(const std::string& prefix, const std::string& suffix, FileList& list) const;

    bool Exists(const std::string& name);
    // Last-write time in 100 ns units since 1601; 0 when not found.
    uint64_t GetFileTime(const std::string& name);

    // Exists on the one file system, in its current source order.
    static bool HasFile(const std::string& name) { return Instance().Exists(name); }

    // The Linux file a data name is read from (plat::ResolvePath), with a name under the data
    // root, in whatever letter case, taken from the root as the root is spelt.
    static std::string DiskPath(const std::string& name);

    void SetFlag(bool) {}
    bool GetFlag() const { return m_Flag; }

    // A debugging aid: Open stops in an attached debugger for names containing one of these.
    void AddDebugBreakName(const std::string& part) { m_DebugBreakNames.insert(part); }
    void RemoveDebugBreakName(const std::string& part) { m_DebugBreakNames.erase(part); }

private:
    FileSystem() = default;

    void CheckDebugBreak(const std::string& name) const;

    std::deque<PackFile*> m_Packs;
    std::map<std::string, Brask::File*> m_DiskFiles;
    std::set<std::string> m_DebugBreakNames;
    uint32_t m_SourceMode = FILESOURCE_DISK_FIRST;
    bool m_Flag = true;
};

// Opens the file in the given mode for this one call and takes a reference on it.
FileDataRef OpenFileWithMode(const std::string& name, uint32_t mode);

// The names that match a wildcard pattern on disk and in the opened packs, sorted and
// unique under ASCII case folding; a name found on disk keeps its disk spelling.
class FileList {
public:
    explicit FileList(const std::string& pattern);

    bool HasNext() const { return m_Position != m_Names.end(); }
    std::string Next() { return *m_Position++; }

    void Insert(const std::string& name) { m_Names.insert(name); }
    size_t Count() const { return m_Names.size(); }

private:
    std::set<std::string, NoCaseLessThan> m_Names;
    std::set<std::string, NoCaseLessThan>::const_iterator m_Position;
};
