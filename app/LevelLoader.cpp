/*
 * Passes each load stage on to the session or a manager and turns a failure into a message. The
 * stages that read files answer with a bool; the reason stays in the session's list of failed
 * files or, for a saved game, in this object. LoadLevelScript has to run first, since it clears
 * what an earlier level left behind. GetLastError then picks one reason from these places.
 */
#include "app/LevelLoader.h"

#include <vector>

#include "game/GameSession.h"
#include "game/SaveGameManager.h"
#include "packages/ScriptLoader.h"
#include "platform/os/Os.h"
#include "resources/ResourceManager.h"

namespace {

// The names come out in the set's order, those its comparison treats as equal appearing once.
std::vector<std::string> ToList(const LevelLoader::NameSet& names) {
    return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace

bool LevelLoader::LoadLevelScript(GameSession& session) {
    // A statistics file that does not read stops the level, as every level file does.
    m_FailedSave.clear();
    // GetLastError looks at these two texts before the session's files, so a leftover would hide
    // the new level's real error.
    m_Unplayable.clear();
    session.LoadLevelStats();
    // Judged by the session's whole list, so a file that failed before the statistics also gives
    // false.
    return session.GetFailedFiles().empty();
}

void LevelLoader::CreateRootContext(GameSession& session) {
    session.CreateRootContext(true);
}

bool LevelLoader::LoadGlobalResources(GameSession& session, const NameSet& names) {
    return session.LoadGlobalResources(ToList(names));
}

bool LevelLoader::LoadGlobalInstances(GameSession& session, const NameSet& names) {
    return session.LoadGlobalInstances(ToList(names));
}

void LevelLoader::PreloadResources() {
    // Without a resource manager there is nothing to preload, and none is made.
    if (ResourceManager* manager = ResourceManager::FindInstance()) manager->PreloadAll();
}

bool LevelLoader::LoadLevelResources(GameSession& session) {
    return session.LoadLevelResources("");
}

bool LevelLoader::LoadStaticInstances(GameSession& session) {
    return session.LoadStaticInstances("");
}

bool LevelLoader::LoadStaticInstancesForDifficulty(GameSession& session) {
    return session.LoadStaticInstancesForDifficulty("");
}

bool LevelLoader::LoadInstances(GameSession& session) {
    return session.LoadInstances("");
}

bool LevelLoader::LoadInstancesForDifficulty(GameSession& session) {
    return session.LoadInstancesForDifficulty("");
}

bool LevelLoader::LoadSavedGame(GameSession& session, const std::string& saveName) {
    std::string path;
    // The state is read only if a path was found; either failure keeps the name for GetLastError.
    if (SaveGameManager::Instance()->SavesPath(saveName, path) && session.LoadState(path))
        return true;
    m_FailedSave = saveName;
    return false;
}

void LevelLoader::PostLoad(GameSession& session) {
    session.StartLevel();
}

std::string LevelLoader::GetLastError(const GameSession* session) const {
    // The order is a priority: an unplayable level, then a failed save, then the first failed
    // file, with a general sentence when nothing was recorded.
    if (!m_Unplayable.empty()) return m_Unplayable;
    if (!m_FailedSave.empty()) {
        std::string path;
        SaveGameManager::Instance()->SavesPath(m_FailedSave, path);
        return "The saved game \"" + m_FailedSave + "\" could not be read: its state " + path +
               (plat::FileExists(path) ? " does not read" : " is missing");
    }
    if (!session || session->GetFailedFiles().empty()) return "The level could not be loaded";
    return LevelFileMessage(session->GetFailedFiles().front());
}

std::string LevelFileMessage(const std::string& file) {
    return "The level file \"" + plat::ResolvePath(file) + "\" " +
           (IsBlankScriptFile(file) ? "is empty" : "could not be read");
}

int LevelLoader::CountFailedFiles(const GameSession* session) {
    return session ? static_cast<int>(session->GetFailedFiles().size()) : 0;
}
