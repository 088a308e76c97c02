// Builds a file's data block in memory, value after value, in the byte order FileReader reads:
// little-endian, no alignment. Writing cannot fail; the block grows as needed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FileWriter {
public:
    // Appends count bytes at the end.
    void WriteBytes(const void* data, size_t count);
    // The text and one zero byte, as FileReader::ReadString takes it back.
    void WriteString(std::string_view text);
    void WriteU32(uint32_t value);
    void WriteU32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
    void WriteU32(float value);
    void WriteU8(uint8_t value) { m_Bytes.push_back(value); }

    size_t Size() const { return m_Bytes.size(); }
    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }
    std::vector<uint8_t> TakeBytes() { return std::move(m_Bytes); }

private:
    std::vector<uint8_t> m_Bytes;
};
