// The kit's session description: a leading number, the session id and key, a counted reference
// to the host's address, four one-byte fields and a dirty word (bits 0x08, 0x10, 0x20 and 0x40
// for the byte fields). It writes and reads its own fields first; a subclass adds its own after
// them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/matchmaking/MatchAddress.h"
#include "platform/matchmaking/MatchConfig.h"
#include "platform/matchmaking/TypedBuffer.h"

namespace mm {

using SessionId = std::array<uint8_t, kSessionIdSize>;
using SessionKey = std::array<uint8_t, kSessionKeySize>;

class MatchMakingInfo {
public:
    static constexpr uint32_t kByteFieldBits[4] = {0x08, 0x10, 0x20, 0x40};
    static constexpr uint32_t kKitDirtyBits = 0x08 | 0x10 | 0x20 | 0x40;

    MatchMakingInfo() = default;
    virtual ~MatchMakingInfo() = default;
    MatchMakingInfo(const MatchMakingInfo&) = default;
    MatchMakingInfo& operator=(const MatchMakingInfo&) = default;

    // The kit's fields, then the subclass's.
    virtual void serialize(TypedBuffer& out);
    // True when every field read; a failed read leaves the buffer failed.
    virtual bool deserialize(TypedBuffer& in);
    virtual void setAllDirty() { m_Dirty |= kKitDirtyBits; }

    void setKitPart(uint32_t number, std::shared_ptr<const Address> host, const uint8_t bytes[4]);
    uint32_t getNumber() const { return m_Number; }
    const std::shared_ptr<const Address>& getHostAddress() const { return m_Host; }
    void setHostAddress(const Address& address) { m_Host = std::make_shared<const Address>(address); }
    uint8_t getByteField(int i) const { return m_ByteFields[size_t(i) & 3]; }
    const SessionId& getSessionId() const { return m_SessionId; }
    const SessionKey& getSessionKey() const { return m_SessionKey; }
    void setSession(const SessionId& id, const SessionKey& key) {
        m_SessionId = id;
        m_SessionKey = key;
    }
    uint32_t getDirty() const { return m_Dirty; }
    void setDirtyWord(uint32_t word) { m_Dirty = word; }

protected:
    uint32_t m_Dirty = kKitDirtyBits;

private:
    uint32_t m_Number = 0;
    SessionId m_SessionId{};
    SessionKey m_SessionKey{};
    std::shared_ptr<const Address> m_Host;
    std::array<uint8_t, 4> m_ByteFields{};
};

// The kit's fields alone, from the buffer's read position (what the lobby service reads of a
// description; the rest it keeps as it came).
bool ReadKitFields(TypedBuffer& in, MatchMakingInfo& out);

}  // namespace mm
