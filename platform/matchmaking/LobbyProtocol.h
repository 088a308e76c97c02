// The lobby protocol: every message is the mark byte 0xA7, a kind byte and a 32-bit request id
// (little-endian, as every number here), then the kind's body. Requests are resent until their
// answer comes; the service answers a repeated request with the answer it gave.
//
//   auth      1  number u32                         -> auth reply 101: ticket u32, seen ip u32, seen port u16
//   connect   2  ticket u32                         -> connected 102
//   create    3  length u16, description            -> created 103: ok u8, id 8, key 16
//   renew     4  id 8                               (no answer; the session's lease starts again)
//   find      5  wanted u32, page u32               -> found 105: ok u8, part u8, parts u8, count u8,
//                                                      count x (length u16, description)
//   delete    6  id 8                               -> deleted 106: ok u8
//   join      7  id 8                               -> join reply 107: ok u8, host ip u32, host port u16;
//                                                      and to the host, introduce 108: id 8, ip u32, port u16
//   leave     8                                     (no answer; the address's sessions end)
//   refused 110: a request of an address that has not connected, or one the service cannot take.
//   punch   120: id 8, proof u64, answer u8 — between the two peers of an introduction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/matchmaking/MatchConfig.h"
#include "platform/matchmaking/MatchMakingInfo.h"

namespace mm {

enum class Kind : uint8_t {
    Auth = 1,
    Connect = 2,
    Create = 3,
    Renew = 4,
    Find = 5,
    Delete = 6,
    Join = 7,
    Leave = 8,
    AuthReply = 101,
    Connected = 102,
    Created = 103,
    Found = 105,
    Deleted = 106,
    JoinReply = 107,
    Introduce = 108,
    Refused = 110,
    Punch = 120,
};

class Writer {
public:
    Writer(Kind kind, uint32_t request) {
        u8(kLobbyMark);
        u8(uint8_t(kind));
        u32(request);
    }
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void u64(uint64_t v) {
        u32(uint32_t(v));
        u32(uint32_t(v >> 32));
    }
    void raw(const uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
    std::vector<uint8_t> bytes;
};

// Every read checks the bytes left; a failed read gives 0 and fails the reader.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool ok() const { return m_Ok; }
    size_t left() const { return m_Size - m_At; }
    const uint8_t* here() const { return m_Data + m_At; }
    uint8_t u8() { return uint8_t(take(1)); }
    uint16_t u16() { return uint16_t(take(2)); }
    uint32_t u32() { return uint32_t(take(4)); }
    uint64_t u64() {
        const uint64_t low = u32();
        return low | uint64_t(u32()) << 32;
    }
    bool raw(uint8_t* out, size_t n) {
        if (!m_Ok || left() < n) return m_Ok = false;
        std::memcpy(out, m_Data + m_At, n);
        m_At += n;
        return true;
    }
    void skip(size_t n) {
        if (!m_Ok || left() < n) m_Ok = false;
        else m_At += n;
    }

private:
    uint64_t take(size_t n) {
        if (!m_Ok || left() < n) {
            m_Ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t(m_Data[m_At + i]) << (8 * i);
        m_At += n;
        return v;
    }
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
    bool m_Ok = true;
};

// The header; false when the bytes are not a lobby message.
bool ReadHeader(Reader& in, Kind& kind, uint32_t& request);
// What a punch proves: that its sender holds the session's key (a keyed hash, not a cipher).
uint64_t PunchProof(const SessionId& id, const SessionKey& key);

}  // namespace mm
