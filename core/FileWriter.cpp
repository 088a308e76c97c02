/*
 * Appends each value to one growing byte block; the number and text writers all end in it.
 */
#include "core/FileWriter.h"

#include <cstring>

#include "core/ByteOrder.h"

void FileWriter::WriteBytes(const void* data, size_t count) {
    // Leaves before touching the pointer, which may be null for an empty text.
    if (count == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
}

void FileWriter::WriteString(std::string_view text) {
    WriteBytes(text.data(), text.size());
    m_Bytes.push_back(0);
}

void FileWriter::WriteU32(uint32_t value) {
    uint8_t bytes[4];
    PutLE32(bytes, value);
    WriteBytes(bytes, sizeof bytes);
}

void FileWriter::WriteU32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteU32(bits);
}
