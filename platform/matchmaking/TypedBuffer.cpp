/*
 * Appends tagged values to a byte vector and reads them back through one advancing position. Each
 * read first goes through take, which checks and consumes the tag; the payload is then checked
 * against the bytes left.
 */
#include "platform/matchmaking/TypedBuffer.h"

#include <cstring>

namespace mm {

void TypedBuffer::writeU32(uint32_t value) {
    // 0x01020304 is stored as 7, 4, 3, 2, 1.
    const uint8_t bytes[5] = {kTagU32, uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + 5);
}

void TypedBuffer::writeString(const std::string& text) {
    m_Bytes.push_back(kTagString);
    for (char c : text) {
        if (c == '\0') break;
        m_Bytes.push_back(uint8_t(c));
    }
    m_Bytes.push_back(0);
}

void TypedBuffer::writeBlob(const uint8_t* data, size_t size) {
    // The length must fit its one byte, so a longer blob is cut to its first 255 bytes.
    if (size > 255) size = 255;
    m_Bytes.push_back(kTagBlob);
    m_Bytes.push_back(uint8_t(size));
    m_Bytes.insert(m_Bytes.end(), data, data + size);
}

bool TypedBuffer::take(uint8_t tag) {
    if (m_Failed || m_Read >= m_Bytes.size() || m_Bytes[m_Read] != tag) {
        m_Failed = true;
        return false;
    }
    ++m_Read;
    return true;
}

bool TypedBuffer::readU32(uint32_t& value) {
    if (!take(kTagU32)) return false;
    if (bytesLeft() < 4) {
        m_Failed = true;
        return false;
    }
    const uint8_t* p = m_Bytes.data() + m_Read;
    value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    m_Read += 4;
    return true;
}

bool TypedBuffer::readString(char* out, size_t maxChars) {
    if (!take(kTagString)) return false;
    // Runs maxChars + 1 times, so out needs room for the terminator too: with maxChars 3, "abc"
    // and its NUL fill four bytes.
    for (size_t i = 0; i <= maxChars; ++i) {
        if (m_Read >= m_Bytes.size()) break;
        const char c = char(m_Bytes[m_Read++]);
        out[i] = c;
        if (c == '\0') return true;
    }
    out[0] = '\0';
    m_Failed = true;
    return false;
}

bool TypedBuffer::readBlob(uint8_t* out, size_t size) {
    if (!take(kTagBlob)) return false;
    // The first test guards the read of the length byte. A size above 255 can't match it.
    if (bytesLeft() < 1 || m_Bytes[m_Read] != size || bytesLeft() < 1 + size) {
        m_Failed = true;
        return false;
    }
    std::memcpy(out, m_Bytes.data() + m_Read + 1, size);
    m_Read += 1 + size;
    return true;
}

}  // namespace mm
