#include "platform/window/ScreenWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/os/Os.h"

namespace plat {

namespace {

struct Screen {
    bool started = false;
    bool videoUp = false;
    std::map<WindowHandle, SDL_Window*> windows;
    ScreenEventSink sink;
};

Screen& S() {
    static Screen screen;
    return screen;
}

WindowHandle WindowOfId(uint32_t id) {
    for (const auto& [handle, window] : S().windows)
        if (SDL_GetWindowID(window) == id) return handle;
    return nullptr;
}

LParam Pack(int low, int high) {
    return static_cast<LParam>(MakeWParam(static_cast<uint32_t>(low), static_cast<uint32_t>(high)));
}

// A window event as the message the window layer sends for it.
void PostWindowEvent(const SDL_WindowEvent& e) {
    const WindowHandle window = WindowOfId(e.windowID);
    if (!window) return;
    switch (e.event) {
        case SDL_WINDOWEVENT_SHOWN: PostNativeMessage(window, msg::ShowWindow, 1, 0); break;
        case SDL_WINDOWEVENT_HIDDEN: PostNativeMessage(window, msg::ShowWindow, 0, 0); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // The window takes the new size, which sends it the size message.
            WinRect rect;
            if (GetNativeWindowRect(window, rect) && (rect.Width() != e.data1 || rect.Height() != e.data2))
                SetNativeWindowPos(window, nullptr, 0, 0, e.data1, e.data2, kPosNoMove | kPosNoZOrder);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            MinimiseNativeWindow(window);
            PostNativeMessage(window, msg::Size, kSizeMinimised, 0);
            break;
        case SDL_WINDOWEVENT_RESTORED: {
            RestoreNativeWindow(window);
            WinRect rect;
            GetNativeClientRect(window, rect);
            PostNativeMessage(window, msg::Size, kSizeRestored, Pack(rect.Width(), rect.Height()));
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED: PostNativeMessage(window, msg::Activate, kActivateActive, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: PostNativeMessage(window, msg::Activate, kActivateInactive, 0); break;
        case SDL_WINDOWEVENT_CLOSE: PostNativeMessage(window, msg::Close, 0, 0); break;
        default: break;
    }
}

// SDL's drivers that draw without any display.
bool IsDisplaylessDriver(const std::string& driver) {
    return driver == "offscreen" || driver == "dummy";
}

// Whether SDL_VIDEODRIVER names the driver.
bool DriverAskedFor(const std::string& driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && driver == asked;
}

// DISPLAY and WAYLAND_DISPLAY as they are set, for the line that says none could be reached.
std::string DisplayVariables() {
    std::string text;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        text += (text.empty() ? "" : ", ") + std::string(name) +
                (value && *value ? "=\"" + std::string(value) + "\"" : " not set");
    }
    return text;
}

}  // namespace

bool StartScreenWindows(std::string& error) {
    if (S().started) return true;
    // SDL's video and its GL library start once and stay for the program: stopping the video,
    // or destroying the last GL window, unloads the GL drivers, which leave memory behind and set
    // themselves up again at the next start.
    if (!S().videoUp) {
        std::string driver;
        {
            // The drivers' chatter while they look for a display is not the user's business.
            QuietLibraryOutput quiet;
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
                error = std::string("SDL's video could not start: ") + SDL_GetError();
                return false;
            }
            const char* current = SDL_GetCurrentVideoDriver();
            driver = current ? current : "";
            if (!IsDisplaylessDriver(driver) || DriverAskedFor(driver)) SDL_GL_LoadLibrary(nullptr);
        }
        // SDL falls back to drawing without a display when none answers: a game that was to be
        // shown would then play unseen. Only a user who names that driver gets it.
        if (IsDisplaylessDriver(driver) && !DriverAskedFor(driver)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
            error = "no display could be reached (" + DisplayVariables() + ")";
            return false;
        }
        S().videoUp = true;
    }
    S().started = true;
    // A window's pixel format is fixed when it is made: the graphics layer's OpenGL 3.3 core
    // context (drawing into its own framebuffers, so the window needs neither depth nor
    // stencil) must match it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return true;
}

bool ScreenWindowsStarted() { return S().started; }

void StopScreenWindows() {
    if (!S().started) return;
    for (auto& [handle, window] : S().windows) SDL_DestroyWindow(window);
    S().windows.clear();
    S().started = false;
}

bool ShowOnScreen(WindowHandle window) {
    if (!S().started || !IsNativeWindow(window)) return false;
    if (S().windows.count(window)) return true;
    WinRect rect;
    GetNativeWindowRect(window, rect);
    const std::string title = GetNativeWindowText(window);
    SDL_Window* made = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(rect.Width(), 1), std::max(rect.Height(), 1),
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!made) return false;
    S().windows[window] = made;
    if (IsNativeWindowVisible(window)) SDL_ShowWindow(made);
    return true;
}

void* ScreenWindowOf(WindowHandle window) {
    auto it = S().windows.find(window);
    return it == S().windows.end() ? nullptr : it->second;
}

bool AnyScreenWindowFullScreen() {
    for (const auto& [handle, window] : S().windows)
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) return true;
    return false;
}

void DrainScreenEvents() {
    if (!S().started) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT) PostWindowEvent(event.window);
        // Closing the last window, or a signal to stop, asks every screen window to close.
        if (event.type == SDL_QUIT)
            for (const auto& [handle, window] : S().windows) PostNativeMessage(handle, msg::Close, 0, 0);
        if (S().sink) S().sink(&event);
    }
}

void SetScreenEventSink(ScreenEventSink sink) { S().sink = std::move(sink); }

void ScreenWindowShown(WindowHandle window, int command) {
    auto it = S().windows.find(window);
    if (it == S().windows.end()) return;
    switch (command) {
        case show::Hide: SDL_HideWindow(it->second); break;
        case show::Minimise:
        case show::Minimised: SDL_MinimizeWindow(it->second); break;
        case show::Restore: SDL_RestoreWindow(it->second); break;
        default:
            SDL_ShowWindow(it->second);
            SDL_RaiseWindow(it->second);
            break;
    }
}

void ScreenWindowDestroyed(WindowHandle window) {
    auto it = S().windows.find(window);
    if (it == S().windows.end()) return;
    SDL_DestroyWindow(it->second);
    S().windows.erase(it);
}

void ScreenWindowRetitled(WindowHandle window, const std::string& text) {
    auto it = S().windows.find(window);
    if (it != S().windows.end()) SDL_SetWindowTitle(it->second, text.c_str());
}

}  // namespace plat
