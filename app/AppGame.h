// AppGame: the application object. One per process, made on first use by Instance and never
// deleted. It owns the folder tree of the installation and of the user, the modes chosen on the
// command line, the running GameSession, the players, the input devices, the game window's view,
// the pack sets the application opens and the frame-time statistics.
//
// The classes it drives that other layers build (devices, window, render device, players, level
// list, saved games) are reached through AppServices, which those layers install.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "core/DirectoryNode.h"
#include "core/StringUtil.h"
#include "core/Timer.h"
#include "game/LevelLoader.h"

class CommandLine;
class GameSession;
class PackFileSet;
class UIBaseLoadingScreen;

// How a run without a player ends by itself (headless runs): after a number of frames of each
// level, or once the input script has played its last event; 0 frames and no script waits for
// the player. Until the menus exist, it also stands in for their save and load screens. The
// screens that wait for the player (the briefing) go on by themselves in a run of frames; in a
// scripted run they wait for the script.
struct UnattendedRun {
    int framesPerLevel = 0;
    bool untilInputScriptEnds = false;
    // Played levels are saved under this name as the run leaves them (none: not saved).
    std::string saveAs;
    // The run starts from this saved game of the current profile (none: as the command line
    // says).
    std::string loadFrom;
};

// Frame times of the level loop: count, total, longest and shortest, in seconds.
struct FrameTimeStats {
    WallTimer timer;  // the machine's own time, also when the run's clock follows the frames
    int32_t frames = 0;
    double total = 0.0;
    double longest = 0.0;
    double shortest = 100000000000.0;

    void Start() { timer.Start(); }
    // One frame of the timer's elapsed time.
    void Record() { Record(static_cast<double>(timer.GetElapsedSeconds())); }
    void Record(double seconds);
};

// The program file's version, as four 16-bit parts in two 32-bit words (most significant first).
struct FileVersionInfo {
    uint32_t versionMS = 0;
    uint32_t versionLS = 0;
};
// "a.b.c.d" from bits 16-23 and 0-7 of each word: each part shows its low byte only.
std::string FormatFileVersion(const FileVersionInfo& version);

using NoCaseNameSet = std::set<std::string, NoCaseLessThan>;

class AppGame {
public:
    // The program's first check: whether the data root (the current folder's rule, or
    // TOLVENAR_DATA_ROOT) holds an installation; otherwise the message that says where the game
    // looked, and false.
    static bool FindInstallation();
    // The name of the single-instance guard.
    static constexpr char kInstanceLockName[] = "Orvanta_Pellucor_Tolvenar";
    // The C generator's seed once the object exists.
    static constexpr unsigned int kCRandSeed = 21332;
    // The device wait of AttachWindowDevices: steps of 10 ms, at most this many per device.
    static constexpr int kDeviceWaitStepMs = 10;
    static constexpr int kDeviceWaitSteps = 500;

    // Made on the first call, which then seeds the C generator with 21332.
    static AppGame* Instance();
    // None before the first Instance.
    static AppGame* FindInstance();

    // ---- Virtual operations, in the order the game relies on -------------------------------
    // Everything after the entry. The start-up sequence builds on Init; see AppGame.cpp.
    virtual void Run(const std::string& commandLine);
    virtual ~AppGame();
    // The device made for the window (see AppGame.cpp); no window gives the stored device.
    virtual DIDevice* GetKeyboard(AppWindowHandle window = 0);
    virtual DIDevice* GetMouse(AppWindowHandle window = 0);
    virtual DIDevice* GetJoystick(AppWindowHandle window = 0);
    virtual void ParseCommandLine(const std::string& commandLine);
    virtual void Quit(int ignored = 0);
    // Every loader's progress report: without a loading screen it only pumps the messages.
    virtual void SetLoadingProgress(const std::string& text, int kind, int value);
    // A fatal problem: a message box with the caption "Error", then Quit; the run fails.
    virtual void ShowError(const std::string& message);

    AppGame(const AppGame&) = delete;
    AppGame& operator=(const AppGame&) = delete;

    // Run with the program's arguments as the shell split them: an argument holding a blank
    // stays one word, and bytes outside ASCII are kept.
    void Run(const std::vector<std::string>& arguments);
    // The options of words already split (ParseCommandLine splits a text first).
    void ParseArguments(const std::vector<std::string>& arguments);

    // The process's exit status once Run has returned: 0 after a normal quit, 1 after a failure
    // that stopped the program (each one said in a message first).
    int GetExitStatus() const { return m_ExitStatus; }
    void SetFailed() { m_ExitStatus = 1; }

    void SetServices(std::unique_ptr<AppServices> services);
    AppServices& GetServices() { return *m_Services; }

    // ---- Start-up (the first phase of Run) -------------------------------------------------
    bool Init(const std::string& commandLine);
    // Creates the graphics system and checks the adapter's pixel shaders.
    bool CreateD3DAndCheckShaders();
    // True for pixel shaders 1.0 or later; otherwise the error box (which quits) and false.
    bool CheckPixelShaderSupport();
    // The user's settings file, or the adapter's overrides on a first run.
    void LoadSettings();
    // The display mode from "-m" or the settings; opens the window's devices in it. False when
    // no mode matches or the devices could not be opened.
    bool SelectDisplayMode();
    // Writes "global.settings"; with true also every loaded profile.
    void SaveSettings(bool saveProfiles);
    void SetWindowIcon() {}
    // Loads the default profile, or creates it when that fails.
    void LoadOrCreateDefaultProfile();
    // The default profile's name: "DEFAULT" until start-up reads the interface's "UI_DEFAULT".
    static std::string& DefaultProfileName();

    // ---- Shut-down -------------------------------------------------------------------------
    // Releases every program-wide service in a fixed order; a service that does not exist is
    // skipped. Run calls it last and on its early failures.
    void Shutdown();

    // ---- Levels ----------------------------------------------------------------------------
    // One pass of the outer loop: the level named by the level name, from its pack set to the
    // release of its HUD.
    void RunLevel();
    // The level's files read in stages into a new session (the running one goes first), and
    // play started, restored from the chosen saved game when one is. With the loading screen
    // (the level run), the screen and the level's HUD are made as soon as the session is; a
    // tool that loads a level leaves them out. On failure no session is left, and the result
    // says why.
    LevelLoadResult LoadLevel(const std::string& levelName, bool withLoadingScreen = false);
    void CreateLoadingScreen();
    // The start of play, once the level's files are read: the session's start, then the packs'
    // preloaded data is let go.
    void FinishLevelStart();
    void LevelLoop();
    void FrameTick();
    // Pauses or resumes the session's clock; pausing with capture keeps a picture for a save.
    void SetGamePaused(bool pause, bool capture);
    // Leaves as the player's quit does: the outer loop and the running level end.
    void QuitAsPlayer();
    UIBaseLoadingScreen* GetLoadingScreen() const { return m_LoadingScreen.get(); }
    void SetLoadingScreen(std::unique_ptr<UIBaseLoadingScreen> screen);
    void SetUnattendedRun(const UnattendedRun& run) { m_Unattended = run; }
    // A run that ends by itself (headless).
    bool IsUnattended() const {
        return m_Unattended.framesPerLevel > 0 || m_Unattended.untilInputScriptEnds;
    }
    // A run that ends by itself without an input script: nobody reads its screens, which go on
    // by themselves. A scripted run's screens wait for the script as for a player.
    bool IsPlayerless() const { return m_Unattended.framesPerLevel > 0; }
    // Moves the input script's clock of a scripted run on by the program clock's time since the
    // last move (the frames' clock in a run without a player; at most kMaxScriptStepMs at a
    // time), so that its events play as the frames go.
    void AdvanceInputScript();
    // Where the run's report lines go (stage times, what was loaded); none keeps them quiet.
    void SetReportStream(std::FILE* stream) { m_Report = stream; }
    // Writes one report line.
    void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // ---- High-resolution screenshot --------------------------------------------------------
    // Draws the scene as 4 x 4 tiles of a zoomed projection and saves them as one picture of
    // four times the display size; answers the graphics result (0 on success).
    int TakeHighResolutionScreenshot(GameView* view = nullptr);
    // The first free name "ovs_hires_<4W>x<4H>_<number>.png" in the screenshots folder.
    std::string NextHighResolutionScreenshotName(uint32_t width, uint32_t height) const;
    // The renderer's two flags of a tiled shot: a shot is in progress, its tiles are drawn.
    bool IsTiledShotInProgress() const { return m_TiledShotInProgress; }
    bool IsDrawingTiles() const { return m_DrawingTiles; }
    // What draws the scene inside a frame (the session's frame, and a test's drawing).
    void SetSceneDrawer(std::function<void()> drawer) { m_SceneDrawer = std::move(drawer); }

    // ---- Tracing ---------------------------------------------------------------------------
    // Told the name of each step of the start-up, the level run, the frame and the shut-down.
    using StepObserver = std::function<void(const std::string&)>;
    void SetStepObserver(StepObserver observer) { m_StepObserver = std::move(observer); }

    // ---- Folders and paths ----------------------------------------------------------------
    // Builds both folder trees, creates the user's folders and reads the version information.
    void SetUserFolders();
    std::string GetUserInterfaceFolder() const;
    static std::string GetLanguageFolderName(bool leading, bool trailing);
    std::string GetStringTableFolder() const;
    std::string GetLoadingImageFolder() const;
    std::string GetLevelImageFolder() const;
    std::string GetMovieFolder() const;
    std::string GetCreditsFolder() const;
    void SetDemoExitMovie();
    std::vector<std::string> ListLevelNames() const;
    bool IsLevelEntry(const std::string& entryName) const;
    // A file the game writes for its own records (memory statistics, par times): it goes in the
    // game's user folder, never in a drive's root; empty without the user's folders.
    std::string GetUserRecordFileName(const std::string& fileName) const;
    // A user folder's path (one of the nodes below the documents folder); empty when the user's
    // folders could not be had, so that no user file is written anywhere else.
    std::string GetUserFolderPath(const DirectoryNode& node) const;
    bool HasUserFolders() const { return m_HaveUserFolders; }
    static constexpr char kMemoryStatsFileName[] = "AppMemStats.csv";
    static constexpr char kLevelParTimesFileName[] = "LevelParTimes.csv";

    // ---- Pack sets, global scripts and level packages --------------------------------------
    void OpenCommonPackSet();
    void OpenDemoPackSet();
    // Fills the global package names and opens their pack sets into the global pack-set table.
    void OpenGlobalPackSets();
    void ScanGlobalScripts();
    void AddGlobalScriptFiles(const std::string& folderPath, const std::string& extension);
    // Before a level: clears every package whose name lacks "global", then purges empty ones.
    void UnloadLevelPackages();
    // Closes the level's pack set and opens the one of OV\<level name>.
    void OpenLevelPackSet(const std::string& levelName);
    // The level's global scripts and their pack sets; excluded names are the session's
    // "Global_Scripts_Excluded" list.
    void OpenLevelGlobalPacks(const std::vector<std::string>& excluded);
    void UnloadUnusedGlobalPackages();
    void DropLoadedGlobalScripts();
    // Once a level's data is loaded: the level set, then every global set, give back the data
    // of their preloaded entries.
    void FreePreloadedPackData();
    // Shut-down's share: deletes the common and the level pack sets.
    void DeleteCommonAndLevelPackSets();

    PackFileSet* GetCommonPackSet() const { return m_CommonPackSet; }
    PackFileSet* GetDemoPackSet() const { return m_DemoPackSet; }
    PackFileSet* GetLevelPackSet() const { return m_LevelPackSet; }
    const NoCaseNameSet& GetGlobalPackageNames() const { return m_GlobalPackageNames; }
    const std::map<std::string, PackFileSet*, NoCaseLessThan>& GetGlobalPackSets() const {
        return m_GlobalPackSets;
    }
    NoCaseNameSet* GetGlobalScriptFiles() { return &m_GlobalScriptFiles; }
    const NoCaseNameSet& GetLevelGlobalScriptFiles() const { return m_LevelGlobalScriptFiles; }

    // ---- Session, players, window and devices ----------------------------------------------
    void SetSession(GameSession* session);
    // The session while it is still the current one; a retired session is forgotten.
    GameSession* ForgetRetiredSession();
    void DeleteSession();
    GameSession* GetSession() const { return m_Session; }
    // The n-th player counting from 1; null for 0, for n past the list and for an empty list.
    Player* FindPlayer(int n) const;
    void CreatePlayers();
    void DeletePlayers();
    const std::list<Player*>& GetPlayers() const { return m_Players; }
    void CreateGameWindow();
    void DestroyGameWindow();
    GameView* GetGameView() const { return m_GameView; }
    // Shows the window, takes the devices, waits a bounded time for the mouse and then the
    // keyboard to be acquired, makes the render device and the default controllers. False,
    // with the failure shown, when a device is missing or never acquired or the render device
    // cannot be made.
    bool AttachWindowDevices(AppWindowHandle window, GameView* view);
    AppWindowHandle GetMainWindow() const { return m_MainWindow; }

    // ---- Levels and saved games ------------------------------------------------------------
    bool SelectLevel(const std::string& name);
    // Chooses the saved game the next level starts from: 0 chosen; else SaveGameManager's
    // eInfoResult (INFO_STATE_UNREADABLE for a full save whose state is missing or does not
    // read) or kSaveUnknownLevel, and nothing of the running game changes. `problem` is then
    // told why, in words naming the file.
    static constexpr int kSaveUnknownLevel = 6;
    int SelectSaveGame(const std::string& name, std::string* problem = nullptr);
    // The same for the load screen: a refusal is said in one line, and the game goes on.
    int ChooseSaveGameFromMenu(const std::string& name);
    // The record of the saved game the next level starts from (none before start-up).
    SaveHeaderSummary* GetSaveHeader() const { return m_SaveHeader.get(); }
    // 0 saved, 1 failed, 2 a save of that name exists already (nothing is overwritten).
    int SaveGameByName(const std::string& name);
    bool IsGameViewSuppressed() const;
    // The difficulty word of the settings' first profile.
    std::string GetDifficultyName() const;

    // ---- Version ---------------------------------------------------------------------------
    void ReadVersionInfo();
    std::string GetVersionString() const;

    // ---- Fields the command line, the menus and the level loop read and write --------------
    const std::string& GetLevelName() const { return m_LevelName; }
    void SetLevelName(const std::string& name) { m_LevelName = name; }
    const std::string& GetDisplayModeOption() const { return m_DisplayModeOption; }
    bool IsLevelFromCommandLine() const { return m_LevelFromCommandLine; }
    bool IsDemoMode() const { return m_DemoMode; }
    void SetDemoMode(bool value) { m_DemoMode = value; }
    bool IsDevUser() const { return m_DevUser; }
    void SetDevUser(bool value) { m_DevUser = value; }
    bool IsStressTest() const { return m_StressTest; }
    void SetStressTest(bool value) { m_StressTest = value; }
    bool IsSkipMovies() const { return m_SkipMovies; }
    void SetSkipMovies(bool value) { m_SkipMovies = value; }
    bool IsPackFilesOnly() const { return m_PackFilesOnly; }
    bool IsQuit() const { return m_Quit; }
    void SetQuit(bool value) { m_Quit = value; }
    bool IsRestoredFromSave() const { return m_RestoredFromSave; }
    void SetRestoredFromSave(bool value) { m_RestoredFromSave = value; }
    bool IsLoadFromSave() const { return m_LoadFromSave; }
    void SetLoadFromSave(bool value) { m_LoadFromSave = value; }
    GameInfo* GetCurrentGameInfo() const { return m_CurrentGameInfo; }
    void SetCurrentGameInfo(GameInfo* info) { m_CurrentGameInfo = info; }
    const std::string& GetDemoExitMovie() const { return m_DemoExitMovie; }
    void SetDemoExitMovieName(const std::string& name) { m_DemoExitMovie = name; }
    // The kind of game info the level lists offer: 0 campaign levels, 1 multiplayer levels, 2
    // extra levels. Saving is offered only in kind 0.
    int32_t GetLevelListKind() const { return m_LevelListKind; }
    void SetLevelListKind(int32_t kind) { m_LevelListKind = kind; }
    // The model-update throttling mode: 0 at start; 1 lets the animated models the renderer did
    // not draw skip their posing. Nothing sets it yet.
    int32_t GetModelUpdateThrottle() const { return m_ModelUpdateThrottle; }
    void SetModelUpdateThrottle(int32_t mode) { m_ModelUpdateThrottle = mode; }
    bool IsNewCampaign() const { return m_NewCampaign; }
    void SetNewCampaign(bool value) { m_NewCampaign = value; }
    int32_t GetNextPlayerId() const { return m_NextPlayerId; }
    const Timer& GetRunTimer() const { return m_RunTimer; }
    FrameTimeStats& GetFrameStats() { return m_FrameStats; }

    // ---- Folder nodes ----------------------------------------------------------------------
    const DirectoryNode& GetProductFolder() const { return m_ProductFolder; }
    const DirectoryNode& GetGlobalsFolder() const { return m_GlobalsFolder; }
    const DirectoryNode& GetGlobalScriptsFolder() const { return m_GlobalScriptsFolder; }
    const DirectoryNode& GetPackRootFolder() const { return m_PackRootFolder; }
    DirectoryNode& GetLevelFolder() { return m_LevelFolder; }
    const DirectoryNode& GetLevelModelsFolder() const { return m_LevelModelsFolder; }
    const DirectoryNode& GetLevelScriptsFolder() const { return m_LevelScriptsFolder; }
    const DirectoryNode& GetLevelBackupFolder() const { return m_LevelBackupFolder; }
    const DirectoryNode& GetLevelTempFolder() const { return m_LevelTempFolder; }
    const DirectoryNode& GetQuicksaveFolder() const { return m_QuicksaveFolder; }
    const DirectoryNode& GetNewLevelFolder() const { return m_NewLevelFolder; }
    const DirectoryNode& GetNewLevelScriptsFolder() const { return m_NewLevelScriptsFolder; }
    const DirectoryNode& GetArtAssetsFolder() const { return m_ArtAssetsFolder; }
    const DirectoryNode& GetArtGlobalsFolder() const { return m_ArtGlobalsFolder; }
    const DirectoryNode& GetUserInterfaceFolderNode() const { return m_UserInterfaceFolder; }
    const DirectoryNode& GetTexturesFolder() const { return m_TexturesFolder; }
    const DirectoryNode& GetDecalsFolder() const { return m_DecalsFolder; }
    const DirectoryNode& GetSettingOverridesFolder() const { return m_SettingOverridesFolder; }
    const DirectoryNode& GetUserFolder() const { return m_UserFolder; }
    const DirectoryNode& GetPublisherFolder() const { return m_PublisherFolder; }
    const DirectoryNode& GetUserProductFolder() const { return m_UserProductFolder; }
    const DirectoryNode& GetProfilesFolder() const { return m_ProfilesFolder; }
    const DirectoryNode& GetSavesFolder() const { return m_SavesFolder; }
    const DirectoryNode& GetSettingsFolder() const { return m_SettingsFolder; }
    const DirectoryNode& GetScreenshotsFolder() const { return m_ScreenshotsFolder; }
    const DirectoryNode& GetMovieStillsFolder() const { return m_MovieStillsFolder; }

protected:
    // Public use goes through Instance; tests and tools build their own.
    AppGame();

private:
    DIDevice* GetDevice(eInputDeviceKind kind, AppWindowHandle window, DIDevice*& device,
                        AppWindowHandle& storedWindow);
    // Waits in steps for the device to report acquired; false when it never does.
    bool WaitUntilAcquired(DIDevice* device);
    void Trace(const char* step);
    // The options of a split command line; false, with the usage shown, for a "-l" without
    // its level.
    bool ApplyOptions(CommandLine& line);
    // The second phase of Run, after Init: false when the start-up ended early (the shut-down
    // has then run, or was deliberately left out).
    bool StartUp();
    // The menus' start-up movies, unless "-skipmov"; a line says how many played.
    void PlayStartUpMovies();
    void TearDown();
    // The frame's drawing between its begin and its end.
    void DrawScene();
    // Whether an unattended run has played enough of this level.
    bool UnattendedRunDone(int framesPlayed);
    // The menus' stand-ins of an unattended run: saving the level being left, choosing the
    // saved game the run starts from.
    void SaveUnattendedLevel();
    void SelectUnattendedSave();
    int m_QuietFrames = 0;
    // The input script's clock: the real time of its last move, and the part of a millisecond
    // it has not taken yet.
    Timer m_ScriptStep;
    double m_ScriptCarryMs = 0.0;
    // A level whose files could not be read: the message, then back to the menus, or out.
    void AbandonLevel(const std::string& message);
    // One line at level start: the resources loaded of those listed, and the textures' bytes.
    void ReportLoadedResources();
    void ClearGlobalPackSets();

    // The folder nodes, all under the data root until SetUserFolders hangs them up.
    DirectoryNode m_ProductFolder;
    DirectoryNode m_GlobalsFolder;
    DirectoryNode m_GlobalScriptsFolder;
    DirectoryNode m_PackRootFolder;
    DirectoryNode m_LevelFolder;
    DirectoryNode m_LevelModelsFolder;
    DirectoryNode m_LevelScriptsFolder;
    DirectoryNode m_LevelBackupFolder;
    DirectoryNode m_LevelTempFolder;
    DirectoryNode m_QuicksaveFolder;
    DirectoryNode m_NewLevelFolder;
    DirectoryNode m_NewLevelScriptsFolder;
    DirectoryNode m_ArtAssetsFolder;
    DirectoryNode m_ArtGlobalsFolder;
    DirectoryNode m_UserInterfaceFolder;
    DirectoryNode m_TexturesFolder;
    DirectoryNode m_DecalsFolder;
    DirectoryNode m_SettingOverridesFolder;
    DirectoryNode m_UserFolder;
    DirectoryNode m_PublisherFolder;
    DirectoryNode m_UserProductFolder;
    DirectoryNode m_ProfilesFolder;
    DirectoryNode m_SavesFolder;
    DirectoryNode m_SettingsFolder;
    // The user's settings file was read at start-up (not a first run).
    bool m_SettingsFileRead = false;
    DirectoryNode m_ScreenshotsFolder;
    DirectoryNode m_MovieStillsFolder;

    std::string m_LevelName;
    std::string m_DisplayModeOption;
    // The arguments Run was given as words, when it was; else the command line is one text.
    std::vector<std::string> m_Arguments;
    bool m_HaveArguments = false;
    bool m_CommandLineRefused = false;
    Timer m_RunTimer;
    GameSession* m_Session = nullptr;  // owned
    DIDevice* m_Mouse = nullptr;       // owned through the services
    AppWindowHandle m_MouseWindow = 0;
    DIDevice* m_Keyboard = nullptr;
    AppWindowHandle m_KeyboardWindow = 0;
    DIDevice* m_Joystick = nullptr;
    AppWindowHandle m_JoystickWindow = 0;
    GameView* m_GameView = nullptr;  // owned through the services
    std::string m_SettingsSource;    // the settings file the start-up read last; none: the defaults
    bool m_Quit = false;
    int m_ExitStatus = 0;
    bool m_HaveUserFolders = false;
    int32_t m_NextPlayerId = 1;
    std::list<Player*> m_Players;  // owned through the services
    FrameTimeStats m_FrameStats;
    bool m_LevelFromCommandLine = false;
    bool m_LevelFromSaveRequest = false;  // the level of a save TOLVENAR_LOAD_GAME named
    bool m_DemoMode = false;
    bool m_DevUser = false;
    bool m_StressTest = false;
    NoCaseNameSet m_GlobalScriptFiles;
    NoCaseNameSet m_LevelGlobalScriptFiles;
    int32_t m_LevelListKind = 0;
    int32_t m_ModelUpdateThrottle = 0;
    GameInfo* m_CurrentGameInfo = nullptr;
    bool m_LoadFromSave = false;
    bool m_SkipMovies = false;
    bool m_RestoredFromSave = false;
    bool m_PackFilesOnly = false;
    bool m_NewCampaign = false;
    std::unique_ptr<FileVersionInfo> m_VersionInfo;
    const FileVersionInfo* m_FileVersion = nullptr;
    std::string m_DemoExitMovie;

    AppWindowHandle m_MainWindow = 0;
    std::unique_ptr<AppServices> m_Services;
    std::unique_ptr<UIBaseLoadingScreen> m_LoadingScreen;
    std::unique_ptr<SaveHeaderSummary> m_SaveHeader;
    UnattendedRun m_Unattended;
    std::FILE* m_Report = nullptr;
    StepObserver m_StepObserver;
    std::function<void()> m_SceneDrawer;
    bool m_TiledShotInProgress = false;
    bool m_DrawingTiles = false;

    // The pack sets the application opens.
    PackFileSet* m_CommonPackSet = nullptr;
    PackFileSet* m_DemoPackSet = nullptr;
    PackFileSet* m_LevelPackSet = nullptr;
    NoCaseNameSet m_GlobalPackageNames;
    std::map<std::string, PackFileSet*, NoCaseLessThan> m_GlobalPackSets;
};
