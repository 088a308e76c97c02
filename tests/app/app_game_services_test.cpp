// The application installs every hook the lower layers offer it. A hook left at its empty
// default makes the running program skip the work behind it without a word; these tests find
// one, whether it was there before or added later:
// - every declared hook is installed once the application's services are, except the hooks
//   named below that wait for a subsystem not built yet;
// - every hook setter in the engine's headers is declared (or named below as no hook): a setter
//   is found by its name (Set...Hook, Set...Host, ...) and, whatever its name, by what it takes
//   (a callable, a table of callables, an interface the layer above implements);
// - every operation of the hosts the application implements is answered by it, except those
//   named below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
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
const std::map<std::string, std::string> kWaitingHooks = {};

// Setters that look like hooks but are not ones the application installs: test seams, the
// backend choice, a per-call sink, data sources, and the restore of a saved hook record.
const std::map<std::string, std::string> kNotHooks = {
    {"app/AppGame.h:SetSceneDrawer", "the application's own scene step, not a lower layer's"},
    {"app/AppGame.h:SetStepObserver", "test seam (the trace of the steps)"},
    {"app/ScreenModeSelect.h:SetScreenModeHost", "test seam; the default host is complete"},
    {"audio/AudioManager.h:SetListener", "the audio layer's own listener"},
    {"audio/SpeechQueue.h:SetState", "a line's state, not a hook"},
    {"Multiplayer/CMatchMakingInfo.h:SetFromHost", "fills the session record from the host's game, not a hook"},
    {"core/FileManager.h:SetDataSource", "a data source, not a hook"},
    {"core/TextObjectReader.h:SetScriptReaderHooks", "puts back a saved record"},
    {"core/Timer.h:SetCounterSource", "test seam"},
    {"game/DebugCamera.h:SetSource", "the game view hands its camera the host the view was given"},
    {"game/SaveGameManager.h:SetLocalTimeSource", "test seam"},
    {"game/GameSession.h:SetStepObserver", "test seam (the trace of the steps)"},
    {"game/objects/GameTime.h:SetSessionClock", "the session's own clock"},
    {"game/objects/Processable.h:SetCallSorter", "the frame profile's sorter, set only while a profile runs"},
    {"game/objects/Processable.h:SetCurrent", "the current process lists, not a hook"},
    {"game/objects/GameTime.h:SetRealTimeSource", "test seam"},
    {"particles/materials/MaterialManager.h:SetDecalPlacer", "test seam; the world's decals by default"},
    {"platform/gfx/Gfx.h:SetSystemFactory", "the graphics backend's choice"},
    {"platform/os/AtomicFile.h:SetRenameObserver", "test seam (a kill between the renames)"},
    {"platform/window/ScreenWindow.h:SetScreenEventSink", "the SDL input backend's own feed"},
    {"platform/audio/Audio.h:SetDeviceFactory", "the sound backend's choice"},
    {"platform/window/NativeDialog.h:SetMessageWaitHook", "test seam (plays the user)"},
    {"render/device/ShaderPrograms.h:SetEndCurrentShader", "the renderer's own shader end"},
    {"render/shaders/RenShaderCommon.h:SetTestClock", "test seam"},
    {"render/shaders/RenShaderPerLight.h:SetImp", "a shader's own implementation"},
    {"world/PQColCell.h:SetCurrentDecalSink", "set by the decal builder for one build"},
    {"world/WorldObjectLight.h:SetReportSink", "test seam; standard error by default"},
    {"Multiplayer/PerfTimer.h:SetPerfCounterSource", "test seam; the steady clock by default"},
    {"Multiplayer/MultiplayerGame.h:SetConnectionFactory",
     "the client game's own link class, given by whoever makes the game"},
};

// The host interfaces the application implements in app/hosts/, with the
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
      {"ProtectStressTestPlayer", "the player's damage"}}},
    {"app/AppServices.h",
     "AppServices",
     "LiveServices",
     {"FindDocumentsFolder", "CheckSettingsFolders", "Sleep"},
     {}},
    {"game/GameView.h", "Host", "ViewHost", {}, {}},
    {"ai/RegisterManager.h",
     "RegisterServices",
     "RegisterHost",
     {},
     {{"GetMultiplayerMode", "the multiplayer games"},
      {"GetAIPlayerEntity", "the player subsystem"},
      {"SetHUDKillCount", "the level-attack HUD"},
      {"SetHUDScore", "the level-attack HUD"},
      {"ShowHUDScorePopup", "the level-attack HUD"},
      {"GetThankTuning", "the soldiers' tuning (its defaults are the tuning's own)"}}},
    {"app/ProfileList.h", "ProfileListHost", "ProfileHost", {"ApplyBindings"}, {}},
    {"app/window/Window.h", "WindowInputSource", "InputSource", {}, {}},
    {"world/Collider.h", "ColliderHost", "ColliderServices", {}, {}},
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

// The engine's headers (tests, tools and build trees offer the program no hooks), by their path
// below the source folder.
std::map<std::string, std::string> EngineHeaders() {
    std::map<std::string, std::string> headers;
    for (auto it = fs::recursive_directory_iterator(kSource); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        if (it.depth() == 0 && it->is_directory() &&
            (name == "tests" || name == "fuzz" || name == "bench" || name == "build" ||
             name == "data" || name == "scripts" || name[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->path().extension() != ".h") continue;
        headers[fs::relative(it->path(), kSource).generic_string()] = ReadFile(it->path());
    }
    return headers;
}

// A class or struct of a header: where its body lies and what kind of hook it can carry.
struct ClassInfo {
    size_t begin = 0, end = 0;
    bool singleton = false;  // one instance for the program (a static Instance())
};

struct HookTypes {
    std::set<std::string> callables;   // aliases of a function pointer or std::function
    std::set<std::string> tables;      // structs whose every data member is a callable
    std::set<std::string> interfaces;  // classes of virtual operations with no base class
};

bool IsCallableDeclaration(const std::string& line, const std::set<std::string>& callables) {
    static const std::regex pointer("\\(\\s*\\*\\s*\\w+\\s*\\)");
    if (line.find("std::function") != std::string::npos || std::regex_search(line, pointer))
        return true;
    static const std::regex member("^\\s*(\\w+)\\s+\\w+\\s*(=[^;]*)?;");
    std::smatch type;
    return std::regex_search(line, type, member) && callables.count(type[1].str());
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Each class or struct with a body in the text: its name, whether it names a base, and where its
// body starts (just after the brace).
struct ClassHead {
    std::string name;
    bool hasBase = false;
    size_t bodyBegin = 0;
};
std::vector<ClassHead> ClassHeads(const std::string& text) {
    std::vector<ClassHead> heads;
    for (const char* keyword : {"class", "struct"}) {
        const size_t length = std::strlen(keyword);
        for (size_t at = text.find(keyword); at != std::string::npos;
             at = text.find(keyword, at + length)) {
            if ((at > 0 && IsWordChar(text[at - 1])) ||
                !std::isspace(static_cast<unsigned char>(text[at + length])))
                continue;
            const size_t stop = text.find_first_of(";{()=", at);
            if (stop == std::string::npos || text[stop] != '{') continue;
            std::istringstream words(text.substr(at + length, stop - at - length));
            ClassHead head;
            words >> head.name;
            if (head.name.empty() || !IsWordChar(head.name[0])) continue;
            head.hasBase = text.substr(at, stop - at).find(':') != std::string::npos;
            head.bodyBegin = stop + 1;
            heads.push_back(head);
        }
    }
    return heads;
}

HookTypes FindHookTypes(const std::map<std::string, std::string>& headers,
                        std::map<std::string, std::vector<ClassInfo>>& classes) {
    HookTypes types;
    const std::regex alias(
        "\\busing\\s+(\\w+)\\s*=\\s*(std::function\\s*<|[^;]*\\(\\s*\\*\\s*\\)\\s*\\()");
    for (const auto& [header, text] : headers)
        for (size_t at = text.find("using "); at != std::string::npos;
             at = text.find("using ", at + 6)) {
            const std::string statement = text.substr(at, text.find(';', at) - at + 1);
            std::smatch match;
            if (std::regex_search(statement, match, alias)) types.callables.insert(match[1].str());
        }
    const std::regex instance("\\bstatic\\s+[\\w:<>]+\\s*[*&]?\\s*Instance\\s*\\(");
    for (const auto& [header, text] : headers) {
        for (const ClassHead& head : ClassHeads(text)) {
            size_t end = head.bodyBegin;
            for (int depth = 1; end < text.size() && depth > 0; ++end) {
                if (text[end] == '{') ++depth;
                if (text[end] == '}') --depth;
            }
            const std::string body = text.substr(head.bodyBegin, end - head.bodyBegin);
            classes[header].push_back(
                {head.bodyBegin, end,
                 body.find("Instance(") != std::string::npos && std::regex_search(body, instance)});
            if (!head.hasBase && head.name != "Abstract" &&
                body.find("virtual") != std::string::npos)
                types.interfaces.insert(head.name);
            // A table: declarations only of callables (no other data member).
            std::istringstream lines(body);
            std::string line;
            int members = 0;
            bool onlyCallables = true;
            while (std::getline(lines, line)) {
                const size_t first = line.find_first_not_of(" \t");
                if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
                if (line.back() != ';' || line.find("static") != std::string::npos ||
                    line.find("using") != std::string::npos)
                    continue;
                const bool callable = IsCallableDeclaration(line, types.callables);
                if (!callable && line.find('(') != std::string::npos) continue;  // an operation
                ++members;
                onlyCallables = onlyCallables && callable;
            }
            if (members > 0 && onlyCallables) types.tables.insert(head.name);
        }
    }
    return types;
}

// Every hook setter declared in the engine's headers, as "<header>:<setter>": a setter named as
// hooks are, or a free, static or singleton's setter that takes a callable, a table of
// callables or an interface.
std::set<std::string> ScanHookSetters() {
    const std::regex named(
        "Set\\w*(Hook|Hooks|Host|Provider|Applier|Source|Renderer|Sink|Factory)");
    const std::regex any("void\\s+(Set\\w+)\\s*\\(([^)]*)\\)");
    const std::regex word("\\b[A-Za-z_]\\w*\\b");
    const std::map<std::string, std::string> headers = EngineHeaders();
    std::map<std::string, std::vector<ClassInfo>> classes;
    const HookTypes types = FindHookTypes(headers, classes);
    std::set<std::string> found;
    for (const auto& [header, text] : headers) {
        for (size_t at = text.find("void "); at != std::string::npos;
             at = text.find("void ", at + 5)) {
            if (at > 0 && IsWordChar(text[at - 1])) continue;
            const std::string statement = text.substr(at, text.find_first_of(";{", at) - at);
            std::smatch setter;
            if (!std::regex_search(statement, setter, any) || setter.position(0) != 0) continue;
            if (std::regex_match(setter[1].str(), named)) {
                found.insert(header + ":" + setter[1].str());
                continue;
            }
            const size_t lineStart = at > 0 ? text.rfind('\n', at - 1) + 1 : 0;
            const bool isStatic =
                text.substr(lineStart, at - lineStart).find("static") != std::string::npos;
            // The innermost class around the setter: an object's own setter is no hook unless the
            // object is the program's one instance.
            const ClassInfo* owner = nullptr;
            for (const ClassInfo& info : classes[header])
                if (info.begin <= at && at < info.end && (!owner || info.begin > owner->begin))
                    owner = &info;
            if (owner && !isStatic && !owner->singleton) continue;
            const std::string params = setter[2].str();
            bool hook = params.find("std::function") != std::string::npos ||
                        params.find("(*") != std::string::npos ||
                        params.find("( *") != std::string::npos;
            const bool byReference = params.find_first_of("*&") != std::string::npos;
            for (auto w = std::sregex_iterator(params.begin(), params.end(), word);
                 !hook && w != std::sregex_iterator(); ++w) {
                const std::string type = w->str();
                hook = types.callables.count(type) || types.tables.count(type) ||
                       (byReference && types.interfaces.count(type));
            }
            if (hook) found.insert(header + ":" + setter[1].str());
        }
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
        "core/NetworkLink.h:SetNetworkLink",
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
    std::string services;
    for (const auto& entry : fs::directory_iterator(fs::path(kSource) / "app/hosts"))
        if (entry.path().extension() == ".cpp") services += ReadFile(entry.path());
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
