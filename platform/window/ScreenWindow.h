// Windows shown on a display through SDL2. The window library keeps every window in memory as
// before; the game's top-level window is also shown on screen as an SDL window, and what happens
// to that one (shown, resized, activated, closed) arrives as the library's own messages. Every
// other SDL event (keys, mouse, joysticks) goes to the sink the input layer installs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/window/NativeWindow.h"

namespace plat {

// Starts SDL's video and joysticks; false with `error` naming what failed.
bool StartScreenWindows(std::string& error);
bool ScreenWindowsStarted();
// Destroys the SDL windows (the in-memory windows stay). SDL's video itself stays up for the
// program, so that a later start finds it.
void StopScreenWindows();

// Shows the window on the display: an SDL window of its size and title (made with OpenGL, hidden
// until the window is shown). False when screen windows are not started or SDL refuses.
bool ShowOnScreen(WindowHandle window);
// The SDL window (an SDL_Window*) of a window shown on screen, else null.
void* ScreenWindowOf(WindowHandle window);
// True when a window shown on the display covers it as a full-screen window.
bool AnyScreenWindowFullScreen();

// Takes every pending SDL event: window events become messages posted to their window, the
// others go to the sink. The pump calls it before it handles the queue.
void DrainScreenEvents();
// Where the events that are no window's go; empty drops them. The argument is an SDL_Event*.
using ScreenEventSink = std::function<void(const void* sdlEvent)>;
void SetScreenEventSink(ScreenEventSink sink);

// The window layer's own calls tell the screen window what happened to its window.
void ScreenWindowShown(WindowHandle window, int command);
void ScreenWindowDestroyed(WindowHandle window);
void ScreenWindowRetitled(WindowHandle window, const std::string& text);

}  // namespace plat
