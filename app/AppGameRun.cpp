// The application's run: the start-up after Init, the outer loop over levels, the tear-down and
// the shut-down of every program-wide service; the settings and the display mode.
#include <cstdarg>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/humans/AIHumanState.h"
#include "app/AppGame.h"
#include "app/Settings.h"
#include "app/SettingsFile.h"
#include "audio/AudioManager.h"
#include "core/FileManager.h"
#include "core/ObjectRegistry.h"
#include "game/GameInfo.h"
#include "game/GlobalNames.h"
#include "game/PlayerProfile.h"
#include "game/SaveGameManager.h"
#include "game/objects/PackageManager.h"
#include "models/animation/AnimationRegistry.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/os/Backends.h"
#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"
#include "render/models/RenModelKinds.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/post/PostProcessManager.h"
#include "render/scene/RenLightTexLookups.h"
#include "render/screen/OverlayText.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"
#include "render/textures/TextureManager.h"
#include "resources/ResourceManager.h"
#include "ui/UILoadingScreen.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDDrawState.h"
#include "ui/hud/HUDManager.h"
#include "world/WorldQueryManager.h"

namespace {

// The level the demonstration build plays.
constexpr char kDemoLevelName[] = "Level_Redoubt29_Demo";
constexpr char kCommandLineLevelCaption[] = "ERROR: Command line level load";
constexpr char kNoPixelShadersText[] = "Your graphics card does not support pixel shaders";
constexpr char kNoGraphicsText[] = "The graphics system could not be started";
// Pixel shader version bits that say 1.0 or later.
constexpr uint32_t kPixelShaderVersionMask = 0xFFF0;

// The render device's adapters as the settings file reads them.
class RenderDeviceAdapters : public DisplayAdapters {
public:
    bool GetAdapterIdentifier(int adapter, AdapterIdentifier& out) const override {
        const gfx::AdapterIdentifier* id = RenderDevice::Instance().GetAdapterIdentifier(adapter);
        if (!id) return false;
        out.vendorId = id->vendorId;
        out.deviceId = id->deviceId;
        return true;
    }
    std::vector<DisplayMode> GetDisplayModes(int adapter) const override {
        std::vector<DisplayMode> modes;
        for (const gfx::DisplayMode& mode : RenderDevice::Instance().GetModes(adapter))
            modes.push_back({static_cast<int32_t>(mode.width), static_cast<int32_t>(mode.height),
                             static_cast<int32_t>(mode.refreshRate),
                             static_cast<int32_t>(mode.format)});
        return modes;
    }
    int GetCurrentAdapter() const override { return RenderDevice::Instance().GetCurrentAdapter(); }
    int GetStartMode() const override { return RenderDevice::Instance().GetCurrentModeIndex(); }
    int AddWindowMode(int adapter, int32_t width, int32_t height) const override {
        return RenderDevice::Instance().AddWindowMode(adapter, width, height);
    }
};

}  // namespace

// ---- Tracing and the report ------------------------------------------------------------------

void AppGame::Trace(const char* step) {
    if (m_StepObserver) m_StepObserver(step);
}

void AppGame::Report(const char* format, ...) {
    if (!m_Report) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(m_Report, format, args);
    va_end(args);
    std::fputc('\n', m_Report);
    std::fflush(m_Report);
}

std::string& AppGame::DefaultProfileName() {
    static std::string name = "DEFAULT";
    return name;
}

// ---- Run -------------------------------------------------------------------------------------

void AppGame::Run(const std::string& commandLine) {
    const WallTimer startTimer;
    Trace("Init");
    if (!Init(commandLine)) {
        SetFailed();
        DestroyGameWindow();
        Shutdown();
        return;
    }
    if (!StartUp()) return;
    Report("Start-up: %.3f s (%s)", static_cast<double>(startTimer.GetElapsedSeconds()),
           plat::DescribeBackends(plat::ProgramBackends()).c_str());

    Trace("OuterLoop");
    while (!m_Quit) RunLevel();

    const WallTimer endTimer;
    TearDown();
    Report("Shut-down: %.3f s", static_cast<double>(endTimer.GetElapsedSeconds()));
}

void AppGame::Run(const std::vector<std::string>& arguments) {
    m_Arguments = arguments;
    m_HaveArguments = true;
    std::string text;
    for (const std::string& argument : arguments) text += (text.empty() ? "" : " ") + argument;
    Run(text);
}

bool AppGame::StartUp() {
    // The renderer's fixed blocks and layouts exist before the device, which makes them with
    // its other objects.
    CreateFixedRenderObjects();
    CreateHUDDrawState();
    RenLightTexLookups::Instance();
    Trace("CreateD3D");
    const bool graphics = RenderDevice::Instance().CreateD3D();
    if (!graphics) ShowError(kNoGraphicsText);
    if (!graphics || !CheckPixelShaderSupport()) {
        DestroyGameWindow();
        Shutdown();
        return false;
    }
    // The sound device opens with the audio manager, once the render device exists, so that a
    // run's sound (and a headless run's capture) lasts from here to the shut-down.
    AudioManager::Instance();
    Trace("StringTables");
    UIManager::Instance().LoadStringTable();
    HUDManager::Instance().LoadStringTable(m_GlobalScriptsFolder.GetFullPath());
    Trace("DefaultProfileName");
    DefaultProfileName() = plat::WideToNarrow1252(GetUIText("UI_DEFAULT"));
    Trace("PrepareLevelList");
    GameInfoManager::Instance();
    Trace("LoadIcon");
    Trace("ScanLevels");
    GameInfoManager::Instance()->BuildLevelList(m_ProductFolder.GetFullPath(), ListLevelNames());
    Trace("Settings");
    LoadSettings();
    if (!SelectDisplayMode()) {
        SetFailed();
        DestroyGameWindow();
        Shutdown();
        return false;
    }
    Trace("SaveGameManager");
    SaveGameManager::Instance()->SetSavesFolder(GetUserFolderPath(m_SavesFolder));
    // Only one instance runs: a save's state or picture without its record is what a write
    // stopped half-way in the last run left, as the temporaries swept with the folders are.
    SaveGameManager::Instance()->SweepUnrecordedFiles();
    // No game is paused yet: a pause's picture in the folder is one a stopped run left.
    SaveGameManager::Instance()->DeleteThumbnailSource();
    m_SaveHeader = std::make_unique<SaveHeaderSummary>();
    Trace("HUDMarkers");
    HUDManager::Instance().CreateMarkers();
    Trace("Players");
    CreatePlayers();
    SetWindowIcon();
    Trace("PumpMessages");
    m_Services->PumpMessages();
    Trace("Screens");
    UIManager& ui = UIManager::Instance();
    ui.LoadResources();
    ui.CreateScreens();
    ui.mode = UIManager::kModeFrontEnd;

    Trace("FirstLevel");
    if (m_LevelFromCommandLine) {
        if (!SelectLevel(m_LevelName)) {
            // The message comes after the window and the device are gone; there is no
            // shut-down after it.
            SetFailed();
            DestroyGameWindow();
            RenderDevice::DestroyInstance();
            plat::ShowMessageBox(kCommandLineLevelCaption,
                                 "\"" + m_LevelName +
                                     "\" is not a valid level name (please check syntax).");
            return false;
        }
        ui.ClearScreenHistory();
        ui.mode = UIManager::kModeInGame;
        ui.CloseUI(0);
        LoadOrCreateDefaultProfile();
    } else {
        if (m_StressTest) LoadOrCreateDefaultProfile();
        PlayStartUpMovies();
    }
    Trace("StartScreen");
    ui.ShowScreen(UIManager::kStartScreen);
    if (m_DemoMode) {
        LoadOrCreateDefaultProfile();
        m_CurrentGameInfo = m_Services->FindLevelByName(kDemoLevelName);
    }
    SelectUnattendedSave();
    return true;
}

void AppGame::PlayStartUpMovies() {
    if (m_SkipMovies) return;
    const WallTimer moviesTimer;
    UIManager& ui = UIManager::Instance();
    ui.PlayIntroMovies();
    if (ui.GetLastMoviesOpened() > 0)
        Report("Start-up movies: %d shown, %d skipped, in %.3f s", ui.GetLastMoviesOpened(),
               ui.GetLastMoviesSkipped(), static_cast<double>(moviesTimer.GetElapsedSeconds()));
}

void AppGame::TearDown() {
    Trace("TearDown");
    // A network game still running ends here, telling its peers: left to the exit, the
    // connections went without a word and every peer waited out the transport's timeout.
    if (MultiplayerGame::GetRunning()) {
        DestroyMultiplayerGames();
        Trace("TearDown.Multiplayer");
    }
    if (m_DemoMode && !m_SkipMovies) UIManager::Instance().PlayMovies({m_DemoExitMovie});
    if (UIManager* ui = UIManager::FindInstance()) {
        ui->CloseUI(0);
        ui->ReleaseResources();
        UIManager::DestroyInstance();
    }
    if (HUDManager* hud = HUDManager::FindInstance()) {
        hud->DeleteMarkers();
        HUDManager::DestroyInstance();
    }
    m_SaveHeader.reset();
    SaveGameManager::DestroyInstance();
    GameInfoManager::DestroyInstance();
    m_CurrentGameInfo = nullptr;
    DeletePlayers();
    Shutdown();
}

bool AppGame::CreateD3DAndCheckShaders() {
    return RenderDevice::Instance().CreateD3D() && CheckPixelShaderSupport();
}

bool AppGame::CheckPixelShaderSupport() {
    const uint32_t version = RenderDevice::Instance().GetCaps().pixelShaderVersion;
    if ((version & 0xFFFF & kPixelShaderVersionMask) != 0) return true;
    ShowError(kNoPixelShadersText);
    return false;
}

void AppGame::LoadOrCreateDefaultProfile() {
    Settings* settings = Settings::Instance();
    const std::string name = DefaultProfileName();
    // The program picks this profile for a run of its own (a level from the command line, a
    // stress test, the demo), not the player: the profile the player last chose stays the
    // one the menus and the next run start with.
    const std::string lastUsed = settings->GetLastUsedPlayerProfile();
    if (!settings->LoadProfile(name)) {
        settings->CreateProfile(name, true);
        // In an empty profiles folder the name check first makes the "DEFAULT" profile, which
        // then stands first in the list: the first run would play (and save) as "DEFAULT" and
        // every later one as the default profile. Select the default profile as the menus do.
        const PlayerProfile* current = settings->GetProfile(0);
        if (current && current->GetName() != name) {
            settings->ClearProfiles();
            settings->LoadProfile(name);
        }
    }
    if (settings->GetLastUsedPlayerProfile() != lastUsed) {
        settings->SetLastUsedPlayerProfile(lastUsed);
        SaveSettings(false);
    }
}

// ---- Settings and display mode ---------------------------------------------------------------

void AppGame::LoadSettings() {
    const RenderDeviceAdapters adapters;
    const SettingsLoadReport report =
        ::LoadSettings({GetUserFolderPath(m_SettingsFolder), m_SettingOverridesFolder.GetFullPath()}, &adapters);
    m_SettingsSource = report.source;
    m_SettingsFileRead = report.readUserFile;
}

bool AppGame::SelectDisplayMode() {
    const RenderDeviceAdapters adapters;
    bool attached = false;
    // Only a game drawn into a window on the display can be shown in one of any size.
    const plat::BackendChoice backends = plat::ProgramBackends();
    DisplayModeRun run;
    run.windowed = backends.windowed && backends.window == plat::WindowBackend::Sdl;
    run.firstRun = !m_SettingsFileRead;
    std::string said;
    const bool chosen = ::SelectDisplayMode(
        m_DisplayModeOption, adapters, GetUserFolderPath(m_SettingsFolder),
        [&](int adapter, int mode) {
            RenderDevice::Instance().SelectMode(adapter, mode);
            attached = AttachWindowDevices(m_Services->GetViewWindow(m_GameView), m_GameView);
            OverlayTextManager::Instance();
        },
        m_SettingsSource, run, &said);
    if (!said.empty()) Report("%s", said.c_str());
    return chosen && attached;
}

void AppGame::SaveSettings(bool saveProfiles) {
    ::SaveSettings(GetUserFolderPath(m_SettingsFolder), saveProfiles);
}

// ---- Shut-down -------------------------------------------------------------------------------

void AppGame::Shutdown() {
    // Each step names itself when it found something to release; the services that are not
    // built yet (shaders, unused textures, video textures, render
    // pipelines and targets, the animation registry, the soldiers' state tree) have no step.
    m_Services->ShowCursor();
    Trace("Shutdown.ShowCursor");
    if (m_Services->ReleaseInputSystem()) Trace("Shutdown.Input");
    // The devices went with the input system.
    m_Keyboard = m_Mouse = m_Joystick = nullptr;
    m_KeyboardWindow = m_MouseWindow = m_JoystickWindow = 0;
    if (m_Services->DestroyControllers()) Trace("Shutdown.Controllers");
    if (m_Services->ClearConsole()) Trace("Shutdown.Console");
    // The tuning tables are filled by tuning scripts, which are resources: a manager left alive
    // past the resources would keep its tables emptied for whatever reads tuning next in this
    // process. It goes first, and the next read builds it whole again.
    TuningDataManager::DestroyInstance();
    if (ResourceManager::FindInstance()) {
        ResourceManager::DestroyInstance();
        Trace("Shutdown.ResourceManager");
    }
    // The clips left with the resources; the registry's list goes with them.
    if (AnimationRegistry::Existing()) AnimationRegistry::Destroy();
    // The soldiers' shared state tree: no soldier thinks any more.
    if (AIHumanStateRoot::Exists()) AIHumanStateRoot::DestroyInstance();
    // The model kinds' shared buffers go once no model of the kind is left (the model resources
    // went with the resource manager).
    if (RenModelBlended::HasSharedBuffers() || RenModelRigid::HasSharedBuffers() ||
        RenModelRigidPreLit::HasSharedBuffers()) {
        RenModelBlended::ReleaseSharedBuffers();
        RenModelRigid::ReleaseSharedBuffers();
        RenModelRigidPreLit::ReleaseSharedBuffers();
        Trace("Shutdown.ModelBuffers");
    }
    if (AudioManager::FindInstance()) {
        AudioManager::DestroyInstance();
        Trace("Shutdown.AudioManager");
    }
    FileManager::DestroyInstance();
    Trace("Shutdown.FileManager");
    GameInfoManager::DestroyInstance();
    m_CurrentGameInfo = nullptr;
    Trace("Shutdown.LevelList");
    if (OverlayTextManager::Existing()) {
        OverlayTextManager::Destroy();
        Trace("Shutdown.OverlayText");
    }
    Settings::DestroyInstance();
    Trace("Shutdown.Settings");
    if (PackageManager::FindInstance()) {
        PackageManager::DestroyInstance();
        Trace("Shutdown.PackageManager");
    }
    WorldQueryManager::DestroyInstance();
    Trace("Shutdown.WorldQueryManager");
    if (TextureManager* textures = TextureManager::FindInstance()) textures->PurgeUnused();
    RenPipelineManager::DestroyInstance();
    // The effects' manager lives in the device's registry and holds pooled targets between a
    // pass and the effect that uses it; it goes before the device and the target pool, so that
    // a game made later in this process (a test suite's next test) finds no handle of a pool
    // that is gone, and files a new manager with its own device.
    PostProcessManager::DestroyInstance();
    if (RenderDevice::Existing()) {
        RenderDevice::DestroyInstance();
        Trace("Shutdown.RenderDevice");
    }
    RenRTManager::DestroyInstance();
    RenLightTexLookups::DestroyInstance();
    DestroyFixedRenderObjects();
    DestroyHUDDrawState();
    ObjectRegistry::Instance().NameAll();
    Trace("Shutdown.NameAll");
    m_Services->DestroyAllWindows();
    Trace("Shutdown.Windows");
    if (m_CommonPackSet || m_LevelPackSet) {
        DeleteCommonAndLevelPackSets();
        Trace("Shutdown.PackSets");
    }
    // A step above may have made the audio manager again.
    if (AudioManager::FindInstance()) {
        AudioManager::DestroyInstance();
        Trace("Shutdown.AudioManagerAgain");
    }
}
