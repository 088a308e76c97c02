// The 32-bit name hash that keys bones, model frames and other named parts, and fingerprints
// raw blocks of data: value = value * 31 + byte, bytes unsigned, wrapping, no case folding.
#pragma once

#include <cstdint>
#include <string>

class Hash {
public:
    Hash() = default;
    explicit Hash(const char* text);         // null hashes as the empty text (0)
    explicit Hash(const std::string& text);  // every byte of the string, zeros included
    virtual ~Hash() = default;
    // A value kept in a record, taken as it stands.
    static Hash FromValue(uint32_t value) {
        Hash hash;
        hash.m_Value = value;
        return hash;
    }

    // One step of the rule; returns the new value.
    uint32_t Add(unsigned char byte) {
        m_Value = m_Value * 31u + byte;
        return m_Value;
    }
    uint32_t GetValue() const { return m_Value; }

    bool operator==(const Hash& other) const { return m_Value == other.m_Value; }
    bool operator<(const Hash& other) const { return m_Value < other.m_Value; }

private:
    uint32_t m_Value = 0;
};
