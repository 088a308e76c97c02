/*
 * The menu screens call the plain functions here; each forwards to the matching callback in one
 * table shared by the whole process, or gives a fixed default while that callback is empty. The
 * application fills the table through SetUIScreenHooks, and the registry declaration names the
 * members of the same table. No answer is cached: the table is read again at every call, so a
 * newly installed hook counts from the next call on. The table has no lock, so installing hooks
 * must not overlap with calls from another thread.
 */
#include "ui/screens/UIScreenHooks.h"

#include "core/HookRegistry.h"
#include "render/screen/ScreenSprite.h"

namespace {

// The table is built at the first call, not at a fixed point of program start, so the static
// declaration below and the static initializers of other files can reach it in whatever order they
// run.
UIScreenHooks& Slot() {
    static UIScreenHooks hooks;
    return hooks;
}

// Pairs each hook's name with its member in the table. It is given the function Slot, not a table,
// so it does not depend on the table existing yet. A hook added to UIScreenHooks needs a row here
// as well, or it has no name in this declaration.
const HookTableDeclaration<UIScreenHooks> kScreenHooks("ui/screens/UIScreenHooks.h:SetUIScreenHooks", &Slot,
                                                      {
                                                          {"currentGameInfo", &UIScreenHooks::currentGameInfo},
                                                          {"setCurrentGameInfo", &UIScreenHooks::setCurrentGameInfo},
                                                          {"selectLevel", &UIScreenHooks::selectLevel},
                                                          {"levelListKind", &UIScreenHooks::levelListKind},
                                                          {"setLevelListKind", &UIScreenHooks::setLevelListKind},
                                                          {"newCampaign", &UIScreenHooks::newCampaign},
                                                          {"setNewCampaign", &UIScreenHooks::setNewCampaign},
                                                          {"setLevelStartRecord", &UIScreenHooks::setLevelStartRecord},
                                                          {"setRecordTotals", &UIScreenHooks::setRecordTotals},
                                                          {"levelFromSave", &UIScreenHooks::levelFromSave},
                                                          {"saveGameByName", &UIScreenHooks::saveGameByName},
                                                          {"selectSaveGame", &UIScreenHooks::selectSaveGame},
                                                          {"devUser", &UIScreenHooks::devUser},
                                                          {"creditsFolder", &UIScreenHooks::creditsFolder},
                                                          {"currentProfile", &UIScreenHooks::currentProfile},
                                                          {"listProfileNames", &UIScreenHooks::listProfileNames},
                                                          {"createProfile", &UIScreenHooks::createProfile},
                                                          {"loadProfile", &UIScreenHooks::loadProfile},
                                                          {"deleteProfile", &UIScreenHooks::deleteProfile},
                                                          {"clearProfiles", &UIScreenHooks::clearProfiles},
                                                          {"saveProfile", &UIScreenHooks::saveProfile},
                                                          {"lastUsedProfile", &UIScreenHooks::lastUsedProfile},
                                                          {"setting", &UIScreenHooks::setting},
                                                          {"setSetting", &UIScreenHooks::setSetting},
                                                          {"saveSettings", &UIScreenHooks::saveSettings},
                                                      });

// Refused: the profile operations' answer without the settings.
constexpr int32_t kCreateRefused = 3;
// Must stay different from 0 (saved) and 2 (the name exists), or a screen would report a save that
// was not made or a clash that is not there.
constexpr int32_t kSaveRefused = 1;
constexpr int32_t kNoSuchSave = 3;

}  // namespace

// Replaces the whole table: a member left empty in the argument becomes empty here too, even if it
// was set before. To change one hook, copy GetUIScreenHooks(), alter the copy and install that.
// Don't call it from inside a hook, since the assignment replaces the function that is still
// running.
void SetUIScreenHooks(UIScreenHooks hooks) {
    Slot() = std::move(hooks);
}

// Refers to the live table, not a snapshot, so a reference kept by the caller shows later
// installs.
const UIScreenHooks& GetUIScreenHooks() {
    return Slot();
}

// The test comes first because calling an empty std::function throws; the functions below guard
// their hooks for the same reason.
GameInfo* CurrentGameInfo() {
    return Slot().currentGameInfo ? Slot().currentGameInfo() : nullptr;
}

namespace uiscreens {

void SetCurrentGameInfo(GameInfo* info) {
    if (Slot().setCurrentGameInfo) Slot().setCurrentGameInfo(info);
}
// With no hook the && stops early and the answer is false, the same as for an unknown level name,
// so a caller cannot tell the two apart.
bool SelectLevel(const std::string& name) {
    return Slot().selectLevel && Slot().selectLevel(name);
}
int32_t LevelListKind() { return Slot().levelListKind ? Slot().levelListKind() : 0; }
void SetLevelListKind(int32_t kind) {
    if (Slot().setLevelListKind) Slot().setLevelListKind(kind);
}
bool NewCampaign() { return Slot().newCampaign && Slot().newCampaign(); }
void SetNewCampaign(bool value) {
    if (Slot().setNewCampaign) Slot().setNewCampaign(value);
}
// Without the hook the record is dropped silently; the caller gets no sign of it.
void SetLevelStartRecord(int32_t levelId, int32_t difficulty, int32_t score, int32_t bugsKilled) {
    if (Slot().setLevelStartRecord) Slot().setLevelStartRecord(levelId, difficulty, score, bugsKilled);
}
void SetRecordTotals(int32_t score, int32_t bugsKilled) {
    if (Slot().setRecordTotals) Slot().setRecordTotals(score, bugsKilled);
}
bool LevelFromSave() {
    return Slot().levelFromSave && Slot().levelFromSave();
}
int32_t SaveGameByName(const std::string& name) {
    return Slot().saveGameByName ? Slot().saveGameByName(name) : kSaveRefused;
}
int32_t SelectSaveGame(const std::string& fileName) {
    return Slot().selectSaveGame ? Slot().selectSaveGame(fileName) : kNoSuchSave;
}
bool DevUser() { return Slot().devUser && Slot().devUser(); }
// The default ends in a separator like the hook's answer, so a file name can be appended directly
// to either.
std::string CreditsFolder() {
    return Slot().creditsFolder ? Slot().creditsFolder() : UserInterfaceFolderPath() + "credits\\";
}
PlayerProfile* CurrentProfile() { return Slot().currentProfile ? Slot().currentProfile() : nullptr; }
std::vector<std::string> ListProfileNames() {
    return Slot().listProfileNames ? Slot().listProfileNames() : std::vector<std::string>();
}
// The refusal value 3 is neither 0 (made) nor 2 (name taken), so a missing hook is not mistaken
// for a name clash.
int32_t CreateProfile(const std::string& name) {
    return Slot().createProfile ? Slot().createProfile(name) : kCreateRefused;
}
bool LoadProfile(const std::string& name) { return Slot().loadProfile && Slot().loadProfile(name); }
bool DeleteProfile(const std::string& name) { return Slot().deleteProfile && Slot().deleteProfile(name); }
void ClearProfiles() {
    if (Slot().clearProfiles) Slot().clearProfiles();
}
// The pointer is passed on unchecked, so a null profile reaches the hook as it is.
bool SaveProfile(PlayerProfile* profile) { return Slot().saveProfile && Slot().saveProfile(profile); }
std::string LastUsedProfile() { return Slot().lastUsedProfile ? Slot().lastUsedProfile() : std::string(); }
double Setting(const std::string& name) { return Slot().setting ? Slot().setting(name) : 0.0; }
// Meant for whole-number settings: a stored 0.75 comes back as 0, so fractions must be read
// through Setting. The value has to fit 32 bits, as the cast does not clamp.
int32_t SettingInt(const std::string& name) { return static_cast<int32_t>(Setting(name)); }
void SetSetting(const std::string& name, double value) {
    if (Slot().setSetting) Slot().setSetting(name, value);
}
void SaveSettings(bool profiles) {
    if (Slot().saveSettings) Slot().saveSettings(profiles);
}

}  // namespace uiscreens
