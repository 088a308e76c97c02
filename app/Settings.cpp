#include "app/Settings.h"

#include "game/PlayerProfile.h"
#include "packages/tuning/TuningDataManager.h"

namespace {

Settings* s_Settings = nullptr;

// The tuning values follow the current player's difficulty from the first lookup on.
struct DifficultyProviderInstaller {
    DifficultyProviderInstaller() {
        TuningDataManager::SetDifficultyProvider(&GetCurrentPlayerDifficulty);
    }
};
const DifficultyProviderInstaller s_DifficultyProviderInstaller;

}  // namespace

Settings* Settings::Instance() {
    if (!s_Settings) s_Settings = new Settings();
    return s_Settings;
}

void Settings::DestroyInstance() {
    Settings* settings = s_Settings;
    s_Settings = nullptr;
    delete settings;
}

Settings::Settings() : Abstract(false) {
    SetName(kObjectName);
}

Settings::~Settings() {
    ClearProfiles();
    if (s_Settings == this) s_Settings = nullptr;
}

PlayerProfile* Settings::GetProfile(int index) const {
    if (index < 0 || index >= GetProfileCount()) return nullptr;
    return m_Profiles[index];
}

void Settings::AddProfile(PlayerProfile* profile) {
    if (profile) m_Profiles.push_back(profile);
}

void Settings::ClearProfiles() {
    std::vector<PlayerProfile*> profiles;
    profiles.swap(m_Profiles);
    for (PlayerProfile* profile : profiles) delete profile;
}

int GetCurrentPlayerDifficulty() {
    const PlayerProfile* profile = Settings::Instance()->GetProfile(0);
    return profile ? profile->GetDifficulty() : PlayerProfile::DIFFICULTY_NORMAL;
}
