// The application's services over the real classes of the layers below (the window library and
// the game view, the input devices, the render device, the console, the level list and the
// saves), and the game view's host the views it makes are given.

#include <memory>

#include "app/AppGame.h"
#include "app/AppServices.h"
#include "app/Console.h"
#include "app/ConsoleCommand.h"
#include "app/GameController.h"
#include "app/Settings.h"
#include "app/hosts/AppHookList.h"
#include "app/input/DirectInput.h"
#include "app/window/Window.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/GameView.h"
#include "game/Player.h"
#include "game/PlayerProfile.h"
#include "game/SaveGameManager.h"
#include "platform/window/NativeWindow.h"
#include "player/AIPlayer.h"
#include "platform/window/ScreenWindow.h"
#include "render/device/RenderDevice.h"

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

// What the game view asks of the application.
class ViewHost : public GameView::Host {
public:
    explicit ViewHost(AppGame& app) : m_App(app) {}
    bool IsConsoleOpen() const override { return m_App.GetServices().IsConsoleOpen(); }
    bool IsTiledScreenshotActive() const override { return m_App.IsTiledShotInProgress(); }
    // Player models come with the player; until then there is none to show.
    void ShowFirstPlayerModel() override {}
    const DIDevice* GetMouse() const override { return m_App.GetMouse(); }
    const DIDevice* GetKeyboard() const override { return m_App.GetKeyboard(); }
    const GameActionSource* GetFirstController() const override {
        const ControllerManager* controllers = ControllerManager::FindInstance();
        return controllers ? controllers->GetController(0) : nullptr;
    }
    int32_t GetFirstProfileInvertMouse() const override {
        const Settings* settings = Settings::FindInstance();
        const PlayerProfile* profile = settings ? settings->GetProfile(0) : nullptr;
        return profile ? profile->GetInvertMouse() : 0;
    }
    float GetClockStep() const override {
        GameSession* session = m_App.GetSession();
        return session ? static_cast<float>(session->GetClock().GetStep()) : 0.0f;
    }

private:
    AppGame& m_App;
};

class LiveServices : public AppServices {
public:
    explicit LiveServices(AppGame& app) : m_App(app), m_ViewHost(app) {}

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
        view->SetHost(&m_ViewHost);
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
        SaveGameManager* saves = SaveGameManager::Instance();
        const int result = saves->GetSaveInfo(name, info);
        if (result != SaveGameManager::INFO_OK) return result;
        // A full save restores its state into the level: one that will not read is refused
        // here, before the running game is left for it.
        std::string state;
        if (info.kind == 1 && (!saves->SavesPath(info.fileName, state) || !SaveGameManager::IsStateSound(state))) {
            header.saveName = info.fileName;
            return SaveGameManager::INFO_STATE_UNREADABLE;
        }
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
    // The views made here live no longer than the services that made them.
    ViewHost m_ViewHost;
};

}  // namespace

std::span<const AppHook> apphooks::Application() {
    static const AppHook hooks[] = {
        {[](AppGame& app) { app.SetServices(std::make_unique<LiveServices>(app)); },
         [](AppGame& app) { app.SetServices(nullptr); }},
    };
    return hooks;
}
