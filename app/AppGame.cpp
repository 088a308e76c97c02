// The application object: construction, the singleton, the command line, devices, session,
// players, levels, saved games and version. Folders are in AppGameFolders.cpp, pack sets and
// global scripts in AppGamePacks.cpp.
#include "app/AppGame.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "app/Settings.h"
#include "ui/UILoadingScreen.h"
#include "core/CommandLine.h"
#include "core/FileManager.h"
#include "core/GameMode.h"
#include "core/Language.h"
#include "core/ObjectRegistry.h"
#include "core/StringUtil.h"
#include "game/GameSession.h"
#include "game/GlobalNames.h"
#include "game/PackFileSet.h"
#include "game/PlayerProfile.h"
#include "game/SaveGameManager.h"
#include "platform/os/CRand.h"
#include "platform/os/Os.h"

namespace {

AppGame* g_Instance = nullptr;

// The runtime's limit of streams open at once: at least 2048 where the system allows it.
constexpr rlim_t kOpenStreamLimit = 2048;

void RaiseOpenStreamLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kOpenStreamLimit) return;
    limit.rlim_cur = std::min<rlim_t>(kOpenStreamLimit, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
}

// The game's modes of "-l", "-m" and the developer switches.
constexpr char kLevelOption[] = "-l";
constexpr char kDisplayModeOption[] = "-m";
constexpr char kDemoOption[] = "-d";
constexpr char kStressTestOption[] = "-stresstest";
constexpr char kSkipMoviesOption[] = "-skipmov";
constexpr char kDevUserOption[] = "-devuser";
constexpr char kPackFilesOnlyOption[] = "-p";
constexpr char kCommandLineCaption[] = "Command line";
constexpr char kInstallationCaption[] = "Installation";
constexpr char kOptionsUsage[] =
    "the options are -l <level>, -m hires|lowres, -d, -p, -stresstest, -skipmov and -devuser";

bool IsGameOption(const std::string& word) {
    for (const char* option : {kLevelOption, kDisplayModeOption, kDemoOption, kStressTestOption, kSkipMoviesOption,
                               kDevUserOption, kPackFilesOnlyOption})
        if (word == option) return true;
    return false;
}
constexpr char kLevelOptionUsage[] = "The option -l needs a level name; usage: -l <level>";

// Cooperative level of the input devices: exclusive and foreground.
constexpr int kDeviceCooperativeLevel = 5;
constexpr int kDeviceBufferSize = 32;

}  // namespace

// ---- Frame statistics and version ----------------------------------------------------------

void FrameTimeStats::Record(double seconds) {
    ++frames;
    total += seconds;
    if (seconds > longest) longest = seconds;
    if (seconds < shortest) shortest = seconds;
}

std::string FormatFileVersion(const FileVersionInfo& version) {
    auto part = [](uint32_t word, int shift) { return std::to_string((word >> shift) & 0xFF); };
    return part(version.versionMS, 16) + "." + part(version.versionMS, 0) + "." +
           part(version.versionLS, 16) + "." + part(version.versionLS, 0);
}

// ---- The object ----------------------------------------------------------------------------

AppGame* AppGame::Instance() {
    if (!g_Instance) {
        g_Instance = new AppGame;
        plat::CSrand(kCRandSeed);
    }
    return g_Instance;
}

AppGame* AppGame::FindInstance() {
    return g_Instance;
}

AppGame::AppGame()
    : m_ProductFolder(gnames::kProductFolder, &DataRootNode()),
      m_GlobalsFolder(gnames::kGlobalsFolder, &DataRootNode()),
      m_GlobalScriptsFolder(gnames::kScriptsFolder, &DataRootNode()),
      m_PackRootFolder(std::string(gnames::kProductFolder), &DataRootNode()),
      m_LevelFolder(gnames::kLevelFolderPlaceholder, &DataRootNode()),
      m_LevelModelsFolder(gnames::kModelsFolder, &DataRootNode()),
      m_LevelScriptsFolder(gnames::kScriptsFolder, &DataRootNode()),
      m_LevelBackupFolder(gnames::kBackupFolder, &DataRootNode()),
      m_LevelTempFolder(gnames::kTempFolder, &DataRootNode()),
      m_QuicksaveFolder(gnames::kQuicksaveFolder, &DataRootNode()),
      m_NewLevelFolder(gnames::kNewLevelFolder, &DataRootNode()),
      m_NewLevelScriptsFolder(gnames::kScriptsFolder, &DataRootNode()),
      m_ArtAssetsFolder(gnames::kArtAssetsFolder, &DataRootNode()),
      m_ArtGlobalsFolder(gnames::kGlobalsFolder, &DataRootNode()),
      m_UserInterfaceFolder(gnames::kUserInterfaceFolder, &DataRootNode()),
      m_TexturesFolder(gnames::kTexturesFolder, &DataRootNode()),
      m_DecalsFolder(gnames::kDecalsFolder, &DataRootNode()),
      m_SettingOverridesFolder(gnames::kSettingOverridesFolder, &DataRootNode()),
      m_UserFolder(gnames::kUserFolderPlaceholder, &DataRootNode()),
      m_PublisherFolder(gnames::kPublisherFolder, &DataRootNode()),
      m_UserProductFolder(gnames::kUserProductFolder, &DataRootNode()),
      m_ProfilesFolder(gnames::kProfilesFolder, &DataRootNode()),
      m_SavesFolder(gnames::kSavesFolder, &DataRootNode()),
      m_SettingsFolder(gnames::kSettingsFolder, &DataRootNode()),
      m_ScreenshotsFolder(gnames::kScreenshotsFolder, &DataRootNode()),
      m_MovieStillsFolder(gnames::kMovieStillsFolder, &DataRootNode()),
      m_Services(std::make_unique<AppServices>()) {
    RaiseOpenStreamLimit();
    // A new application starts in the campaign, whatever an earlier one in this process played.
    SetGameMode(GAMEMODE_CAMPAIGN);
    // Floats and doubles are computed in SSE registers at their own precision on this
    // platform, which is what single-precision x87 control gives elsewhere; the x87 unit is
    // left at full precision, since only long doubles use it and the clocks rely on them.
}

AppGame::~AppGame() {
    ClearGlobalPackSets();
    delete m_DemoPackSet;
    m_DemoPackSet = nullptr;
    // Normally gone by now through the shut-down; an object made for a tool may still hold them.
    DeleteCommonAndLevelPackSets();
    // The file manager outlives the application: it must not keep our folders.
    FileManager& files = FileManager::Instance();
    if (files.GetCompiledAssetGlobalsFolder() == &m_GlobalsFolder) files.SetCompiledAssetFolders(nullptr, nullptr);
    if (g_Instance == this) g_Instance = nullptr;
}

void AppGame::SetServices(std::unique_ptr<AppServices> services) {
    m_Services = services ? std::move(services) : std::make_unique<AppServices>();
}

// ---- Start-up --------------------------------------------------------------------------------

bool AppGame::Init(const std::string& commandLine) {
    // COM does not exist here; the first step is the data root.
    SetRootDirectoryFromBin();
    Language::Instance().Detect();
    SetUserFolders();
    Settings::Instance()->GetProfileList().SetProfilesFolder(GetUserFolderPath(m_ProfilesFolder));
    OpenCommonPackSet();
    OpenDemoPackSet();
    OpenGlobalPackSets();
    if (m_HaveArguments)
        ParseArguments(m_Arguments);
    else
        ParseCommandLine(commandLine);
    if (m_CommandLineRefused) return false;
    ScanGlobalScripts();
    SetDemoExitMovie();
    CreateGameWindow();
    // Without "-l" the game starts on the menus' level.
    if (!m_LevelFromCommandLine) m_LevelName = gnames::kUserInterfaceLevel;
    return !m_LevelName.empty();
}

bool AppGame::FindInstallation() {
    SetRootDirectoryFromBin();
    // Every installation holds the product's folder: its loose files, or the packs beside them.
    const DirectoryNode product(gnames::kProductFolder, &DataRootNode());
    if (plat::FolderExists(plat::ResolvePath(product.GetFullPath()))) return true;
    std::string root = plat::ResolvePath(DataRootNode().GetFullPath());
    if (!root.empty() && root.front() != '/') root = plat::CurrentFolder() + "/" + root;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    plat::ShowMessageBox(kInstallationCaption,
                         "No installation of the game was found in " + root + " (it has no folder \"" +
                             gnames::kProductFolder +
                             "\"): start the game in its installation's folder, or name that folder with " +
                             plat::kDataRootVariable);
    return false;
}

// ---- Command line ----------------------------------------------------------------------------

void AppGame::ParseCommandLine(const std::string& commandLine) {
    CommandLine line;
    line.Parse(commandLine.c_str());
    m_CommandLineRefused = !ApplyOptions(line);
}

void AppGame::ParseArguments(const std::vector<std::string>& arguments) {
    CommandLine line;
    line.SetWords(arguments);
    m_CommandLineRefused = !ApplyOptions(line);
}

bool AppGame::ApplyOptions(CommandLine& line) {
    line.BuildOptionMap();
    m_LevelFromCommandLine = false;
    if (line.HasOption(kLevelOption)) {
        m_LevelName = line.GetOptionValue(kLevelOption, 0, "");
        m_LevelFromCommandLine = true;
        // Taking the menus' level for a forgotten name would hide the mistake; so would taking
        // the first "-l" of several when a later one has no level.
        bool everyLevelNamed = true;
        for (int i = 0; i < line.GetWordCount(); ++i)
            if (std::string(line.GetWord(i)) == kLevelOption)
                everyLevelNamed =
                    everyLevelNamed && i + 1 < line.GetWordCount() && line.GetWord(i + 1)[0] != '-';
        if (m_LevelName.empty() || !everyLevelNamed) {
            plat::ShowMessageBox(kCommandLineCaption, kLevelOptionUsage);
            return false;
        }
    }
    if (line.HasOption(kDisplayModeOption)) {
        m_DisplayModeOption = line.GetOptionValue(kDisplayModeOption, 0, "");
        // Another value is no mode: the settings' mode is used, and the user hears why.
        if (!EqualsNoCase(m_DisplayModeOption, "hires") && !EqualsNoCase(m_DisplayModeOption, "lowres"))
            std::fprintf(stderr, "Command line: -m takes hires or lowres%s; the settings' display mode is used\n",
                         m_DisplayModeOption.empty() ? "" : (", not \"" + m_DisplayModeOption + "\"").c_str());
    }
    // Options the game does not have are passed over, each said once.
    std::set<std::string> unknown;
    for (int i = 0; i < line.GetWordCount(); ++i) {
        const char* word = line.GetWord(i);
        if (!IsOptionWord(word) || IsGameOption(word) || !unknown.insert(word).second) continue;
        std::fprintf(stderr, "Command line: \"%s\" is no option of the game and is ignored; %s\n", word,
                     kOptionsUsage);
    }
    // The switches are only ever set here; "-p" alone takes the answer itself.
    if (line.HasOption(kDemoOption)) m_DemoMode = true;
    if (line.HasOption(kStressTestOption)) m_StressTest = true;
    if (line.HasOption(kSkipMoviesOption)) m_SkipMovies = true;
    if (line.HasOption(kDevUserOption)) m_DevUser = true;
    m_PackFilesOnly = line.HasOption(kPackFilesOnlyOption);
    return true;
}

void AppGame::Quit(int) {
    m_Quit = true;
}

void AppGame::ShowError(const std::string& message) {
    plat::ShowMessageBox("Error", message);
    SetFailed();
    Quit(0);
}

// ---- Devices ---------------------------------------------------------------------------------

DIDevice* AppGame::GetDevice(eInputDeviceKind kind, AppWindowHandle window, DIDevice*& device,
                             AppWindowHandle& storedWindow) {
    if (!window) return storedWindow ? device : nullptr;
    if (window == storedWindow) return device;
    if (device) m_Services->DeleteInputDevice(device);
    const int buffer = kind == INPUTDEVICE_JOYSTICK ? 0 : kDeviceBufferSize;
    device = m_Services->CreateInputDevice(kind, window, kDeviceCooperativeLevel, buffer);
    // A failed creation keeps the old window, so the next call with the new one tries again.
    if (device) storedWindow = window;
    return device;
}

DIDevice* AppGame::GetKeyboard(AppWindowHandle window) {
    return GetDevice(INPUTDEVICE_KEYBOARD, window, m_Keyboard, m_KeyboardWindow);
}

DIDevice* AppGame::GetMouse(AppWindowHandle window) {
    return GetDevice(INPUTDEVICE_MOUSE, window, m_Mouse, m_MouseWindow);
}

DIDevice* AppGame::GetJoystick(AppWindowHandle window) {
    return GetDevice(INPUTDEVICE_JOYSTICK, window, m_Joystick, m_JoystickWindow);
}

bool AppGame::WaitUntilAcquired(DIDevice* device) {
    for (int step = 0; step < kDeviceWaitSteps; ++step) {
        if (m_Services->IsDeviceAcquired(device)) return true;
        m_Services->Sleep(kDeviceWaitStepMs);
    }
    return m_Services->IsDeviceAcquired(device);
}

bool AppGame::AttachWindowDevices(AppWindowHandle window, GameView* view) {
    m_MainWindow = window;
    m_Services->ShowWindowMaximised(window);
    const AppWindowHandle viewWindow = m_Services->GetViewWindow(view);
    DIDevice* mouse = GetMouse(viewWindow);
    DIDevice* keyboard = GetKeyboard(viewWindow);
    GetJoystick(viewWindow);
    m_Services->HideCursor();
    // An unbounded wait would hang the start for good when a device never comes; give up
    // after a while and say why.
    if (!mouse || !keyboard) {
        ShowError("The mouse or the keyboard could not be opened");
        return false;
    }
    if (!WaitUntilAcquired(mouse) || !WaitUntilAcquired(keyboard)) {
        ShowError("The mouse or the keyboard could not be acquired");
        return false;
    }
    if (!m_Services->CreateRenderDevice(window)) {
        ShowError("The render device could not be created");
        return false;
    }
    m_Services->CreateDefaultControllers();
    return true;
}

// ---- Session, players and window -------------------------------------------------------------

void AppGame::SetSession(GameSession* session) {
    // A new session retires the current one itself; only a session that is still the current
    // one is deleted here.
    if (m_Session && m_Session != session && m_Session == GameSession::GetCurrent())
        delete m_Session;
    m_Session = session;
}

void AppGame::DeleteSession() {
    ObjectRegistry::Instance().SetPhase(PHASE_SESSION);
    if (ForgetRetiredSession()) delete m_Session;
    m_Session = nullptr;
}

GameSession* AppGame::ForgetRetiredSession() {
    // A session that is no longer the current one has been destroyed by its successor.
    if (m_Session && m_Session != GameSession::GetCurrent()) m_Session = nullptr;
    return m_Session;
}

Player* AppGame::FindPlayer(int n) const {
    if (n < 1) return nullptr;
    int index = 1;
    for (Player* player : m_Players)
        if (index++ == n) return player;
    return nullptr;
}

void AppGame::CreatePlayers() {
    constexpr int kPlayerCount = 32;
    for (int i = 0; i < kPlayerCount; ++i) {
        Player* player = m_Services->CreatePlayer(m_NextPlayerId);
        if (!player) continue;
        ++m_NextPlayerId;
        m_Players.push_back(player);
    }
}

void AppGame::DeletePlayers() {
    for (Player* player : m_Players) m_Services->DeletePlayer(player);
    m_Players.clear();
}

void AppGame::CreateGameWindow() {
    if (!m_GameView) m_GameView = m_Services->CreateGameView();
}

void AppGame::DestroyGameWindow() {
    if (m_GameView) m_Services->DeleteGameView(m_GameView);
    m_GameView = nullptr;
}

// ---- Levels and saved games ------------------------------------------------------------------

bool AppGame::SelectLevel(const std::string& name) {
    GameInfo* info = m_Services->FindLevelByName(name);
    if (!info) return false;
    m_CurrentGameInfo = info;
    return true;
}

int AppGame::SelectSaveGame(const std::string& name, std::string* problem) {
    SaveHeaderSummary header;
    const int result = m_Services->ReadSaveHeader(name, header);
    std::string record, state;
    SaveGameManager* saves = SaveGameManager::Instance();
    saves->SavesPath(name + SaveGameManager::kRecordExtension, record);
    auto refuse = [&](int code, const std::string& why) {
        if (problem) *problem = why;
        return code;
    };
    if (result == SaveGameManager::INFO_MISSING)
        return refuse(result, "there is no " + (record.empty() ? name : record));
    if (result == SaveGameManager::INFO_UNREADABLE) {
        SaveGameInfo info;
        std::string why;
        saves->ReadSaveInfo(info, name + SaveGameManager::kRecordExtension, &why);
        return refuse(result, record + " is not a saved game's record" + (why.empty() ? "" : ": " + why));
    }
    if (result == SaveGameManager::INFO_OTHER_PROFILE)
        return refuse(result, "it belongs to another profile than the current one");
    if (result == SaveGameManager::INFO_STATE_UNREADABLE) {
        saves->SavesPath(header.saveName.empty() ? name : header.saveName, state);
        return refuse(result, "its state " + state + " " + SaveGameManager::StateProblem(state));
    }
    if (result != 0) return refuse(result, record + " cannot be read");
    GameInfo* level = m_Services->FindLevelByNumber(header.levelNumber);
    if (!level) return refuse(kSaveUnknownLevel, "it names a level the game does not have");
    // The level run restores from this header: it must be kept whenever a save is chosen.
    if (!m_SaveHeader) m_SaveHeader = std::make_unique<SaveHeaderSummary>();
    *m_SaveHeader = header;
    m_CurrentGameInfo = level;
    if (header.quickSave == 1) m_LoadFromSave = true;
    return 0;
}

int AppGame::ChooseSaveGameFromMenu(const std::string& name) {
    std::string problem;
    const int result = SelectSaveGame(name, &problem);
    if (result != 0)
        Report("Saved game \"%s\" cannot be loaded: %s; the game goes on", name.c_str(), problem.c_str());
    return result;
}

int AppGame::SaveGameByName(const std::string& name) {
    return m_Services->SaveGame(name);
}

bool AppGame::IsGameViewSuppressed() const {
    return m_Session == nullptr || m_Session->IsInterfaceOnly();
}

std::string AppGame::GetDifficultyName() const {
    const PlayerProfile* profile = Settings::Instance()->GetProfile(0);
    return gnames::DifficultyName(profile ? profile->GetDifficulty() : 1);
}

// ---- Version ---------------------------------------------------------------------------------

void AppGame::ReadVersionInfo() {
    // Linux program files carry no version block: the build gives the program its version.
    m_VersionInfo.reset();
    m_FileVersion = nullptr;
#ifdef ENGINE_VERSION_MAJOR
    static const FileVersionInfo built{(uint32_t{ENGINE_VERSION_MAJOR} << 16) | uint32_t{ENGINE_VERSION_MINOR},
                                       (uint32_t{ENGINE_VERSION_PATCH} << 16) | uint32_t{ENGINE_VERSION_TWEAK}};
    m_FileVersion = &built;
#endif
}

std::string AppGame::GetVersionString() const {
    if (!m_FileVersion) return "Unknown";
    std::string version = FormatFileVersion(*m_FileVersion);
#ifdef ENGINE_COMMIT
    // The commit the program was built from, when the build knew it.
    if (const std::string commit = ENGINE_COMMIT; !commit.empty()) version += " (" + commit + ")";
#endif
    return version;
}
