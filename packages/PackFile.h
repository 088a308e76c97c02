// Pack files (".brsk"): many data files under names relative to a root folder, in one file.
//
// Layout, all numbers unsigned 32-bit little-endian:
//   header (44 bytes): magic "BraskPackFile  \0" (16), header size 44, entry size 40,
//     version 0x1200, format constant 4, entry count, name block size, scratch size
//     (the largest zlib compression bound of the entries' full sizes)
//   entry table: entry count records of 40 bytes (see PackEntry), sorted by name with
//     ASCII case folding
//   name block: the names, each followed by a zero byte
//   preloaded region: stored bytes of the kind 0 and 1 entries, in entry order
//   on-demand region: bytes of the kind 2 and 3 entries, in entry order
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringUtil.h"
#include "packages/File.h"

class FileList;

constexpr char kPackMagic[16] = "BraskPackFile  ";
constexpr uint32_t kPackHeaderSize = 44;
constexpr uint32_t kPackEntrySize = 40;
constexpr uint32_t kPackVersion = 0x1200;
constexpr uint32_t kPackFormatConstant = 4;

struct PackHeader {
    char magic[16] = {};
    uint32_t headerSize = 0;
    uint32_t entrySize = 0;
    uint32_t version = 0;
    uint32_t formatConstant = 0;
    uint32_t entryCount = 0;
    uint32_t nameBlockSize = 0;
    uint32_t scratchSize = 0;

    void ToBytes(uint8_t out[kPackHeaderSize]) const;
    static PackHeader FromBytes(const uint8_t in[kPackHeaderSize]);
};

// One entry as stored, plus what the reader keeps beside it in memory.
struct PackEntry {
    uint32_t nameOffset = 0;
    uint32_t reserved0 = 0;
    uint64_t time = 0;  // platform file time: 100 ns units since 1601
    uint32_t storedSize = 0;
    uint32_t fullSize = 0;
    uint32_t dataOffset = 0;  // absolute offset of the first stored byte
    uint32_t fileSlot = 0;
    int32_t kind = 0;
    uint32_t reserved1 = 0;

    // In memory only.
    const char* name = nullptr;
    Brask::File* file = nullptr;

    void ToBytes(uint8_t out[kPackEntrySize]) const;
    static PackEntry FromBytes(const uint8_t in[kPackEntrySize]);
};

class PackFile {
public:
    // A pack that has only a path: no entries, not registered, holds no files.
    explicit PackFile(const std::string& path);
    ~PackFile();
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    const PackEntry* FindEntry(std::string_view name) const;
    // The part of the name below the root folder, or the empty text.
    std::string_view StripRoot(std::string_view name) const;
    void ListMatching(const std::string& prefix, const std::string& suffix, FileList& list) const;
    // Gives back the pack's own references on its preloaded entries.
    void UnloadPreloaded();
    // Deletes the entries' files and removes the pack from the file system. No file of the
    // pack may be held any more.
    void Close();

    void ListAllFiles(std::vector<Brask::File*>& out) const;
    void ListFolderFiles(std::string folder, std::vector<Brask::File*>& out) const;

    const std::string& GetPath() const { return m_Path; }
    // The Linux path the pack was opened from (the path through plat::ResolvePath).
    const std::string& GetDiskPath() const { return m_DiskPath; }
    const std::string& GetRoot() const { return m_Root; }
    bool IsPreloaded() const { return m_Preloaded; }
    const std::vector<PackEntry>& GetEntries() const { return m_Entries; }
    // The largest stored size of a compressed entry: the scratch room a load needs.
    uint32_t GetMaxCompressedSize() const { return m_MaxCompressedSize; }

private:
    friend PackFile* OpenPackFile(const std::string& path, const std::string& root, bool preload);

    std::vector<PackEntry> m_Entries;
    std::unique_ptr<char[]> m_NameBlock;
    std::string m_Root;
    std::string m_Path;
    std::string m_DiskPath;
    bool m_Preloaded = false;
    bool m_Registered = false;
    uint32_t m_MaxCompressedSize = 0;
};

// Reads and checks a pack, makes its entries' files, preloads them when asked and registers
// the pack with the file system. Null for a missing, damaged or refused pack. The caller
// owns the pack; deleting it closes it.
PackFile* OpenPackFile(const std::string& path, const std::string& root, bool preload);

// The file name of one pack of a set: 0 main, 1-3 texture packs, 4-8 the language packs of
// language 0-4 (in the language's own folder); the empty text for any other kind.
std::string CompileTexturePacks(const std::string& base, int packKind);
