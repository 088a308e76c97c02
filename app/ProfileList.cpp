#include "app/ProfileList.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/Settings.h"
#include "core/Abstract.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "core/TextObjectWriter.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "game/SaveGameManager.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Os.h"

ProfileList::~ProfileList() {
    ClearProfiles();
}

PlayerProfile* ProfileList::GetProfile(int index) const {
    if (index < 0 || index >= GetProfileCount()) return nullptr;
    return m_Profiles[index];
}

void ProfileList::ClearProfiles() {
    std::vector<PlayerProfile*> profiles;
    profiles.swap(m_Profiles);
    for (PlayerProfile* profile : profiles) {
        // A profile destroyed behind the list's back is not deleted twice.
        delete ObjectRegistry::Instance().FindLiveAs<PlayerProfile>(profile);
    }
}

namespace {

// Who holds the object: a score its profile, a level record its score, a death record its
// level record.
const Abstract* OwnerOf(const Abstract* object) {
    if (const auto* score = dynamic_cast<const PlayerScore*>(object)) return score->GetOwner();
    if (const auto* record = dynamic_cast<const LevelRecord*>(object)) return record->GetOwner();
    if (const auto* death = dynamic_cast<const EntityDeathRecord*>(object)) return death->GetOwner();
    return nullptr;
}

}  // namespace

void ProfileList::DeleteStrays(const std::vector<Abstract*>& built, const PlayerProfile* kept) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    std::vector<const Abstract*> held;
    if (kept) held.push_back(kept);
    // Ownership runs three deep (profile, score, level record, death record).
    for (bool grew = true; grew;) {
        grew = false;
        for (Abstract* object : built) {
            const Abstract* live = registry.FindLive(object);
            if (!live || std::find(held.begin(), held.end(), live) != held.end()) continue;
            const Abstract* owner = OwnerOf(live);
            if (owner && std::find(held.begin(), held.end(), owner) != held.end()) {
                held.push_back(live);
                grew = true;
            }
        }
    }
    // Deleting an owner deletes what it holds, so each object is looked up alive first.
    for (Abstract* object : built) {
        Abstract* live = registry.FindLive(object);
        if (live && std::find(held.begin(), held.end(), live) == held.end()) delete live;
    }
}

bool ProfileList::Holds(const PlayerProfile* profile) const {
    return std::find(m_Profiles.begin(), m_Profiles.end(), profile) != m_Profiles.end();
}

std::string ProfileList::ProfilesFolderPath() const {
    std::string folder = plat::ResolvePath(m_ProfilesFolder);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool ProfileList::GetProfilePath(const std::string& name, std::string& out) const {
    if (PlayerProfile::CheckProfileName(name) != PlayerProfile::NAME_OK) return false;
    if (m_ProfilesFolder.empty()) return false;
    // Joined exactly: a profile whose name differs from another only in letter case is a
    // file of its own, never the other's file found by a case-blind match.
    out = ProfilesFolderPath() + "/" + name;
    return true;
}

void ProfileList::EnumerateProfiles(std::vector<std::string>& names) {
    ListProfileNames(names);
    if (names.empty()) {
        CreateProfile(kDefaultProfileName, false);
        names.push_back(kDefaultProfileName);
    }
}

void ProfileList::ListProfileNames(std::vector<std::string>& names) const {
    names.clear();
    if (!m_ProfilesFolder.empty()) {
        std::string pattern = m_ProfilesFolder;
        if (pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
        pattern += '*';
        for (const plat::FoundFile& found : plat::FindFiles(pattern)) {
            if (found.isFolder || found.isSystem) continue;
            if (found.name.find('.') != std::string::npos) continue;  // has an extension
            names.push_back(found.name);
        }
    }
}

int ProfileList::CreateProfile(const std::string& name, bool checkName) {
    if (PlayerProfile::CheckProfileName(name) != PlayerProfile::NAME_OK) return CREATE_NAME_REFUSED;
    if (checkName) {
        // Only the files: a check must not make the default profile behind the player's back.
        std::vector<std::string> names;
        ListProfileNames(names);
        if (std::find(names.begin(), names.end(), name) != names.end()) return CREATE_NAME_TAKEN;
        if (ObjectRegistry::Instance().FindByName(name)) return CREATE_NAME_TAKEN;
    }
    auto* profile = new PlayerProfile();
    profile->SetProfileName(name);
    profile->EnsureScore();
    SaveProfile(profile);
    AddProfile(profile);
    return CREATE_OK;
}

bool ProfileList::LoadProfile(const std::string& name) {
    std::string path;
    if (!GetProfilePath(name, path) || !plat::FileExists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    const size_t before = LoadedObjectList().size();
    const bool read = LoadScriptText(path, text.str());
    const std::vector<Abstract*> built(LoadedObjectList().begin() + before, LoadedObjectList().end());
    ReflectLoadedObjects(true);
    LoadedObjectList().clear();
    auto* profile = dynamic_cast<PlayerProfile*>(ObjectRegistry::Instance().FindByName(name));
    // The file stays as it is (a new profile of its name is refused while it is there).
    if (!read || !profile)
        plat::ReportDamagedFile("Profiles", path,
                                read ? "holds no profile named " + name : "cannot be read",
                                "the profile is not loaded");
    // A profile of that name already in the list kept its name, so the file's was dropped;
    // adding the listed one again would give it two owners.
    if (profile && Holds(profile)) profile = nullptr;
    // The profile is saved under the name it carries; one whose stored name is not its file's
    // would be written over another profile's file (or a new one) at the next save.
    if (profile && profile->GetName() != name) profile = nullptr;
    // Only the profile, its score and the score's records stay. Anything else the file built
    // (another profile, a stray record) would live on unowned, and would answer later loads
    // under its name in place of that profile's own file.
    DeleteStrays(built, profile);
    if (!profile) return false;
    AddProfile(profile);
    return true;
}

namespace {
ProfileListHost::BindingsApplier g_BindingsApplier = nullptr;
const HookDeclaration kBindingsApplierHook("app/ProfileList.h:SetBindingsApplier",
                                           [] { return g_BindingsApplier != nullptr; },
    &CountPointerHook<[]() -> auto& { return g_BindingsApplier; }>);
// The settings' list is the one the program uses.
// Counted where the list hands its host a profile.
const HookUseCounter kProfileListHook("app/ProfileList.h:SetHost", [] {
    Settings* settings = Settings::FindInstance();
    return settings && settings->GetProfileList().HasHost();
});
}  // namespace

void ProfileListHost::SetBindingsApplier(BindingsApplier apply) { g_BindingsApplier = apply; }

void ProfileListHost::ApplyBindings(const PlayerProfile& profile) {
    if (g_BindingsApplier) g_BindingsApplier(profile);
}

ProfileListHost& ProfileList::DefaultHost() {
    static ProfileListHost host;
    return host;
}

void ProfileList::AddProfile(PlayerProfile* profile) {
    if (!profile || Holds(profile)) return;
    m_Profiles.push_back(profile);
    // With a profile again, an operation missing one later says so again.
    ResetNoProfileMessages();
    if (!m_Host) return;
    if (HasHost()) kProfileListHook.Count();
    m_Host->ApplyBindings(*profile);
    m_Host->ApplyHUDOpacity(profile->GetHUDAlphaModifier(), profile->GetHUDCrosshairAlphaModifier());
    m_Host->SetLastUsedProfile(profile->GetName());
    m_Host->SaveSettingsWithoutProfiles();
}

bool ProfileList::SaveProfile(PlayerProfile* profile) {
    if (!ObjectRegistry::Instance().FindLiveAs<PlayerProfile>(profile)) return false;
    bool written = false;
    std::string path;
    // The file is read back by looking the profile up under its name, so a profile that cannot
    // carry its own name (another object holds it) is not written under a wrong one.
    if (GetProfilePath(profile->GetName(), path) && profile->SetName(profile->GetName())) {
        profile->WriteVariables();
        ObjectSet objects;
        objects.Add(profile);
        profile->CollectSaveObjects(objects);
        std::ostringstream text;
        WriteObjectsText(text, objects);
        plat::CreateFolderTree(ProfilesFolderPath());
        written = plat::WriteFileAtomically(path, text.str());
    }
    if (HasHost()) kProfileListHook.Count();
    if (m_Host) m_Host->ApplyBindings(*profile);
    return written;
}

bool ProfileList::SaveAllProfiles() {
    bool all = true;
    const std::vector<PlayerProfile*> profiles = m_Profiles;
    for (PlayerProfile* profile : profiles) all = SaveProfile(profile) && all;
    return all;
}

bool ProfileList::DeleteProfile(const std::string& name) {
    std::string path;
    if (!GetProfilePath(name, path)) return false;
    const PlayerProfile* current = GetProfile(0);
    if (current && current->GetName() == name) {
        ClearProfiles();
        if (m_Host) m_Host->SetLastUsedProfile(std::string());
    }
    if (!plat::DeleteFile(path)) return false;
    return SaveGameManager::Instance()->DeleteAllSaves(name);
}
