// The whole run: the start-up order, the early ends (no pixel shaders, an unknown level on the
// command line) and the shut-down order.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/InternedName.h"
#include "core/ObjectRegistry.h"
#include "packages/tuning/TuningDataManager.h"
#include "tests/app/AppRunSupport.h"

namespace {

// An object that never asked for its name.
class Nameless : public Abstract {
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    const InternedName& GetClassKey() const override {
        static const InternedName key("class_Nameless");
        return key;
    }
};

// Every step of the shut-down when every service exists, in order.
const std::vector<std::string> kFullShutdown = {
    "services.ShowCursor",
    "Shutdown.ShowCursor",
    "Shutdown.Input",
    "Shutdown.Controllers",
    "Shutdown.Console",
    "Shutdown.ResourceManager",
    "Shutdown.AudioManager",
    "Shutdown.FileManager",
    "Shutdown.LevelList",
    "Shutdown.OverlayText",
    "Shutdown.Settings",
    "Shutdown.PackageManager",
    "Shutdown.WorldQueryManager",
    "Shutdown.RenderDevice",
    "Shutdown.NameAll",
    "services.DestroyAllWindows",
    "Shutdown.Windows",
};

std::vector<std::string> WithoutFrames(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& step : log)
        if (step.rfind("Frame.", 0) != 0) out.push_back(step);
    return out;
}

}  // namespace

using AppRunTest = AppRunFixture;

TEST_F(AppRunTest, StartUpLevelAndTearDownInOrder) {
    RunApp app(log);
    app.Services().documents = Docs();
    UnattendedRun run;
    run.framesPerLevel = 2;
    app.SetUnattendedRun(run);
    app.Run("");

    const std::vector<std::string> expected = {
        "Init", "services.CreateGameView", "CreateD3D", "StringTables", "DefaultProfileName",
        "PrepareLevelList", "LoadIcon", "ScanLevels", "Settings", "services.HideCursor",
        "SaveGameManager", "HUDMarkers", "Players", "PumpMessages", "Screens", "FirstLevel",
        "StartScreen", "OuterLoop", "Level.Progress", "Level.UnloadPackages", "Level.PackSet",
        "Level.CreateSession", "Level.LoadingScreen", "Level.Load", "Load.Globals", "Load.Level",
        "Level.Loop", "Level.ReleaseHUD", "TearDown"};
    const std::vector<std::string> steps = WithoutFrames(log);
    ASSERT_GE(steps.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + expected.size()), expected);
    // The shut-down ends the run; the interface, the HUD and the render device are gone.
    EXPECT_EQ(steps.back(), "Shutdown.Windows");
    EXPECT_EQ(UIManager::FindInstance(), nullptr);
    EXPECT_EQ(HUDManager::FindInstance(), nullptr);
    EXPECT_EQ(RenderDevice::Existing(), nullptr);
    EXPECT_TRUE(app.IsQuit());
    EXPECT_EQ(app.GetFrameStats().frames, 2);
    // The menus' level plays without a message.
    EXPECT_TRUE(plat::ShownMessages().empty());
}

TEST_F(AppRunTest, NoPixelShadersShowsTheErrorAndShutsEverythingDown) {
    config.adapters[0].caps.pixelShaderVersion = 0;  // version 0.0
    RunApp app(log);
    app.Services().documents = Docs();
    app.Run("");

    ASSERT_EQ(plat::ShownMessages().size(), 1u);
    EXPECT_EQ(plat::ShownMessages()[0].caption, "Error");
    EXPECT_EQ(plat::ShownMessages()[0].text, "Your graphics card does not support pixel shaders");
    EXPECT_TRUE(app.IsQuit());
    // The view goes first, then the whole shut-down, although most services never existed.
    const auto view = std::find(log.begin(), log.end(), "services.DeleteGameView");
    const auto cursor = std::find(log.begin(), log.end(), "services.ShowCursor");
    ASSERT_NE(view, log.end());
    EXPECT_LT(view, cursor);
    EXPECT_EQ(std::find(log.begin(), log.end(), "StringTables"), log.end());
    EXPECT_EQ(log.back(), "Shutdown.Windows");
    EXPECT_EQ(RenderDevice::Existing(), nullptr);
}

TEST_F(AppRunTest, UnknownCommandLineLevelReturnsWithoutTheShutDown) {
    RunApp app(log);
    app.Services().documents = Docs();
    app.Run("-l Level_Nowhere");

    ASSERT_EQ(plat::ShownMessages().size(), 1u);
    EXPECT_EQ(plat::ShownMessages()[0].caption, "ERROR: Command line level load");
    EXPECT_EQ(plat::ShownMessages()[0].text,
              "\"Level_Nowhere\" is not a valid level name (please check syntax).");
    // The window and the render device are gone before the message; no shut-down step ran.
    EXPECT_NE(std::find(log.begin(), log.end(), "services.DeleteGameView"), log.end());
    EXPECT_EQ(RenderDevice::Existing(), nullptr);
    EXPECT_TRUE(Only("Shutdown.").empty());
    EXPECT_TRUE(Only("Level.").empty());
    EXPECT_EQ(log.back(), "services.DeleteGameView");
}

TEST_F(AppRunTest, ShutDownReleasesEveryServiceInOrderAndNamesEveryObject) {
    RunApp app(log);
    ResourceManager::Instance();
    AudioManager::Instance();
    OverlayTextManager::Instance();
    PackageManager::Instance();
    Settings::Instance();
    RenderDevice::Instance();
    TuningDataManager::Instance();
    Nameless* nameless = new Nameless;
    ASSERT_FALSE(nameless->HasName());
    // When the windows go, every living object has a name.
    bool namedBeforeWindows = false;
    app.SetStepObserver([&](const std::string& step) {
        if (step == "Shutdown.NameAll") namedBeforeWindows = nameless->HasName();
        log.push_back(step);
    });

    app.Shutdown();

    EXPECT_EQ(log, kFullShutdown);
    EXPECT_TRUE(namedBeforeWindows);
    EXPECT_EQ(ResourceManager::FindInstance(), nullptr);
    EXPECT_EQ(AudioManager::FindInstance(), nullptr);
    EXPECT_EQ(OverlayTextManager::Existing(), nullptr);
    EXPECT_EQ(PackageManager::FindInstance(), nullptr);
    EXPECT_EQ(RenderDevice::Existing(), nullptr);
    // The tuning scripts are resources: no manager outlives them with its tables emptied (the
    // next read of tuning builds it whole again).
    EXPECT_EQ(TuningDataManager::Existing(), nullptr);
    delete nameless;
}

TEST_F(AppRunTest, ShutDownSkipsServicesThatNeverExisted) {
    RunApp app(log);
    app.Services().inputSystem = false;
    app.Services().controllers = false;
    app.Services().console = false;
    app.Shutdown();

    std::vector<std::string> expected;
    for (const std::string& step : kFullShutdown)
        if (step != "Shutdown.Input" && step != "Shutdown.Controllers" &&
            step != "Shutdown.Console" && step != "Shutdown.ResourceManager" &&
            step != "Shutdown.AudioManager" && step != "Shutdown.OverlayText" &&
            step != "Shutdown.PackageManager" && step != "Shutdown.RenderDevice")
            expected.push_back(step);
    EXPECT_EQ(log, expected);
    // Nothing was made by being shut down.
    EXPECT_EQ(AudioManager::FindInstance(), nullptr);
    EXPECT_EQ(RenderDevice::Existing(), nullptr);
    EXPECT_EQ(ResourceManager::FindInstance(), nullptr);
}
