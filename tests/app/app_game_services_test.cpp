// The application installs every hook the lower layers offer it. A hook left at its empty
// default makes the running program skip the work behind it without a word; these tests find
// one, whether it was there before or added later:
// - every declared hook is installed once the application's services are, except the hooks
//   named below that wait for a subsystem not built yet;
// - every hook setter in the engine's headers is declared (or named below as no hook);
// - every operation of the hosts the application implements is answered by it, except those
//   named below.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/HookRegistry.h"
#include "render/scene/View.h"
#include "render/screen/OverlayText.h"
#include "tests/app/AppHooksSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kSource = ENGINE_SOURCE_DIR;

// Hooks that wait for a subsystem that is not built: nothing could answer them yet.
const std::map<std::string, std::string> kWaitingHooks = {
    {"app/ConsoleCommand.h:SetConsoleGameHooks", "the player subsystem (the cheats' player)"},
    {"world/Collider.h:SetColliderHost", "the AI and player subsystems (type tests, targets)"},
};

// Setters that look like hooks but are not ones the application installs: test seams, the
// backend choice, a per-call sink, data sources, and the restore of a saved hook record.
const std::map<std::string, std::string> kNotHooks = {
    {"app/ScreenModeSelect.h:SetScreenModeHost", "test seam; the default host is complete"},
    {"core/FileManager.h:SetDataSource", "a data source, not a hook"},
    {"core/TextObjectReader.h:SetScriptReaderHooks", "puts back a saved record"},
    {"core/Timer.h:SetCounterSource", "test seam"},
    {"game/SaveGameManager.h:SetLocalTimeSource", "test seam"},
    {"game/objects/GameTime.h:SetRealTimeSource", "test seam"},
    {"platform/gfx/Gfx.h:SetSystemFactory", "the graphics backend's choice"},
    {"platform/window/ScreenWindow.h:SetScreenEventSink", "the SDL input backend's own feed"},
    {"platform/audio/Audio.h:SetDeviceFactory", "the sound backend's choice"},
    {"platform/window/NativeDialog.h:SetMessageWaitHook", "test seam (plays the user)"},
    {"world/PQColCell.h:SetCurrentDecalSink", "set by the decal builder for one build"},
    {"world/WorldObjectLight.h:SetReportSink", "test seam; standard error by default"},
};

// The host interfaces the application implements in app/AppGameServices.cpp, with the
// operations whose default is the behaviour (not an empty answer) and those that wait.
struct HostInterface {
    std::string header;
    std::string interface;
    std::string implementation;
    std::set<std::string> realDefaults;
    std::map<std::string, std::string> waiting;
};
const std::vector<HostInterface> kHosts = {
    {"game/GameSessionHost.h",
     "GameSessionHost",
     "SessionHost",
     {"HandleQuickSaveKeys"},
     {{"HasMultiplayerGame", "the multiplayer games"},
      {"PlayerHasEntity", "the player subsystem"},
      {"GetLocalPlayerEntity", "the player subsystem"},
      {"GetFirstPlayerEntity", "the player subsystem"},
      {"UpdatePlayers", "the player subsystem"},
      {"ProtectStressTestPlayer", "the player subsystem"}}},
    {"app/AppServices.h",
     "AppServices",
     "LiveServices",
     {"FindDocumentsFolder", "CheckSettingsFolders", "Sleep"},
     {{"CreatePlayer", "the player subsystem"}, {"DeletePlayer", "the player subsystem"}}},
    {"game/GameView.h", "Host", "ViewHost", {}, {}},
    {"app/ProfileList.h", "ProfileListHost", "ProfileHost", {"ApplyBindings"}, {}},
    {"app/window/Window.h", "WindowInputSource", "InputSource", {}, {}},
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of "class <name>" or "struct <name>"'s body, braces matched; empty when not found.
std::string ClassBody(const std::string& text, const std::string& name) {
    const std::regex head("\\b(class|struct)\\s+" + name + "\\b[^;{]*\\{");
    std::smatch match;
    if (!std::regex_search(text, match, head)) return {};
    size_t i = static_cast<size_t>(match.position(0) + match.length(0));
    const size_t start = i;
    for (int depth = 1; i < text.size() && depth > 0; ++i) {
        if (text[i] == '{') ++depth;
        if (text[i] == '}') --depth;
    }
    return text.substr(start, i - start);
}

// Every hook setter declared in the engine's headers, as "<header>:<setter>".
std::set<std::string> ScanHookSetters() {
    const std::regex setter(
        "\\bvoid\\s+(Set\\w*(Hook|Hooks|Host|Provider|Applier|Source|Renderer|Sink|Factory))"
        "\\s*\\(");
    std::set<std::string> found;
    for (auto it = fs::recursive_directory_iterator(kSource); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        // Tests, tools and build trees offer the program no hooks.
        if (it.depth() == 0 && it->is_directory() &&
            (name == "tests" || name == "fuzz" || name == "bench" || name == "build" ||
             name == "data" || name[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->path().extension() != ".h") continue;
        const std::string relative = fs::relative(it->path(), kSource).generic_string();
        const std::string text = ReadFile(it->path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), setter);
             it != std::sregex_iterator(); ++it)
            found.insert(relative + ":" + (*it)[1].str());
    }
    return found;
}

std::set<std::string> DeclaredNames() {
    std::set<std::string> names;
    for (const DeclaredHook& hook : GetDeclaredHooks()) names.insert(hook.name);
    return names;
}

}  // namespace

TEST(AppGameServicesTest, EveryDeclaredHookIsInstalledExceptThoseThatWait) {
    AppHooks hooks;
    // Classes that install their own hook when they come to life, as the start-up makes them:
    // the overlay texts (the device's font hooks), the game view (the window presented into),
    // a session (the viewports' scene renderer).
    OverlayTextManager::Instance();
    hooks.Get().CreateGameWindow();
    ASSERT_NE(hooks.Get().GetGameView(), nullptr);
    new GameSession;

    std::vector<std::string> empty, waitingButInstalled;
    for (const DeclaredHook& hook : GetDeclaredHooks()) {
        const bool waits = kWaitingHooks.count(hook.name) != 0;
        if (!hook.isInstalled() && !waits) empty.push_back(hook.name);
        if (hook.isInstalled() && waits) waitingButInstalled.push_back(hook.name);
    }
    EXPECT_TRUE(empty.empty()) << "left at their empty defaults: " << ::testing::PrintToString(empty);
    EXPECT_TRUE(waitingButInstalled.empty())
        << "installed now, take them off the waiting list: "
        << ::testing::PrintToString(waitingButInstalled);
    const std::set<std::string> declared = DeclaredNames();
    for (const auto& [name, why] : kWaitingHooks)
        EXPECT_TRUE(declared.count(name)) << name << " waits but is no hook";

    // Taking the services away leaves every hook the application installed empty again.
    GameSession::DestroyCurrent();
    OverlayTextManager::Destroy();
    hooks.Get().DestroyGameWindow();
    UninstallAppGameServices(hooks.Get());
    const std::set<std::string> installedByTheirOwnLayer = {
        "app/ProfileList.h:SetBindingsApplier",
        "core/ObjectRegistry.h:SetPackagePhaseHook",
        "core/TextObjectReader.h:SetClearDeletePackageHook",
        "core/TextObjectReader.h:SetPurgeEmptyPackagesHook",
        "game/GameInfo.h:SetRunningLevelNameSource",
        "packages/tuning/TuningDataManager.h:SetDifficultyProvider",
        "render/device/RenderDevice.h:SetPresentWindowSource",
        "render/scene/Viewport.h:SetSceneRenderer",
    };
    for (const DeclaredHook& hook : GetDeclaredHooks()) {
        if (installedByTheirOwnLayer.count(hook.name)) continue;
        EXPECT_FALSE(hook.isInstalled()) << hook.name << " outlives the uninstall";
    }
    InstallAppGameServices(hooks.Get());  // for the fixture's own tear-down
}

TEST(AppGameServicesTest, EveryHookSetterIsADeclaredHook) {
    const std::set<std::string> setters = ScanHookSetters();
    const std::set<std::string> declared = DeclaredNames();
    ASSERT_GT(setters.size(), 10u);
    for (const std::string& setter : setters) {
        if (kNotHooks.count(setter)) continue;
        // A setter that fills several hooks declares each as "<setter>.<member>".
        const bool isDeclared =
            declared.count(setter) ||
            std::any_of(declared.begin(), declared.end(), [&](const std::string& name) {
                return name.rfind(setter + ".", 0) == 0;
            });
        EXPECT_TRUE(isDeclared) << setter
                                << " sets a hook that declares nothing (core/HookRegistry.h)";
    }
    for (const auto& [setter, why] : kNotHooks)
        EXPECT_TRUE(setters.count(setter)) << setter << " is gone; take it off the list";
}

TEST(AppGameServicesTest, TheApplicationAnswersEveryOperationOfItsHosts) {
    const std::string services = ReadFile(fs::path(kSource) / "app/AppGameServices.cpp");
    for (const HostInterface& host : kHosts) {
        SCOPED_TRACE(host.interface);
        const std::string body = ClassBody(ReadFile(fs::path(kSource) / host.header), host.interface);
        const std::string implementation = ClassBody(services, host.implementation);
        ASSERT_FALSE(body.empty());
        ASSERT_FALSE(implementation.empty());
        const std::regex operation("\\bvirtual\\s+[^;{(]*?\\b(\\w+)\\s*\\(");
        std::set<std::string> operations;
        for (auto it = std::sregex_iterator(body.begin(), body.end(), operation);
             it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[1].str();
            if (name == host.interface) continue;  // the destructor
            operations.insert(name);
            const bool answered = std::regex_search(
                implementation, std::regex("\\b" + name + "\\s*\\([^;{]*\\)\\s*(const\\s*)?override"));
            const bool excused = host.realDefaults.count(name) || host.waiting.count(name);
            EXPECT_TRUE(answered || excused) << host.implementation << " leaves " << name
                                             << " at the default of " << host.interface;
            EXPECT_FALSE(answered && host.waiting.count(name))
                << name << " is answered now; take it off the waiting list";
        }
        for (const auto& [name, why] : host.waiting) EXPECT_TRUE(operations.count(name)) << name;
        for (const std::string& name : host.realDefaults) EXPECT_TRUE(operations.count(name)) << name;
    }
}
