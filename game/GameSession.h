// GameSession: one running level. It is the current session from its construction (which
// destroys the one before) to its destruction; every GameObject made meanwhile is listed in
// it, every active Processable sits in one of its three process lists, and its clock is the
// game's time. It owns the level's world (the root context and its tree), the AI manager, the
// 3-D listener and the overlay of the performance report, and it runs the per-frame update.
//
// The ".level" file describes one GameSession object: the level's movie and picture files,
// its speech and text resources, its par times and the global scripts it excludes.
//
// Everything the session needs of the application above it goes through GameSessionHost.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Abstract.h"
#include "core/Geometry.h"
#include "core/LivePointer.h"
#include "core/StringUtil.h"
#include "game/TerrainCollision.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "game/objects/Processable.h"
#include "resources/ResourceStringTable.h"

class AIManager;
class CollisionCellStore;
class AudioListenerDirectSound3D;
class AIPlayer;
class GameSessionHost;
class WorldObject;
class WorldObjectContext;
class AABoundingBox;
class GameObject;
class LevelStats;
class OverlayText;
class GameView;
class View;
class Viewport;

// Program-wide steps of the session's level start and tear-down.
// Empties the four lists of dynamic model details.
void ClearDynamicModelLists();
// Empties and deletes the queue of timed events; the next use makes a new one.
void DeleteEventQueue();
// Deletes the bug-stampede rumble; the next use makes a new one.
void DeleteStampedeRumble();
// The texture cache's switch that deletes a texture when its last reference goes.
void SetTexturePurge(bool purge);

class GameSession : public Abstract {
    PQ_DECLARE_CLASS(GameSession)
public:
    // The level's strings bound to its properties, in the order of their fields.
    enum eLevelString {
        LEVEL_MOVIE,
        LEVEL_BRIEFING_IMAGE,
        MISSION_SUCCESS_IMAGE,
        MISSION_FAIL_IMAGE,
        MISSION_COURT_MARSHALL_IMAGE,
        INTER_MISSION_IMAGE_1,
        INTER_MISSION_IMAGE_2,
        BRIEFING_SPEECH,
        SUCCESS_SPEECH,
        FAILURE_SPEECH,
        COURT_MARSHALL_SPEECH,
        MISSION_SUCCESS_MOVIE,
        MISSION_FAIL_MOVIE,
        MISSION_FAIL_COURT_MARSHALL_MOVIE,
        LEVEL_STRING_COUNT
    };
    enum eLevelText {
        BRIEFING_TEXT,
        OBJECTIVES_TEXT,
        SUCCESS_TEXT,
        FAILURE_TEXT,
        COURT_MARSHALL_TEXT,
        LEVEL_TEXT_COUNT
    };

    // Bits of the debug display flags.
    enum : uint32_t {
        DEBUG_GAME_TIME = 0x1,
        DEBUG_POSITION = 0x2,
        DEBUG_DIRECTION = 0x4,
        DEBUG_PERFORMANCE = 0x8,
        DEBUG_MEMORY = 0x10,
        DEBUG_FRAME_RATE_GRAPH = 0x20,
    };

    using ScriptSet = std::set<std::string, NoCaseLessThan>;

    // Retires the current session (destroying it), makes the managers, pauses the clock and
    // becomes the current session.
    GameSession();
    ~GameSession() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // Every player record's per-frame update.
    virtual void UpdatePlayers();

    // ---- The current session and the application ----------------------------------------
    static GameSession* GetCurrent();
    // Destroys the current session, when there is one.
    static void DestroyCurrent();
    // The host stays the caller's; none restores the default host.
    static void SetHost(GameSessionHost* host);
    static GameSessionHost& GetHost();
    // While one lives, no file can make a session: the reader leaves a session object out, as
    // one of a class it does not know. A session made from a file retires the running one at
    // once with everything built so far, so only a level's ".level" file may hold one; the
    // level loader and the level list read every other file under a block. Blocks nest.
    class FileSessionBlock {
    public:
        FileSessionBlock();
        ~FileSessionBlock();
        FileSessionBlock(const FileSessionBlock&) = delete;
        FileSessionBlock& operator=(const FileSessionBlock&) = delete;
    };
    // Told the name of each step the session takes in construction, destruction, update and
    // render (a trace of the frame for debugging).
    using StepObserver = void (*)(const char* step);
    static void SetStepObserver(StepObserver observer);

    // ---- State ----------------------------------------------------------------------------
    GameObjectList& GetObjectList() { return m_Objects; }
    GameTime& GetClock() { return m_Clock; }
    ProcessLists& GetProcessLists() { return m_ProcessLists; }
    ProcessLists::Position AddProcessable(Processable* processable);
    void RemoveProcessable(Processable* processable, ProcessLists::Position position);

    bool IsFinished() const { return m_Finished; }
    void SetFinished(bool finished) { m_Finished = finished; }
    // While set, the frame tick neither draws the game view nor opens the pause screen.
    bool IsInterfaceOnly() const { return m_InterfaceOnly; }
    void SetInterfaceOnly(bool interfaceOnly) { m_InterfaceOnly = interfaceOnly; }
    uint32_t GetDebugDisplayFlags() const { return m_DebugDisplayFlags; }
    void SetDebugDisplayFlags(uint32_t flags) { m_DebugDisplayFlags = flags; }
    uint32_t GetRenderedFrameCount() const { return m_RenderedFrameCount; }

    std::string GetLevelName() const { return m_LevelName; }
    // Also the application's current level name; every non-global package is marked changed.
    void SetLevelName(const std::string& name);
    const std::string& GetLevelString(eLevelString which) const { return m_Strings[which]; }
    const ResourcePtr<ResourceStringTable>& GetLevelText(eLevelText which) const {
        return m_Texts[which];
    }
    float GetCampaignParTime() const { return m_CampaignParTime; }
    float GetCampaignBestTime() const { return m_CampaignBestTime; }
    float GetLevelAttackParTime() const { return m_LevelAttackParTime; }
    float GetLevelAttackBestTime() const { return m_LevelAttackBestTime; }
    // The level-attack par time built in for a level, when there is one (exact name).
    static bool FindBuiltInParTime(const std::string& level, float& parTime);

    // ---- Excluded global scripts ----------------------------------------------------------
    bool IsScriptExcluded(const std::string& name) const { return m_Excluded.count(name) != 0; }
    // The lower-case name, unless empty or already excluded.
    void AddExcludedScript(const std::string& name);
    void RemoveExcludedScript(const std::string& name) { m_Excluded.erase(name); }
    void ClearExcludedScripts() { m_Excluded.clear(); }
    const ScriptSet& GetExcludedScripts() const { return m_Excluded; }
    void SetExcludedScripts(const ScriptSet& scripts);

    // ---- Clock ----------------------------------------------------------------------------
    // Resumes a paused clock for exactly one frame of play.
    void StepOneFrame();
    void AdvanceClock() { m_Clock.Advance(); }
    bool IsQuickSaveRequested() const { return m_QuickSaveRequested; }
    bool IsQuickLoadRequested() const { return m_QuickLoadRequested; }
    void RequestQuickSave() { m_QuickSaveRequested = true; }
    void RequestQuickLoad() { m_QuickLoadRequested = true; }

    // ---- Saved state, quick save and quick load (GameSessionSave.cpp) -------------------
    // The storage-class-2 objects and one QuickSaveData, compressed in place. False when the
    // file could not be written or compressed (none is left then).
    bool WriteStateFile(const std::string& path);
    bool SaveState(const std::string& path) { return WriteStateFile(path); }
    // Restores the state; false, with the session untouched, when the file does not open or
    // fails its checks. Entered in registry phase 5, it is the start of a level from a save.
    bool ReadStateFile(const std::string& path);
    bool LoadState(const std::string& path) { return ReadStateFile(path); }
    void HandleQuickSaveKeys();
    bool CanQuickSave(bool refuseWhileScreenShows);
    bool CanQuickLoad();
    // The live owner of the master viewport; none while it has none or it died.
    Abstract* GetMasterViewportOwner() const;

    // ---- Managers -------------------------------------------------------------------------
    // Each replaces the member without deleting a previous one.
    void CreateCollisionCellStore();
    void CreateAIManager();
    void CreateAudioListener();
    void CreateLevelStats();
    CollisionCellStore* GetCollisionCellStore() const { return m_CollisionCellStore; }
    AIManager* GetAIManager() const { return m_AIManager; }
    AudioListenerDirectSound3D* GetAudioListener() const { return m_Listener; }
    // The entity the listener follows; none when it is gone.
    WorldObject* GetListenerEntity() const;
    void SetListenerEntity(WorldObject* entity) { m_ListenerEntity = entity; }

    // ---- World ----------------------------------------------------------------------------
    // A new root context "RootWorldObjectContext": in no context, with an infinite box and,
    // when unlist is set, kept out of the object list (the session deletes it itself, and never
    // saves it). A previous root is not deleted.
    WorldObjectContext* CreateRootContext(bool unlist = true);
    WorldObjectContext* GetRootContext() const { return m_RootContext; }
    // Every world object of the tree below the root (a context's own first, then its
    // children's, depth first), then the root itself when asked.
    void CollectWorldObjects(std::vector<WorldObject*>& out, bool withRoot) const;
    // The context and, depth first, every descendant.
    static void CollectContexts(std::vector<WorldObjectContext*>& out, WorldObjectContext* context);
    // Every world object whose box overlaps the box (the list is emptied first).
    void CollectObjectsInBox(std::vector<WorldObject*>& out, const AABoundingBox& box) const;
    // Rebuilds the context groups: connected contexts that are not excluded and either do not
    // inherit lights or are transitions.
    void BuildContextGroups();
    // Finds the camera's context and the contexts visible from it, then sets the decal
    // densities. Without a context holding the camera nothing is collected.
    // view and projection are the camera's matrices.
    void FindVisibleContexts(const Vec3& cameraPosition, const Matrix44& view,
                             const Matrix44& projection);
    // The world-space frustum of the camera (view x projection) that the walk tests boxes with.
    void UpdateViewFrustum(const Matrix44& view, const Matrix44& projection);
    const Frustum& GetViewFrustum() const { return m_ViewFrustum; }
    void SetContextDecalDensities();
    void SetSingleFrustum(const Frustum* frustum);
    const std::vector<Frustum>& GetFrustums() const { return m_Frustums; }
    WorldObjectContext* GetCameraContext() const { return m_CameraContext; }
    size_t GetVisibleContextCount() const { return m_VisibleContextCount; }
    // 1.0 when the camera's context does not inherit lights, else 0; 0 without one.
    float GetCameraContextLightFactor() const;
    // Rebuilds every context's shadow dependencies for sunlight along the direction.
    void BuildShadowDependencies(const Vec3& sunDirection);

    // Switches the HUD on or off at once, when that player has an entity.
    void SetHUDForPlayer(bool on, int playerNumber);

    // ---- Cameras --------------------------------------------------------------------------
    // Inserts the camera under its owner's name; an existing entry of that name is kept.
    void AddCamera(Viewport* camera);
    // Erases the entry that holds the camera, whatever became of its owner (the camera is not
    // deleted).
    void RemoveCamera(Viewport* camera);
    // Deletes every camera of the map and the master viewport.
    void DeleteCameras();
    // A full-screen viewport over the current display mode becomes the master viewport.
    void CreateMasterViewport();
    Viewport* GetMasterViewport() const { return m_MasterViewport; }
    // The entity owns the master viewport, which becomes active; the listener follows it.
    void SetMasterViewportOwner(Abstract* entity);
    void SetViewportActive(const std::string& name, bool active);
    // Shows or hides the local player's own view and the HUD; showing it also frees the master
    // viewport of any scripted camera. The listener follows the local player.
    void SetPlayerView(bool show);
    void ResizeViewports();
    const std::map<std::string, Viewport*>& GetCameras() const { return m_Cameras; }

    // ---- Player records -------------------------------------------------------------------
    // A player soldier registers as the level reads it: the session remembers it as the last
    // registered; unless a record already has a soldier of its name, the first record without
    // one takes it.
    void AttachPlayerEntity(AIPlayer* entity);
    // The first record whose soldier has the entity's name loses its soldier.
    void DetachPlayerEntity(AIPlayer* entity);
    AIPlayer* GetLastPlayerEntity() const;

    // ---- Frame ----------------------------------------------------------------------------
    void Update();
    // The frame bracket: begins the device's scene / takes a requested screenshot, blanks the
    // first frames and ends the scene.
    void BeginFrame();
    void EndFrame();
    // The master viewport while a live object owns it, then every viewport by name.
    void RenderFrame();
    void RenderMasterViewport();
    // One view: cleared to black while the console is open or a screen hides the scene,
    // otherwise its visible contexts and the scene.
    void Render(View& view);
    // The game view's overlays: in play (and unless its camera flies free) the view's fixed
    // orthographic frame and back; then the view's HUD while the console is closed and the HUD
    // is on. The console's lines are overlay texts, drawn with the others.
    void DrawGameViewOverlays(GameView* view);
    // Every registered overlay text, in the manager's order.
    void DrawOverlayTexts();
    // Rebuilds the performance overlay's text from the debug display flags.
    void WritePerformanceReport();
    void DrawFrameRateGraph();
    OverlayText* GetPerformanceOverlay() const { return m_PerformanceOverlay; }
    // Deletes the level's objects, its world, managers and cameras; the destructor calls it.
    void DestroyLevelObjects();
    // Builds the level again in place from its files, without the level's own script and
    // resources: every object goes, the managers are made anew, the global, static and dynamic
    // instances are read again and play starts. The finished flag is left set, as after any
    // change of level; a caller that plays on clears it.
    void ReloadLevel();

    // The class of a frame rate: up to 20 is 0, up to 30 is 1, up to 45 is 2, up to 60 is 3,
    // above is 4.
    static int FrameRateClass(unsigned framesPerSecond);

    // ---- Level files (GameSessionLevelFiles.cpp) ------------------------------------------
    // A level is a folder of text object files: one set per package, the package's objects of
    // storage class 0, 1 and 3 in ".instancesstatic", those of class 2 in ".instances", its
    // resources in ".resources". The default package's files take the level's name. Global
    // packages (named with "global") are written only to the global script folder. The
    // writers write the changed packages; a package with nothing of the kind leaves no file.
    // The sub-path is put between the level script folder and the file name as given.
    void WriteResourceFiles(const std::string& subPath);
    void WriteStaticObjectFiles(const std::string& subPath);
    void WriteDynamicObjectFiles(const std::string& subPath);
    // Every object of each global package the map holds with true, to "<package>.instances".
    void WriteGlobalPackageFiles(const std::map<std::string, bool>& packagesToSave);
    // Empties the list, then appends every object of the session's list in list order.
    void CopyObjectList(std::vector<GameObject*>& list);
    // Loads every file matching the wildcard pattern (disk and packs), in sorted order; a file
    // that fails is skipped (and noted, see GetFailedFiles) and the rest are still loaded.
    // False when any failed. A '*' stands for part of one file name: it never crosses a
    // folder, and the text after it must end the name.
    bool LoadScriptsMatching(const std::string& pattern);
    // The files that failed to load since the list was last cleared, as full paths.
    const std::vector<std::string>& GetFailedFiles() const { return m_FailedFiles; }
    void ClearFailedFiles() { m_FailedFiles.clear(); }

    // ---- Loading a level (GameSessionLoading.cpp) -----------------------------------------
    // The scripts folder of this level and of the global data; both end in a backslash.
    std::string GetLevelScriptFolder() const;
    static std::string LevelScriptFolderOf(const std::string& level);
    static std::string GetGlobalScriptFolder();
    // The word of the current player's difficulty; "mediumdiff" without a profile.
    static const char* CurrentDifficultyWord();
    // Replaces the level statistics with those of the level's ".stats" file, or with a new
    // default object when the file is missing or holds none.
    void LoadLevelStats();
    LevelStats* GetLevelStats() const { return m_LevelStats; }
    // Made current by a LevelStats reading its variables. The session owns its statistics: a
    // previous object is deleted (a level file may hold a second one, which takes its place).
    void SetLevelStats(LevelStats* stats);
    void ForgetLevelStats() { m_LevelStats = nullptr; }
    // The value the loading screen is given: the statistics' object count (25000 without).
    int GetLoadingScreenValue() const;
    // The global files matching the pattern: never one in the excluded set, always a tuning
    // script (its path holds "global_tds" or "global_tuningdatascript"), otherwise only those
    // the include names hold (without regard to case). A file that fails is noted (see
    // GetFailedFiles) and the others are still loaded: false when one failed.
    bool LoadGlobalScripts(const std::string& pattern,
                           const std::vector<std::string>& includeNames);
    bool LoadGlobalResources(const std::vector<std::string>& includeNames);
    bool LoadGlobalInstances(const std::vector<std::string>& includeNames);
    // The level's ".resources" files, then those of the current difficulty; finishes the batch.
    bool LoadLevelResources(const std::string& prefix);
    bool LoadLevelResourcesForDifficulty(const std::string& prefix);
    // These do not finish the batch.
    bool LoadStaticInstances(const std::string& prefix);
    bool LoadStaticInstancesForDifficulty(const std::string& prefix);
    bool LoadInstances(const std::string& prefix);
    bool LoadInstancesForDifficulty(const std::string& prefix);
    // Every file of the folder ending in the suffix, then finishes the batch.
    bool LoadScriptsInFolder(const std::string& folder, const std::string& suffix);
    // Reflects the objects built since the last batch (freeing their variable sets when asked)
    // and forgets them.
    static void FinishBatch(bool freeVariableSets);
    // The start of play after loading: HUD on, terrain prepared, context groups built, clock
    // at 0 (and still paused), the world objects started.
    void StartLevel();

    // Writers that complement the loaders; the game's own paths do not call them.
    // The session alone, to "<level script folder><sub-path><level>.level".
    bool WriteLevelFile(const std::string& subPath);
    void WriteGlobalResourceFiles(const std::map<std::string, bool>& packagesToSave);
    // Deletes each disk file "<level script folder><sub-path>*<extension>" that is stale.
    void DeleteStaleLevelFiles(const std::string& extension, const std::string& subPath);
    // The file's package (its name before the first '.', the level's name standing for the
    // default package) is gone or changed.
    bool IsStaleLevelFile(const std::string& path) const;
    bool CreateLevelFolders();

    // ---- Terrain passes (GameSessionTerrain.cpp) ------------------------------------------
    // Loads the compiled terrain when it is current, else cuts the terrain again.
    virtual void PrepareCompiledTerrain();
    virtual void RebuildTerrainCollision();
    // One collision cell from the triangles of every terrain object.
    void GenerateCollisionData();
    const TerrainCollisionData& GetTerrainCollisionData() const { return m_TerrainCollision; }

private:
    static void Trace(const char* step);
    void MakeCurrent();
    void DeleteWorldObjects(WorldObjectContext* context);
    void HandleQuickRequests();
    void CreatePerformanceOverlay();
    void UpdatePerformanceOverlay();
    static void InstallSceneRenderer();
    // The level's line in the par-time log: added, or put in place of the level's older line.
    void AppendParTimeLog(const std::string& level, float parTime, bool found);

    WorldObjectContext* m_CameraContext = nullptr;
    GameTime m_Clock{false};
    CollisionCellStore* m_CollisionCellStore = nullptr;
    WorldObjectContext* m_RootContext = nullptr;
    AIManager* m_AIManager = nullptr;
    AudioListenerDirectSound3D* m_Listener = nullptr;
    WorldObject* m_ListenerEntity = nullptr;  // checked live before use
    GameObjectList m_Objects;
    ProcessLists m_ProcessLists;
    bool m_Finished = false;
    bool m_InterfaceOnly = false;
    uint32_t m_DebugDisplayFlags = 0;
    std::string m_LevelName;
    uint32_t m_RenderedFrameCount = 0;
    std::vector<WorldObjectContext*> m_VisibleContexts;
    size_t m_VisibleContextCount = 0;
    std::vector<Frustum> m_Frustums;
    Frustum m_ViewFrustum;
    bool m_SingleStepRequested = false;
    ScriptSet m_Excluded;
    std::array<std::string, LEVEL_STRING_COUNT> m_Strings;
    std::array<ResourcePtr<ResourceStringTable>, LEVEL_TEXT_COUNT> m_Texts;
    float m_CampaignParTime = 600.0f;
    float m_CampaignBestTime = 120.0f;
    float m_LevelAttackParTime = 600.0f;
    float m_LevelAttackBestTime = 120.0f;
    std::map<std::string, Viewport*> m_Cameras;
    SerialPointer<AIPlayer> m_LastPlayerEntity;
    Viewport* m_MasterViewport = nullptr;
    OverlayText* m_PerformanceOverlay = nullptr;
    bool m_QuickSaveRequested = false;
    bool m_QuickLoadRequested = false;
    LevelStats* m_LevelStats = nullptr;  // owned
    std::vector<std::string> m_FailedFiles;
    TerrainCollisionData m_TerrainCollision;
    float m_FrameDelta = 0.0f;
};
