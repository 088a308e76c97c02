/*
 * Turns a record into its fixed byte layout and back. Encode and Decode share one table of offsets
 * and the little-endian helpers, so they must change together. Encode fills a zeroed buffer and
 * cuts what does not fit; Decode checks length and type before it touches a field.
 */
#include "Multiplayer/ServerRecord.h"

#include <cstring>

namespace {

void PutU16(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}
// Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void ServerRecordPutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}
void PutU64(uint8_t* at, uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = uint8_t(v >> (8 * i));
}
uint16_t GetU16(const uint8_t* at) { return uint16_t(at[0] | (at[1] << 8)); }
uint32_t ServerRecordGetU32(const uint8_t* at) {
    // Each byte is widened before its shift: promoted to a signed int, a top byte of 0x80 or more
    // would not fit after the shift by 24.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint64_t GetU64(const uint8_t* at) {
    return uint64_t(ServerRecordGetU32(at)) | uint64_t(ServerRecordGetU32(at + 4)) << 32;
}

// Copies at most `max` characters and a NUL into the field.
void PutText(uint8_t* at, size_t field, size_t max, const std::string& text) {
    // Callers keep max below field, so at least one NUL follows the text; with a max above field,
    // field - n could wrap round to a huge count.
    const size_t n = text.size() < max ? text.size() : max;
    std::memcpy(at, text.data(), n);
    std::memset(at + n, 0, field - n);
}
// Reads up to the first NUL or the field's end.
std::string GetText(const uint8_t* at, size_t field) {
    size_t n = 0;
    while (n < field && at[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(at), n);
}

// Byte offsets in the record, each field ending at or before the next: the name's 66 bytes fill 2
// to 67, and the stamp's 8 bytes end at 383, the last of 384.
constexpr size_t kName = 2;
constexpr size_t kAddress = 68;
constexpr size_t kPing = 88;
constexpr size_t kLevelIndex = 92;
constexpr size_t kPlayerCount = 96;
constexpr size_t kMaxPlayers = 100;
constexpr size_t kGameType = 104;
constexpr size_t kLevelName = 108;
constexpr size_t kLevelKey = 236;
constexpr size_t kVersion = 364;
constexpr size_t kOptions = 368;
constexpr size_t kDifficulty = 369;
constexpr size_t kStamp = 376;

}  // namespace

std::array<uint8_t, ServerRecord::kSize> ServerRecord::Encode() const {
    std::array<uint8_t, kSize> out{};
    uint8_t* b = out.data();
    b[0] = kPacketType;
    PutText(b + kName, kNameField, kNameMax, serverName);
    // The address: transport (0 for IP), port, then the IPv4 address in network byte order in
    // the first of four words.
    PutU16(b + kAddress, 0);
    PutU16(b + kAddress + 2, address.port);
    b[kAddress + 4] = uint8_t(address.netNum >> 24);
    b[kAddress + 5] = uint8_t(address.netNum >> 16);
    b[kAddress + 6] = uint8_t(address.netNum >> 8);
    b[kAddress + 7] = uint8_t(address.netNum);
    ServerRecordPutU32(b + kPing, static_cast<uint32_t>(ping));
    ServerRecordPutU32(b + kLevelIndex, levelIndex);
    ServerRecordPutU32(b + kPlayerCount, playerCount);
    ServerRecordPutU32(b + kMaxPlayers, maxPlayers);
    ServerRecordPutU32(b + kGameType, gameType);
    PutText(b + kLevelName, kLevelField, kLevelField - 1, levelDisplayName);
    PutText(b + kLevelKey, kLevelField, kLevelField - 1, levelKey);
    ServerRecordPutU32(b + kVersion, version);
    // Other bits are dropped: flags of 0x07 go out as 0x03.
    b[kOptions] = optionFlags & (kOptionHit | kOptionSecond);
    b[kDifficulty] = difficulty;
    PutU64(b + kStamp, stamp);
    return out;
}

bool ServerRecord::Decode(const uint8_t* bytes, size_t size) {
    // A refused packet leaves the record as it was, and past this test every fixed offset lies
    // inside the buffer.
    if (!bytes || size != kSize || bytes[0] != kPacketType) return false;
    serverName = GetText(bytes + kName, kNameField);
    address = net::Address(uint32_t(bytes[kAddress + 4]) << 24 | uint32_t(bytes[kAddress + 5]) << 16 |
                               uint32_t(bytes[kAddress + 6]) << 8 | uint32_t(bytes[kAddress + 7]),
                           GetU16(bytes + kAddress + 2));
    // The sign survives the unsigned trip: -1 travels as FF FF FF FF.
    ping = static_cast<int32_t>(ServerRecordGetU32(bytes + kPing));
    levelIndex = ServerRecordGetU32(bytes + kLevelIndex);
    playerCount = ServerRecordGetU32(bytes + kPlayerCount);
    maxPlayers = ServerRecordGetU32(bytes + kMaxPlayers);
    gameType = ServerRecordGetU32(bytes + kGameType);
    levelDisplayName = GetText(bytes + kLevelName, kLevelField);
    levelKey = GetText(bytes + kLevelKey, kLevelField);
    version = ServerRecordGetU32(bytes + kVersion);
    optionFlags = bytes[kOptions];
    difficulty = bytes[kDifficulty];
    stamp = GetU64(bytes + kStamp);
    return true;
}
