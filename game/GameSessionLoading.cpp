// Loading a level in stages: the session's load operations, which the level loader calls in a
// fixed order with progress reports in between, and the start of play.
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "core/StringUtil.h"
#include "core/TextObjectReader.h"
#include "core/TextObjectWriter.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/GlobalNames.h"
#include "game/LevelStats.h"
#include "game/objects/PackageManager.h"
#include "objectives/ObjectiveManager.h"
#include "packages/FileSystem.h"
#include "packages/ScriptLoader.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/os/Os.h"
#include "resources/ResourceManager.h"
#include "ui/hud/HUDManager.h"
#include "world/WorldObject.h"

namespace {

using gnames::kInstancesExt;
using gnames::kInstancesStaticExt;
using gnames::kResourcesExt;
using gnames::kStatsExt;

// A folder name below another folder's full path, with its separator.
std::string Below(const std::string& folder, const char* name) {
    return folder + name + kPathSeparator;
}

std::string GameSessionLoadingFilePart(const std::string& path) {
    const size_t separator = path.find_last_of('\\');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool ContainsNoCase(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& candidate : names)
        if (EqualsNoCase(candidate, name)) return true;
    return false;
}

}  // namespace

// ---- Folders ------------------------------------------------------------------------------

std::string GameSessionHost::GetLevelFolder(const std::string& level) {
    return Below(Below(DataRootNode().GetFullPath(), gnames::kProductFolder), level.c_str());
}

std::string GameSessionHost::GetGlobalFolder() {
    return Below(Below(DataRootNode().GetFullPath(), gnames::kProductFolder),
                 gnames::kGlobalsFolder);
}

std::string GameSession::GetLevelScriptFolder() const {
    return LevelScriptFolderOf(m_LevelName);
}

std::string GameSession::LevelScriptFolderOf(const std::string& level) {
    return Below(GetHost().GetLevelFolder(level), gnames::kScriptsFolder);
}

std::string GameSession::GetGlobalScriptFolder() {
    return Below(GetHost().GetGlobalFolder(), gnames::kScriptsFolder);
}

const char* GameSession::CurrentDifficultyWord() {
    // The application answers from the current player's profile; without one it is medium.
    TuningDataManager::DifficultyProvider provider = TuningDataManager::GetDifficultyProvider();
    return gnames::DifficultyName(provider ? provider() : 1);
}

// ---- Batches ------------------------------------------------------------------------------

void GameSession::FinishBatch(bool freeVariableSets) {
    ReflectLoadedObjects(freeVariableSets);
    LoadedObjectList().clear();
}

// ---- Level statistics ---------------------------------------------------------------------

void GameSession::LoadLevelStats() {
    delete m_LevelStats;
    m_LevelStats = nullptr;
    const std::string file = GetLevelScriptFolder() + m_LevelName + kStatsExt;
    if (FileSystem::HasFile(file)) {
        // An empty file would pass for a level without statistics.
        if (IsBlankScriptFile(file) || !LoadScriptFile(file)) m_FailedFiles.push_back(file);
        FinishBatch(true);
        if (m_LevelStats) return;
    }
    m_LevelStats = new LevelStats;
}

void GameSession::SetLevelStats(LevelStats* stats) {
    LevelStats* previous = m_LevelStats;
    m_LevelStats = stats;
    if (previous != stats) delete ObjectRegistry::Instance().FindLiveAs<LevelStats>(previous);
}

int GameSession::GetLoadingScreenValue() const {
    LevelStats* stats = ObjectRegistry::Instance().FindLiveAs<LevelStats>(m_LevelStats);
    return stats ? stats->GetObjectCount() : LevelStats::kDefaultObjectCount;
}

// ---- Global scripts -----------------------------------------------------------------------

bool GameSession::LoadGlobalScripts(const std::string& pattern,
                                    const std::vector<std::string>& includeNames) {
    bool allLoaded = true;
    for (FileList files(pattern); files.HasNext();) {
        const std::string path = files.Next();
        const std::string name = GameSessionLoadingFilePart(path);
        if (IsScriptExcluded(name)) continue;
        const bool tuning = path.find("global_tds") != std::string::npos ||
                            path.find("global_tuningdatascript") != std::string::npos;
        if (!tuning && !ContainsNoCase(includeNames, name)) continue;
        // A damaged file costs only the objects from its damage on: those declared before it
        // and the files after it (the string tables beside a damaged material file, say) are
        // still read, and what was read is finished as a batch.
        if (!LoadScriptFile(path, ScriptDamage::KeepBeforeDamage)) {
            m_FailedFiles.push_back(path);
            allLoaded = false;
        }
    }
    FinishBatch(true);
    return allLoaded;
}

bool GameSession::LoadGlobalResources(const std::vector<std::string>& includeNames) {
    return LoadGlobalScripts(GetGlobalScriptFolder() + "*" + kResourcesExt, includeNames);
}

bool GameSession::LoadGlobalInstances(const std::vector<std::string>& includeNames) {
    return LoadGlobalScripts(GetGlobalScriptFolder() + "*" + kInstancesExt, includeNames);
}

// ---- Level scripts ------------------------------------------------------------------------

bool GameSession::LoadLevelResources(const std::string& prefix) {
    bool loaded = LoadScriptsMatching(GetLevelScriptFolder() + prefix + "*" + kResourcesExt);
    loaded = LoadLevelResourcesForDifficulty(prefix) && loaded;
    FinishBatch(true);
    return loaded;
}

bool GameSession::LoadLevelResourcesForDifficulty(const std::string& prefix) {
    return LoadScriptsMatching(GetLevelScriptFolder() + prefix + "*" + kResourcesExt +
                               CurrentDifficultyWord());
}

bool GameSession::LoadStaticInstances(const std::string& prefix) {
    return LoadScriptsMatching(GetLevelScriptFolder() + prefix + "*" + kInstancesStaticExt);
}

bool GameSession::LoadStaticInstancesForDifficulty(const std::string& prefix) {
    return LoadScriptsMatching(GetLevelScriptFolder() + prefix + "*" + kInstancesStaticExt +
                               CurrentDifficultyWord());
}

bool GameSession::LoadInstances(const std::string& prefix) {
    bool loaded = LoadScriptsMatching(GetLevelScriptFolder() + prefix + "*" + kInstancesExt);
    // The level's own objects file holds its player and its objectives: empty, it would play a
    // level that cannot be won. It is as unreadable as a damaged one.
    const std::string own = GetLevelScriptFolder() + GetLevelName() + kInstancesExt;
    if (prefix.empty() && !GetLevelName().empty() && IsBlankScriptFile(own)) {
        m_FailedFiles.push_back(own);
        loaded = false;
    }
    return loaded;
}

bool GameSession::LoadInstancesForDifficulty(const std::string& prefix) {
    return LoadScriptsMatching(GetLevelScriptFolder() + prefix + "*" + kInstancesExt +
                               CurrentDifficultyWord());
}

bool GameSession::LoadScriptsInFolder(const std::string& folder, const std::string& suffix) {
    const bool loaded = LoadScriptsMatching(folder + "*" + suffix);
    FinishBatch(true);
    return loaded;
}

// ---- Start of play ------------------------------------------------------------------------

void GameSession::StartLevel() {
    HUDManager& hud = HUDManager::Instance();
    hud.SetEnabled(true, false, 1.0f);
    hud.HideAllMarkers();
    hud.SetBannerVisible(false);
    PrepareCompiledTerrain();
    BuildContextGroups();
    // Play starts at time 0; the clock stays paused until the user interface resumes it.
    m_Clock.Reset(0.0);
    ClearDynamicModelLists();
    GetHost().PrepareStartOfPlay(*this);
    // Every placed object below the root builds its shapes and begins play; one may delete
    // another meanwhile, so each is checked alive before its turn.
    std::vector<WorldObject*> objects;
    CollectWorldObjects(objects, false);
    ObjectRegistry& registry = ObjectRegistry::Instance();
    // A context lists only living world objects, so while nothing has died since the walk,
    // each gathered one is still the living object it was; after a death each is asked.
    const uint64_t deaths = registry.GetDeathCount();
    auto live = [&](WorldObject* object) {
        return registry.GetDeathCount() == deaths ? object
                                                   : registry.FindLiveAs<WorldObject>(object);
    };
    for (WorldObject* object : objects) {
        if (WorldObject* alive = live(object)) alive->BuildCollidables();
        if (WorldObject* alive = live(object)) alive->StartInPlay();
    }
    // The level's audio tweaks reach the listener before the first frame is heard.
    AudioManager::Instance().ApplyListenerTweaks();
    if (GetHost().GetDisplayTimer() == 1) m_DebugDisplayFlags |= DEBUG_GAME_TIME;
    // The clock still reads 0: the level's first objective begins.
    ObjectiveManager& objectives = ObjectiveManager::Instance();
    objectives.OrderObjectives();
    objectives.ResetCurrentObjective();
    objectives.Initialise();
}

// ---- Writers ------------------------------------------------------------------------------

bool GameSession::WriteLevelFile(const std::string& subPath) {
    WriteVariables();
    ObjectSet set;
    set.Add(this);
    return WriteObjectsFile(GetLevelScriptFolder() + subPath + m_LevelName + gnames::kLevelExt,
                            set);
}

void GameSession::WriteGlobalResourceFiles(const std::map<std::string, bool>& packagesToSave) {
    PackageManager* packages = PackageManager::FindInstance();
    ResourceManager* resources = ResourceManager::FindInstance();
    if (!packages || !resources) return;
    for (Package* package : packages->GetPackages()) {
        auto wanted = packagesToSave.find(package->GetName());
        if (wanted == packagesToSave.end() || !wanted->second) continue;
        ObjectSet set;
        resources->GatherPackageResources(set, InternedName(package->GetName()));
        if (set.GetCount() == 0) continue;
        WriteObjectsFile(GetGlobalScriptFolder() + package->GetName() + kResourcesExt, set);
    }
}

bool GameSession::IsStaleLevelFile(const std::string& path) const {
    // The file name first: a dot in a folder's name must not cut the package's name short
    // (the wrong package would be asked, and a current file could be deleted).
    std::string name = GameSessionLoadingFilePart(path);
    name = LowercaseAscii(name.substr(0, name.find('.')));
    PackageManager* packages = PackageManager::FindInstance();
    if (!packages) return true;
    if (name == LowercaseAscii(m_LevelName)) name = PackageManager::kDefaultName;
    if (!packages->HasPackage(name)) return true;
    return packages->GetPackage(name)->IsChanged();
}

void GameSession::DeleteStaleLevelFiles(const std::string& extension, const std::string& subPath) {
    const std::string folder = GetLevelScriptFolder() + subPath;
    for (const plat::FoundFile& found : plat::FindFiles(folder + "*" + extension)) {
        if (found.isFolder || found.isSystem) continue;
        const std::string path = folder + found.name;
        if (IsStaleLevelFile(path)) plat::DeleteFile(plat::ResolvePath(path));
    }
}

bool GameSession::CreateLevelFolders() {
    GameSessionHost& host = GetHost();
    const std::string level = host.GetLevelFolder(m_LevelName);
    const std::string folders[] = {host.GetGlobalFolder(), level,
                                   level + "Models\\",     GetLevelScriptFolder(),
                                   level + "Backup\\",     level + "Backup\\Globals\\",
                                   level + "Temp\\",       level + "Temp\\Globals\\"};
    for (const std::string& folder : folders) plat::CreateFolderTree(plat::ResolvePath(folder));
    return true;
}
