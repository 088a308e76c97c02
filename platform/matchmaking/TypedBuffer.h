// The kit's typed buffer: every value is a one-byte type tag and the value's bytes. Tag 7: a
// 32-bit unsigned value (little-endian); tag 16: a string of 8-bit characters and its
// terminator; tag 9: a blob (a length byte, then that many bytes). Every read checks the tag and
// the bytes left; a failed read fails the buffer, and every read after it fails too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mm {

class TypedBuffer {
public:
    static constexpr uint8_t kTagU32 = 7;
    static constexpr uint8_t kTagBlob = 9;
    static constexpr uint8_t kTagString = 16;

    TypedBuffer() = default;
    // Reads these bytes (copied).
    TypedBuffer(const uint8_t* data, size_t size) : m_Bytes(data, data + size) {}

    void writeU32(uint32_t value);
    // The text up to its first NUL, then the terminator.
    void writeString(const std::string& text);
    void writeBlob(const uint8_t* data, size_t size);  // size at most 255

    bool readU32(uint32_t& value);
    // Characters up to and including the terminator, at most `maxChars` before it; false (and
    // the buffer failed) without a terminator within them.
    bool readString(char* out, size_t maxChars);
    // Exactly `size` bytes.
    bool readBlob(uint8_t* out, size_t size);

    bool failed() const { return m_Failed; }
    size_t readPosition() const { return m_Read; }
    size_t bytesLeft() const { return m_Bytes.size() - m_Read; }
    const std::vector<uint8_t>& bytes() const { return m_Bytes; }
    void append(const uint8_t* data, size_t size) { m_Bytes.insert(m_Bytes.end(), data, data + size); }

private:
    bool take(uint8_t tag);
    std::vector<uint8_t> m_Bytes;
    size_t m_Read = 0;
    bool m_Failed = false;
};

}  // namespace mm
