/*
 * Sets, writes and reads the kit's part of a session description. ReadKitFields takes the fields
 * in the order serialize wrote them and commits them only after the last one has passed, so the
 * order must change in both together.
 */
#include "platform/matchmaking/MatchMakingInfo.h"

namespace mm {

void MatchMakingInfo::setKitPart(uint32_t number, std::shared_ptr<const Address> host, const uint8_t bytes[4]) {
    m_Number = number;
    m_Host = std::move(host);
    for (int i = 0; i < 4; ++i) m_ByteFields[size_t(i)] = bytes[i];
    m_Dirty |= kKitDirtyBits;
}

void MatchMakingInfo::serialize(TypedBuffer& out) {
    out.writeU32(m_Number);
    out.writeBlob(m_SessionId.data(), m_SessionId.size());
    out.writeBlob(m_SessionKey.data(), m_SessionKey.size());
    // With no host set, a default Address is written, and reading it back gives a non-null host
    // pointer.
    const Address host = m_Host ? *m_Host : Address();
    out.writeU32(host.ip);
    out.writeU32(host.port);
    for (int i = 0; i < 4; ++i) out.writeU32(m_ByteFields[size_t(i)]);
    m_Dirty &= ~kKitDirtyBits;
}

bool MatchMakingInfo::deserialize(TypedBuffer& in) { return ReadKitFields(in, *this); }

bool ReadKitFields(TypedBuffer& in, MatchMakingInfo& out) {
    uint32_t number = 0, ip = 0, port = 0;
    SessionId id{};
    SessionKey key{};
    uint8_t bytes[4] = {};
    bool ok = in.readU32(number) && in.readBlob(id.data(), id.size()) && in.readBlob(key.data(), key.size()) &&
              in.readU32(ip) && in.readU32(port) && port <= 0xFFFF;
    // A value such as 256 is refused here, since the cast would turn it into 0.
    for (int i = 0; ok && i < 4; ++i) {
        uint32_t value = 0;
        ok = in.readU32(value) && value <= 0xFF;
        bytes[i] = uint8_t(value);
    }
    if (!ok) return false;
    // Saved because setKitPart raises the four byte-field bits.
    const uint32_t dirty = out.getDirty();
    out.setKitPart(number, std::make_shared<const Address>(ip, uint16_t(port)), bytes);
    out.setSession(id, key);
    out.setDirtyWord(dirty);  // reading changes no dirty flag
    return true;
}

}  // namespace mm
