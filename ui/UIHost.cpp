/*
 * Keeps one process-wide UIHost record and answers the uihost functions from it. SetUIHost fills
 * the record, and each call looks its hook up there afresh; an empty hook yields a fallback value
 * or, in the void functions, does nothing. The functions can therefore be called before a host is
 * installed.
 */
#include "ui/UIHost.h"

#include "core/HookRegistry.h"

namespace {

// Being local to the function, the record is built on first use, so static objects such as
// kUIHooks can reach it whatever the order of their construction. Its hooks are empty until
// SetUIHost runs.
UIHost& Host() {
    static UIHost host;
    return host;
}

// Each question is a hook of its own, so that one left empty is named.
const HookTableDeclaration<UIHost> kUIHooks("ui/UIHost.h:SetUIHost", &Host,
                                            {
                                                {"keyboard", &UIHost::keyboard},
                                                {"mouse", &UIHost::mouse},
                                                {"mouseSensitivity", &UIHost::mouseSensitivity},
                                                {"setGamePaused", &UIHost::setGamePaused},
                                                {"setNextLevelName", &UIHost::setNextLevelName},
                                                {"finishSession", &UIHost::finishSession},
                                                {"quit", &UIHost::quit},
                                                {"quitRequested", &UIHost::quitRequested},
                                                {"pumpMessages", &UIHost::pumpMessages},
                                                {"demoMode", &UIHost::demoMode},
                                                {"skipMovies", &UIHost::skipMovies},
                                                {"stressTest", &UIHost::stressTest},
                                                {"unattended", &UIHost::unattended},
                                                {"versionString", &UIHost::versionString},
                                                {"scriptsFolder", &UIHost::scriptsFolder},
                                                {"localisedMoviesFolder", &UIHost::localisedMoviesFolder},
                                                {"unbindInput", &UIHost::unbindInput},
                                            });

// T follows the fallback's type unless it is named, and the hook's result is converted to it. The
// test is needed because calling an empty std::function throws.
template <class T, class Hook>
T Answer(const Hook& hook, T fallback) {
    return hook ? hook() : fallback;
}

}  // namespace

// The whole record is overwritten, so a hook left empty in the new one loses its earlier function.
// To change a single hook, copy GetUIHost(), edit the copy and install that.
void SetUIHost(const UIHost& host) {
    Host() = host;
}

const UIHost& GetUIHost() {
    return Host();
}

namespace uihost {

// The type is named here because a bare nullptr would make T std::nullptr_t.
DIDevice* Keyboard() { return Answer<DIDevice*>(Host().keyboard, nullptr); }
DIDevice* Mouse() { return Answer<DIDevice*>(Host().mouse, nullptr); }
int MouseSensitivity() { return Answer(Host().mouseSensitivity, UIHost::kDefaultMouseSensitivity); }
void SetGamePaused(bool pause, bool picture) {
    if (Host().setGamePaused) Host().setGamePaused(pause, picture);
}
void SetNextLevelName(const std::string& level) {
    if (Host().setNextLevelName) Host().setNextLevelName(level);
}
void FinishSession() {
    if (Host().finishSession) Host().finishSession();
}
void Quit() {
    if (Host().quit) Host().quit();
}
bool QuitRequested() { return Answer(Host().quitRequested, false); }
void PumpMessages() {
    if (Host().pumpMessages) Host().pumpMessages();
}
bool DemoMode() { return Answer(Host().demoMode, false); }
bool SkipMovies() { return Answer(Host().skipMovies, false); }
bool StressTest() { return Answer(Host().stressTest, false); }
bool Unattended() { return Answer(Host().unattended, false); }
// The fallback is a std::string because a bare literal would make T a const char*, to which the
// hook's result does not convert.
std::string VersionString() { return Answer(Host().versionString, std::string("Unknown")); }
std::string ScriptsFolder() { return Answer(Host().scriptsFolder, std::string()); }
std::string LocalisedMoviesFolder() { return Answer(Host().localisedMoviesFolder, std::string()); }
void UnbindInput(int32_t code) {
    if (Host().unbindInput) Host().unbindInput(code);
}

}  // namespace uihost
