/*
 * Gives file objects their data blocks by reference count: the first AddRef calls the subclass's
 * Load, and the last Release calls its OnLastRelease. Loose disk files delete themselves at that
 * point, while pack entries only drop their block and can load it again later. Preloaded entries
 * can also be filled from an already open pack through PreloadFrom, which leaves one reference
 * held for the pack. A load that fails still yields a full-size block, filled with zeros, and sets
 * the load-failed flag.
 */
#include "packages/File.h"

#include <zlib.h>

#include <cstring>
#include <memory>

#include "packages/FileSystem.h"
#include "packages/PackFile.h"
#include "platform/os/Os.h"

namespace Brask {

// Recognised by its address, so code that frees a block compares against this pointer first; it
// must never reach delete[].
uint8_t* File::EmptyBlock() {
    static uint8_t empty[4] = {0, 0, 0, 0};
    return empty;
}

File::~File() {
    if (m_Data != EmptyBlock()) delete[] m_Data;
}

void File::AddRef() {
    // Only the step from 0 to 1 loads. After PreloadFrom the count is already 1, so later
    // references share that block.
    if (m_RefCount++ == 0) m_Data = Load();
}

void File::Release() {
    if (m_RefCount <= 0) return;             // an unbalanced release must not unload a held block
    if (--m_RefCount == 0) OnLastRelease();  // may delete this
}

uint8_t* File::AllocateData() {
    if (m_Size == 0) return EmptyBlock();
    // size_t arithmetic: a size near 2^32 must not wrap when the four zero bytes are added.
    const size_t bytes = static_cast<size_t>(m_Size) + 4;
    // The first m_Size bytes are left uninitialised, so each loader must fill or zero them. Size 5
    // gives 9 bytes, with bytes 5 to 8 zero.
    uint8_t* block = new uint8_t[bytes];
    std::memset(block + m_Size, 0, 4);
    return block;
}

void File::Unload() {
    if (m_Data != EmptyBlock()) delete[] m_Data;
    // Back to the shared block, so a second Unload or the destructor does not free the old one
    // again.
    m_Data = EmptyBlock();
}

// Handles kinds 0 and 1 only; any other kind falls to the default case and gives zeros and false.
bool File::ReadPackedData(std::FILE* pack, uint8_t* dest, uint8_t* scratch, uint32_t storedSize) {
    const uint32_t size = m_Size;
    if (size == 0) return true;
    bool ok = false;
    switch (GetKind()) {
        case FILEKIND_RAW:
            ok = std::fread(dest, 1, size, pack) == size;
            break;
        case FILEKIND_ZLIB:
            if (scratch && std::fread(scratch, 1, storedSize, pack) == storedSize) {
                uLongf inflated = size;
                // A stream that inflates to fewer bytes than the entry's size counts as failed
                // too.
                ok = uncompress(dest, &inflated, scratch, storedSize) == Z_OK && inflated == size;
            }
            break;
        default:
            break;
    }
    if (!ok) std::memset(dest, 0, size);
    return ok;
}

bool File::PreloadFrom(std::FILE* pack, uint8_t* scratch, uint32_t storedSize) {
    // Overwrites m_Data without freeing it, so the file must hold no block of its own here.
    m_Data = AllocateData();
    const bool ok = ReadPackedData(pack, m_Data, scratch, storedSize);
    m_LoadFailed = !ok;
    ++m_RefCount;
    return ok;
}

namespace {

// Reads `size` bytes at `offset` of a disk file; false when the file cannot be opened or holds
// fewer bytes there.
bool ReadFileRange(const std::string& path, uint64_t offset, uint8_t* data, uint32_t size) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const bool ok = std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
                    std::fread(data, 1, size, f) == size;
    std::fclose(f);
    return ok;
}

}  // namespace

// ---- Disk files --------------------------------------------------------------------------

FileFromDisk::FileFromDisk(FileSystem* owner, const std::string& name, uint32_t size, uint64_t time)
    : File(size), m_Owner(owner), m_Time(time), m_Name(name) {}

FileFromDisk::~FileFromDisk() {
    // Passes itself along, so the cache drops the entry only if it still points at this object.
    if (m_Owner) m_Owner->ForgetDiskFile(m_Name, this);
}

uint8_t* FileFromDisk::Load() {
    uint8_t* data = AllocateData();
    const uint32_t size = GetSize();
    if (size == 0) {
        SetLoadFailed(false);
        return data;
    }
    bool ok = ReadFileRange(FileSystem::DiskPath(m_Name), 0, data, size);
    // The file may have vanished or shrunk since it was listed: hand on zeros, not garbage.
    if (!ok) std::memset(data, 0, size);
    SetLoadFailed(!ok);
    return data;
}

void FileFromDisk::OnLastRelease() {
    delete this;
}

// ---- Pack entries ------------------------------------------------------------------------

FileFromMeta::FileFromMeta(const PackEntry* entry, PackFile* pack)
    : File(entry->fullSize), m_Entry(entry), m_Pack(pack) {}

int32_t FileFromMeta::GetKind() const {
    return m_Entry->kind;
}
const char* FileFromMeta::GetName() const {
    return m_Entry->name;
}
const uint64_t* FileFromMeta::GetFileTime() const {
    return &m_Entry->time;
}

FilePreloaded::~FilePreloaded() {
    // Must happen here, while OnLastRelease still resolves to this class; in ~File it would be
    // pure virtual.
    if (GetRefCount() == 1) Release();  // the pack's own preload reference
}

uint8_t* FilePreloaded::Load() {
    uint8_t* data = AllocateData();
    if (GetSize() == 0) {
        SetLoadFailed(false);
        return data;
    }
    bool ok = false;
    if (std::FILE* f = std::fopen(m_Pack->GetDiskPath().c_str(), "rb")) {
        if (std::fseek(f, static_cast<long>(m_Entry->dataOffset), SEEK_SET) == 0) {
            std::unique_ptr<uint8_t[]> scratch;
            if (IsCompressedKind(m_Entry->kind))
                scratch.reset(new uint8_t[m_Entry->storedSize ? m_Entry->storedSize : 1]);
            ok = ReadPackedData(f, data, scratch.get(), m_Entry->storedSize);
        }
        std::fclose(f);
    }
    // ReadPackedData zeroes its own failures; this covers a failed open or seek, where it never
    // ran.
    if (!ok) std::memset(data, 0, GetSize());
    SetLoadFailed(!ok);
    return data;
}

uint8_t* FileStreamed::Load() {
    uint8_t* data = AllocateData();
    const uint32_t size = GetSize();
    if (size == 0) {
        SetLoadFailed(false);
        return data;
    }
    // On-demand entries are stored as is, so the full size is also the length to read.
    bool ok = ReadFileRange(m_Pack->GetDiskPath(), m_Entry->dataOffset, data, size);
    if (!ok) std::memset(data, 0, size);
    SetLoadFailed(!ok);
    return data;
}

}  // namespace Brask

// The new file is referenced before the old one is released, so reopening the file already held
// does not unload it.
void FileDataRef::Open(const std::string& name) {
    *this = FileDataRef(FileSystem::Instance().Open(name));
}
