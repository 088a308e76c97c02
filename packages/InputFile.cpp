/*
 * Reads a file piece by piece through a C file handle, whether it is a whole disk file or a slice
 * inside a pack. Opening tries the sources in the file system's current mode and records where the
 * slice starts and how long it is; positions are then counted from that start, which is 0 for a
 * disk file. The streams at the end serve data from memory or wrap such an input file, and
 * OpenStream chooses between them by the entry's kind.
 */
#include "packages/InputFile.h"

#include <sys/stat.h>

#include <cstring>

#include "core/Paths.h"
#include "packages/FileSystem.h"
#include "platform/os/Os.h"

int32_t InputFile::s_OpenCount = 0;

bool InputFile::OpenFromDisk(const std::string& name) {
    if (name.empty()) return false;
    std::FILE* f = std::fopen(plat::ResolvePath(name).c_str(), "rb");
    if (!f) return false;
    // Linux opens a folder for reading too; only a regular file is a file here.
    struct stat st {};
    // Stays -1 unless the handle is a regular file whose end can be reached, so one test below
    // covers each way to fail.
    long length = -1;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && std::fseek(f, 0, SEEK_END) == 0)
        length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return false;
    }
    // The members are set only once nothing can fail any more, so a failed try leaves m_File null
    // and Open can go on to the next source.
    m_File = f;
    m_Start = 0;
    m_Size = uint32_t(length);
    return true;
}

bool InputFile::OpenFromPack(const std::string& name) {
    auto [pack, file] = FileSystem::Instance().FindInPacks(name);
    // Compressed entries cannot be read in place.
    if (!file || IsCompressedKind(file->GetKind())) return false;
    const auto* meta = static_cast<Brask::FileFromMeta*>(file);
    // The pack gets a handle of its own here, so input files reading the same pack do not move
    // each other's position.
    std::FILE* f = std::fopen(pack->GetDiskPath().c_str(), "rb");
    if (!f) return false;
    const uint32_t start = meta->GetEntry()->dataOffset;
    if (std::fseek(f, long(start), SEEK_SET) != 0) {
        std::fclose(f);
        return false;
    }
    m_File = f;
    m_Size = file->GetSize();
    m_Start = start;
    return true;
}

// Drops the file held before, even if the new one is not found. With packs first, a compressed
// entry makes OpenFromPack fail and the disk is tried; with packs only, the open fails.
bool InputFile::Open(const std::string& name) {
    Close();
    m_Start = 0;
    m_Size = 0;
    bool opened = false;
    switch (FileSystem::Instance().GetSourceMode()) {
        case FILESOURCE_PACKS_FIRST:
            opened = OpenFromPack(name) || OpenFromDisk(name);
            break;
        case FILESOURCE_DISK_FIRST:
            opened = OpenFromDisk(name) || OpenFromPack(name);
            break;
        case FILESOURCE_PACKS_ONLY:
            opened = OpenFromPack(name);
            break;
        case FILESOURCE_DISK_ONLY:
            opened = OpenFromDisk(name);
            break;
        default:
            break;
    }
    if (!opened) return false;
    // The count goes up before the test because Close takes it down again: the open that would
    // make 2046 is counted, closed and refused, leaving 2045.
    if (++s_OpenCount > kMaxOpen) {
        Close();
        return false;
    }
    return true;
}

void InputFile::Close() {
    if (!m_File) return;
    std::fclose(m_File);
    m_File = nullptr;
    --s_OpenCount;
}

bool InputFile::Read(void* dest, uint32_t count) {
    if (!m_File) return false;
    // A pack entry is read in place: a read past its size would hand on the bytes of whatever
    // follows it in the pack.
    const long at = std::ftell(m_File);
    // With a start of 1000 and a size of 50, a read of 10 at 1040 gives 50 and passes; 11 gives 51
    // and is refused without moving the position.
    if (at < long(m_Start) || uint64_t(at) - m_Start + count > m_Size) return false;
    return std::fread(dest, 1, count, m_File) == count;
}

uint32_t InputFile::Tell() const {
    if (!m_File) return 0;
    return uint32_t(std::ftell(m_File) - long(m_Start));
}

bool InputFile::Seek(uint32_t position) {
    if (!m_File) return false;
    // The position is not checked against the size; a seek past the end can succeed, and the next
    // Read then refuses.
    return std::fseek(m_File, long(m_Start) + long(position), SEEK_SET) == 0;
}

bool InputFile::Skip(int32_t count) {
    if (!m_File) return false;
    return std::fseek(m_File, count, SEEK_CUR) == 0;
}

bool InputFile::IsAtEnd() const {
    if (!m_File || std::feof(m_File)) return true;
    // Inside a pack other bytes may follow the entry, so its end is told by position and not by
    // the handle's end-of-file flag.
    return uint64_t(std::ftell(m_File)) >= uint64_t(m_Start) + m_Size;
}

// ---- Streams -----------------------------------------------------------------------------

namespace Brask {
namespace {

class StreamInPlace : public StreamInterface {
public:
    explicit StreamInPlace(File* file) : m_File(file) {}

    bool Read(void* dest, uint32_t length) override {
        // 64-bit sum: position + length must not wrap past the size.
        if (uint64_t(m_Position) + length > GetSize()) return false;
        if (length) std::memcpy(dest, m_File->GetData() + m_Position, length);
        m_Position += length;
        return true;
    }
    uint32_t GetSize() const override { return m_File->GetSize(); }
    uint32_t Tell() const override { return m_Position; }
    bool Seek(uint32_t position) override {
        if (position > GetSize()) return false;
        m_Position = position;
        return true;
    }

private:
    // Holds a reference for the stream's whole life, since Read copies straight from the file's
    // data.
    FileDataRef m_File;
    uint32_t m_Position = 0;
};

class StreamFile : public StreamInterface {
public:
    explicit StreamFile(const std::string& name) : m_Input(name) {}

    bool Read(void* dest, uint32_t length) override { return m_Input.Read(dest, length); }
    uint32_t GetSize() const override { return m_Input.GetSize(); }
    uint32_t Tell() const override { return m_Input.Tell(); }
    bool Seek(uint32_t position) override { return m_Input.Seek(position); }

private:
    InputFile m_Input;
};

}  // namespace
}  // namespace Brask

Brask::StreamInterface* OpenStream(const std::string& name) {
    if (Brask::File* file = FileSystem::Instance().Find(name)) {
        if (!IsStreamedEntryKind(file->GetKind())) return new Brask::StreamInPlace(file);
        // Only the name is passed on: the input file looks it up again in the source mode's order.
        return new Brask::StreamFile(name);
    }
    // A loose file, read through an input file (not a folder: the stream must open as a file).
    if (FileExistsOnDisk(name)) return new Brask::StreamFile(name);
    return nullptr;
}
