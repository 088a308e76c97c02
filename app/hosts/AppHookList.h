// The application's hooks into the layers below, each layer's in a file of its own in this
// folder. A hook is installed and taken back by the same entry, so the two cannot drift apart:
// app/AppGameServices.cpp installs the layers' entries from the lowest layer up and takes them
// back in the reverse order.
#pragma once

#include <span>

class AppGame;

struct AppHook {
    void (*install)(AppGame& app);
    // Puts the hook back to its empty default (and frees the host object the install made).
    void (*uninstall)(AppGame& app);
};

// The application the hooks were installed for, while they are: the hooks that are plain
// functions (the loaders' progress reports, the models' update throttle) reach it here.
AppGame* GetHookedApp();

// Each layer's entries, named by the layer they serve.
namespace apphooks {
std::span<const AppHook> Resources();
std::span<const AppHook> Window();
std::span<const AppHook> Multiplayer();
std::span<const AppHook> World();
std::span<const AppHook> Render();
std::span<const AppHook> Models();
std::span<const AppHook> Audio();
std::span<const AppHook> UI();
std::span<const AppHook> HUD();
std::span<const AppHook> AI();
std::span<const AppHook> Weapons();
std::span<const AppHook> Player();
std::span<const AppHook> Objectives();
std::span<const AppHook> Session();
std::span<const AppHook> Register();
std::span<const AppHook> UIScreens();
std::span<const AppHook> Profiles();
std::span<const AppHook> Console();
std::span<const AppHook> Application();
}  // namespace apphooks
