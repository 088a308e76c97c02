// The application's services over the real classes of the layers below: the window library and
// the game view, the input devices, the render device, the level list and the settings; and the
// hooks those layers call back through (the session's host, the game view's host, the window
// library's input source, the render device's hooks, the profile list's host), each layer's in
// its file in app/hosts/.
#pragma once

class AppGame;

// Installs every one of them on the application; the entry calls it once before Run.
void InstallAppGameServices(AppGame& app);
// Puts every hook back to its empty default (a test that installed them for one application).
void UninstallAppGameServices(AppGame& app);
