// LevelLoader: the session's load stages as the application drives them while a level loads.
// Each stage reads the text object files of one kind, from the level's scripts folder or from
// the global scripts folder; the loader does not report progress itself.
//
// This loader reads the files by their patterns and stops a stage at the first file that does
// not read, naming it in GetLastError. The session's own stages replace it by installing a
// loader of their own (AppGame::SetLevelLoader).
#pragma once

#include <set>
#include <string>

#include "core/StringUtil.h"

class AppGame;
class GameSession;

class LevelLoader {
public:
    using NameSet = std::set<std::string, NoCaseLessThan>;

    explicit LevelLoader(AppGame& app) : m_App(app) {}
    virtual ~LevelLoader() = default;

    // The level's own script, after the session is made.
    virtual bool LoadLevelScript(GameSession&) { return true; }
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
    // A saved game's state, from its file.
    virtual bool LoadSavedGame(GameSession&, const std::string&) { return true; }
    // The session's step after the files are read, and the start of play.
    virtual void AfterLoad(GameSession&) {}
    virtual void PostLoad(GameSession&) {}

    // Why the last stage failed: the file that did not read.
    const std::string& GetLastError() const { return m_LastError; }
    // Files read since the loader was made.
    int GetFilesRead() const { return m_FilesRead; }

protected:
    // Reads every file of the folder matching "*" + suffix, in sorted order; stops at the first
    // that does not read.
    bool LoadMatching(const std::string& folder, const std::string& suffix);
    bool LoadGlobalScripts(GameSession& session, const std::string& suffix, const NameSet& names);
    bool LoadFile(const std::string& path);
    std::string LevelScriptsFolder() const;

    AppGame& m_App;
    std::string m_LastError;
    int m_FilesRead = 0;
};
