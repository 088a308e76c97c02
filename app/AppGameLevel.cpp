// The level run: one pass of the outer loop, the session's creation and load stages behind the
// loading screen, the loading-progress protocol, the level loop and the frame tick, and the
// pause.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <thread>

#include "app/AppGame.h"
#include "game/GameSessionNetwork.h"
#include "Multiplayer/MultiplayerGame.h"
#include "app/AppFrameProfile.h"
#include "app/AppNetworkReport.h"
#include "app/AppReachReport.h"
#include "app/Settings.h"
#include "app/input/DirectInput.h"
#include "ai/AttachedSoundManager.h"
#include "audio/AudioManager.h"
#include "core/FrameProfile.h"
#include "core/GameMode.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/GlobalNames.h"
#include "game/LevelLoader.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "game/SaveGameManager.h"
#include "game/objects/GameTime.h"
#include "models/CompiledTerrain.h"
#include "models/ModelTerrainCompiled.h"
#include "packages/CompiledFiles.h"
#include "packages/FileSystem.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/materials/MaterialManager.h"
#include "world/CollisionInfo.h"
#include "world/Decal.h"
#include "world/PQColCell.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectDecal.h"
#include "platform/gfx/Gfx.h"
#include "platform/input/HeadlessInput.h"
#include "platform/input/InputDevice.h"
#include "platform/os/Backends.h"
#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceObject.h"
#include "ui/UILoadingScreen.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDManager.h"
#include "world/Decal.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectDecal.h"

namespace {

constexpr char kFailedLevelCaption[] = "Failed to load level";
constexpr char kFailedSaveCaption[] = "Failed to load saved game";
// The keys the frame reads: Escape opens the pause screen; F12 takes a tiled screenshot.
constexpr int kEscapeKey = 1;
constexpr int kHighResolutionShotKey = 88;
// The real time a frame of a network game lasts at the least in a run without a player.
constexpr double kNetworkFrameSeconds = 1.0 / 60.0;
// The frame's clear: target, depth and stencil to opaque black.
constexpr uint32_t kClearAll = gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

// A level name goes into folder and file names: one plain name only.
bool IsPlainLevelName(const std::string& name) {
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

constexpr double kMaxScriptStepMs = 50.0;
// Enough updates for a screen that leaves by itself: in, its first active frame, out.
constexpr int kUnattendedBriefingUpdates = 8;
// Each of those updates a whole fade long.
constexpr float kUnattendedUpdateStep = 0.25f;

double Seconds(const Timer& timer) {
    return static_cast<double>(timer.GetElapsedSeconds());
}

double Seconds(const WallTimer& timer) {
    return static_cast<double>(timer.GetElapsedSeconds());
}

// The processor time a clock (a thread's or the process's) has counted, in seconds.
double ProcessorSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

void AppGame::SetLoadingScreen(std::unique_ptr<UIBaseLoadingScreen> screen) {
    m_LoadingScreen = std::move(screen);
}

// ---- One level -------------------------------------------------------------------------------

void AppGame::RunLevel() {
    Trace("Level.Progress");
    SetLoadingProgress("", 6, 2);
    SetLoadingProgress("", 7, 100);
    SetLoadingProgress("", 1, 0);
    if (!IsPlainLevelName(m_LevelName)) {
        AbandonLevel("\"" + m_LevelName + "\" is not a valid level name");
        return;
    }
    const WallTimer levelTimer;
    Trace("Level.UnloadPackages");
    UnloadLevelPackages();
    TuningDataManager::DestroyInstance();
    Trace("Level.PackSet");
    OpenLevelPackSet(m_LevelName);
    if (m_PackFilesOnly) {
        FileSystem::Instance().SetSourceMode(FILESOURCE_PACKS_ONLY);
        // Without its packs a level cannot be had from packs only: playing what is left would
        // hide the failure.
        if (!m_LevelPackSet) {
            AbandonLevel("Failed to load packfile \"" +
                         plat::ResolvePath(m_PackRootFolder.GetFullPath() + m_LevelName) + "\"");
            return;
        }
    } else {
        FileSystem::Instance().SetSourceMode(FILESOURCE_PACKS_FIRST);
    }
    const LevelLoadResult loaded = LoadLevel(m_LevelName, true);
    if (!loaded.loaded) {
        AbandonLevel(loaded.error);
        return;
    }
    m_LoadFromSave = false;
    m_LoadingScreen.reset();
    Report("Level %s: loaded %zu objects in %.3f s", m_LevelName.c_str(),
           m_Session ? m_Session->GetObjectList().GetCount() : size_t{0}, Seconds(levelTimer));
    ReportLoadedResources();

    UIManager& ui = UIManager::Instance();
    if (ui.mode == UIManager::kModeInGame && GetGameMode() == GAMEMODE_MULTIPLAYER &&
        MultiplayerGame::GetRunning()) {
        // A network game's level opens in its lobby, which readies the level for network play
        // and starts or joins the round.
        if (m_Session) m_Session->GetClock().SetPaused(true);
        const int32_t type = MultiplayerGame::GetRunning()->GetSettings().gameType;
        Report("Level %s: the lobby as the %s of a %s", m_LevelName.c_str(),
               MultiplayerServerGame::Get() ? "host" : "client",
               type == MultiplayerGame::kTeamDeathmatch ? "team deathmatch"
               : type == MultiplayerGame::kCooperative  ? "co-operative game"
                                                        : "deathmatch");
        ui.ShowScreen(UIManager::kLobbyScreen);
    } else if (ui.mode == UIManager::kModeInGame) {
        // The single player's briefing, which the player leaves to play.
        if (m_Session) m_Session->GetClock().SetPaused(true);
        ui.ShowScreen(UIManager::kBriefingScreen);
        // A run without a player plays its level from the first frame: the briefing, which
        // leaves by itself when nobody is there to read it, has its whole visit here, each
        // update a whole fade long.
        for (int update = 0; IsPlayerless() && update < kUnattendedBriefingUpdates; ++update) {
            ui.Update(kUnattendedUpdateStep);
            if (!ui.IsVisible()) break;
        }
    }
    Trace("Level.Loop");
    LevelLoop();
    Trace("Level.ReleaseHUD");
    HUDManager::Instance().ReleaseElements();
    HUDManager::Instance().ReleaseDeviceResources();
}

// How much of the level's data is in memory once it starts: a resource left unloaded here was
// either never referenced nor preloaded, or failed (each failure is said once when it happens).
void AppGame::ReportLoadedResources() {
    const ResourceManager* manager = ResourceManager::FindInstance();
    if (!manager) return;
    const auto& resources = manager->GetResources();
    const size_t loaded = static_cast<size_t>(
        std::count_if(resources.begin(), resources.end(), [](const ResourceObject* r) { return r->IsLoaded(); }));
    Report("Level %s: %zu of %zu resources loaded, textures %lld bytes", m_LevelName.c_str(), loaded,
           resources.size(), static_cast<long long>(manager->SumKeyNameCounter(InternedName("Texture"))));
    // The surfaces' materials, and the generic particle systems their hits share this level.
    const MaterialManager& materials = MaterialManager::Instance();
    Report("Level %s: %zu materials, %zu particle systems for their hits", m_LevelName.c_str(),
           materials.GetMaterials().size(), materials.GetPoolSize());
    // The decals in the zones, and the triangles cut for them from the ground.
    int32_t decals = 0, triangles = 0;
    for (const WorldObjectContext* context : WorldObjectContext::GetAllContexts())
        for (const WorldObjectDecal* decal : context->GetDecals()) {
            ++decals;
            if (const Decal* geometry = decal->GetGeometry()) triangles += geometry->GetTriangleCount();
        }
    Report("Level %s: %d decals in its zones, %d triangles cut for them", m_LevelName.c_str(), int(decals),
           int(triangles));
    // The ground: cut and compiled at this start, or read from the compiled terrain file.
    if (const CompiledTerrain* terrain = CompiledTerrain::FindInstance()) {
        uint32_t ground = 0;
        for (ModelTerrainCompiled* object : terrain->GetCompiledObjects())
            if (auto* live = ObjectRegistry::Instance().FindLiveAs<ModelTerrainCompiled>(object))
                if (const PQColCell* cell = live->GetCollisionInfo().GetCollisionCell())
                    ground += cell->GetMesh().triangleCount;
        Report("Level %s: %s %zu zones of ground, %u triangles", m_LevelName.c_str(),
               terrain->WasCut() ? "Cutting terrain..." : "Loading compiled terrain...",
               terrain->GetCompiledObjects().size(), ground);
    }
}

void AppGame::AbandonLevel(const std::string& message) {
    Trace("Level.Abandon");
    m_LoadingScreen.reset();
    plat::ShowMessageBox(kFailedLevelCaption, message);
    // The box has said why; the run's report only marks the stage.
    Report("Level %s: not loaded", m_LevelName.c_str());
    DeleteSession();
    LoadedObjectList().clear();
    if (HUDManager* hud = HUDManager::FindInstance()) {
        hud->ReleaseElements();
        hud->ReleaseDeviceResources();
    }
    // Back to the menus; a level named on the command line, or the menus' own level, has
    // nothing to go back to, and the run has failed.
    if (m_LevelFromCommandLine || m_LevelFromSaveRequest ||
        m_LevelName == gnames::kUserInterfaceLevel) {
        SetFailed();
        Quit(0);
    } else {
        m_LevelName = gnames::kUserInterfaceLevel;
    }
}

void AppGame::CreateLoadingScreen() {
    const auto budget = static_cast<uint32_t>(std::max(1, m_Session->GetLoadingScreenValue()));
    if (m_LevelName == gnames::kUserInterfaceLevel) {
        m_LoadingScreen = std::make_unique<UILoadingScreen>(budget, false);
        return;
    }
    // The level's own picture in the language's loading folder, under its display title; a level
    // that names none has none (the folder itself is no picture).
    const std::string image = m_Session->GetLevelString(GameSession::INTER_MISSION_IMAGE_1);
    const std::string picture = image.empty() ? std::string() : GetLoadingImageFolder() + image;
    const std::wstring title = m_CurrentGameInfo ? m_CurrentGameInfo->GetDisplayString() : std::wstring();
    m_LoadingScreen = std::make_unique<UILoadingScreenKYE>(budget, picture, title);
}

LevelLoadResult AppGame::LoadLevel(const std::string& levelName, bool withLoadingScreen) {
    Trace("Level.CreateSession");
    DeleteSession();
    m_LevelFolder.SetName(levelName);
    // Only one instance runs: a temporary file among the level's compiled files is what a
    // killed run left.
    for (const char* compiled : {"CompiledAssets\\", "Compiled\\"})
        compiledfiles::RemoveLeftoverTemporaries(m_LevelFolder.GetFullPath() + compiled);
    const bool fromSave = m_LoadFromSave && m_SaveHeader && m_SaveHeader->quickSave == 1;
    m_RestoredFromSave = false;

    LevelLoadRequest request;
    request.level = levelName;
    request.fromSave = fromSave;
    WallTimer stage;
    request.sessionReady = [this, withLoadingScreen](GameSession& session) {
        m_Session = &session;
        if (withLoadingScreen) {
            Trace("Level.LoadingScreen");
            CreateLoadingScreen();
            // The first frame at once: the loading picture shows from the start of the load.
            m_LoadingScreen->Redraw();
            // The level's objects may place markers and meters while they load.
            HUDManager::Instance().LoadFont();
            HUDManager::Instance().CreateLevelElements();
        }
        Trace("Level.Load");
    };
    request.switchPackages = [this, &request, &stage] {
        const std::vector<std::string> excluded(m_Session->GetExcludedScripts().begin(),
                                                m_Session->GetExcludedScripts().end());
        // The session's exclusions decide which global scripts this level reads, less those
        // whose objects the last level left loaded.
        OpenLevelGlobalPacks(excluded);
        UnloadUnusedGlobalPackages();
        DropLoadedGlobalScripts();
        request.globalResources.assign(m_LevelGlobalScriptFiles.begin(), m_LevelGlobalScriptFiles.end());
        request.globalInstances.assign(m_GlobalScriptFiles.begin(), m_GlobalScriptFiles.end());
        stage.Start();
        Trace("Load.Globals");
    };
    request.globalsLoaded = [this, &stage](const std::vector<std::string>& failed) {
        // A global script that does not read is said, and read up to its damage; the level
        // goes on. The level's own files stop it.
        for (const std::string& file : failed)
            Report("Level %s: %s; its objects from the damage on are left out", m_LevelName.c_str(),
                   LevelFileMessage(file).c_str());
        Report("Level %s: global scripts in %.3f s", m_LevelName.c_str(), Seconds(stage));
        stage.Start();
        Trace("Load.Level");
    };
    request.startPlay = [this](GameSession&) { FinishLevelStart(); };
    std::string savedGameError;
    request.loadSavedState = [this, &savedGameError](GameSession& session) {
        const std::string& name = m_SaveHeader->saveName;
        std::string path;
        if (!SaveGameManager::Instance()->SavesPath(name, path) || !session.LoadState(path)) {
            SaveGameManager::Instance()->SavesPath(name, path);
            savedGameError = "The saved game \"" + name + "\" could not be read: its state " + path +
                             (plat::FileExists(path) ? " does not read" : " is missing");
            return false;
        }
        m_RestoredFromSave = true;
        Report("Level %s: restored from the saved game \"%s\"", m_LevelName.c_str(), name.c_str());
        // The saved game's difficulty and totals go back into the player's profile; a level
        // started afresh keeps the profile's own.
        if (m_CurrentGameInfo && m_CurrentGameInfo->GetType() == GITYPE_SINGLEPLAYER &&
            GetGameMode() != GAMEMODE_LEVELATTACK) {
            if (PlayerProfile* profile = Settings::Instance()->GetProfile(0)) {
                profile->SetDifficulty(m_SaveHeader->difficulty);
                if (PlayerScore* score = profile->GetScore()) {
                    score->m_TotalCampaignScore = m_SaveHeader->campaignScore;
                    score->m_TotalCampaignBugsKilled = m_SaveHeader->campaignBugsKilled;
                }
            } else {
                SayNoProfile("Restoring the saved game's difficulty");
            }
        }
        return true;
    };
    request.afterLoad = [this, &stage](GameSession&) {
        Report("Level %s: level scripts in %.3f s", m_LevelName.c_str(), Seconds(stage));
    };

    LevelLoadResult result = LoadLevelInStages(request);
    // A failed load leaves no session (the running one went first).
    m_Session = GameSession::GetCurrent();
    if (!result.loaded && !savedGameError.empty()) result.error = savedGameError;
    return result;
}

void AppGame::FinishLevelStart() {
    if (m_Session) m_Session->StartLevel();
    FreePreloadedPackData();
}

// ---- Loading progress ------------------------------------------------------------------------

void AppGame::SetLoadingProgress(const std::string&, int kind, int value) {
    // The raw network messages of a running multiplayer game are taken while a level loads too.
    ProcessNetworkMessages();
    if (m_LoadingScreen) {
        // The products are taken in 64 bits and kept within the counters: a large budget or
        // value neither wraps nor overflows the conversion.
        const uint64_t budget = m_LoadingScreen->GetTickBudget();
        const auto ticksAt = [budget](uint64_t percent) {
            return static_cast<uint32_t>(std::min<uint64_t>(budget * percent / 100, UINT32_MAX));
        };
        const auto percentOf = [](int v) { return static_cast<uint64_t>(std::max(v, 0)); };
        switch (kind) {
            case 3:
                LoadingCap() = 100;
                m_LoadingScreen->Redraw();
                break;
            case 6:
                LoadingTicks() = ticksAt(LoadingCap());
                LoadingCap() = static_cast<uint32_t>(percentOf(value));
                break;
            case 7:
                LoadingTicks() = ticksAt(percentOf(value));
                break;
            default:
                // One step done: drawn as it stands, ten times a second at most. Only the stage
                // reports move the position, so the bar shows the stages the loader names.
                m_LoadingScreen->RedrawPaced();
                break;
        }
    }
    m_Services->PumpMessages();
}

// ---- The level loop and the frame ------------------------------------------------------------

void AppGame::LevelLoop() {
    // The level that plays: the menus may name the next one before the loop ends.
    const std::string playedLevel = m_LevelName;
    if (m_StressTest && m_Session && HasUserFolders()) {
        // The memory line of each level goes to the user's folder.
        if (std::FILE* file = std::fopen(
                plat::ResolvePath(GetUserRecordFileName(kMemoryStatsFileName)).c_str(), "a")) {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            char date[32];
            std::strftime(date, sizeof date, "%m/%d/%y, %H:%M:%S", &local);
            plat::MemoryInfo memory;
            plat::ProcessMemory(memory);
            std::fprintf(file, "%s, %s, %llu, %llu\n", m_Session->GetLevelName().c_str(), date,
                         static_cast<unsigned long long>(memory.workingSetBytes),
                         static_cast<unsigned long long>(memory.peakWorkingSetBytes));
            std::fclose(file);
        }
    }
    const WallTimer loopTimer;
    // The loading before the loop counts for nothing on the script's clock.
    m_ScriptStep.Start();
    int frames = 0;
    double working = 0.0;  // the frames' own time, without the waits below
    // The processor time of the frames' thread over the frames' own spans, and of the process
    // over the loop: a frame's wall time also holds what the other threads (a movie's decoder,
    // the sound) took of a shared core, and these tell the two apart.
    double ownProcessor = 0.0;
    const double loopThreadStart = ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double loopProcessStart = ProcessorSeconds(CLOCK_PROCESS_CPUTIME_ID);
    appprofile::StartFromEnvironment();
    appreach::StartFromEnvironment();
    while (ForgetRetiredSession() && !m_Session->IsFinished()) {
        const WallTimer frameTimer;
        const double frameProcessorStart = ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID);
        // A run whose clock follows its frames moves it by one frame's step.
        plat::StepFrameClock();
        AdvanceInputScript();
        // A frame of play, for the frame profile: the level's session running, no menu over it.
        const bool playing = !m_Session->IsInterfaceOnly() && !m_Session->GetClock().IsPaused() &&
                             !UIManager::Instance().IsVisible();
        appprofile::KeepEntitiesAsleep(m_Session, playing);
        // The menus and the pause let the pointer of a game in a window go; play takes it back.
        plat::HoldPointer(playing);
        appprofile::FrameStart();
        m_FrameStats.Start();
        m_Services->PumpMessages();
        FrameTick();
        appnet::ReportNetworkChanges(*this);
        m_FrameStats.Record();
        appprofile::FrameEnd(playedLevel, static_cast<double>(m_FrameStats.timer.GetElapsedSeconds()), playing);
        appreach::FrameEnd();
        ++frames;
        DIDevice* keyboard = GetKeyboard();
        if (keyboard && !UIManager::Instance().IsVisible() && keyboard->KeyPressed(kHighResolutionShotKey)) {
            const int result = TakeHighResolutionScreenshot();
            // A file that could not be written has been said with its reason already.
            if (result != 0 && result != gfx::kErrFail)
                Report("Screenshot: the picture could not be drawn (graphics error 0x%08X)",
                       static_cast<unsigned>(result));
        }
        if (UnattendedRunDone(frames)) {
            SaveUnattendedLevel();
            QuitAsPlayer();
        }
        const double frameSeconds = Seconds(frameTimer);
        working += frameSeconds;
        ownProcessor += ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID) - frameProcessorStart;
        // A network game is played against other machines' real clocks: a run whose clock follows
        // its frames (a sixtieth of a second each) lives each frame that long, so that its
        // script's limits are seconds for its peers too.
        if (IsUnattended() && plat::FrameClockRunning() && MultiplayerGame::GetRunning() &&
            frameSeconds < kNetworkFrameSeconds) {
            std::this_thread::sleep_for(std::chrono::duration<double>(kNetworkFrameSeconds - frameSeconds));
        } else if (IsUnattended() && !plat::FrameClockRunning() && frameSeconds < GameTime::kMinimumStep) {
            // The game clock counts at least its smallest step a frame, while the sound and the
            // input script of a run without a player follow real time: a shorter frame waits
            // out the rest, so that the game does not run ahead of its sound.
            std::this_thread::sleep_for(std::chrono::duration<double>(GameTime::kMinimumStep - frameSeconds));
        }
    }
    const double seconds = Seconds(loopTimer);
    const double otherProcessor = ProcessorSeconds(CLOCK_PROCESS_CPUTIME_ID) - loopProcessStart -
                                  (ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID) - loopThreadStart);
    // The work a frame took says how fast the game runs; the frames a second only where frames
    // were drawn (the recording device draws none, and its frames take no time to draw). A frame
    // of the menus takes microseconds: the figures keep six places.
    const double work = frames > 0 ? working * 1000.0 / frames : 0.0;
    // The processor figures ride on the same line, so that a run's output keeps one line a level.
    char processor[128] = "";
    if (frames > 0)
        std::snprintf(processor, sizeof(processor),
                      "; %.6f ms of the frame thread's processor a frame, %.6f ms of the other threads'",
                      ownProcessor * 1000.0 / frames, std::max(otherProcessor, 0.0) * 1000.0 / frames);
    if (plat::ProgramBackends().gfx == plat::GfxBackend::Recording)
        Report("Level %s: %d frames in %.3f s, %.6f ms of work a frame (none drawn)%s", playedLevel.c_str(), frames,
               seconds, work, processor);
    else
        Report("Level %s: %d frames in %.3f s, %.1f frames per second, %.6f ms of work a frame%s", playedLevel.c_str(),
               frames, seconds, seconds > 0 ? frames / seconds : 0.0, work, processor);

    appreach::Write();
    DeleteSession();
    AudioManager::Instance().SetListener(nullptr);
    AttachedSoundManager::Destroy();
    AudioManager::Instance().StopAllSounds();
}

void AppGame::AdvanceInputScript() {
    if (!m_Unattended.untilInputScriptEnds) return;
    // A scripted run plays its input on the frames' clock: each frame moves the script on by the
    // frame's time, at most kMaxScriptStepMs, so a slow machine sees the same presses on separate
    // frames. Fractions of a millisecond are carried over: frames shorter than one would
    // otherwise never move the script at all.
    m_ScriptCarryMs += std::min(Seconds(m_ScriptStep) * 1000.0, kMaxScriptStepMs);
    m_ScriptStep.Start();
    const auto whole = static_cast<uint32_t>(m_ScriptCarryMs);
    m_ScriptCarryMs -= whole;
    plat::headless_input::AdvanceClock(whole);
}

bool AppGame::UnattendedRunDone(int framesPlayed) {
    if (m_Unattended.untilInputScriptEnds) {
        // A wait that names what is not there, or is not met in its time, ends the script and
        // fails the run: said once, the run then ends as any other.
        if (const std::string& stop = plat::headless_input::ScriptStop(); !stop.empty() && m_ExitStatus == 0) {
            Report("Input script: stopped at %s", stop.c_str());
            SetFailed();
        }
        // One more frame after the last event, so that its key is seen.
        m_QuietFrames = plat::headless_input::PendingEvents() == 0 ? m_QuietFrames + 1 : 0;
        return m_QuietFrames > 1;
    }
    return m_Unattended.framesPerLevel > 0 && framesPlayed >= m_Unattended.framesPerLevel;
}

void AppGame::SaveUnattendedLevel() {
    if (m_Unattended.saveAs.empty() || !m_Session || m_LevelName == gnames::kUserInterfaceLevel)
        return;
    // As from the pause menu: the game pauses with its picture, saves, and goes on.
    const bool wasPaused = m_Session->GetClock().IsPaused();
    SetGamePaused(true, true);
    const int result = SaveGameByName(m_Unattended.saveAs);
    // Resuming takes the picture away; a game that was paused before stays paused.
    SetGamePaused(false, false);
    if (wasPaused) SetGamePaused(true, false);
    static const char* const kResults[] = {"saved", "could not be written", "exists already"};
    Report("Saved game \"%s\": %s", m_Unattended.saveAs.c_str(),
           result >= 0 && result <= 2 ? kResults[result] : "not saved");
}

void AppGame::SelectUnattendedSave() {
    if (m_Unattended.loadFrom.empty()) return;
    // The load screen lists the current profile's saves: one must be current.
    if (!Settings::Instance()->GetProfile(0)) LoadOrCreateDefaultProfile();
    const std::string& name = m_Unattended.loadFrom;
    std::string problem;
    if (SelectSaveGame(name, &problem) == 0) {
        // The record checked its state when it was read; a state that went since is said too.
        std::string state;
        SaveGameManager::Instance()->SavesPath(name, state);
        if (m_LoadFromSave && !SaveGameManager::IsStateSound(state))
            problem = "its state " + state + " " + SaveGameManager::StateProblem(state);
    }
    if (!problem.empty()) {
        // A save that was asked for and cannot be had ends the run, whatever the reason.
        m_LoadFromSave = false;
        plat::ShowMessageBox(kFailedSaveCaption,
                             "The saved game \"" + name + "\" cannot be loaded: " + problem);
        SetFailed();
        Quit(0);
        return;
    }
    m_LevelFromSaveRequest = true;
    m_LevelName = m_CurrentGameInfo->GetDirectory();
    UIManager& ui = UIManager::Instance();
    ui.ClearScreenHistory();
    ui.mode = UIManager::kModeInGame;
    ui.CloseUI(0);
}

void AppGame::QuitAsPlayer() {
    Quit(0);
    if (m_Session) m_Session->SetFinished(true);
}

void AppGame::FrameTick() {
    ForgetRetiredSession();
    UIManager& ui = UIManager::Instance();
    Trace("Frame.PauseKey");
    DIDevice* keyboard = GetKeyboard();
    if (!ui.GetScreen() && keyboard && keyboard->KeyPressed(kEscapeKey) && ui.mode != UIManager::kModeFrontEnd &&
        m_Session && !m_Session->IsInterfaceOnly() && !m_Session->GetClock().IsPaused())
        ui.ShowScreen(UIManager::kPauseScreen);
    Trace("Frame.SessionUpdate");
    if (m_Session) m_Session->Update();
    Trace("Frame.UIUpdate");
    if (ui.IsVisible()) {
        // The menus take the frame's keys: F12 pictures the frame as shown, menus and all (the
        // tiled picture draws the scene alone).
        if (keyboard && keyboard->KeyPressed(kHighResolutionShotKey)) RenderDevice::Instance().SetScreenshotRequest(1);
        const gfx::DisplayMode mode = RenderDevice::Instance().GetCurrentMode();
        float perCountX = 1.0f, perCountY = 1.0f;
        UIInput::PointerSteps(Settings::Instance()->GetUIMouseSensitivity(), mode.width, mode.height, perCountX,
                              perCountY);
        if (UIInput* input = ui.GetInput()) input->Poll(keyboard, GetMouse(), perCountX, perCountY);
    }
    ui.Update();
    if (!m_Session || m_Session->IsFinished()) {
        Trace("Frame.Finished");
        return;
    }
    Trace("Frame.Begin");
    // From here to the picture shown, the frame draws.
    const frameprofile::Scope drawing(frameprofile::kRendering);
    m_Session->BeginFrame();
    if (ui.IsVisible()) {
        Trace("Frame.Clear");
        if (gfx::Device* device = RenderDevice::Instance().GetDevice())
            device->Clear(0, nullptr, kClearAll, kOpaqueBlack, 1.0f, 0);
    }
    Trace("Frame.SessionRender");
    m_Session->RenderFrame();
    DrawScene();
    if (!m_Session->IsInterfaceOnly()) {
        Trace("Frame.GameView");
        m_Services->DrawGameView(m_GameView);
    }
    // Every frame, with the local player (player 1 while no multiplayer game runs) or none:
    // the session's notices show without a player as well.
    Trace("Frame.HUD");
    HUDManager::Instance().Update(FindPlayer(1));
    if (ui.IsVisible()) {
        Trace("Frame.UIRender");
        ui.Render();
    }
    Trace("Frame.Overlays");
    m_Services->DrawGameViewOverlays(*m_Session, m_GameView);
    m_Session->DrawOverlayTexts();
    Trace("Frame.EndScene");
    // The session takes a screenshot asked for and ends the scene.
    m_Session->EndFrame();
    Trace("Frame.Present");
    RenderDevice::Instance().Present();
}

void AppGame::DrawScene() {
    if (m_SceneDrawer) m_SceneDrawer();
}

void AppGame::SetGamePaused(bool pause, bool capture) {
    if (!m_Session) return;
    m_Session->GetClock().SetPaused(pause);
    // Pausing for a save keeps the frame as the save's picture; resuming removes it.
    if (pause && capture)
        SaveGameManager::Instance()->WriteThumbnailSource();
    else if (!pause)
        SaveGameManager::Instance()->DeleteThumbnailSource();
    DIDevice* mouse = GetMouse();
    DIDevice* keyboard = GetKeyboard();
    if (mouse && keyboard && m_Services->IsDeviceAcquired(mouse) &&
        m_Services->IsDeviceAcquired(keyboard)) {
        mouse->Acquire();
        keyboard->Acquire();
    }
}
