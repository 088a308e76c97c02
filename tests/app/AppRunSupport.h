// A whole application run in a test: a temporary installation and documents folder, a
// recording graphics system configured by the test, services that hand out real (unopened)
// input devices, and one log of the application's steps and the services' calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "app/input/DirectInput.h"
#include "ai/AttachedSoundManager.h"
#include "audio/AudioManager.h"
#include "core/FileManager.h"
#include "game/GameInfo.h"
#include "game/SaveGameManager.h"
#include "game/objects/PackageManager.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"
#include "render/screen/OverlayText.h"
#include "resources/ResourceManager.h"
#include "tests/app/AppGameTestSupport.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"
#include "ui/hud/HUDManager.h"
#include "ui/UIManager.h"
#include "world/WorldQueryManager.h"

// Services whose devices are real objects (never opened, so every key reads as up) and whose
// window, cursor and shut-down calls join the step log.
class RunServices : public RecordingServices {
public:
    // The log is held by reference and must outlive these services. With no checks to wait for,
    // the first acquisition check already succeeds.
    explicit RunServices(std::vector<std::string>& log) : m_Log(log) { acquireAfterChecks = 0; }

    // Every keyboard request returns the same member object, and so does every mouse request;
    // other kinds get null. failDevices has no effect here. The inherited DeleteInputDevice only
    // records the pointer, which matters because these devices are members and must not be freed.
    DIDevice* CreateInputDevice(eInputDeviceKind kind, AppWindowHandle window, int level,
                                int buffer) override {
        created.push_back({kind, window, level, buffer});
        if (kind == INPUTDEVICE_KEYBOARD) return &m_Keyboard;
        if (kind == INPUTDEVICE_MOUSE) return &m_Mouse;
        return nullptr;
    }
    // The view is only the address of a member byte, good for passing around and comparing but not
    // for use as a GameView.
    GameView* CreateGameView() override {
        m_Log.push_back("services.CreateGameView");
        return reinterpret_cast<GameView*>(&m_ViewSlot);
    }
    void DeleteGameView(GameView*) override { m_Log.push_back("services.DeleteGameView"); }
    bool CreateRenderDevice(AppWindowHandle window) override {
        // Goes to the real RenderDevice singleton, so success depends on the graphics system the
        // test configured. The inherited renderDeviceMade flag stays false on this path.
        RenderDevice::Instance().CreateForWindow(reinterpret_cast<gfx::WindowHandle>(window));
        return RenderDevice::Instance().GetDevice() != nullptr;
    }
    void ShowCursor() override { m_Log.push_back("services.ShowCursor"); }
    void HideCursor() override { m_Log.push_back("services.HideCursor"); }
    void DestroyAllWindows() override { m_Log.push_back("services.DestroyAllWindows"); }
    bool ReleaseInputSystem() override { return inputSystem; }
    bool DestroyControllers() override { return controllers; }
    bool ClearConsole() override { return console; }

    // The results of the three shut-down calls above; a test sets one to false to make that call
    // report failure.
    bool inputSystem = true;
    bool controllers = true;
    bool console = true;

private:
    std::vector<std::string>& m_Log;
    DIKeyboard m_Keyboard;
    DIMouse m_Mouse;
    char m_ViewSlot = 0;
};

// An application whose steps go to the same log as its services' calls, so a test can check the
// order between the two. The log is captured by reference and must outlive the application.
class RunApp : public AppGame {
public:
    explicit RunApp(std::vector<std::string>& log) {
        auto services = std::make_unique<RunServices>(log);
        m_Services = services.get();
        SetServices(std::move(services));
        SetStepObserver([&log](const std::string& step) { log.push_back(step); });
    }
    RunServices& Services() { return *m_Services; }

private:
    RunServices* m_Services;
};

// Gives each test temporary folders, a graphics configuration and an empty log, and clears the
// program-wide objects afterwards. A RunApp made in the test body on this log is destroyed before
// the log is.
class AppRunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const char* saved = std::getenv("TOLVENAR_DATA_ROOT");
        // Copied into a string before setenv runs, since changing the variable may invalidate the
        // pointer getenv returned.
        m_SavedRoot = saved ? saved : "";
        // Tells an unset variable from one set to empty text, which m_SavedRoot alone cannot do.
        m_HadRoot = saved != nullptr;
        setenv("TOLVENAR_DATA_ROOT", m_Data.Path().c_str(), 1);
        setenv("TOLVENAR_DOCUMENTS", Docs().c_str(), 1);
        plat::ClearShownMessages();
        // The configuration is read when the factory is called, so a test can still change it
        // after SetUp, until the graphics system is made.
        gfx::SetSystemFactory([this] { return gfx::Ref<gfx::System>(new gfx::RecordingSystem(config)); });
    }
    void TearDown() override {
        // Whatever a run left behind goes, so that the next test starts afresh.
        UIManager::DestroyInstance();
        HUDManager::DestroyInstance();
        AudioManager::DestroyInstance();
        AttachedSoundManager::DestroyInstance();
        SaveGameManager::DestroyInstance();
        GameInfoManager::DestroyInstance();
        Settings::DestroyInstance();
        RenderDevice::DestroyInstance();
        OverlayTextManager::Destroy();
        // The factory captured this fixture, so it must not stay installed once the fixture is
        // gone.
        gfx::SetSystemFactory(nullptr);
        plat::ClearShownMessages();
        // A variable that was not set at SetUp is removed again instead of being left as empty
        // text.
        if (m_HadRoot)
            setenv("TOLVENAR_DATA_ROOT", m_SavedRoot.c_str(), 1);
        else
            unsetenv("TOLVENAR_DATA_ROOT");
        setenv("TOLVENAR_DOCUMENTS", m_SavedDocs.c_str(), 1);
    }

    std::string Docs() const { return m_Home.Path() + "/Documents"; }
    // Only the steps whose names start with the prefix, in order.
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> out;
        // The search is tied to position 0: "services." keeps "services.ShowCursor" but drops a
        // step that has it further in. An empty prefix keeps the whole log.
        for (const std::string& step : log)
            if (step.rfind(prefix, 0) == 0) out.push_back(step);
        return out;
    }

    gfx::RecordingConfig config = gfx::DefaultRecordingConfig();
    std::vector<std::string> log;
    TempFolder m_Data{"rundata"};
    TempFolder m_Home{"runhome"};
    // Must stay below m_Data: members are built in declaration order, and this initializer reads
    // that folder's path.
    DataRootGuard m_Guard{m_Data.Path()};

private:
    std::string m_SavedRoot;
    bool m_HadRoot = false;
    // Read while the fixture is constructed, before SetUp points the variable at the temporary
    // folder.
    std::string m_SavedDocs = std::getenv("TOLVENAR_DOCUMENTS") ? std::getenv("TOLVENAR_DOCUMENTS") : "";
};
