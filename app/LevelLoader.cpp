#include "app/LevelLoader.h"

#include "app/AppGame.h"
#include "core/TextObjectReader.h"
#include "game/GameSession.h"
#include "packages/FileSystem.h"
#include "packages/ScriptLoader.h"
#include "resources/ResourceManager.h"

namespace {

// The file name after the last backslash of a full path.
std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reflects the objects built since the last batch and forgets them.
void FinishBatch() {
    ReflectLoadedObjects(true);
    LoadedObjectList().clear();
}

}  // namespace

std::string LevelLoader::LevelScriptsFolder() const {
    return m_App.GetLevelScriptsFolder().GetFullPath();
}

bool LevelLoader::LoadFile(const std::string& path) {
    if (!LoadScriptFile(path)) {
        m_LastError = "The level file \"" + path + "\" could not be read";
        return false;
    }
    ++m_FilesRead;
    return true;
}

bool LevelLoader::LoadMatching(const std::string& folder, const std::string& suffix) {
    FileList files(folder + "*" + suffix);
    while (files.HasNext())
        if (!LoadFile(files.Next())) return false;
    return true;
}

bool LevelLoader::LoadGlobalScripts(GameSession& session, const std::string& suffix,
                                    const NameSet& names) {
    FileList files(m_App.GetGlobalScriptsFolder().GetFullPath() + "*" + suffix);
    while (files.HasNext()) {
        const std::string path = files.Next();
        const std::string name = FileNamePart(path);
        if (session.IsScriptExcluded(name)) continue;
        const bool tuning = path.find("global_tds") != std::string::npos ||
                            path.find("global_tuningdatascript") != std::string::npos;
        if (!tuning && names.count(name) == 0) continue;
        if (!LoadFile(path)) return false;
    }
    FinishBatch();
    return true;
}

void LevelLoader::CreateRootContext(GameSession& session) {
    session.CreateRootContext();
}

bool LevelLoader::LoadGlobalResources(GameSession& session, const NameSet& names) {
    return LoadGlobalScripts(session, ".resources", names);
}

bool LevelLoader::LoadGlobalInstances(GameSession& session, const NameSet& names) {
    return LoadGlobalScripts(session, ".instances", names);
}

void LevelLoader::PreloadResources() {
    if (ResourceManager* manager = ResourceManager::FindInstance()) manager->PreloadAll();
}

bool LevelLoader::LoadLevelResources(GameSession&) {
    const bool ok = LoadMatching(LevelScriptsFolder(), ".resources") &&
                    LoadMatching(LevelScriptsFolder(), ".resources" + m_App.GetDifficultyName());
    FinishBatch();
    return ok;
}

bool LevelLoader::LoadStaticInstances(GameSession&) {
    return LoadMatching(LevelScriptsFolder(), ".instancesstatic");
}

bool LevelLoader::LoadStaticInstancesForDifficulty(GameSession&) {
    return LoadMatching(LevelScriptsFolder(), ".instancesstatic" + m_App.GetDifficultyName());
}

bool LevelLoader::LoadInstances(GameSession&) {
    return LoadMatching(LevelScriptsFolder(), ".instances");
}

bool LevelLoader::LoadInstancesForDifficulty(GameSession&) {
    return LoadMatching(LevelScriptsFolder(), ".instances" + m_App.GetDifficultyName());
}
