// Reads a file's data block in memory value by value, with a cursor. Values are little-endian
// with no alignment. A read that needs more bytes than remain reads nothing and leaves its
// destination and the cursor as they were.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FileReader {
public:
    FileReader() = default;  // no data: HasMore is false at once
    // Reads size bytes at data; owner keeps the block alive while the reader lives (the file
    // system passes its file reference here).
    FileReader(std::shared_ptr<const void> owner, const uint8_t* data, uint32_t size);
    // A reader over its own copy of the bytes.
    static FileReader FromBytes(std::vector<uint8_t> bytes);

    bool HasMore() const { return m_Position < m_Size; }
    bool AtEnd() const { return m_Position == m_Size; }
    uint32_t Tell() const { return m_Position; }
    uint32_t Size() const { return m_Size; }
    const uint8_t* Data() const { return m_Start; }
    // Offsets past the end stop at the end.
    void Seek(uint32_t offset);
    // Moves the cursor, stopping at the start and at the end.
    void Skip(int32_t count);

    // Bytes up to a zero byte (taken, not kept) or the end of the data.
    FileReader& ReadString(std::string& out);
    // The one 4-byte read, for unsigned and signed integers and floats alike.
    FileReader& ReadU32(uint32_t& out);
    FileReader& ReadU32(int32_t& out);
    FileReader& ReadU32(float& out);
    FileReader& ReadU8(uint8_t& out);
    // Copies up to count bytes and advances; returns the number copied.
    uint32_t ReadBytes(void* out, uint32_t count);

    // A header record: a tag text and two bytes. False, reading nothing, when no data
    // remains; otherwise whether data remains after the record.
    bool ReadRecord(std::string& tag, uint8_t& first, uint8_t& second);

private:
    uint32_t Remaining() const { return m_Size - m_Position; }

    std::shared_ptr<const void> m_Owner;
    const uint8_t* m_Start = nullptr;
    uint32_t m_Position = 0;
    uint32_t m_Size = 0;
};
