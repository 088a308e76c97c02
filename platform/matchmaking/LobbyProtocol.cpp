/*
 * Reads the header that starts every lobby message and computes the proof that peers exchange when
 * punching.
 */
#include "platform/matchmaking/LobbyProtocol.h"

namespace mm {

bool ReadHeader(Reader& in, Kind& kind, uint32_t& request) {
    if (in.u8() != kLobbyMark) return false;
    // The byte is not checked against the enum, so callers must handle unknown kinds.
    kind = Kind(in.u8());
    request = in.u32();
    return in.ok();
}

uint64_t PunchProof(const SessionId& id, const SessionKey& key) {
    uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](uint8_t b) {
        h ^= b;
        h *= 0x100000001b3ull;
    };
    // Both peers must mix the same bytes in this order, or their proofs differ.
    for (uint8_t b : key) mix(b);
    for (uint8_t b : id) mix(b);
    for (uint8_t b : key) mix(b);
    return h;
}

}  // namespace mm
