// A running 64-bit FNV-1a digest of a computation's answers, so that a test can hold a large
// set of answers (every query on a benchmark's data, a whole parsed file) against the digest
// the same answers had when they were known to be right.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

class AnswerDigest {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) m_Value = (m_Value ^ p[i]) * 0x100000001B3ull;
    }
    void Text(std::string_view text) {
        Number(text.size());
        Bytes(text.data(), text.size());
    }
    void Number(uint64_t value) { Bytes(&value, sizeof value); }
    // The float's exact bits: answers must match to the last bit.
    void Float(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Number(bits);
    }
    uint64_t Value() const { return m_Value; }

private:
    uint64_t m_Value = 0xCBF29CE484222325ull;
};
