#include "game/LevelLoader.h"

#include <optional>
#include <typeinfo>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/GlobalNames.h"
#include "game/LevelDataChecks.h"
#include "game/LevelStats.h"
#include "game/QuickSaveData.h"
#include "game/objects/GameObject.h"
#include "packages/FileSystem.h"
#include "packages/ScriptLoader.h"
#include "platform/os/Os.h"
#include "resources/ResourceHooks.h"
#include "resources/ResourceManager.h"

namespace {

// Progress kinds of the loading screen: 6 starts a section of the given weight, 7 moves
// within it, 1 redraws the screen.
void Section(int weight, int within) {
    ReportLoadingProgress("", 6, weight);
    ReportLoadingProgress("", 7, within);
    ReportLoadingProgress("", 1, 0);
}

// A level's files hold its session, its statistics and game objects (the session owns them,
// resources aside). An object of any other class would belong to no one and outlive the level;
// a saved state's own data (the clock, the music, the objectives' progress) belongs to a saved
// game, and in a level file would start play before the level has started. Both are left out,
// as objects of a class the reader does not know.
bool IsLevelObjectClass(const Abstract& object) {
    if (dynamic_cast<const QuickSaveData*>(&object)) return false;
    return dynamic_cast<const GameObject*>(&object) || dynamic_cast<const GameSession*>(&object) ||
           dynamic_cast<const LevelStats*>(&object);
}

// The answer depends on the object's class alone, and a level has thousands of objects of a
// few classes: the answers are kept by class, so that the type walks run once per class.
bool IsLevelObject(const Abstract& object) {
    struct Known {
        const std::type_info* type;
        bool answer;
    };
    static std::vector<Known> known;
    const std::type_info& type = typeid(object);
    for (const Known& entry : known)
        if (*entry.type == type) return entry.answer;
    const bool answer = IsLevelObjectClass(object);
    if (known.size() < 64) known.push_back({&type, answer});
    return answer;
}

// The ".level" file describes the session alone. Objects built before its session would join
// the running level (and go with it) or, with none running, belong to no one.
bool IsSessionFileObject(const Abstract& object) {
    return dynamic_cast<const GameSession*>(&object) != nullptr;
}

// Statistics that no session took (built in a file that was never reflected, because a later
// one was damaged) would belong to no one.
void DeleteStrayStatistics(const std::vector<Abstract*>& built) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (Abstract* object : built) {
        LevelStats* stats = registry.FindLiveAs<LevelStats>(object);
        GameSession* session = GameSession::GetCurrent();
        if (stats && !(session && session->GetLevelStats() == stats)) delete stats;
    }
}

class Loader {
public:
    explicit Loader(const LevelLoadRequest& request) : m_Request(request) {}

    LevelLoadResult Run() {
        const ScopedBuildFilter filter(&IsLevelObject);
        m_OuterFilter = filter.GetPrevious();
        if (CreateSession() && Stages()) {
            m_Result.loaded = true;
            m_Result.runningLevel = m_Request.level;
            return m_Result;
        }
        // Whatever was built belongs to the new session, which goes with it.
        DeleteStrayStatistics(LoadedObjectList());
        LoadedObjectList().clear();
        if (m_SessionMade) GameSession::DestroyCurrent();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        if (GameSession* running = GameSession::GetCurrent())
            m_Result.runningLevel = running->GetLevelName();
        return m_Result;
    }

private:
    // The first file that did not read stops the load; it is the one named.
    bool Failed(GameSession& session) {
        if (session.GetFailedFiles().empty()) return false;
        m_Result.error = LevelFileMessage(session.GetFailedFiles().front());
        return true;
    }

    // Global scripts that failed are noted and the load goes on.
    void NoteGlobalFailures(GameSession& session) {
        for (const std::string& file : session.GetFailedFiles())
            m_Result.skippedGlobalFiles.push_back(file);
        session.ClearFailedFiles();
    }

    bool CreateSession() {
        GameSession* before = GameSession::GetCurrent();
        const std::string levelFile =
            GameSession::LevelScriptFolderOf(m_Request.level) + m_Request.level + gnames::kLevelExt;
        if (FileSystem::HasFile(levelFile)) {
            // Its GameSession object retires the running one and becomes current as it is
            // built. A file that does not read builds nothing: the running level goes on. An
            // empty file would pass for a level without a session file: it is as unreadable as
            // a damaged one.
            const ScopedBuildFilter sessionOnly(&IsSessionFileObject);
            const bool read = !IsBlankScriptFile(levelFile) && LoadScriptFile(levelFile);
            GameSession::FinishBatch(true);
            if (!read) {
                m_Result.error = LevelFileMessage(levelFile);
                return false;
            }
        }
        GameSession* session = GameSession::GetCurrent();
        if (!session || session == before) session = new GameSession;
        m_SessionMade = true;
        // From here on the session is the level's: no other file may retire it.
        m_SessionBlock.emplace();
        session->ClearFailedFiles();
        session->SetLevelName(m_Request.level);
        session->LoadLevelStats();
        if (Failed(*session)) return false;
        if (m_Request.sessionReady) ApplicationStep([&] { m_Request.sessionReady(*session); });
        return true;
    }

    bool Stages() {
        GameSession& session = *GameSession::GetCurrent();
        Section(10, 4);
        if (m_Request.switchPackages) ApplicationStep([this] { m_Request.switchPackages(); });
        session.CreateRootContext(true);
        session.LoadGlobalResources(m_Request.globalResources);
        NoteGlobalFailures(session);
        ResourceManager::Instance().PreloadAll();
        session.LoadGlobalInstances(m_Request.globalInstances);
        NoteGlobalFailures(session);
        if (m_Request.globalsLoaded)
            ApplicationStep([this] { m_Request.globalsLoaded(m_Result.skippedGlobalFiles); });

        Section(99, 10);
        session.LoadLevelResources("");
        if (Failed(session)) return false;
        ResourceManager::Instance().PreloadAll();
        // The objects of a fresh start are checked as they are reflected; a saved game's state
        // brings objects and references of its own afterwards.
        std::optional<ScopedLevelDataCheck> check;
        if (!m_Request.fromSave) check.emplace();
        session.LoadStaticInstances("");
        session.LoadStaticInstancesForDifficulty("");
        if (Failed(session)) return false;

        if (m_Request.fromSave) {
            GameSession::FinishBatch(false);
            ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
            StartPlay(session);
            bool restored = true;
            if (m_Request.loadSavedState)
                ApplicationStep([&] { restored = m_Request.loadSavedState(session); });
            ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
            if (!restored) {
                m_Result.error = "The saved game of " + m_Request.level + " could not be read.";
                return false;
            }
        } else {
            session.LoadInstances("");
            session.LoadInstancesForDifficulty("");
            if (!session.GetFailedFiles().empty()) check->Skip();
            GameSession::FinishBatch(true);
            if (Failed(session)) return false;
            if (!check->GetUnplayable().empty()) {
                m_Result.error = check->GetUnplayable();
                return false;
            }
        }
        if (m_Request.afterLoad) ApplicationStep([&] { m_Request.afterLoad(session); });
        Section(100, 99);
        if (!m_Request.fromSave) StartPlay(session);
        return true;
    }

    void StartPlay(GameSession& session) {
        if (m_Request.startPlay)
            ApplicationStep([&] { m_Request.startPlay(session); });
        else
            session.StartLevel();
    }

    // The application's steps read files of their own (a saved state, its settings), which the
    // filter of the level's files does not concern.
    template <class Step>
    void ApplicationStep(Step step) {
        const ScopedBuildFilter outer(m_OuterFilter);
        step();
    }

    const LevelLoadRequest& m_Request;
    BuildFilter m_OuterFilter = nullptr;
    LevelLoadResult m_Result;
    bool m_SessionMade = false;
    std::optional<GameSession::FileSessionBlock> m_SessionBlock;
};

}  // namespace

std::string LevelFileMessage(const std::string& file) {
    return "The level file \"" + plat::ResolvePath(file) + "\" " +
           (IsBlankScriptFile(file) ? "is empty" : "could not be read");
}

LevelLoadResult LoadLevelInStages(const LevelLoadRequest& request) {
    return Loader(request).Run();
}

LevelLoadResult LoadLevelOrGoBack(const LevelLoadRequest& request, const std::string& goBackTo) {
    LevelLoadResult result = LoadLevelInStages(request);
    if (result.loaded || goBackTo.empty() || goBackTo == request.level) return result;
    LevelLoadRequest back = request;
    back.level = goBackTo;
    back.fromSave = false;
    // When the damaged file was the level's first, the running level was never left.
    if (!result.runningLevel.empty()) return result;
    LevelLoadResult previous = LoadLevelInStages(back);
    result.runningLevel = previous.loaded ? goBackTo : std::string();
    return result;
}
