// PlayerProfile: one player's persistent identity. Profiles live outside any game session, so
// the class derives from Abstract rather than GameObject. The settings object owns the loaded
// profiles; the one it gives for index 0 is the current player.
//
// This first slice holds the difficulty, which the tuning-value lookup reads on every call.
// The difficulty is run-time only: it is not a variable and never goes into the profile file.
#pragma once

#include <cstdint>

#include "core/Abstract.h"

class PlayerProfile : public Abstract {
    PQ_DECLARE_CLASS(PlayerProfile)
public:
    enum eDifficulty : int32_t {
        DIFFICULTY_EASY = 0,
        DIFFICULTY_NORMAL = 1,
        DIFFICULTY_HARD = 2,
        DIFFICULTY_VERYHARD = 3,  // understood by the tuning lookup; no screen offers it
    };

    PlayerProfile();
    ~PlayerProfile() override;

    // The profile's stored variables come with the profile file.
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}

    // Set by the difficulty screen before a level and copied from a loaded save; unchecked.
    int32_t GetDifficulty() const { return m_Difficulty; }
    void SetDifficulty(int32_t difficulty) { m_Difficulty = difficulty; }

private:
    int32_t m_Difficulty = DIFFICULTY_NORMAL;
};
