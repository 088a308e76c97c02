// The 384-byte description of a running game: the answer a server sends to a ping query
// (info packet 12, whose type is the record's first byte) and an entry of the server list.
// Integers are little-endian; texts are NUL-terminated in fixed fields and are cut to them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/Address.h"

struct ServerRecord {
    static constexpr size_t kSize = 384;
    static constexpr uint8_t kPacketType = 12;
    static constexpr uint32_t kProtocolVersion = 5;
    static constexpr size_t kNameField = 66;      // at most 63 characters are sent
    static constexpr size_t kNameMax = 63;
    static constexpr size_t kLevelField = 128;    // at most 127 characters
    static constexpr uint8_t kOptionHit = 0x01;
    static constexpr uint8_t kOptionSecond = 0x02;

    std::string serverName;
    net::Address address{0, 0};  // transport IP, address 0, port 0
    int32_t ping = 0;
    uint32_t levelIndex = 0;
    uint32_t playerCount = 0;
    uint32_t maxPlayers = 0;
    uint32_t gameType = 0;
    std::string levelDisplayName;
    std::string levelKey;
    uint32_t version = kProtocolVersion;
    uint8_t optionFlags = 0;
    uint8_t difficulty = 0;
    uint64_t stamp = 0;

    // The wire bytes (texts cut to their fields, NUL forced; reserved bytes zero).
    std::array<uint8_t, kSize> Encode() const;
    // Reads exactly kSize bytes (the type byte first); false for any other length or type.
    bool Decode(const uint8_t* bytes, size_t size);
};
