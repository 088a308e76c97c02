/*
 * Walks a shared block of bytes with a cursor that stays between 0 and the block's size, which is
 * why the count of remaining bytes cannot wrap below zero.
 */
#include "core/FileReader.h"

#include <cstring>

#include "core/ByteOrder.h"

FileReader::FileReader(std::shared_ptr<const void> owner, const uint8_t* data, uint32_t size)
    : m_Owner(std::move(owner)) {
    // An empty block leaves the start pointer null, so Data gives null for an empty file.
    if (data && size != 0) {
        m_Start = data;
        m_Size = size;
    }
}

FileReader FileReader::FromBytes(std::vector<uint8_t> bytes) {
    auto block = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    // Taken before the block is handed over; moving the shared pointer leaves the bytes where they
    // are.
    const uint8_t* data = block->data();
    uint32_t size = static_cast<uint32_t>(block->size());
    return FileReader(std::move(block), data, size);
}

void FileReader::Seek(uint32_t offset) {
    m_Position = offset < m_Size ? offset : m_Size;
}

void FileReader::Skip(int32_t count) {
    // Done in 64 bits so that neither direction wraps: position 10 with count -20 gives -10 and
    // stops at 0.
    int64_t target = static_cast<int64_t>(m_Position) + count;
    if (target < 0) target = 0;
    if (target > m_Size) target = m_Size;
    m_Position = static_cast<uint32_t>(target);
}

FileReader& FileReader::ReadString(std::string& out) {
    out.clear();
    while (m_Position < m_Size) {
        char c = static_cast<char>(m_Start[m_Position++]);
        if (c == '\0') break;
        out.push_back(c);
    }
    return *this;
}

FileReader& FileReader::ReadU32(uint32_t& out) {
    if (Remaining() >= 4) {
        out = GetLE32(m_Start + m_Position);
        m_Position += 4;
    }
    return *this;
}

FileReader& FileReader::ReadU32(int32_t& out) {
    // Starts from the caller's value, so a read that falls short hands the same value back.
    uint32_t value = static_cast<uint32_t>(out);
    ReadU32(value);
    out = static_cast<int32_t>(value);
    return *this;
}

FileReader& FileReader::ReadU32(float& out) {
    uint32_t bits;
    std::memcpy(&bits, &out, 4);
    ReadU32(bits);
    std::memcpy(&out, &bits, 4);
    return *this;
}

FileReader& FileReader::ReadU8(uint8_t& out) {
    if (Remaining() >= 1) out = m_Start[m_Position++];
    return *this;
}

uint32_t FileReader::ReadBytes(void* out, uint32_t count) {
    uint32_t n = count < Remaining() ? count : Remaining();
    if (n) std::memcpy(out, m_Start + m_Position, n);
    m_Position += n;
    return n;
}

bool FileReader::ReadRecord(std::string& tag, uint8_t& first, uint8_t& second) {
    if (!HasMore()) return false;
    ReadString(tag).ReadU8(first).ReadU8(second);
    // False after a last record too, although its fields have been filled.
    return HasMore();
}
