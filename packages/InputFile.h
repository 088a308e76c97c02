// Reading a file a buffer at a time instead of whole: from disk, or in place inside a pack file
// (no copy, no inflation), following the file system's source mode.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class InputFile {
public:
    // At most this many input files hold a file at a time.
    static constexpr int32_t kMaxOpen = 2045;

    InputFile() = default;
    explicit InputFile(const std::string& name) { Open(name); }
    ~InputFile() { Close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const std::string& name);
    void Close();
    bool IsOpen() const { return m_File != nullptr; }

    bool Read(void* dest, uint32_t count);
    uint32_t GetSize() const { return m_File ? m_Size : 0; }
    uint32_t Tell() const;
    bool Seek(uint32_t position);
    bool Skip(int32_t count);
    bool IsAtEnd() const;

    static int32_t OpenCount() { return s_OpenCount; }

private:
    bool OpenFromDisk(const std::string& name);
    bool OpenFromPack(const std::string& name);

    std::FILE* m_File = nullptr;
    uint32_t m_Start = 0;
    uint32_t m_Size = 0;

    static int32_t s_OpenCount;
};

inline uint8_t GetHighByte(uint32_t value) {
    return uint8_t(value >> 24);
}

namespace Brask {

// A small byte stream over a file: in memory when its data is loaded anyway, else read
// through an InputFile.
class StreamInterface {
public:
    virtual bool Read(void* dest, uint32_t length) = 0;
    virtual uint32_t GetSize() const = 0;
    virtual uint32_t Tell() const = 0;
    virtual bool Seek(uint32_t position) = 0;
    virtual ~StreamInterface() = default;
};

}  // namespace Brask

// The stream for a name, or null when it exists nowhere. The caller deletes it.
Brask::StreamInterface* OpenStream(const std::string& name);
