/*
 * Packs values of 0 to 32 bits into a byte buffer and takes them out again, with floats, bytes,
 * strings and vectors built on top. The inline writeInt and readInt do the usual case and leave
 * the buffer's end and all failures to the slow functions here. Writing moves m_Pos and pulls
 * m_End along, and reading stops at m_End, so a written stream needs rewindForRead before it is
 * read. No types are stored: the reader must ask for the same widths in the same order as the
 * writer.
 */
#include "platform/net/BitStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "platform/net/NetLog.h"

namespace net {

namespace {

// Reads `bits` (at most 32) bits from bit `pos`; `size` is the buffer's length in bytes. Where
// eight bytes are there to load, one little-endian word does it.
uint32_t ReadBitsAt(const uint8_t* data, size_t size, size_t pos, uint32_t bits) {
    if constexpr (std::endian::native == std::endian::little) {
        // An offset of up to 7 plus 32 bits makes 39 at most, so one 64-bit word holds the value.
        // With fewer than eight bytes left the load would run past the buffer, and the loop below
        // takes over.
        if ((pos >> 3) + 8 <= size) {
            uint64_t word;
            std::memcpy(&word, data + (pos >> 3), 8);
            return uint32_t((word >> (pos & 7)) & ((uint64_t(1) << bits) - 1));
        }
    }
    uint32_t value = 0;
    for (uint32_t i = 0; i < bits;) {
        const uint32_t shift = uint32_t(pos & 7);
        const uint32_t take = std::min<uint32_t>(8 - shift, bits - i);
        value |= ((uint32_t(data[pos >> 3]) >> shift) & ((1u << take) - 1)) << i;
        pos += take;
        i += take;
    }
    return value;
}

}  // namespace

BitStream::BitStream(size_t capacity) : m_Data(capacity, 0) {}

BitStream::BitStream(const uint8_t* data, size_t size) : m_Data(data, data + size), m_End(size * 8) {}

void BitStream::clear() {
    m_Pos = m_End = 0;
    m_Failed = false;
}

void BitStream::rewindForRead() {
    // The cursor becomes the end, so bits written beyond it earlier are no longer readable.
    // m_Failed is kept.
    m_End = m_Pos;
    m_Pos = 0;
}

void BitStream::writeIntSlow(uint32_t value, uint32_t bits) {
    if (bits == 0) return;
    if (bits > 32) bits = 32;
    // All or nothing: a value that does not fit writes no bit, and later writes are refused until
    // clear or restore.
    if (m_Failed || m_Pos + bits > getBitCapacity()) {
        m_Failed = true;
        return;
    }
    // Fills from the low bit up: 12 bits at position 5 go as 3, 8 and 1 bits into three bytes. The
    // mask keeps the neighbouring bits as they were.
    for (uint32_t i = 0; i < bits;) {
        const size_t byte = m_Pos >> 3;
        const uint32_t shift = uint32_t(m_Pos & 7);
        const uint32_t take = std::min<uint32_t>(8 - shift, bits - i);
        const uint32_t mask = (1u << take) - 1;
        const uint8_t part = uint8_t((value >> i) & mask);
        m_Data[byte] = uint8_t((m_Data[byte] & ~(mask << shift)) | (part << shift));
        m_Pos += take;
        i += take;
    }
    if (m_Pos > m_End) m_End = m_Pos;
}


void BitStream::writeFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    writeInt(bits, 32);
}

void BitStream::writeBytes(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t i = 0;
    // Four bytes at a time where a little-endian word lays them out as byte after byte would.
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= size && !m_Failed; i += 4) {
            uint32_t word;
            std::memcpy(&word, p + i, 4);
            writeInt(word, 32);
        }
    }
    for (; i < size && !m_Failed; ++i) writeInt(p[i], 8);
}

void BitStream::writeString(const std::string& text) {
    const size_t n = std::min(text.size(), kMaxStringLength);
    writeInt(uint32_t(n), 8);
    writeBytes(text.data(), n);
}

uint32_t BitStream::readIntSlow(uint32_t bits) {
    if (bits == 0) return 0;
    if (bits > 32) bits = 32;
    if (m_Failed || m_Pos + bits > m_End) {
        m_Failed = true;
        return 0;
    }
    const uint32_t value = ReadBitsAt(m_Data.data(), m_Data.size(), m_Pos, bits);
    m_Pos += bits;
    return value;
}

int32_t BitStream::readSignedInt(uint32_t bits) {
    uint32_t v = readInt(bits);
    // Sign extension: 5 bits holding 29 (11101) have the top bit set, become 0xFFFFFFFD and so
    // give -3. Widths 0 and 32 are kept out because their shifts would be undefined.
    if (bits > 0 && bits < 32 && (v >> (bits - 1)) & 1) v |= ~0u << bits;
    return int32_t(v);
}

BitStream BitStream::fromBits(const BitStream& source, size_t start, size_t bits) {
    BitStream out((bits + 7) / 8);
    out.writeBitsFrom(source, start, bits);
    out.rewindForRead();
    return out;
}

void BitStream::writeBitsFrom(const BitStream& source, size_t start, size_t bits) {
    // The limit is the source's whole buffer; its cursor and m_End play no part. On failure this
    // stream is marked, not the source, and fromBits then returns a failed stream.
    if (start + bits > source.m_Data.size() * 8) {
        m_Failed = true;
        return;
    }
    size_t pos = start;
    while (bits > 0 && !m_Failed) {
        const uint32_t take = uint32_t(std::min<size_t>(bits, 32));
        writeInt(ReadBitsAt(source.m_Data.data(), source.m_Data.size(), pos, take), take);
        pos += take;
        bits -= take;
    }
}


float BitStream::readFloat() {
    const uint32_t bits = readInt(32);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void BitStream::readBytes(void* out, size_t size) {
    uint8_t* p = static_cast<uint8_t*>(out);
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= size; i += 4) {
            const uint32_t word = readInt(32);
            std::memcpy(p + i, &word, 4);
        }
    }
    for (; i < size; ++i) p[i] = uint8_t(readInt(8));
}

std::string BitStream::readString() {
    const uint32_t n = readInt(8);
    // Checked before the string is made: a length of 200 with 100 bytes left fails here.
    if (!m_Failed && size_t(n) * 8 > bitsLeft()) {
        m_Failed = true;
        return {};
    }
    std::string s(n, '\0');
    readBytes(s.data(), n);
    if (m_Failed) s.clear();
    return s;
}

namespace {

template <class T>
bool WriteElements(BitStream& s, const std::vector<T>& v, uint32_t bits) {
    if (v.size() > kMaxVectorCount) {
        Log("Network: a vector of " + std::to_string(v.size()) +
            " elements is more than a message carries (255); the send is refused");
        s.setFailed();
        return false;
    }
    s.writeInt(uint32_t(v.size()), 8);
    for (const T& e : v) {
        if constexpr (std::is_same_v<T, float>) {
            s.writeFloat(e);
        } else {
            // A negative int16_t widens with its sign and writeInt keeps the low 16 bits: -2
            // travels as 0xFFFE, and readSignedInt restores it.
            s.writeInt(uint32_t(e), bits);
        }
    }
    return s.isValid();
}

template <class T>
bool ReadElements(BitStream& s, std::vector<T>& v, uint32_t bits) {
    v.clear();
    const uint32_t n = s.readInt(8);
    // 200 elements of 32 bits need 6400 bits; with fewer left the stream fails and v stays empty.
    if (!s.isValid() || size_t(n) * bits > s.bitsLeft()) {
        s.setFailed();
        return false;
    }
    v.resize(n);
    for (T& e : v) {
        if constexpr (std::is_same_v<T, float>) {
            e = s.readFloat();
        } else if constexpr (std::is_same_v<T, int16_t>) {
            e = int16_t(s.readSignedInt(bits));
        } else {
            e = T(s.readInt(bits));
        }
    }
    return s.isValid();
}

}  // namespace

bool writeVector(BitStream& s, const std::vector<int16_t>& v) { return WriteElements(s, v, 16); }
bool writeVector(BitStream& s, const std::vector<float>& v) { return WriteElements(s, v, 32); }
bool writeVector(BitStream& s, const std::vector<uint32_t>& v) { return WriteElements(s, v, 32); }
bool readVector(BitStream& s, std::vector<int16_t>& v) { return ReadElements(s, v, 16); }
bool readVector(BitStream& s, std::vector<float>& v) { return ReadElements(s, v, 32); }
bool readVector(BitStream& s, std::vector<uint32_t>& v) { return ReadElements(s, v, 32); }

}  // namespace net
