// The one list of the application's hooks into the layers below: each layer's entries live in
// app/hosts/, in a file named for the layer they serve, and are installed here from the lowest
// layer up and taken back in the reverse order.
#include "app/AppGameServices.h"

#include <span>

#include "app/hosts/AppHookList.h"

namespace {

// The hooks live as long as the process, like the application object they serve.
AppGame* s_App = nullptr;

using LayerHooks = std::span<const AppHook> (*)();

// In the layers' order (the root CMakeLists.txt's folder list), lowest first.
const LayerHooks kLayers[] = {
    &apphooks::Resources, &apphooks::Window,     &apphooks::Multiplayer, &apphooks::Render,   &apphooks::World,
    &apphooks::Models,    &apphooks::Audio,      &apphooks::UI,       &apphooks::HUD,
    &apphooks::AI,        &apphooks::Weapons,    &apphooks::Player,   &apphooks::Objectives,
    &apphooks::Register,  &apphooks::Session,    &apphooks::UIScreens, &apphooks::Profiles,
    &apphooks::Console,   &apphooks::Application,
};

}  // namespace

AppGame* GetHookedApp() { return s_App; }

void InstallAppGameServices(AppGame& app) {
    s_App = &app;
    for (LayerHooks layer : kLayers)
        for (const AppHook& hook : layer()) hook.install(app);
}

void UninstallAppGameServices(AppGame& app) {
    for (auto layer = std::rbegin(kLayers); layer != std::rend(kLayers); ++layer) {
        const std::span<const AppHook> hooks = (*layer)();
        for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook) hook->uninstall(app);
    }
    s_App = nullptr;
}
