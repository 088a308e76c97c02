#include "app/AppGameServices.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <type_traits>

#include "app/AppGame.h"
#include "app/AppScriptWaits.h"
#include "app/Console.h"
#include "app/ConsoleCommand.h"
#include "app/GameController.h"
#include "app/ProfileList.h"
#include "app/Settings.h"
#include "app/SettingsFile.h"
#include "app/input/DirectInput.h"
#include "app/window/Window.h"
#include "ai/AILandMine.h"
#include "ai/AIAnimation.h"
#include "ai/AIEntity.h"
#include "ai/CombatEntity.h"
#include "ai/AIEntityNonPhysicalPresence.h"
#include "ai/AIRegistrations.h"
#include "ai/AIManager.h"
#include "ai/AIStates.h"
#include "ai/AIPickupItem.h"
#include "ai/AIProjectileLauncher.h"
#include "ai/EventDeleteAbstract.h"
#include "ai/bugs/AIBugWarriorBase.h"
#include "ai/bugs/BugHooks.h"
#include "ai/humans/HumanHooks.h"
#include "ai/vehicles/AIMissileBomberBomb.h"
#include "audio/AudioHost.h"
#include "audio/AudioManager.h"
#include "core/ObjectRegistry.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/RandomR250.h"
#include "core/TextObjectReader.h"
#include "core/Timer.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/GameView.h"
#include "game/GlobalNames.h"
#include "game/Player.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "game/RagDollList.h"
#include "game/objects/GameTime.h"
#include "game/RegisterManager.h"
#include "game/RegisterManager.h"
#include "game/SaveGameManager.h"
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "platform/gfx/GlGfx.h"
#include "platform/os/Os.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/ScreenWindow.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/pipelines/frame/FramePipelines.h"
#include "render/models/RenModelServices.h"
#include "render/scene/RenderManager.h"
#include "render/scene/View.h"
#include "render/screen/ScreenSprite.h"
#include "render/textures/RenRTManager.h"
#include "models/animation/AnimationRegistry.h"
#include "models/CameraShake.h"
#include "models/ModelDetailDynamic.h"
#include "models/ModelHooks.h"
#include "models/compile/ShadowVolumeBuilder.h"
#include "objectives/ObjectiveHooks.h"
#include "objectives/ObjectiveManager.h"
#include "particles/materials/MaterialManager.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleSystemAnimatedOABB.h"
#include "particles/systems/ParticleSystemExplosion.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "player/AIPlayer.h"
#include "player/PlayerHooks.h"
#include "player/WeaponRegistrations.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIProjectileFlare.h"
#include "player/weapons/ProjectileNetCalls.h"
#include "player/weapons/AIMissileRocket.h"
#include "player/weapons/AIWeapon.h"
#include "player/weapons/AIWeaponRailgun.h"
#include "resources/ResourceHooks.h"
#include "resources/TextLine.h"
#include "ui/hud/HUDHost.h"
#include "ui/hud/HUDManager.h"
#include "ui/UILoadingScreen.h"
#include "ui/UIHost.h"
#include "ui/UIManager.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/demo/DemoUIScreens.h"
#include "world/Collider.h"
#include "world/MaterialAccess.h"
#include "world/MaterialServices.h"
#include "world/RagDoll.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectDecal.h"
#include "world/WorldObjectMatrix.h"

namespace {

plat::WindowHandle ToNative(AppWindowHandle window) {
    return reinterpret_cast<plat::WindowHandle>(window);
}

// The player records' controller: whatever controller 0 is at the moment (the list is made
// again when the settings load), so a record never keeps a controller that was deleted.
class FirstControllerSource : public GameActionSource {
public:
    int32_t NotifyAction(eGameAction action, int32_t queryKind) const override {
        ControllerManager* manager = ControllerManager::FindInstance();
        GameController* controller = manager ? manager->GetController(0) : nullptr;
        return controller ? controller->NotifyAction(action, queryKind) : 0;
    }
};

const FirstControllerSource s_FirstController;

class LiveServices : public AppServices {
public:
    LiveServices(AppGame& app, GameView::Host* viewHost) : m_App(app), m_ViewHost(viewHost) {}

    DIDevice* CreateInputDevice(eInputDeviceKind kind, AppWindowHandle window, int level,
                                int bufferSize) override {
        DirectInput::Instance();  // the input system, made on first use
        const auto flags = static_cast<uint32_t>(level);
        const auto buffer = static_cast<uint32_t>(bufferSize);
        DIDevice* device = nullptr;
        switch (kind) {
            case INPUTDEVICE_KEYBOARD:
                device = DirectInputCreateKeyboard(ToNative(window), flags, buffer, plat::kKeyboardFormat);
                break;
            case INPUTDEVICE_MOUSE:
                device = DirectInputCreateMouse(ToNative(window), flags, buffer, plat::kMouseFormat2);
                break;
            case INPUTDEVICE_JOYSTICK:
                device = DirectInputCreateJoystick(ToNative(window), flags, plat::kJoystickFormat);
                break;
        }
        // The window was activated before its devices existed, so the activation could not
        // acquire them: a device made for the shown window is acquired at once.
        if (device) device->Acquire();
        return device;
    }
    // The input holder owns its device objects and closes them at shut-down.
    void DeleteInputDevice(DIDevice*) override {}
    bool IsDeviceAcquired(const DIDevice* device) override { return device && device->IsAcquired(); }

    GameView* CreateGameView() override {
        auto* view = new GameView(plat::DesktopWorkArea());
        view->SetHost(m_ViewHost);
        // The game's one view: the device presents into its window, the scene is seen from it.
        view->MakeCurrent();
        // With a display the game's window is shown on it too.
        if (plat::ScreenWindowsStarted()) plat::ShowOnScreen(view->GetHandle());
        return view;
    }
    void DeleteGameView(GameView* view) override {
        if (IsLiveWindow(view)) delete view;
    }
    AppWindowHandle GetViewWindow(const GameView* view) override {
        return view ? reinterpret_cast<AppWindowHandle>(view->GetWindowHandle()) : 0;
    }
    void ShowWindowMaximised(AppWindowHandle window) override {
        plat::ShowNativeWindow(ToNative(window), plat::show::Maximised);
    }
    void HideCursor() override { plat::ShowCursor(false); }
    void ShowCursor() override { plat::ShowCursor(true); }
    void DestroyAllWindows() override { ::DestroyAllWindows(); }
    bool ReleaseInputSystem() override {
        if (!DirectInput::FindInstance()) return false;
        DirectInput::Shutdown();
        DirectInput::DestroyInstance();
        return true;
    }
    bool CreateRenderDevice(AppWindowHandle window) override {
        RenderDevice::Instance().CreateForWindow(ToNative(window));
        return RenderDevice::Instance().GetDevice() != nullptr;
    }
    // The quit message (the game's window was closed) ends the game as the player's quit does.
    void PumpMessages() override {
        if (::PumpMessages()) m_App.QuitAsPlayer();
    }
    void CreateDefaultControllers() override {
        ControllerManager::Instance().CreateDefaultControllers();
    }
    bool DestroyControllers() override {
        if (!ControllerManager::FindInstance()) return false;
        ControllerManager::DestroyInstance();
        return true;
    }
    bool ClearConsole() override {
        const bool existed = Console::FindInstance() || ConsoleCommandList::FindInstance();
        Console::DestroyInstance();
        ConsoleCommandList::Clear();
        return existed;
    }
    bool IsConsoleOpen() override {
        const Console* console = Console::FindInstance();
        return console && console->IsOpen();
    }
    void DrawGameView(GameView* view) override {
        if (view) view->UpdateCamera();
    }
    void DrawGameViewOverlays(GameSession& session, GameView* view) override { session.DrawGameViewOverlays(view); }
    Player* CreatePlayer(int32_t id) override { return new Player(&s_FirstController, id); }
    void DeletePlayer(Player* player) override { delete player; }
    GameInfo* FindLevelByName(const std::string& name) override {
        return GameInfoManager::Instance()->FindByName(name);
    }
    GameInfo* FindLevelByNumber(int32_t number) override {
        return GameInfoManager::Instance()->FindByID(number);
    }
    int ReadSaveHeader(const std::string& name, SaveHeaderSummary& header) override {
        SaveGameInfo info;
        const int result = SaveGameManager::Instance()->GetSaveInfo(name, info);
        if (result != SaveGameManager::INFO_OK) return result;
        header.levelNumber = info.levelId;
        header.quickSave = info.kind;
        header.saveName = info.fileName;
        header.difficulty = info.difficulty;
        header.campaignScore = info.totalCampaignScore;
        header.campaignBugsKilled = info.totalCampaignBugsKilled;
        return 0;
    }
    int SaveGame(const std::string& name) override { return SaveGameManager::Instance()->Save(name); }

private:
    AppGame& m_App;
    GameView::Host* m_ViewHost;
};

// What the session asks of the application.
class SessionHost : public GameSessionHost {
public:
    explicit SessionHost(AppGame& app) : m_App(app) {}

    bool IsConsoleOpen() override { return m_App.GetServices().IsConsoleOpen(); }
    // The key step (the console opens on its key), then the console's own step.
    void UpdateConsole() override {
        Console::Instance().OpenOnKey();
        Console::Instance().Update();
    }
    bool IsStressTest() override { return m_App.IsStressTest(); }
    int GetGameMode() override { return m_App.GetGameMode(); }
    bool GetCurrentLevelName(std::string& name) override {
        name = m_App.GetLevelName();
        return true;
    }
    void SetCurrentLevelName(const std::string& name) override { m_App.SetLevelName(name); }
    // The session's own logs go to the game's user folder.
    std::string GetUserFolder() override {
        return plat::ResolvePath(m_App.GetUserFolderPath(m_App.GetUserProductFolder()));
    }
    bool AreInputDevicesAcquired() override {
        DIDevice* mouse = m_App.GetMouse();
        DIDevice* keyboard = m_App.GetKeyboard();
        return mouse && keyboard && mouse->IsAcquired() && keyboard->IsAcquired();
    }
    void ReadInputDevices() override {
        if (DIDevice* mouse = m_App.GetMouse()) mouse->Update();
        if (DIDevice* keyboard = m_App.GetKeyboard()) keyboard->Update();
    }
    std::string GetLevelFolder(const std::string& level) override {
        return m_App.GetProductFolder().GetFullPath() + level + "\\";
    }
    std::string GetGlobalFolder() override { return m_App.GetGlobalsFolder().GetFullPath(); }
    int GetDisplayTimer() override { return Settings::Instance()->GetDisplayTimer(); }
    std::vector<std::string> GetGlobalInstanceScripts() override {
        const NoCaseNameSet& names = *m_App.GetGlobalScriptFiles();
        return std::vector<std::string>(names.begin(), names.end());
    }

    // ---- Keys and modes
    bool KeyPressed(int code) override {
        DIDevice* keyboard = m_App.GetKeyboard();
        return keyboard && keyboard->KeyPressed(code);
    }
    bool IsFreeCameraMode() override {
        const GameView* view = m_App.GetGameView();
        return view && view->GetFreeCameraMode() != 0;
    }
    bool IsDeveloperUser() override { return m_App.IsDevUser(); }
    bool IsDemoMode() override { return m_App.IsDemoMode(); }
    void OpenConsole() override { Console::Instance().Open(); }
    int GetSessionKind() override { return m_App.GetLevelListKind(); }
    void SetGameViewSubject(Abstract* object) override {
        if (GameView* view = m_App.GetGameView()) view->SetSubject(object);
    }

    // ---- Player records
    bool PlayerHasEntity(int playerNumber) override {
        const Player* record = m_App.FindPlayer(playerNumber);
        return record && record->GetEntity();
    }
    // Player 1's soldier outside a network game, the local record's in one.
    Abstract* GetLocalPlayerEntity() override {
        const MultiplayerGame* game = MultiplayerGame::GetRunning();
        const Player* record = m_App.FindPlayer(game ? game->GetLocalPlayerNumber() : 1);
        return record ? record->GetEntity() : nullptr;
    }
    Abstract* GetFirstPlayerEntity() override {
        const Player* record = m_App.FindPlayer(1);
        return record ? record->GetEntity() : nullptr;
    }
    void UpdatePlayers() override {
        for (Player* record : m_App.GetPlayers()) record->Update();
    }
    std::vector<Player*> GetPlayerRecords() override {
        return std::vector<Player*>(m_App.GetPlayers().begin(), m_App.GetPlayers().end());
    }

    // ---- Settings
    int GetEffectQuality() override { return Settings::Instance()->GetEffectQuality(); }
    bool GetAdaptivePerformance() override {
        return Settings::Instance()->GetAdaptivePerformance() != 0;
    }
    float GetAdaptiveFactor() override {
        return RenderManager::Instance().GetStatistics().adaptiveFactor;
    }
    int GetAudioQuality() override { return Settings::Instance()->GetAudioQuality(); }
    int GetShadows() override { return Settings::Instance()->GetShadows(); }
    int GetShadowDependencies() override { return Settings::Instance()->GetShadowDependencies(); }

    // ---- Saves
    void SetGamePaused(GameSession&, bool pause, bool thumbnail) override {
        m_App.SetGamePaused(pause, thumbnail);
    }
    // A quick save is an ordinary save without a name, made the way the save screen makes one.
    void SaveQuick() override { m_App.SaveGameByName(std::string()); }
    void LoadLatestSave() override { SaveGameManager::Instance()->LoadLatestSave(); }
    PlayerProfile* GetCurrentProfile() override { return Settings::Instance()->GetProfile(0); }

    // ---- Levels
    // The hit effects of every material share a new pool of generic particle systems; the
    // animations the level loaded are put in the registry's order once.
    void PrepareStartOfPlay(GameSession&) override {
        MaterialManager::Instance().CreateParticlePool();
        AnimationRegistry::Instance().Sort();
    }
    // The compiled terrain gives the materials their pieces anew.
    void ResetMaterials() override { MaterialManager::Instance().ResetMaterials(); }

private:
    AppGame& m_App;
};

// What the game view asks of the application.
class ViewHost : public GameView::Host {
public:
    explicit ViewHost(AppGame& app) : m_App(app) {}
    bool IsConsoleOpen() const override { return m_App.GetServices().IsConsoleOpen(); }
    bool IsTiledScreenshotActive() const override { return m_App.IsTiledShotInProgress(); }
    // Player models come with the player; until then there is none to show.
    void ShowFirstPlayerModel() override {}
    FlyCameraInput ReadFlyCameraInput() override {
        return ::ReadFlyCameraInput(m_App.GetMouse(), m_App.GetKeyboard());
    }
    float GetClockStep() const override {
        GameSession* session = m_App.GetSession();
        return session ? static_cast<float>(session->GetClock().GetStep()) : 0.0f;
    }

private:
    AppGame& m_App;
};

// Where an activated window finds the devices to acquire again.
class InputSource : public WindowInputSource {
public:
    explicit InputSource(AppGame& app) : m_App(app) {}
    DIDevice* GetMouse() override { return m_App.GetMouse(); }
    DIDevice* GetKeyboard() override { return m_App.GetKeyboard(); }

private:
    AppGame& m_App;
};

// What the profile list asks of the settings and the application.
class ProfileHost : public ProfileListHost {
public:
    explicit ProfileHost(AppGame& app) : m_App(app) {}
    void SetLastUsedProfile(const std::string& name) override {
        Settings::Instance()->SetLastUsedPlayerProfile(name);
    }
    void ApplyHUDOpacity(float alpha, float crosshairAlpha) override {
        HUDManager::Instance();
        HUDManager::SetHUDAlphaModifier(alpha);
        HUDManager::SetCrosshairAlphaModifier(crosshairAlpha);
    }
    void SaveSettingsWithoutProfiles() override { m_App.SaveSettings(false); }

private:
    AppGame& m_App;
};

// An AI entity as the level's register and the kill tallies see it. What the dead was fighting
// is not passed on: it only lets a soldier thank the player, which a bug's death does not ask.
class EntityCombatant : public CombatEntity {
public:
    explicit EntityCombatant(AIEntity* entity = nullptr) : m_Entity(entity) {}
    AIEntity* GetEntity() const { return m_Entity; }
    bool IsA(eAITypeID type) const override { return m_Entity->IsA(type); }
    std::string GetObjectName() const override { return m_Entity->GetName(); }
    const AIGroup* GetGroup() const override { return m_Entity->GetGroup(); }
    Vec3 GetPosition() const override { return m_Entity->GetPosition(); }
    CombatEntity* GetTarget() const override { return nullptr; }
    eAIMode GetMovementMode() const override { return m_Entity->GetMode(); }
    float GetHealth() const override { return m_Entity->GetHealth(); }

private:
    AIEntity* m_Entity;
};

// What the level's statistics register asks of the objectives and the session when a bug or a
// soldier dies. The players, the multiplayer games and the level-attack HUD are not built: their
// questions keep the register's single-player answers.
class RegisterHost : public RegisterServices {
public:
    explicit RegisterHost(AppGame& app) : m_App(app) {}
    // The running session's AI manager fades and caps the bodies of the bugs.
    void ClearUpDeadBody(CombatEntity* entity) override {
        GameSession* session = m_App.GetSession();
        AIManager* ai = session ? session->GetAIManager() : nullptr;
        auto* dead = dynamic_cast<AIEntity*>(entity);
        if (auto* view = dynamic_cast<EntityCombatant*>(entity)) dead = view->GetEntity();
        if (ai && dead) ai->ClearUpDeadBodies(dead);
    }
    // The first player record's entity, else the AI manager's local player: the register counts
    // the kills made by its name.
    CombatEntity* GetFirstPlayerEntity() const override {
        GameSession* session = m_App.GetSession();
        AIManager* ai = session ? session->GetAIManager() : nullptr;
        auto* player = ObjectRegistry::Instance().FindLiveAs<AIEntity>(GameSession::GetHost().GetFirstPlayerEntity());
        if (!player && ai) player = dynamic_cast<AIEntity*>(ai->GetPlayer(0));
        if (!player) return nullptr;
        m_Player = EntityCombatant(player);
        return &m_Player;
    }
    // The kill tallies count only while an objective is current.
    void PassDeathToObjectives(CombatEntity* entity, CombatEntity* killer) override {
        ObjectiveManager::Instance().RegisterDeath(entity, killer);
    }
    int GetGameMode() const override { return m_App.GetGameMode(); }
    bool GetSessionTimes(double& gameTime, float& levelAttackParTime) const override {
        GameSession* session = m_App.GetSession();
        if (!session) return false;
        gameTime = session->GetClock().GetGameTime();
        levelAttackParTime = session->GetLevelAttackParTime();
        return true;
    }

private:
    AppGame& m_App;
    mutable EntityCombatant m_Player;
};

// The user interface's loading screen while the render device releases or restores its
// resources: one step per resource, drawn at most every 0.1 s; flag 1 is the resource reload's
// own status line.
class DeviceLoadingScreen : public DeviceProgress {
public:
    DeviceLoadingScreen(int steps, int flag) : m_Screen(static_cast<uint32_t>(std::max(steps, 1)), flag == 1) {}
    void Tick() override { m_Screen.Tick(); }

private:
    UILoadingScreen m_Screen;
};

// The single-player levels and their extras, in the level list's order: each profile keeps one
// level record per level.
std::vector<std::string> SinglePlayerLevels() {
    std::vector<std::string> names;
    for (int type : {GITYPE_SINGLEPLAYER, GITYPE_SINGLEPLAYER_EXTRAS})
        for (const GameInfo* level : GameInfoManager::Instance()->GetList(type))
            names.push_back(level->GetDirectory());
    return names;
}

// What the world's colliders ask of the running game. An object's kind, its worth as a target
// and the point to aim at are its entity's answers; the player is the AI manager's first.
class ColliderServices : public ColliderHost {
public:
    bool IsA(WorldObject* object, int type) override {
        const auto* entity = dynamic_cast<const AIEntity*>(object);
        return entity && entity->IsA(eAITypeID(type));
    }
    // How much the viewing entity wants the other; nothing that is no entity is a target.
    float GetTargetPriority(WorldObject* viewer, WorldObject* object) override {
        auto* looking = dynamic_cast<AIEntity*>(viewer);
        auto* seen = dynamic_cast<AIEntity*>(object);
        return looking && seen ? looking->GetTargetPriority(seen) : 0.0f;
    }
    // An entity's aim point without look-ahead; another object's box centre.
    Vec3 GetTargetPoint(WorldObject* object) override {
        if (auto* entity = dynamic_cast<AIEntity*>(object)) return entity->GetTargetPoint(0.0f);
        return object ? object->GetWorldBox().GetCentre() : Vec3{};
    }
    bool IsSinglePlayer() override { return !MultiplayerServerGame::Get() && !MultiplayerClientGame::Get(); }
    // Player 0 of the running session's AI manager, while it lives.
    bool GetPlayerPosition(Vec3& out) override {
        AIManager* ai = AIManager::GetCurrent();
        auto* player = ai ? ObjectRegistry::Instance().FindLiveAs<WorldObject>(ai->GetPlayer(0)) : nullptr;
        if (!player) return false;
        out = player->GetPosition();
        return true;
    }
    double GetGameTime() override { return GameTime::GetSessionGameTime(); }
    // A blast's shake: a jitter at random over the span that fades out.
    void StartCameraShake(double start, double end, const Vec3& amplitudes) override {
        CameraShakerRotate::Start(start, end, amplitudes, Vec3{0, 0, 0}, true, false, false, true);
    }
    float Random() override { return RandomUnitR250(); }
    // Where the beam pierces an object: the railgun's impact on the next anchor of its ring.
    void RailGunHitEffect(const Vec3& point, const Vec3& normal) override { AIWeaponRailgun::SpawnHitEffect(point, normal); }
};

// An ammunition bundle of the pickup, made by its class name (the bundle's class lives with the
// player's pickups); none while no such class is registered.
ModelDetailDynamic* MakeAmmoBundle(ResourceObject* pickup) {
    static const InternedName kBundle("class_AIAmmoBundle");
    Abstract* made = BuilderRegistry::Instance().CreateByName(kBundle);
    auto* bundle = dynamic_cast<ModelDetailDynamic*>(made);
    if (!bundle) {
        delete made;
        return nullptr;
    }
    bundle->EnsureVariableSet();
    if (auto* type = bundle->GetVariableSet()->FindAs<PQVariableAbstractRef>("AmmoPickupType")) {
        type->Set(pickup, true);
        bundle->ReadVariables();
    }
    return bundle;
}

// What the console's cheats ask of the player's soldier.
class ConsoleAnswers : public ConsoleGameHooks {
public:
    bool IsEntity(const Abstract* object) override { return dynamic_cast<const AIEntity*>(object) != nullptr; }
    bool IsPlayer(const Abstract* object) override { return dynamic_cast<const AIPlayer*>(object) != nullptr; }
    int GetMultiplayerMode() override { return ::GetMultiplayerMode(); }
    Abstract* GetLocalPlayerEntity() override {
        const MultiplayerGame* game = MultiplayerGame::GetRunning();
        // The game keeps the entity for comparison only: it is followed once found alive.
        return game ? ObjectRegistry::Instance().FindLive(const_cast<Abstract*>(game->GetLocalPlayerEntity())) : nullptr;
    }
    int32_t AddAmmo(Abstract* player, int32_t type, int32_t amount) override {
        auto* soldier = ObjectRegistry::Instance().FindLiveAs<AIPlayer>(player);
        return soldier ? soldier->AddAmmo(type, amount) : 0;
    }
    bool IsEvilEyeOn(const Abstract* player) override {
        const auto* soldier = dynamic_cast<const AIPlayer*>(player);
        return soldier && soldier->m_bEvilEyeOn;
    }
    void SetEvilEyeOn(Abstract* player, bool on) override {
        if (auto* soldier = ObjectRegistry::Instance().FindLiveAs<AIPlayer>(player)) soldier->m_bEvilEyeOn = on;
    }
};

// The hooks live as long as the process, like the application object they serve.
struct Hooks {
    AppGame* app = nullptr;
    std::unique_ptr<ConsoleAnswers> console;
    std::unique_ptr<SessionHost> session;
    std::unique_ptr<ViewHost> view;
    std::unique_ptr<InputSource> input;
    std::unique_ptr<ProfileHost> profiles;
    std::unique_ptr<ColliderServices> colliders;
    std::unique_ptr<RegisterHost> registers;
};

Hooks& GetHooks() {
    static Hooks hooks;
    return hooks;
}

// The settings' numbers by their names in the settings file, for the option screens: each
// read and written through its own accessors (a flag or a whole number takes the number as
// such); the texts are left out.
struct NumberSetting {
    double (*get)();
    void (*set)(double);
};
template <class T>
double SettingToNumber(const T& value) {
    if constexpr (std::is_arithmetic_v<T>) return static_cast<double>(value);
    else return 0.0;
}
template <class T>
T SettingFromNumber(double value) {
    if constexpr (std::is_same_v<T, bool>) return value != 0.0;
    else if constexpr (std::is_arithmetic_v<T>) return static_cast<T>(value);
    else return T();
}
const std::map<std::string, NumberSetting>& NumberSettings() {
    static const std::map<std::string, NumberSetting> table = [] {
        std::map<std::string, NumberSetting> settings;
#define NUMBER_SETTING(T, Name, Default)                                                             \
    if (std::is_arithmetic_v<T>)                                                                     \
        settings[#Name] = {[] { return SettingToNumber(Settings::Instance()->Get##Name()); },       \
                           [](double value) { Settings::Instance()->Set##Name(SettingFromNumber<T>(value)); }};
        SETTINGS_GRAPHICS_KEYS(NUMBER_SETTING, NUMBER_SETTING)
        SETTINGS_AUDIO_KEYS(NUMBER_SETTING, NUMBER_SETTING)
        SETTINGS_PERFORMANCE_KEYS(NUMBER_SETTING, NUMBER_SETTING)
        SETTINGS_GAMEPLAY_KEYS(NUMBER_SETTING, NUMBER_SETTING)
        SETTINGS_OTHER_KEYS(NUMBER_SETTING, NUMBER_SETTING)
#undef NUMBER_SETTING
        return settings;
    }();
    return table;
}

// What the menu screens read and set of the application and of the settings' profiles.
UIScreenHooks MakeUIScreenHooks(AppGame& app) {
    UIScreenHooks hooks;
    hooks.currentGameInfo = [&app] { return app.GetCurrentGameInfo(); };
    hooks.setCurrentGameInfo = [&app](GameInfo* info) { app.SetCurrentGameInfo(info); };
    hooks.selectLevel = [&app](const std::string& name) { return app.SelectLevel(name); };
    hooks.gameMode = [&app] { return app.GetGameMode(); };
    hooks.setGameMode = [&app](int32_t mode) { app.SetGameMode(mode); };
    hooks.levelListKind = [&app] { return app.GetLevelListKind(); };
    hooks.setLevelListKind = [&app](int32_t kind) { app.SetLevelListKind(kind); };
    hooks.newCampaign = [&app] { return app.IsNewCampaign(); };
    hooks.setNewCampaign = [&app](bool value) { app.SetNewCampaign(value); };
    hooks.setLevelStartRecord = [&app](int32_t levelId, int32_t difficulty, int32_t score, int32_t bugs) {
        SaveHeaderSummary* header = app.GetSaveHeader();
        if (!header) return;
        header->quickSave = 0;
        header->levelNumber = levelId;
        header->difficulty = difficulty;
        header->campaignScore = score;
        header->campaignBugsKilled = bugs;
    };
    hooks.levelFromSave = [&app] { return app.IsRestoredFromSave(); };
    hooks.setRecordTotals = [&app](int32_t score, int32_t bugs) {
        SaveHeaderSummary* header = app.GetSaveHeader();
        if (!header) return;
        header->campaignScore = score;
        header->campaignBugsKilled = bugs;
    };
    hooks.saveGameByName = [&app](const std::string& name) { return int32_t(app.SaveGameByName(name)); };
    hooks.selectSaveGame = [&app](const std::string& fileName) { return int32_t(app.SelectSaveGame(fileName)); };
    hooks.devUser = [&app] { return app.IsDevUser(); };
    hooks.creditsFolder = [&app] { return app.GetCreditsFolder(); };
    hooks.currentProfile = [] { return Settings::Instance()->GetProfile(0); };
    hooks.listProfileNames = [] {
        std::vector<std::string> names;
        Settings::Instance()->ListProfileNames(names);
        return names;
    };
    hooks.createProfile = [](const std::string& name) { return int32_t(Settings::Instance()->CreateProfile(name, true)); };
    hooks.loadProfile = [](const std::string& name) { return Settings::Instance()->LoadProfile(name); };
    hooks.deleteProfile = [](const std::string& name) { return Settings::Instance()->DeleteProfile(name); };
    hooks.clearProfiles = [] { Settings::Instance()->ClearProfiles(); };
    hooks.saveProfile = [](PlayerProfile* profile) { return Settings::Instance()->SaveProfile(profile); };
    hooks.lastUsedProfile = [] { return Settings::Instance()->GetLastUsedPlayerProfile(); };
    hooks.setting = [](const std::string& name) {
        const auto found = NumberSettings().find(name);
        return found == NumberSettings().end() ? 0.0 : found->second.get();
    };
    hooks.setSetting = [](const std::string& name, double value) {
        if (const auto found = NumberSettings().find(name); found != NumberSettings().end()) found->second.set(value);
    };
    hooks.saveSettings = [&app](bool profiles) { app.SaveSettings(profiles); };
    return hooks;
}

// What the audio layer asks of the settings, the keyboard, the window and the AI.
UIHost MakeUIHost(AppGame& app) {
    UIHost host;
    host.keyboard = [&app] { return app.GetKeyboard(); };
    host.mouse = [&app] { return app.GetMouse(); };
    host.mouseSensitivity = [] { return Settings::Instance()->GetUIMouseSensitivity(); };
    host.setGamePaused = [&app](bool pause, bool picture) { app.SetGamePaused(pause, picture); };
    // An empty name leads back to the menus' own level.
    host.setNextLevelName = [&app](const std::string& level) {
        app.SetLevelName(level.empty() ? std::string(gnames::kUserInterfaceLevel) : level);
    };
    host.finishSession = [&app] {
        if (GameSession* session = app.GetSession()) session->SetFinished(true);
    };
    host.quit = [&app] { app.Quit(0); };
    host.quitRequested = [&app] { return app.IsQuit(); };
    // The loops of the menus' own (the movies) are frames too: they move a run's frame clock
    // and a scripted run's input on.
    host.pumpMessages = [&app] {
        app.GetServices().PumpMessages();
        plat::StepFrameClock();
        app.AdvanceInputScript();
    };
    host.demoMode = [&app] { return app.IsDemoMode(); };
    host.skipMovies = [&app] { return app.IsSkipMovies(); };
    host.stressTest = [&app] { return app.IsStressTest(); };
    host.unattended = [&app] { return app.IsPlayerless(); };
    host.versionString = [&app] { return app.GetVersionString(); };
    host.scriptsFolder = [&app] { return app.GetGlobalScriptsFolder().GetFullPath(); };
    host.localisedMoviesFolder = [&app] { return app.GetMovieFolder(); };
    host.unbindInput = [](int32_t code) {
        ControllerManager* controllers = ControllerManager::FindInstance();
        if (GameController* controller = controllers ? controllers->GetController(0) : nullptr)
            controller->RemoveBindingsByCode(code);
    };
    return host;
}

AudioHost MakeAudioHost(AppGame& app) {
    AudioHost host;
    host.useOggSound = [] { return Settings::Instance()->GetUseOggSound(); };
    host.soundEnabled = [] { return Settings::Instance()->GetAudioEnabled(); };
    host.soundFXVolume = [] { return Settings::Instance()->GetSoundFXVolume(); };
    host.musicVolume = [] { return Settings::Instance()->GetMusicVolume(); };
    host.speechVolume = [] { return Settings::Instance()->GetSpeechVolume(); };
    host.audioQuality = [] { return Settings::Instance()->GetAudioQuality(); };
    host.audioProvider = [] { return Settings::Instance()->GetAudioProvider(); };
    host.subtitles = [] { return Settings::Instance()->GetSubtitles(); };
    host.tweakerMenus = [] { return Settings::Instance()->GetTweakerMenus(); };
    host.keyPressed = [&app](int key) {
        DIDevice* keyboard = app.GetKeyboard();
        return keyboard && keyboard->KeyPressed(key);
    };
    host.mainWindow = [&app] { return reinterpret_cast<void*>(app.GetMainWindow()); };
    // The AI manager is the running session's; without one there is no rumble to tune.
    host.rumbleVolume = [&app] {
        GameSession* session = app.GetSession();
        AIManager* ai = session ? session->GetAIManager() : nullptr;
        return ai ? ai->GetRumbleVolume() : AudioHost::kDefaultRumbleVolume;
    };
    host.setRumbleVolume = [&app](float volume) {
        GameSession* session = app.GetSession();
        if (AIManager* ai = session ? session->GetAIManager() : nullptr) ai->SetRumbleVolume(volume);
    };
    host.rumbleVolumeFactor = [&app] {
        GameSession* session = app.GetSession();
        AIManager* ai = session ? session->GetAIManager() : nullptr;
        return ai ? ai->GetRumbleVolumeFactor() : AudioHost::kDefaultRumbleVolumeFactor;
    };
    host.bugRumbleMaxDistance = [] { return AIBugWarriorBase::ms_fRumbleMaxDist; };
    host.setBugRumbleMaxDistance = [](float distance) { AIBugWarriorBase::ms_fRumbleMaxDist = distance; };
    host.bugRumbleCutoffDistance = [] { return AIBugWarriorBase::ms_fRumbleCutoffDist; };
    host.setBugRumbleCutoffDistance = [](float distance) { AIBugWarriorBase::ms_fRumbleCutoffDist = distance; };
    host.speakerDead = [](Abstract* speaker) {
        const auto* entity = dynamic_cast<AIEntity*>(speaker);
        return entity && entity->GetMode() >= AIMODE_DEAD;
    };
    host.speakerBodiless = [](Abstract* speaker) {
        return dynamic_cast<AIEntityNonPhysicalPresence*>(speaker) != nullptr;
    };
    // The text of the speaker's character-name entry; none for kinds without one.
    host.speakerName = [](Abstract* speaker) {
        const auto* entity = dynamic_cast<AIEntity*>(speaker);
        return entity ? entity->GetCharacterNameText() : std::wstring();
    };
    host.addSubtitle = [](const std::wstring& text, uint32_t colour, float seconds) {
        HUDManager::Instance().AddSubtitle(TextLine(text, float(colour >> 16 & 0xFF), float(colour >> 8 & 0xFF),
                                                    float(colour & 0xFF), float(colour >> 24), seconds));
    };
    host.showCaption = [](const std::wstring& text, uint32_t colour, float seconds) {
        HUDManager::Instance().ShowCaption(TextLine(text, float(colour >> 16 & 0xFF), float(colour >> 8 & 0xFF),
                                                    float(colour & 0xFF), float(colour >> 24), seconds));
    };
    return host;
}

// What the HUD reads of the settings, the application, the session and the objectives.
HUDHost MakeHUDHost(AppGame& app) {
    HUDHost host;
    host.hudSetting = [] { return Settings::Instance()->GetHUD(); };
    host.radarSetting = [] { return Settings::Instance()->GetHUDRadar(); };
    host.weaponNameSetting = [] { return Settings::Instance()->GetHUDWeaponName(); };
    host.subtitlesSetting = [] { return Settings::Instance()->GetSubtitles(); };
    host.gameMode = [&app] { return app.GetGameMode(); };
    host.demoBuild = [&app] { return app.IsDemoMode(); };
    host.consoleOpen = [&app] { return app.GetServices().IsConsoleOpen(); };
    host.hasSession = [&app] { return app.GetSession() != nullptr; };
    host.levelAttackTimeLimit = [&app] {
        const GameSession* session = app.GetSession();
        return session ? static_cast<double>(session->GetLevelAttackParTime()) : 0.0;
    };
    host.levelAttackScore = [] { return static_cast<int>(RegisterManager::Instance()->ComputeScore(true)); };
    // The panel's lines: the global objective, the completed ones, then the current one.
    host.objectiveEntries = [] {
        std::vector<ResourcePtr<ResourceStringTable>> texts;
        const ObjectiveManager& objectives = ObjectiveManager::Instance();
        objectives.GetObjectiveTexts(texts);
        const size_t completed = objectives.GetCompletedTexts().size();
        std::vector<HUDObjectiveEntry> entries;
        for (size_t i = 0; i < texts.size(); ++i) {
            const ResourcePtr<ResourceStringTable>& text = texts[i];
            // A reference without a table or key is no line.
            const bool none = !text.Get() && text.GetKey().GetText().empty();
            entries.push_back({none ? std::wstring() : std::wstring(text.GetText()), i >= 1 && i <= completed});
        }
        return entries;
    };
    host.viewZoom = [](ViewZoomRecord& record) {
        const View* view = View::Current();
        const auto* entity = view ? dynamic_cast<const AIEntity*>(view->GetSubject()) : nullptr;
        if (!entity) return false;
        record = entity->GetViewZoom();
        return true;
    };
    // The local player's entity; outside multiplayer it is always this machine's.
    host.playerView = [](Player*, HUDPlayerView& view) {
        const auto* entity = dynamic_cast<const WorldObjectMatrix*>(
            ObjectRegistry::Instance().FindLive(GameSession::GetHost().GetLocalPlayerEntity()));
        if (!entity) return false;
        const Matrix44& matrix = entity->GetMatrix();
        view.position = entity->GetPosition();
        view.facing = Vec3{matrix.m[2][0], matrix.m[2][1], matrix.m[2][2]};
        view.local = true;
        return true;
    };
    return host;
}

// What the objectives read and set of the application, the session and the register.
ObjectiveHooks MakeObjectiveHooks(AppGame& app) {
    ObjectiveHooks hooks;
    hooks.gameMode = [&app] { return app.GetGameMode(); };
    hooks.firstPlayerEntity = [] {
        return ObjectRegistry::Instance().FindLiveAs<WorldObject>(GameSession::GetHost().GetFirstPlayerEntity());
    };
    hooks.setCampaignWon = [](bool won) { RegisterManager::Instance()->SetCampaignWon(won); };
    hooks.setModeWon = [](bool won) { RegisterManager::Instance()->SetModeWon(won); };
    hooks.setFailed = [](bool failed) { RegisterManager::Instance()->SetFailed(failed); };
    hooks.numDestroyedObjects = [] { return RegisterManager::Instance()->GetNumDestroyedObjects(); };
    return hooks;
}

// What the player's soldier asks of the session's records, the settings, the game mode and the
// result register.
PlayerHooks MakePlayerHooks() {
    PlayerHooks hooks;
    hooks.attachToSession = [](AIPlayer* player) {
        if (GameSession* session = GameSession::GetCurrent()) session->AttachPlayerEntity(player);
    };
    hooks.detachFromSession = [](AIPlayer* player) {
        if (GameSession* session = GameSession::GetCurrent()) session->DetachPlayerEntity(player);
    };
    hooks.hudSetting = [] { return int(Settings::Instance()->GetHUD()); };
    hooks.postProcessingSetting = [] { return int(Settings::Instance()->GetPostProcessing()); };
    hooks.gunVisibilitySetting = [] { return int(Settings::Instance()->GetGunVisibility()); };
    hooks.gameMode = [] {
        AppGame* game = AppGame::FindInstance();
        return game ? game->GetGameMode() : 0;
    };
    hooks.clearResultOnDeath = [] {
        AppGame* game = AppGame::FindInstance();
        const int mode = game ? game->GetGameMode() : 0;
        RegisterManager* results = RegisterManager::Instance();
        if (mode == 0) results->SetCampaignWon(false);
        if (mode == 2) results->SetModeWon(false);
        if (mode == 0 || mode == 2) results->SetFailed(false);
    };
    return hooks;
}

// Loaders below the application report their progress to its loading screen.
void ReportReaderProgress(const char* text, int kind, int value) {
    if (AppGame* app = GetHooks().app) app->SetLoadingProgress(text ? text : "", kind, value);
}
void ReportResourceProgress(const std::string& text, int kind, int value) {
    if (AppGame* app = GetHooks().app) app->SetLoadingProgress(text, kind, value);
}
std::string StringTableFolder() {
    AppGame* app = GetHooks().app;
    return app ? app->GetStringTableFolder() : std::string();
}
void ReportResourceFailure(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

void InstallAppGameServices(AppGame& app) {
    Hooks& hooks = GetHooks();
    hooks.app = &app;
    hooks.session = std::make_unique<SessionHost>(app);
    hooks.view = std::make_unique<ViewHost>(app);
    hooks.input = std::make_unique<InputSource>(app);
    hooks.profiles = std::make_unique<ProfileHost>(app);
    hooks.colliders = std::make_unique<ColliderServices>();
    hooks.registers = std::make_unique<RegisterHost>(app);
    hooks.console = std::make_unique<ConsoleAnswers>();
    SetConsoleGameHooks(hooks.console.get());
    // An input script's waits are answered from the game's state.
    appwaits::Install();

    app.SetServices(std::make_unique<LiveServices>(app, hooks.view.get()));
    Settings::Instance()->GetProfileList().SetHost(hooks.profiles.get());
    PlayerScore::SetLevelListProvider(&SinglePlayerLevels);
    GameSession::SetHost(hooks.session.get());
    RegisterManager::Instance()->SetServices(hooks.registers.get());
    // The world, the models and the creatures reach the materials through these.
    SetMaterialServices(&MaterialManager::GetServices());
    SetMaterialAccess(MaterialManager::GetAccess());
    // Rag-dolls read back from a saved state join the session's list, and leave it as they go.
    RagDollListHooks ragDolls;
    ragDolls.add = [](RagDoll* ragDoll) { RagDollList::Instance()->Add(ragDoll); };
    ragDolls.remove = [](RagDoll* ragDoll) { RagDollList::Instance()->RemoveRagDoll(ragDoll); };
    SetRagDollListHooks(ragDolls);
    // What the models reach above them: the fire and smoke that burn on bodies.
    ModelHooks modelHooks;
    modelHooks.createAttachedParticles = [](int type) -> ModelAttachedParticles* {
        auto* system = new ParticleSystemAnimatedOABB;
        system->SetType(type);
        return system;
    };
    modelHooks.triggerExplosion = [](const Vec3& position, float size) {
        auto* explosion = new ParticleSystemExplosion;
        explosion->Trigger(position, size);
    };
    modelHooks.createAmmoBundle = &MakeAmmoBundle;
    modelHooks.deleteAtTime = [](Abstract* object, double time) { new EventDeleteAbstract(object, time); };
    modelHooks.countDestroyedObject = [](Abstract*) { RegisterManager::Instance()->AddDestroyedObject(); };
    modelHooks.modelUpdateThrottling = [] {
        AppGame* app = GetHooks().app;
        return app ? int(app->GetModelUpdateThrottle()) : 0;
    };
    SetModelHooks(modelHooks);
    SetColliderHost(hooks.colliders.get());
    // The AI's shared effect references wait for their resources from the first script on.
    aieffects::GetLandMineEffects();
    // The weapons' start-up references (the grenades' staged blasts) wait for their resources
    // from the first script on.
    NameStartUpWeaponReferences();
    // Another machine's projectiles reach their copies here.
    SetProjectileCallHandler(&projectile_calls::Receive);
    // A mine's explosion: a staged blast at the point from its control and six stages.
    AILandMine::SetNuclearBlast([](const Vec3& at, const std::array<ResourceBasePtr, aieffects::kLandMineEffectCount>& effects) {
        ParticleSystemNuclearBlast::Spawn(effects.data(), int(effects.size()), at);
    });
    // The weapons read the player's "AutoReload" setting for their automatic reload.
    AIWeapon::SetAutoReloadSetting([] {
        Settings* settings = Settings::FindInstance();
        return settings && settings->GetAutoReload() != 0;
    });
    // A rocket another machine fired belongs to that machine's player, found by its number.
    AIMissileRocket::SetPlayerEntityFinder([](int32_t number) -> AIEntity* {
        AppGame* game = AppGame::FindInstance();
        const Player* record = game ? game->FindPlayer(number) : nullptr;
        return record ? record->GetEntity() : nullptr;
    });
    // An objective item given back to the world is no longer collected.
    AIPickupItem::SetCollectedItemRemover(
        [](const std::string& item) { ObjectiveManager::Instance().RemoveCollectedItem(item); });
    // An objective item taken joins the items the objectives wait for.
    AIPickupItem::SetCollectedItemAdder(
        [](const std::string& item) { ObjectiveManager::Instance().AddCollectedItem(item); });
    // A material's hit lays its decal in the world, where the zone's decals leave room.
    MaterialManager::Instance().SetDecalPlacer(
        [](ResourceDecal* decal, const Vec3& position, const Vec3& normal, float size) {
            WorldObjectDecal::Spawn(decal, position, normal, size);
        });
    // The decals' lifetimes and the timed decals follow the effect quality of the session's host;
    // the particle systems read it, the dynamic-lights level and the pipeline from their host.
    WorldObjectDecal::SetEffectQualitySource([] { return GameSession::GetHost().GetEffectQuality(); });
    SetParticleHost({[] { return GameSession::GetHost().GetEffectQuality(); },
                     [] { return int(RenderSettings::GraphicsDynamicLights()); },
                     [] { return int(RenderSettings::GraphicsPipeline()); }});
    // The shadow settings reach the world's contexts through the session's host.
    WorldObjectContext::SetShadowSettingsSource([] {
        GameSessionHost& host = GameSession::GetHost();
        return ContextShadowSettings{host.GetShadows(), host.GetShadowDependencies()};
    });
    SetWindowInputSource(hooks.input.get());
    SettingsFileHooks fileHooks;
    fileHooks.saveAllProfiles = [] { Settings::Instance()->SaveAllProfiles(); };
    fileHooks.applyProfileBindings = [] {
        if (PlayerProfile* profile = Settings::Instance()->GetProfile(0))
            ApplyProfileToFirstController(*profile);
    };
    SetSettingsFileHooks(fileHooks);
    SetAudioHost(MakeAudioHost(app));
    SetHUDHost(MakeHUDHost(app));
    SetObjectiveHooks(MakeObjectiveHooks(app));
    // What the soldiers read of the running level and the application.
    HumanHooks humans;
    humans.levelId = [] {
        AppGame* game = AppGame::FindInstance();
        const GameInfo* info = game ? game->GetCurrentGameInfo() : nullptr;
        return info ? info->GetID() : int32_t{-1};
    };
    humans.isDemonstration = [] {
        AppGame* game = AppGame::FindInstance();
        return game && game->IsDemoMode();
    };
    // A soldier's death counts in the level's register as a bug's does.
    humans.registerKill = [](AIEntity* soldier, AIEntity* killer) {
        EntityCombatant dead(soldier);
        EntityCombatant by(killer);
        RegisterManager::Instance()->RegisterDeath(&dead, killer ? &by : nullptr);
    };
    SetHumanHooks(humans);
    SetPlayerHooks(MakePlayerHooks());
    // A bug's kill counts in the level's register, its killer seen as the register sees entities.
    BugHooks bugs;
    bugs.registerKill = [](AIEntity* bug, AIEntity* killer) {
        EntityCombatant dead(bug);
        EntityCombatant by(killer);
        RegisterManager::Instance()->RegisterDeath(&dead, killer ? &by : nullptr);
    };
    SetBugHooks(bugs);
    // The launchers' projectiles: the illumination flare, the bomber's bombs and napalm so far; a
    // kind nobody makes yet launches nothing.
    AIProjectileLauncher::SetProjectileMaker([](const ProjectileLaunch& launch) {
        if (launch.type == AIPROJ_FLARE) {
            (new AIProjectileFlare)->Launch(launch.from, launch.to, launch.angleDegrees);
            return true;
        }
        if (launch.type != AIPROJ_BOMB && launch.type != AIPROJ_NAPALM) return false;
        (new AIMissileBomberBomb)->Launch(launch.from, launch.velocity, launch.napalm, launch.target);
        return true;
    });
    SetLoadingProgressHook(&ReportReaderProgress);
    SetLoadingProgressHook(&ReportResourceProgress);
    SetStringsFolderHook(&StringTableFolder);
    SetResourceFailureHook(&ReportResourceFailure);

    RenderDeviceHooks device;
    device.isGamePaused = [&app] {
        GameSession* session = app.GetSession();
        return !session || session->GetClock().IsPaused();
    };
    device.setGamePaused = [&app](bool paused, bool showImage) { app.SetGamePaused(paused, showImage); };
    device.getAudioSwitches = [] { return AudioManager::Instance().GetGroupMutes(); };
    device.applyAudioSwitches = [](uint32_t switches) { AudioManager::Instance().ApplyGroupMutes(switches); };
    device.acquirePipelineTargets = &RenPipelineManager::AcquireActiveTargets;
    device.makeLoadingScreen = [](int steps, int style) -> std::unique_ptr<DeviceProgress> {
        return std::make_unique<DeviceLoadingScreen>(steps, style);
    };
    RenderDevice::SetHooks(device);
    // An OpenGL device draws into the SDL window that shows the game's window.
    gfx::SetGlWindowSource([](gfx::WindowHandle window) {
        return plat::ScreenWindowOf(static_cast<plat::WindowHandle>(window));
    });
    RenderDevice::SetCaptureFolderSource([&app](bool movieStill) {
        return plat::ResolvePath(app.GetUserFolderPath(movieStill ? app.GetMovieStillsFolder()
                                                                  : app.GetScreenshotsFolder()));
    });
    RenderDevice::SetTargetManagerHooks([] { RenRTManager::Instance()->CreateTargets(); },
                                        [] {
                                            if (RenRTManager* manager = RenRTManager::Existing())
                                                manager->ReleaseAll();
                                        });
    // Sprites and bitmap fonts find their files in the interface's folder.
    SetUserInterfaceFolderSource([&app] { return app.GetUserInterfaceFolder(); });
    RenderSettingsHooks settings;
    settings.textureQuality = [] { return Settings::Instance()->GetTextureQuality(); };
    settings.shaderQuality = [] { return Settings::Instance()->GetShaderQuality(); };
    settings.forcedFSAA = [] { return Settings::Instance()->GetForcedFSAA(); };
    settings.modelDetail = [] { return Settings::Instance()->GetModelDetail(); };
    settings.adaptivePerformance = [] { return Settings::Instance()->GetAdaptivePerformance(); };
    settings.graphicsPipeline = [] { return Settings::Instance()->GetGraphicsPipeline(); };
    settings.setGraphicsPipeline = [](int32_t index) { Settings::Instance()->SetGraphicsPipeline(index); };
    settings.cameraShake = [] {
        const PlayerProfile* profile = Settings::Instance()->GetProfile(0);
        return profile ? profile->GetCameraShake() : 0;
    };
    settings.shadows = [] { return Settings::Instance()->GetShadows(); };
    settings.glowTrail = [] { return Settings::Instance()->GetGlowTrail(); };
    settings.distort = [] { return Settings::Instance()->GetDistort(); };
    settings.graphicsDynamicLights = [] { return Settings::Instance()->GetGraphicsDynamicLights(); };
    settings.softShadows = [] { return Settings::Instance()->GetSoftShadows() ? 1 : 0; };
    settings.glow = [] { return Settings::Instance()->GetGlow(); };
    settings.particleGlow = [] { return Settings::Instance()->GetParticleGlow(); };
    settings.graphicsClipPlanes = [] { return Settings::Instance()->GetGraphicsClipPlanes(); };
    settings.setGraphicsClipPlanes = [](int32_t value) { Settings::Instance()->SetGraphicsClipPlanes(value); };
    settings.disableSM2 = [] { return Settings::Instance()->GetDisableSM2() ? 1 : 0; };
    SetRenderSettingsHooks(settings);
    InstallFramePipelines();
    RenModelHooks models;
    models.batchedAnims = [] {
        const int32_t batched = Settings::Instance()->GetBatchedAnims();
        return batched > 0 ? uint32_t(batched) : 0u;
    };
    models.makeShadowVolumeBuilder = [](const gfx::VertexElement* outputLayout) {
        return std::unique_ptr<RenShadowVolumeBuilder>(std::make_unique<ShadowVolumeBuilder>(outputLayout));
    };
    SetRenModelHooks(models);
    SetPlaybackAnimationHooks(AIAnimation::GetPlaybackHooks());
    // The menus' screen objects, and what they read of the application.
    InstallDemoUIScreens();
    SetUIScreenHooks(MakeUIScreenHooks(app));
    SetUIHost(MakeUIHost(app));
}

void UninstallAppGameServices(AppGame& app) {
    Hooks& hooks = GetHooks();
    RenderDevice::SetCaptureFolderSource(nullptr);
    SetUserInterfaceFolderSource(nullptr);
    RenderDevice::SetHooks({});
    RenderDevice::SetTargetManagerHooks(nullptr, nullptr);
    SetRenderSettingsHooks({});
    RenPipelineManager::SetPipelineOffer(nullptr);
    UIManager::SetScreenOffer(nullptr);
    SetUIScreenHooks({});
    SetUIHost({});
    SetRenModelHooks({});
    SetPlaybackAnimationHooks({});
    gfx::SetGlWindowSource(nullptr);
    SetResourceFailureHook(nullptr);
    SetStringsFolderHook(nullptr);
    SetLoadingProgressHook(static_cast<LoadingProgressFunction>(nullptr));
    SetLoadingProgressHook(static_cast<void (*)(const char*, int, int)>(nullptr));
    SetSettingsFileHooks({});
    SetAudioHost({});
    SetHUDHost({});
    SetObjectiveHooks({});
    SetHumanHooks({});
    SetPlayerHooks({});
    SetConsoleGameHooks(nullptr);
    appwaits::Uninstall();
    SetBugHooks({});
    AIProjectileLauncher::SetProjectileMaker(nullptr);
    SetWindowInputSource(nullptr);
    WorldObjectContext::SetShadowSettingsSource(nullptr);
    WorldObjectDecal::SetEffectQualitySource(nullptr);
    SetParticleHost({});
    if (MaterialManager* materials = MaterialManager::FindInstance()) materials->SetDecalPlacer({});
    GameSession::SetHost(nullptr);
    RegisterManager::Instance()->SetServices(nullptr);
    SetMaterialServices(nullptr);
    SetMaterialAccess({});
    SetRagDollListHooks({});
    SetModelHooks({});
    SetColliderHost(nullptr);
    AIPickupItem::SetCollectedItemRemover(nullptr);
    AIWeapon::SetAutoReloadSetting(nullptr);
    AIMissileRocket::SetPlayerEntityFinder(nullptr);
    AILandMine::SetNuclearBlast({});
    SetProjectileCallHandler(nullptr);
    AIPickupItem::SetCollectedItemAdder(nullptr);
    PlayerScore::SetLevelListProvider(nullptr);
    if (Settings* settings = Settings::FindInstance()) settings->GetProfileList().SetHost(nullptr);
    app.SetServices(nullptr);
    hooks = Hooks{};
}
