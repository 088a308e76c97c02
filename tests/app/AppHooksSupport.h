// The application's own services and hooks (InstallAppGameServices, as the entry installs them)
// around an application object made for one test: the wiring tests of the classes those hooks
// serve run through it. The installation is a copy of the sample one in data/ (a level run
// writes into its installation, and the source tree must not change); the user's folders are in
// a temporary documents folder. Every hook goes back to its default at the end, and the
// program-wide objects the application made go with it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AppGame.h"
#include "app/AppGameServices.h"
#include "app/ControllerAction.h"
#include "app/Settings.h"
#include "audio/AudioManager.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/PlayerProfile.h"
#include "game/objects/GameTime.h"
#include "game/SaveGameManager.h"
#include "game/objects/PackageManager.h"
#include "packages/FileSystem.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/HeadlessAudio.h"
#include "platform/gfx/Gfx.h"
#include "platform/input/HeadlessInput.h"
#include "platform/os/Os.h"
#include "platform/window/NativeWindow.h"
#include "render/device/RenderDevice.h"
#include "render/post/PostProcessManager.h"
#include "resources/ResourceManager.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"
#include "ui/hud/HUDManager.h"
#include "ui/UIManager.h"

class AppHooks {
public:
    // The application's constructor is its own; this one is for one test.
    class App : public AppGame {};

    // On a copy of the sample installation: a level run writes compiled terrain and settings.
    AppHooks() : m_Guard(m_Sample.Path()) {
        const char* documents = std::getenv("TOLVENAR_DOCUMENTS");
        m_SavedDocuments = documents ? documents : "";
        setenv("TOLVENAR_DOCUMENTS", Documents().c_str(), 1);
        InstallAppGameServices(m_App);
        m_App.SetUserFolders();
        Settings::Instance()->GetProfileList().SetProfilesFolder(
            m_App.GetProfilesFolder().GetFullPath());
        SaveGameManager::Instance()->SetSavesFolder(m_App.GetSavesFolder().GetFullPath());
        FileSystem::Instance().SetSourceMode(FILESOURCE_DISK_FIRST);
    }
    ~AppHooks() {
        GameSession::DestroyCurrent();
        LoadedObjectList().clear();
        m_App.DestroyGameWindow();
        UninstallAppGameServices(m_App);
        SaveGameManager::DestroyInstance();
        GameInfoManager::DestroyInstance();
        Settings::DestroyInstance();
        ResourceManager::DestroyInstance();
        // The level's sounds made the audio manager on the device of this test's choice: the
        // next test's choice must find none left, as the program's own shut-down leaves none.
        AudioManager::DestroyInstance();
        TuningDataManager::DestroyInstance();
        PackageManager::DestroyInstance();
        HUDManager::DestroyInstance();
        UIManager::DestroyInstance();
        // As the program's shut-down does: the effects' manager holds pooled targets of this
        // test's device, which the next test's must not find.
        PostProcessManager::DestroyInstance();
        RenderDevice::DestroyInstance();
        setenv("TOLVENAR_DOCUMENTS", m_SavedDocuments.c_str(), 1);
    }
    AppHooks(const AppHooks&) = delete;
    AppHooks& operator=(const AppHooks&) = delete;

    AppGame& Get() { return m_App; }
    // The copy of the installation the application runs on (a test may change it before play).
    const SampleDataCopy& Sample() const { return m_Sample; }
    std::string Documents() const { return m_Home.Path() + "/Documents"; }
    // A folder of the user's tree as a Linux path.
    static std::string Path(const DirectoryNode& folder) {
        return plat::ResolvePath(folder.GetFullPath());
    }

    // The installation's level list, as the start-up builds it.
    void BuildLevelList() {
        GameInfoManager::Instance()->BuildLevelList(m_App.GetProductFolder().GetFullPath(),
                                                    m_App.ListLevelNames());
    }
    // A new profile of that name made current, as the profile screen selects one.
    PlayerProfile& SelectNewProfile(const std::string& name) {
        Settings* settings = Settings::Instance();
        settings->ClearProfiles();
        EXPECT_EQ(settings->CreateProfile(name, false), 0);
        PlayerProfile* profile = settings->GetProfile(0);
        EXPECT_NE(profile, nullptr);
        return *profile;
    }

private:
    TempFolder m_Home{"apphooks"};
    SampleDataCopy m_Sample{"apphooksdata", SampleDataCopy::From::kCompiled};
    DataRootGuard m_Guard;
    std::string m_SavedDocuments;
    App m_App;
};

// A test of the application's wiring on the recording device, made for a window the test never
// opens, with the sample's level list built. A test that plays a level as "-l" starts it opens
// a window of its own for the input devices and selects the level behind its briefing.
class AppHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeDevice();
        m_Hooks.BuildLevelList();
    }
    void TearDown() override {
        App().SetStepObserver(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        if (m_Window) {
            plat::headless_input::Reset();
            plat::DestroyNativeWindow(m_Window);
            m_Window = nullptr;
        }
        gfx::SetSystemFactory(nullptr);
    }
    AppGame& App() { return m_Hooks.Get(); }

    static void MakeDevice() {
        gfx::SetSystemFactory(nullptr);
        ASSERT_TRUE(RenderDevice::Instance().CreateD3D());
        RenderDevice::Instance().SelectMode(0, 0);
        RenderDevice::Instance().CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x78));
    }
    // A native window of the class named, with the application's keyboard and mouse on it.
    void OpenWindow(const char* className) {
        plat::headless_input::Reset();
        plat::RegisterWindowClass({className, 0, plat::DefaultWindowProc, 0, nullptr, plat::StockBrush::None});
        plat::CreateWindowArgs args;
        args.className = className;
        m_Window = plat::CreateNativeWindow(args);
        const auto window = reinterpret_cast<AppWindowHandle>(m_Window);
        ASSERT_NE(App().GetKeyboard(window), nullptr);
        ASSERT_NE(App().GetMouse(window), nullptr);
    }
    // The menus' screens made and the level selected as "-l" selects it: behind its briefing.
    void SelectLevelBehindBriefing(const char* level) {
        UIManager& ui = UIManager::Instance();
        ui.LoadResources();
        ui.CreateScreens();
        ui.mode = UIManager::kModeInGame;
        ASSERT_TRUE(App().SelectLevel(level));
    }
    // Runs the sample level for that many frames on a stopwatch of 1/30 s a frame, calling the
    // observer after each frame's work with the game clock running (no briefing is shown here
    // to start it as the player leaves it). `beforePlay`, when given, runs once the level is
    // loaded, before its first frame.
    void RunSampleLevel(int frames, const std::function<void(GameSession&)>& observe,
                        const std::function<void()>& beforePlay = {}) {
        s_Stopwatch = 0.0L;
        GameTime::SetRealTimeSource([] { return s_Stopwatch; });
        PlaySampleLevel(frames, [&](const std::string& step) {
            if (step == "Level.Loop" && beforePlay) beforePlay();
            if (step != "Frame.Present") return;
            s_Stopwatch += 1.0L / 30.0L;
            GameSession* session = GameSession::GetCurrent();
            if (!session) return;
            session->GetClock().SetPaused(false);
            observe(*session);
        });
        GameTime::SetRealTimeSource(nullptr);
    }
    // The sample level run for that many frames, the observer seeing each step of the run.
    void PlaySampleLevel(int frames, const std::function<void(const std::string&)>& observer) {
        App().SetStepObserver(observer);
        UnattendedRun run;
        run.framesPerLevel = frames;
        App().SetUnattendedRun(run);
        App().SetQuit(false);
        App().SetLevelName(m_Level);
        App().RunLevel();
        App().SetStepObserver(nullptr);
    }

    AppHooks m_Hooks;
    // The level the sample runs play; a test of another sample level names it in its constructor.
    std::string m_Level = "Level_Cinderholt";
    plat::WindowHandle m_Window = nullptr;
    static inline long double s_Stopwatch = 0.0L;
};

// What a level run found wrong, each as what should have held: a run looks at many things in
// its frames and reports them all at its end.
struct RunFindings {
    std::vector<std::string> problems;
    void Expect(bool holds, const std::string& what) {
        if (!holds) problems.push_back(what);
    }
};

// A binding held down while the test says so: the player's controller reads it as it reads a
// key, through the same record and controls.
class HeldBinding : public ControllerAction {
    PQ_DECLARE_CLASS(HeldBinding)
public:
    HeldBinding(eGameAction action, GameController* controller, const bool& down)
        : ControllerAction(action, controller), m_Down(down) {}
    int32_t GetValue(int32_t /*queryKind*/) override { return m_Down ? 1 : 0; }

private:
    const bool& m_Down;
};

// The live object of that name and class; none otherwise.
template <class T>
T* Named(const char* name) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    return registry.FindLiveAs<T>(registry.FindByName(name));
}

// The sample level as "-l" starts it: the global scripts as the start-up finds them (the models'
// collision shapes, the pickups), a window for the input devices named after the test suite, and
// the level behind its briefing, which a run without a player leaves before its first frame.
class AppSampleLevelTest : public AppHooksTest {
protected:
    void SetUp() override {
        AppHooksTest::SetUp();
        if (HasFatalFailure()) return;
        App().ScanGlobalScripts();
        OpenWindow(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name());
        if (HasFatalFailure()) return;
        SelectLevelBehindBriefing(m_Level.c_str());
    }

    // Runs the level without end, calling `each` with the session and its game time after every
    // frame is presented, until it finishes the session.
    void RunSampleLevel(const std::function<void(GameSession&, double)>& each) {
        PlaySampleLevel(1 << 30, [&each](const std::string& step) {
            GameSession* session = GameSession::GetCurrent();
            if (step == "Frame.Present" && session) each(*session, session->GetClock().GetGameTime());
        });
    }
    // The sample level played on the run's own stopwatch, a thirtieth of a second a frame, for at
    // most that many frames: `each` sees every presented frame with the game's time, and a run's
    // length is a count of frames.
    void RunSteppedSampleLevel(int frames, const std::function<void(GameSession&, double)>& each) {
        s_Stopwatch = 0.0L;
        GameTime::SetRealTimeSource([] { return s_Stopwatch; });
        PlaySampleLevel(frames, [&each](const std::string& step) {
            GameSession* session = GameSession::GetCurrent();
            if (step != "Frame.Present" || !session) return;
            s_Stopwatch += 1.0L / 30.0L;
            each(*session, session->GetClock().GetGameTime());
        });
        GameTime::SetRealTimeSource(nullptr);
    }
};

// The sample level with its sound recorded: the headless mixer mixes on the level run's
// stopwatch, so a frame of the run is a place in the capture. A capture limit in seconds (0:
// the device's own) keeps a long run's whole mix.
class AppRecordedLevelTest : public AppSampleLevelTest {
protected:
    explicit AppRecordedLevelTest(size_t captureSeconds = 0) : m_CaptureSeconds(captureSeconds) {}
    void SetUp() override {
        snd::HeadlessConfig config;
        config.callLog = false;
        if (m_CaptureSeconds > 0) config.captureLimitFrames = m_CaptureSeconds * 44100;
        // The device counts from the stopwatch as it stands when made, and each run starts the
        // stopwatch at nought: one left standing by the test before (a suite's tests share a
        // process) would hold the mix back until the new run had caught up with it.
        s_Stopwatch = 0.0L;
        config.clock = [] { return double(s_Stopwatch); };
        snd::SetDeviceFactory(snd::HeadlessDeviceFactory(config, &m_Device));
        AppSampleLevelTest::SetUp();
    }
    void TearDown() override {
        snd::SetDeviceFactory({});
        AppSampleLevelTest::TearDown();
    }
    snd::Ref<snd::HeadlessDevice> m_Device;

private:
    size_t m_CaptureSeconds = 0;
};
