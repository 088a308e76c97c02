// The game's session description for the lobby service: the kit's own fields, then the hosting
// player's name, the session value, the level's name as a joining client loads it, and the game
// type, each with a dirty flag. A clean field is written as "NULL" or 2147483647.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/matchmaking/MatchMakingInfo.h"

class CMatchMakingInfo : public mm::MatchMakingInfo {
public:
    static constexpr uint32_t kServerNameDirty = 0x100;
    static constexpr uint32_t kLevelNameDirty = 0x200;
    static constexpr uint32_t kGameTypeDirty = 0x400;
    static constexpr uint32_t kSessionValueDirty = 0x2000;
    static constexpr uint32_t kOwnDirtyBits = kServerNameDirty | kLevelNameDirty | kGameTypeDirty | kSessionValueDirty;
    static constexpr size_t kNameChars = 32;
    static constexpr uint32_t kCleanNumber = 2147483647;
    static constexpr char kCleanText[] = "NULL";

    CMatchMakingInfo();
    CMatchMakingInfo(const CMatchMakingInfo&) = default;
    CMatchMakingInfo& operator=(const CMatchMakingInfo&) = default;
    ~CMatchMakingInfo() override = default;

    void serialize(mm::TypedBuffer& out) override;
    // The kit's fields, then the four; false when any read fails (a name without its terminator
    // within 33 bytes among them). Dirty flags are not changed.
    bool deserialize(mm::TypedBuffer& in) override;
    void setAllDirty() override;

    // A text over 32 characters is logged on the kit's error channel and cut to 32.
    void setServerName(const std::string& text);
    void setLevelName(const std::string& text);
    void SetFromHost(uint32_t number, std::shared_ptr<const mm::Address> host, uint8_t b0, uint8_t b1, uint8_t b2,
                     uint8_t b3, const std::string& serverName, uint32_t sessionValue, const std::string& levelName,
                     uint32_t gameType);

    const char* getServerName() const { return m_ServerName; }
    const char* getLevelName() const { return m_LevelName; }
    uint32_t getGameType() const { return m_GameType; }
    uint32_t getSessionValue() const { return m_SessionValue; }

private:
    char m_ServerName[kNameChars + 1] = {};
    char m_LevelName[kNameChars + 1] = {};
    uint32_t m_GameType = 0;
    uint32_t m_SessionValue = 0;
};
