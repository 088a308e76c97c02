/*
 * Fills, writes and reads the game's part of a session record. The setters store a value and raise
 * its dirty bit; serialize sends the real value only for raised bits and then lowers them;
 * deserialize reads the same sequence back. In both directions the kit's base part comes first.
 */
#include "Multiplayer/CMatchMakingInfo.h"

#include <cstring>

#include "platform/matchmaking/MatchAddress.h"

namespace {

// A text of 40 characters is logged, its first 32 are copied and field[32] gets the terminator;
// one of exactly 32 passes without a log.
void Store(char (&field)[CMatchMakingInfo::kNameChars + 1], const std::string& text, const char* tooBig) {
    if (text.size() > CMatchMakingInfo::kNameChars) mm::LogError(tooBig);
    const size_t n = std::min(text.size(), CMatchMakingInfo::kNameChars);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

}  // namespace

CMatchMakingInfo::CMatchMakingInfo() { setAllDirty(); }

void CMatchMakingInfo::setAllDirty() {
    mm::MatchMakingInfo::setAllDirty();
    m_Dirty |= kOwnDirtyBits;
}

void CMatchMakingInfo::setServerName(const std::string& text) {
    Store(m_ServerName, text, "CMatchMakingInfo::setSessionName, sessionName too big.");
    m_Dirty |= kServerNameDirty;
}

void CMatchMakingInfo::setLevelName(const std::string& text) {
    Store(m_LevelName, text, "CMatchMakingInfo::setSessionName, levelName too big.");
    m_Dirty |= kLevelNameDirty;
}

void CMatchMakingInfo::SetFromHost(uint32_t number, std::shared_ptr<const mm::Address> host, uint8_t b0, uint8_t b1,
                                   uint8_t b2, uint8_t b3, const std::string& serverName, uint32_t sessionValue,
                                   const std::string& levelName, uint32_t gameType) {
    const uint8_t bytes[4] = {b0, b1, b2, b3};
    setKitPart(number, std::move(host), bytes);
    setServerName(serverName);
    m_SessionValue = sessionValue;
    m_Dirty |= kSessionValueDirty;
    setLevelName(levelName);
    m_GameType = gameType;
    m_Dirty |= kGameTypeDirty;
}

// The order here is the one deserialize relies on. Writing clears the flags, so a second call with
// no change in between sends placeholders for these four fields; setAllDirty before it makes the
// real values go out again.
void CMatchMakingInfo::serialize(mm::TypedBuffer& out) {
    mm::MatchMakingInfo::serialize(out);
    const auto text = [&](uint32_t bit, const char* value) {
        out.writeString(m_Dirty & bit ? value : kCleanText);
        m_Dirty &= ~bit;
    };
    const auto number = [&](uint32_t bit, uint32_t value) {
        out.writeU32(m_Dirty & bit ? value : kCleanNumber);
        m_Dirty &= ~bit;
    };
    text(kServerNameDirty, m_ServerName);
    number(kSessionValueDirty, m_SessionValue);
    text(kLevelNameDirty, m_LevelName);
    number(kGameTypeDirty, m_GameType);
}

bool CMatchMakingInfo::deserialize(mm::TypedBuffer& in) {
    bool ok = mm::MatchMakingInfo::deserialize(in);
    ok = ok && in.readString(m_ServerName, kNameChars);
    uint32_t value = 0;
    const bool session = ok && in.readU32(value);
    // Becomes 0 when this read or an earlier one failed; the level name and game type are then not
    // read and keep their old values.
    m_SessionValue = session ? value : 0;
    ok = session && in.readString(m_LevelName, kNameChars);
    ok = ok && in.readU32(m_GameType);
    return ok;
}
