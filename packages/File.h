// Files of the file system: loose disk files and pack entries, shared by reference count.
// A file's data block lives while at least one reference is held and is always followed by
// four zero bytes, so text data is zero-terminated for 8-bit and 16-bit characters alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

class FileSystem;
class PackFile;
struct PackEntry;

// One number space for pack entries and disk files.
enum eFileKind : int32_t {
    FILEKIND_RAW = 0,                     // pack entry stored as is, preloaded region
    FILEKIND_ZLIB = 1,                    // pack entry stored zlib-compressed, preloaded region
    FILEKIND_ONDEMAND = 2,                // pack entry stored as is, on-demand region
    FILEKIND_ONDEMAND_DISKFIRST = 3,      // as 2; in packs-first mode the disk file wins
    FILEKIND_DISK_ONDEMAND = 0x7FFFFFFE,  // reserved: no file object reports it
    FILEKIND_DISK = 0x7FFFFFFF,           // file read whole from disk
};

inline bool IsPackEntryKind(int32_t kind) {
    return kind >= 0 && kind <= 3;
}
inline bool IsStreamedEntryKind(int32_t kind) {
    return kind == FILEKIND_ONDEMAND || kind == FILEKIND_ONDEMAND_DISKFIRST ||
           kind == FILEKIND_DISK_ONDEMAND;
}
inline bool IsCompressedKind(int32_t kind) {
    return kind == FILEKIND_ZLIB;
}
inline bool IsDiskFileKind(int32_t kind) {
    return kind == FILEKIND_DISK_ONDEMAND || kind == FILEKIND_DISK;
}
inline bool IsStreamedPackKind(int32_t kind) {
    return kind == FILEKIND_ONDEMAND || kind == FILEKIND_ONDEMAND_DISKFIRST;
}

namespace Brask {

class File {
public:
    explicit File(uint32_t size) : m_Size(size) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    virtual int32_t GetKind() const = 0;
    virtual const char* GetName() const = 0;
    virtual const uint64_t* GetFileTime() const = 0;
    virtual ~File();

    // The first reference loads the data; the last one gives it back (a disk file then
    // deletes itself, so nothing may touch it after that Release).
    void AddRef();
    void Release();

    // size 0: the shared empty block; otherwise size + 4 bytes whose last four are zero.
    uint8_t* AllocateData();
    void Unload();

    // Reads a pack entry's stored bytes from the open pack file into dest (capacity: the
    // size). Kind 1 goes through scratch (at least the stored size). False on a short read
    // or a failed inflate; dest is then zero-filled so no stale bytes are handed on.
    bool ReadPackedData(std::FILE* pack, uint8_t* dest, uint8_t* scratch, uint32_t storedSize);
    // Loads the data now and keeps one reference for the pack. The result is that of the read.
    bool PreloadFrom(std::FILE* pack, uint8_t* scratch, uint32_t storedSize);

    int32_t GetRefCount() const { return m_RefCount; }
    uint32_t GetSize() const { return m_Size; }
    const uint8_t* GetData() const { return m_Data; }
    // True when the last load could not read or inflate all of the data (the block then
    // holds zeros).
    bool LoadFailed() const { return m_LoadFailed; }

protected:
    virtual uint8_t* Load() = 0;
    virtual void OnLastRelease() = 0;

    void SetLoadFailed(bool failed) { m_LoadFailed = failed; }

private:
    int32_t m_RefCount = 0;
    uint32_t m_Size = 0;
    uint8_t* m_Data = EmptyBlock();
    bool m_LoadFailed = false;

public:
    // The one block of four zero bytes shared by every file without data of its own.
    static uint8_t* EmptyBlock();
};

// A loose file on disk, read whole on the first reference. It lives in the file system's
// disk-file cache until its last release deletes it.
class FileFromDisk : public File {
public:
    FileFromDisk(FileSystem* owner, const std::string& name, uint32_t size, uint64_t time);
    ~FileFromDisk() override;

    int32_t GetKind() const override { return FILEKIND_DISK; }
    const char* GetName() const override { return m_Name.c_str(); }
    const uint64_t* GetFileTime() const override { return &m_Time; }

protected:
    uint8_t* Load() override;
    void OnLastRelease() override;

private:
    FileSystem* m_Owner;
    uint64_t m_Time;
    std::string m_Name;
};

// A pack entry; the pack owns it.
class FileFromMeta : public File {
public:
    FileFromMeta(const PackEntry* entry, PackFile* pack);

    int32_t GetKind() const override;
    const char* GetName() const override;
    const uint64_t* GetFileTime() const override;

    const PackEntry* GetEntry() const { return m_Entry; }
    PackFile* GetPack() const { return m_Pack; }

protected:
    const PackEntry* m_Entry;
    PackFile* m_Pack;
};

// An entry of the preloaded region (kind 0 or 1).
class FilePreloaded : public FileFromMeta {
public:
    using FileFromMeta::FileFromMeta;
    ~FilePreloaded() override;

protected:
    uint8_t* Load() override;
    void OnLastRelease() override { Unload(); }
};

// An entry of the on-demand region (kind 2 or 3).
class FileStreamed : public FileFromMeta {
public:
    using FileFromMeta::FileFromMeta;

protected:
    uint8_t* Load() override;
    void OnLastRelease() override { Unload(); }
};

}  // namespace Brask

// Holds one reference on a file for as long as it lives.
class FileDataRef {
public:
    FileDataRef() = default;
    explicit FileDataRef(Brask::File* file) : m_File(file) {
        if (m_File) m_File->AddRef();
    }
    FileDataRef(const FileDataRef& other) : FileDataRef(other.m_File) {}
    FileDataRef(FileDataRef&& other) noexcept : m_File(other.m_File) { other.m_File = nullptr; }
    FileDataRef& operator=(FileDataRef other) noexcept {
        std::swap(m_File, other.m_File);
        return *this;
    }
    ~FileDataRef() { Reset(); }

    // Holds the file that FileSystem::Open finds for the name (or nothing).
    void Open(const std::string& name);
    void Reset() {
        Brask::File* file = m_File;
        m_File = nullptr;
        if (file) file->Release();
    }

    Brask::File* Get() const { return m_File; }
    Brask::File* operator->() const { return m_File; }
    explicit operator bool() const { return m_File != nullptr; }

private:
    Brask::File* m_File = nullptr;
};
