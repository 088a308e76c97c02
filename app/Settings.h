// Settings: the one object that holds the user's machine-wide choices, named "GlobalSettings"
// and kept in the text object format in "global.settings". It also owns the list of loaded
// player profiles; entry 0 is the current player.
//
// This first slice holds the profile list, which the tuning-value lookup asks for the current
// player's difficulty. The setting groups and their file come with the rest of the settings.
#pragma once

#include <vector>

#include "core/Abstract.h"

class PlayerProfile;

class Settings : public Abstract {
    PQ_DECLARE_CLASS(Settings)
public:
    static constexpr const char* kObjectName = "GlobalSettings";

    // Made on first use with the built-in defaults; never fails.
    static Settings* Instance();
    // Deletes the settings and with them every loaded profile; the next Instance makes new ones.
    static void DestroyInstance();

    ~Settings() override;

    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}

    // The loaded profile at the index, none when the list has no such entry. Index 0 is the
    // current player; a deleted current profile leaves none until another is added.
    PlayerProfile* GetProfile(int index) const;
    // Appends a profile and takes ownership; the first one added to an empty list becomes the
    // current player. Profiles are only appended, never inserted. Null is ignored.
    void AddProfile(PlayerProfile* profile);
    // Deletes every loaded profile and empties the list.
    void ClearProfiles();
    int GetProfileCount() const { return static_cast<int>(m_Profiles.size()); }

private:
    Settings();

    std::vector<PlayerProfile*> m_Profiles;  // owned
};

// The current player's difficulty (0 easy, 1 normal, 2 hard, 3 very hard), read from profile 0;
// normal when no profile is loaded. The tuning-data manager asks it on every lookup.
int GetCurrentPlayerDifficulty();
