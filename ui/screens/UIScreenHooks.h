// What the menu screens read and set of the application above them, through hooks the
// application installs: the level chosen to play and how it is played (the game mode, the kind
// of level the lists offer, a new campaign), the saved game's record the next level starts
// from, and the player profiles kept by the settings. (What the framework reads comes through
// ui/UIHost.h.) A hook left empty answers the default written beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GameInfo;
class PlayerProfile;

struct UIScreenHooks {
    // The game info of the level chosen to play (none: none is chosen), and the choice.
    std::function<GameInfo*()> currentGameInfo;
    std::function<void(GameInfo*)> setCurrentGameInfo;
    // The level of that name becomes the chosen one; false (nothing changes) when the level
    // list has none.
    std::function<bool(const std::string& name)> selectLevel;
    // The kind of game info the level lists offer (0 campaign, 1 multiplayer, 2 extra levels).
    std::function<int32_t()> levelListKind;
    std::function<void(int32_t)> setLevelListKind;
    // A new campaign was asked for and its first level has not started yet.
    std::function<bool()> newCampaign;
    std::function<void(bool)> setNewCampaign;
    // The record of the saved game the next level starts from, when the application keeps one:
    // it becomes the start of that level (not a saved state), at the difficulty and totals.
    std::function<void(int32_t levelId, int32_t difficulty, int32_t score, int32_t bugsKilled)> setLevelStartRecord;
    // The running level was restored from a saved game (not started afresh).
    std::function<bool()> levelFromSave;
    // The campaign totals into that record, when the application keeps one.
    std::function<void(int32_t score, int32_t bugsKilled)> setRecordTotals;
    // A full save of the running level under the name: 0 saved, 2 a save of that name exists
    // (nothing is overwritten), another value a failure.
    std::function<int32_t(const std::string& name)> saveGameByName;
    // The saved game of that file name becomes the one the next level starts from, and its level
    // the chosen one: 0 done, 3 no such save, 4 another profile's, another value unreadable.
    std::function<int32_t(const std::string& fileName)> selectSaveGame;
    // The run has the developer option ("-devuser").
    std::function<bool()> devUser;
    // The credits' pictures' folder, a full path ending in a separator.
    std::function<std::string()> creditsFolder;

    // ---- Profiles ---------------------------------------------------------------------------
    // The current profile (the settings' first), or none.
    std::function<PlayerProfile*()> currentProfile;
    // The names of the profile files in the user's folder, in the folder's order; none made.
    std::function<std::vector<std::string>()> listProfileNames;
    // 0 made, written and added; 2 the name is taken (exactly); another value: refused.
    std::function<int32_t(const std::string& name)> createProfile;
    // The profile's file read, and the profile current; false when it cannot be had.
    std::function<bool(const std::string& name)> loadProfile;
    // The file and the profile's saved games; false when any of it stays.
    std::function<bool(const std::string& name)> deleteProfile;
    // Every loaded profile unloaded.
    std::function<void()> clearProfiles;
    // The profile's file written; false when it could not be.
    std::function<bool(PlayerProfile*)> saveProfile;
    // The setting "LastUsedPlayerProfile".
    std::function<std::string()> lastUsedProfile;

    // ---- Settings -----------------------------------------------------------------------------
    // A number of the settings by its name in the settings file ("SoundFXVolume", "AutoReload");
    // a name the settings do not hold answers 0 and takes nothing. Whole numbers come as such.
    std::function<double(const std::string& name)> setting;
    std::function<void(const std::string& name, double value)> setSetting;
    // The settings file written, and every loaded profile's with it when asked.
    std::function<void(bool profiles)> saveSettings;
};

void SetUIScreenHooks(UIScreenHooks hooks);
const UIScreenHooks& GetUIScreenHooks();

// The answers, through the hooks or the defaults: no level, single player, campaign levels, no
// campaign asked for, no profile and no profile files, every profile operation failing.
GameInfo* CurrentGameInfo();
namespace uiscreens {
void SetCurrentGameInfo(GameInfo* info);
bool SelectLevel(const std::string& name);
int32_t LevelListKind();
void SetLevelListKind(int32_t kind);
bool NewCampaign();
void SetNewCampaign(bool value);
void SetLevelStartRecord(int32_t levelId, int32_t difficulty, int32_t score, int32_t bugsKilled);
void SetRecordTotals(int32_t score, int32_t bugsKilled);
bool LevelFromSave();
// Refused (1) and "no such save" (3) without the application.
int32_t SaveGameByName(const std::string& name);
int32_t SelectSaveGame(const std::string& fileName);
bool DevUser();
// The interface folder's "credits" folder without the application.
std::string CreditsFolder();
PlayerProfile* CurrentProfile();
std::vector<std::string> ListProfileNames();
int32_t CreateProfile(const std::string& name);
bool LoadProfile(const std::string& name);
bool DeleteProfile(const std::string& name);
void ClearProfiles();
bool SaveProfile(PlayerProfile* profile);
std::string LastUsedProfile();
double Setting(const std::string& name);
// The setting as a whole number (a stored fraction cut toward zero).
int32_t SettingInt(const std::string& name);
void SetSetting(const std::string& name, double value);
void SaveSettings(bool profiles);
}  // namespace uiscreens
