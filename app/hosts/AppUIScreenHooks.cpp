// What the menu screens read and set of the application and of the settings' profiles, and the
// menus' screen objects.

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "app/AppGame.h"
#include "app/Settings.h"
#include "app/hosts/AppHookList.h"
#include "game/GameInfo.h"
#include "game/PlayerProfile.h"
#include "ui/UIManager.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/demo/DemoUIScreens.h"

namespace {

// The settings' numbers by their names in the settings file, for the option screens: each
// read and written through its own accessors (a flag or a whole number takes the number as
// such); the texts are left out.
struct NumberSetting {
    // Plain function pointers, so the lambdas stored here can capture nothing and must find the
    // settings themselves. Values of every type pass through double.
    double (*get)();
    void (*set)(double);
};
// The 0.0 branch is there so that the function also compiles for text settings; the table never
// stores an entry that would reach it.
template <class T>
double SettingToNumber(const T& value) {
    if constexpr (std::is_arithmetic_v<T>) return static_cast<double>(value);
    else return 0.0;
}
// Any nonzero number switches a flag on, so 0.5 gives true. For a whole-number setting the cast
// drops the fraction, so 2.9 becomes 2, and the value must lie within the range of T.
template <class T>
T SettingFromNumber(double value) {
    if constexpr (std::is_same_v<T, bool>) return value != 0.0;
    else if constexpr (std::is_arithmetic_v<T>) return static_cast<T>(value);
    else return T();
}
// The table is built on the first call and kept, so the returned reference and the iterators into
// it stay valid for later lookups.
const std::map<std::string, NumberSetting>& NumberSettings() {
    static const std::map<std::string, NumberSetting> table = [] {
        std::map<std::string, NumberSetting> settings;
// The setting's name serves as the key and completes the accessor names: Shadows would give the
// key "Shadows" with GetShadows and SetShadows. The test is a plain if, not if constexpr, so its
// body is compiled for text types as well; that is why both converters need a branch for them.
// Default is not used.
#define NUMBER_SETTING(T, Name, Default)                                                             \
    if (std::is_arithmetic_v<T>)                                                                     \
        settings[#Name] = {[] { return SettingToNumber(Settings::Instance()->Get##Name()); },       \
                           [](double value) { Settings::Instance()->Set##Name(SettingFromNumber<T>(value)); }};
        // Each key list takes two macros; passing the same one twice treats both sorts of entry
        // alike.
        SETTINGS_GRAPHICS_KEYS(NUMBER_SETTING, NUMBER_SETTING)
        SETTINGS_AUDIO_KEYS(NUMBER_SETTING, NUMBER_SETTING)
        SETTINGS_PERFORMANCE_KEYS(NUMBER_SETTING, NUMBER_SETTING)
        SETTINGS_GAMEPLAY_KEYS(NUMBER_SETTING, NUMBER_SETTING)
        SETTINGS_OTHER_KEYS(NUMBER_SETTING, NUMBER_SETTING)
#undef NUMBER_SETTING
        return settings;
    }();
    return table;
}

// What the menu screens read and set of the application and of the settings' profiles.
UIScreenHooks MakeUIScreenHooks(AppGame& app) {
    // The callbacks that need the application hold it by reference, so it must outlive the hooks.
    // Those for profiles and settings go through the Settings singleton instead.
    UIScreenHooks hooks;
    hooks.currentGameInfo = [&app] { return app.GetCurrentGameInfo(); };
    hooks.setCurrentGameInfo = [&app](GameInfo* info) { app.SetCurrentGameInfo(info); };
    hooks.selectLevel = [&app](const std::string& name) { return app.SelectLevel(name); };
    hooks.levelListKind = [&app] { return app.GetLevelListKind(); };
    hooks.setLevelListKind = [&app](int32_t kind) { app.SetLevelListKind(kind); };
    hooks.newCampaign = [&app] { return app.IsNewCampaign(); };
    hooks.setNewCampaign = [&app](bool value) { app.SetNewCampaign(value); };
    // Fills in the save header for a level about to start and clears its quick-save mark. Without
    // a header the call does nothing.
    hooks.setLevelStartRecord = [&app](int32_t levelId, int32_t difficulty, int32_t score, int32_t bugs) {
        SaveHeaderSummary* header = app.GetSaveHeader();
        if (!header) return;
        header->quickSave = 0;
        header->levelNumber = levelId;
        header->difficulty = difficulty;
        header->campaignScore = score;
        header->campaignBugsKilled = bugs;
    };
    hooks.levelFromSave = [&app] { return app.IsRestoredFromSave(); };
    // Only the two running totals change here; the level, the difficulty and the quick-save mark
    // keep what setLevelStartRecord wrote.
    hooks.setRecordTotals = [&app](int32_t score, int32_t bugs) {
        SaveHeaderSummary* header = app.GetSaveHeader();
        if (!header) return;
        header->campaignScore = score;
        header->campaignBugsKilled = bugs;
    };
    hooks.saveGameByName = [&app](const std::string& name) { return int32_t(app.SaveGameByName(name)); };
    hooks.selectSaveGame = [&app](const std::string& fileName) { return int32_t(app.ChooseSaveGameFromMenu(fileName)); };
    hooks.devUser = [&app] { return app.IsDevUser(); };
    hooks.creditsFolder = [&app] { return app.GetCreditsFolder(); };
    hooks.currentProfile = [] { return Settings::Instance()->GetProfile(0); };
    hooks.listProfileNames = [] {
        std::vector<std::string> names;
        Settings::Instance()->ListProfileNames(names);
        return names;
    };
    hooks.createProfile = [](const std::string& name) { return int32_t(Settings::Instance()->CreateProfile(name, true)); };
    hooks.loadProfile = [](const std::string& name) { return Settings::Instance()->LoadProfile(name); };
    hooks.deleteProfile = [](const std::string& name) { return Settings::Instance()->DeleteProfile(name); };
    hooks.clearProfiles = [] { Settings::Instance()->ClearProfiles(); };
    hooks.saveProfile = [](PlayerProfile* profile) { return Settings::Instance()->SaveProfile(profile); };
    hooks.lastUsedProfile = [] { return Settings::Instance()->GetLastUsedPlayerProfile(); };
    // The name must match exactly, including case. An unknown name and a text setting both give
    // 0.0, which a caller cannot tell from a numeric setting that is zero.
    hooks.setting = [](const std::string& name) {
        const auto found = NumberSettings().find(name);
        return found == NumberSettings().end() ? 0.0 : found->second.get();
    };
    // An unknown name is ignored without any report to the caller.
    hooks.setSetting = [](const std::string& name, double value) {
        if (const auto found = NumberSettings().find(name); found != NumberSettings().end()) found->second.set(value);
    };
    hooks.saveSettings = [&app](bool profiles) { app.SaveSettings(profiles); };
    return hooks;
}

}  // namespace

// Removal replaces the screen hooks with an empty set, which drops their references to the
// application.
std::span<const AppHook> apphooks::UIScreens() {
    static const AppHook hooks[] = {
        // The menus' screen objects offer themselves to the interface's manager.
        {[](AppGame&) { InstallDemoUIScreens(); }, [](AppGame&) { UIManager::SetScreenOffer(nullptr); }},
        {[](AppGame& app) { SetUIScreenHooks(MakeUIScreenHooks(app)); }, [](AppGame&) { SetUIScreenHooks({}); }},
    };
    return hooks;
}
