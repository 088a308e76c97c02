// Bit-packed reading and writing over a byte buffer of fixed size. Values are packed from the
// low bit of each byte up. A write that does not fit, or a read past the last bit written, marks
// the stream failed; a failed read gives 0. A packet whose stream failed is dropped whole.
#pragma once

#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/net/NetConfig.h"
#include "platform/net/NetString.h"

namespace net {

class BitStream {
public:
    // An empty stream that writes into (and reads back from) its own buffer of `capacity` bytes.
    explicit BitStream(size_t capacity = kMaxDatagram);
    // A stream that reads `size` bytes (a copy is kept).
    BitStream(const uint8_t* data, size_t size);

    // ---- writing -----------------------------------------------------------------------------
    bool writeFlag(bool value) {
        writeInt(value ? 1 : 0, 1);
        return value;
    }
    // The low `bits` bits of value (bits 0 to 32).
    void writeInt(uint32_t value, uint32_t bits) {
        // The common case in one little-endian word; the rest (and every check) out of line.
        const size_t first = m_Pos >> 3;
        if (std::endian::native == std::endian::little && bits <= 32 && !m_Failed &&
            first + 8 <= m_Data.size() && m_Pos + bits <= m_Data.size() * 8) {
            const uint32_t shift = uint32_t(m_Pos & 7);
            const uint64_t mask = ((uint64_t(1) << bits) - 1) << shift;
            uint64_t word;
            std::memcpy(&word, m_Data.data() + first, 8);
            word = (word & ~mask) | ((uint64_t(value) << shift) & mask);
            std::memcpy(m_Data.data() + first, &word, 8);
            m_Pos += bits;
            if (m_Pos > m_End) m_End = m_Pos;
            return;
        }
        writeIntSlow(value, bits);
    }
    void writeSignedInt(int32_t value, uint32_t bits) { writeInt(uint32_t(value), bits); }
    // A 32-bit value exactly as held (integer or IEEE single).
    void writeU32(uint32_t value) { writeInt(value, 32); }
    void writeFloat(float value);
    void writeBytes(const void* data, size_t size);
    // A string of at most 255 characters: a longer one is cut.
    void writeString(const std::string& text);
    void writeString(const char* text) { writeString(std::string(text ? text : "")); }
    void writeString(const StringPtr& text) { writeString(text.str()); }

    // ---- reading -----------------------------------------------------------------------------
    bool readFlag() { return readInt(1) != 0; }
    uint32_t readInt(uint32_t bits) {
        const size_t first = m_Pos >> 3;
        if (std::endian::native == std::endian::little && bits <= 32 && !m_Failed && m_Pos + bits <= m_End &&
            first + 8 <= m_Data.size()) {
            uint64_t word;
            std::memcpy(&word, m_Data.data() + first, 8);
            m_Pos += bits;
            return uint32_t((word >> ((m_Pos - bits) & 7)) & ((uint64_t(1) << bits) - 1));
        }
        return readIntSlow(bits);
    }
    int32_t readSignedInt(uint32_t bits);
    uint32_t readU32() { return readInt(32); }
    float readFloat();
    // Fills `size` bytes (zeros past the end).
    void readBytes(void* out, size_t size);
    std::string readString();

    // ---- state -------------------------------------------------------------------------------
    bool isValid() const { return !m_Failed; }
    void setFailed() { m_Failed = true; }
    size_t getBitPosition() const { return m_Pos; }
    // Moves the cursor (a writer rolls back a record that did not fit); clears nothing.
    void setBitPosition(size_t bit) { m_Pos = bit; }
    // Goes back to a position of the writer: what follows is forgotten and the stream is valid
    // again (a record that did not fit is taken off).
    void restore(size_t bit) {
        m_Pos = m_End = bit;
        m_Failed = false;
    }
    // A stream reading `bits` bits of another's bytes from bit `start`.
    static BitStream fromBits(const BitStream& source, size_t start, size_t bits);
    // Appends `bits` bits of another stream's bytes from bit `start`.
    void writeBitsFrom(const BitStream& source, size_t start, size_t bits);
    size_t bitsLeft() const { return m_Pos < m_End ? m_End - m_Pos : 0; }
    size_t getBitCapacity() const { return m_Data.size() * 8; }
    // Bytes written so far (the last byte may be partly used).
    size_t getBytePosition() const { return (m_Pos + 7) / 8; }
    const uint8_t* getBuffer() const { return m_Data.data(); }
    // Reading starts again at the beginning, over what was written.
    void rewindForRead();
    // Empties the stream for writing again; the bytes are not wiped (every write sets its bits).
    void clear();

private:
    void writeIntSlow(uint32_t value, uint32_t bits);
    uint32_t readIntSlow(uint32_t bits);

    std::vector<uint8_t> m_Data;
    size_t m_Pos = 0;  // cursor, in bits
    size_t m_End = 0;  // one past the last readable bit
    bool m_Failed = false;
};

// A bit stream the size of the largest datagram.
class PacketStream : public BitStream {
public:
    PacketStream() : BitStream(kMaxDatagram) {}
    PacketStream(const uint8_t* data, size_t size) : BitStream(data, size <= kMaxDatagram ? size : 0) {
        if (size > kMaxDatagram) setFailed();
    }
};

// Vectors: a count in 8 bits, then each element. A send of more than 255 elements is refused:
// the stream is marked failed and a line says so. A received count above what the bits left can
// hold fails the stream before anything is allocated.
bool writeVector(BitStream& s, const std::vector<int16_t>& v);
bool writeVector(BitStream& s, const std::vector<float>& v);
bool writeVector(BitStream& s, const std::vector<uint32_t>& v);
bool readVector(BitStream& s, std::vector<int16_t>& v);
bool readVector(BitStream& s, std::vector<float>& v);
bool readVector(BitStream& s, std::vector<uint32_t>& v);

}  // namespace net
