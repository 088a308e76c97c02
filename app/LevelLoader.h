// LevelLoader: the session's load stages as the application drives them while a level loads.
// Each stage reads the text object files of one kind, from the level's scripts folder or from
// the global scripts folder, through the session's own loaders; the stages do not report
// progress themselves. A test installs a loader of its own (AppGame::SetLevelLoader) to watch
// or replace the stages.
#pragma once

#include <set>
#include <string>

#include "core/StringUtil.h"

class GameSession;

class LevelLoader {
public:
    using NameSet = std::set<std::string, NoCaseLessThan>;

    virtual ~LevelLoader() = default;

    // Right after the session is made: the level's statistics.
    virtual bool LoadLevelScript(GameSession& session);
    // The root world context "RootWorldObjectContext", outside the object list.
    virtual void CreateRootContext(GameSession& session);
    // Global scripts of the include names (and every tuning-data script), the excluded ones
    // left out.
    virtual bool LoadGlobalResources(GameSession& session, const NameSet& names);
    virtual bool LoadGlobalInstances(GameSession& session, const NameSet& names);
    // Every resource marked for preloading.
    virtual void PreloadResources();
    // The level's ".resources" (and its difficulty's), then the batch is reflected.
    virtual bool LoadLevelResources(GameSession& session);
    virtual bool LoadStaticInstances(GameSession& session);
    virtual bool LoadStaticInstancesForDifficulty(GameSession& session);
    virtual bool LoadInstances(GameSession& session);
    virtual bool LoadInstancesForDifficulty(GameSession& session);
    // The state of the saved game of that file name, from the "Saves" folder, into the session
    // (the level's other files are read already).
    virtual bool LoadSavedGame(GameSession& session, const std::string& saveName);
    // The session's step after the files are read, and the start of play.
    virtual void AfterLoad(GameSession&) {}
    virtual void PostLoad(GameSession& session);

    // Why the last stage failed: the file that did not read.
    std::string GetLastError(const GameSession* session) const;
    // The level's files read, but it cannot be played or won: why, naming the file and object.
    void SetUnplayable(const std::string& why) { m_Unplayable = why; }

private:
    std::string m_Unplayable;
    std::string m_FailedSave;  // the saved game that could not be read, since the level began
    // Files the session could not read since the level began.
    static int CountFailedFiles(const GameSession* session);
};

// The message of a level file that did not read, naming it by its path on this system.
std::string LevelFileMessage(const std::string& file);
