// The level loader: builds a level by calling the session's load operations in their fixed
// order, with the loading screen's progress reports in between, then starts play. It is the one
// way a level is loaded: the game's level run drives it with its own steps, and so do the tools
// that load a level without the rest of the game.
//
//   session (".level" or a default one), level name, ".stats"; the application's step with the
//   new session; progress 6/10, 7/4, 1/0; the application's package switch; the root context;
//   global ".resources"; preload; global ".instances"; the application's step with the global
//   scripts that failed; progress 6/99, 7/10, 1/0; level ".resources" (+ difficulty); preload;
//   ".instancesstatic" (+ difficulty); then either ".instances" (+ difficulty) and the batch,
//   or, from a saved game, the batch keeping the variable sets, play and the saved state;
//   the application's after-load step; progress 6/100, 7/99, 1/0; play (fresh start).
//
// A level file that cannot be read (or is empty) stops the level's load with a message naming
// the file; the new session is destroyed. Files are only read: the user's files stay as they
// are. A global script that fails does not stop the load (the next finished batch reflects what
// was built). While the level's files are read, only the objects a level holds are built (see
// LevelLoader.cpp); the application's steps read files of their own without that filter.
#pragma once

#include <functional>
#include <string>
#include <vector>

class GameSession;

struct LevelLoadRequest {
    std::string level;
    // The application's per-level lists of global ".resources" and ".instances" file names.
    std::vector<std::string> globalResources;
    std::vector<std::string> globalInstances;
    // Started from a saved game: the state is read after play has started.
    bool fromSave = false;

    // Each step is the application's; an empty one does nothing, except startPlay, which
    // then calls GameSession::StartLevel.
    std::function<void(GameSession&)> sessionReady;    // the session made, its statistics read
    // Unloads packages not kept; it may set the two lists above, when the packs it opens for
    // the new session decide them (they are read after it).
    std::function<void()> switchPackages;
    // The global scripts are read; those that failed (the load goes on without their damage).
    std::function<void(const std::vector<std::string>& failed)> globalsLoaded;
    std::function<void(GameSession&)> startPlay;       // StartLevel, then the level hooks
    std::function<bool(GameSession&)> loadSavedState;  // false: the save could not be read
    std::function<void(GameSession&)> afterLoad;       // profile settings, spawn groups
};

struct LevelLoadResult {
    bool loaded = false;
    // Why the load stopped, naming the file; empty when it did not.
    std::string error;
    // Global scripts that failed without stopping the load.
    std::vector<std::string> skippedGlobalFiles;
    // The level that is running afterwards (the requested one, or the one gone back to).
    std::string runningLevel;
};

// The message of a level file that did not read, naming it by its path on this system.
std::string LevelFileMessage(const std::string& file);

// Loads the level in stages. On failure no session is left current.
LevelLoadResult LoadLevelInStages(const LevelLoadRequest& request);

// As LoadLevelInStages; when the level cannot be loaded, goes back to the level given (the
// previous level, or the one carrying the menus) and keeps the first error.
LevelLoadResult LoadLevelOrGoBack(const LevelLoadRequest& request, const std::string& goBackTo);
