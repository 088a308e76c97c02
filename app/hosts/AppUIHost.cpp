// What the user interface asks of the application: its input devices and settings, the
// session's end, the quit, the movies' folders and the frame loop of its own screens.

#include "app/AppGame.h"
#include "app/AppServices.h"
#include "app/GameController.h"
#include "app/Settings.h"
#include "app/hosts/AppHookList.h"
#include "game/GameSession.h"
#include "game/GlobalNames.h"
#include "platform/os/Os.h"
#include "ui/UIHost.h"
#include "ui/UIManager.h"

namespace {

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

}  // namespace

std::span<const AppHook> apphooks::UI() {
    static const AppHook hooks[] = {
        {[](AppGame& app) { SetUIHost(MakeUIHost(app)); }, [](AppGame&) { SetUIHost({}); }},
    };
    return hooks;
}
