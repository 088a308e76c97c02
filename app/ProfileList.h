// The list of loaded player profiles and the operations on their files in the user's
// "Profiles" folder: find, create, load, save, select and delete. Entry 0 is the current
// player: the tuning values take their difficulty from it, the save games are filed under its
// name, and the controller bindings and HUD opacity follow it. Profiles are appended, never
// inserted; the list is emptied as a whole and owns its profiles.
//
// The settings object holds one list and offers these operations as its own; what a selected
// profile changes elsewhere (the first controller's bindings, the HUD, the settings file) goes
// through the ProfileListHost it installs.
//
// A profile's file is named exactly as the profile, without extension. The name is typed by
// the player, so it is checked before it reaches the file system (PlayerProfile::
// CheckProfileName), and each file is replaced whole or not at all.
#pragma once

#include <string>
#include <vector>

class Abstract;
class PlayerProfile;

class ProfileListHost {
public:
    virtual ~ProfileListHost() = default;
    // Clears the first game controller's bindings and rebuilds them from the profile, when
    // that controller exists.
    virtual void ApplyBindings(const PlayerProfile& profile);
    // How the default host reaches the controllers: the controller code installs it when it is
    // part of the program, so the profile list itself needs none of it.
    using BindingsApplier = void (*)(const PlayerProfile& profile);
    static void SetBindingsApplier(BindingsApplier apply);
    // The HUD's opacity factors for all sprites and for the crosshair.
    virtual void ApplyHUDOpacity(float /*alpha*/, float /*crosshairAlpha*/) {}
    // The settings key "LastUsedPlayerProfile".
    virtual void SetLastUsedProfile(const std::string& /*name*/) {}
    // Writes the settings file without writing the profiles.
    virtual void SaveSettingsWithoutProfiles() {}
};

class ProfileList {
public:
    static constexpr const char* kDefaultProfileName = "DEFAULT";

    enum eCreateResult {
        CREATE_OK = 0,
        CREATE_NAME_TAKEN = 2,
        // The name cannot be a profile file: empty, too long, or holding a separator, a '.',
        // a control character or a character file names refuse.
        CREATE_NAME_REFUSED = 3,
    };

    ProfileList() = default;
    ~ProfileList();  // deletes every profile
    ProfileList(const ProfileList&) = delete;
    ProfileList& operator=(const ProfileList&) = delete;

    // Not owned; none puts back the default host, which only rebuilds the first controller's
    // bindings.
    void SetHost(ProfileListHost* host) { m_Host = host ? host : &DefaultHost(); }
    // Whether a host other than the default one is installed.
    bool HasHost() const { return m_Host != &DefaultHost(); }
    // The "Profiles" folder, a data name (the application's folder node).
    void SetProfilesFolder(const std::string& folder) { m_ProfilesFolder = folder; }
    const std::string& GetProfilesFolder() const { return m_ProfilesFolder; }

    // The profile at the index; none when the list has no such entry.
    PlayerProfile* GetProfile(int index) const;
    int GetProfileCount() const { return static_cast<int>(m_Profiles.size()); }
    void ClearProfiles();

    // Replaces the names with those of the folder's files without extension (folders skipped),
    // in the order the folder lists them. With none, "DEFAULT" is created first (unchecked) and
    // is the one name given.
    void EnumerateProfiles(std::vector<std::string>& names);
    // The names of the folder's profile files alone, none made when there are none.
    void ListProfileNames(std::vector<std::string>& names) const;
    // With the check, a name of a profile file (exact, case-sensitive) or held by a live object
    // is taken. Otherwise a new profile of that name is saved and added.
    int CreateProfile(const std::string& name, bool checkName);
    // Reads the profile's file and adds the profile of that name it holds. False when there is
    // no such file, it holds no such profile (its object or its stored "Name" differs), or the
    // list holds that profile already. Nothing else the file built stays alive.
    bool LoadProfile(const std::string& name);
    // Appends the profile (taking ownership), applies its bindings and HUD opacity, records it
    // as the last used profile and saves the settings. Null is ignored.
    void AddProfile(PlayerProfile* profile);
    // Writes the profile's file, then applies its bindings again. False when the file could not
    // be written (the old file, if any, is then left whole).
    bool SaveProfile(PlayerProfile* profile);
    // SaveProfile for every profile in list order; false when any was not written.
    bool SaveAllProfiles();
    // Deleting the current profile empties the list first and forgets the last used profile.
    // Then the file and every save game of the profile go. False when the file could not be
    // deleted.
    bool DeleteProfile(const std::string& name);

    // The Linux path of a profile's file; false for a name PlayerProfile::CheckProfileName
    // refuses.
    bool GetProfilePath(const std::string& name, std::string& out) const;

private:
    std::string ProfilesFolderPath() const;
    bool Holds(const PlayerProfile* profile) const;
    // Deletes every object a profile's file built except the kept profile and what it owns.
    static void DeleteStrays(const std::vector<Abstract*>& built, const PlayerProfile* kept);

    std::vector<PlayerProfile*> m_Profiles;  // owned
    std::string m_ProfilesFolder;
    static ProfileListHost& DefaultHost();

    ProfileListHost* m_Host = &DefaultHost();
};
