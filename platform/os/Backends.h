// The start-up choice between the real backends of the platform layers and the headless ones.
// Made once, from the command line and the environment; each layer's default factory asks it
// which backend to make.
//
//  - A display (DISPLAY or WAYLAND_DISPLAY set and not empty) gives the real backends; no
//    display gives the headless ones.
//  - "--headless" on the command line gives the headless ones whatever display there is.
//  - A layer's own variable overrides the rule for that layer, "--headless" or not:
//    TOLVENAR_GFX=recording|gl|egl for graphics (with the window and input that go with it:
//    "gl" draws into an SDL window read by SDL input; "recording" and "egl" keep the headless
//    window and the input script) and TOLVENAR_AUDIO=headless|openal for sound. Another value
//    is reported once and ignored.
//  - TOLVENAR_WINDOWED=1 shows the game in a window of the display mode's size instead of full
//    screen.
//
// Tests always set the layer variables, so a test never reaches a sound card or a window.
#pragma once

#include <functional>
#include <string>

namespace plat {

enum class AudioBackend { Headless, OpenAl };
// Graphics: the recording device, OpenGL in an SDL window, or OpenGL on EGL without a display.
enum class GfxBackend { Recording, Gl, Egl };
// Window and input: in memory with the input script, or SDL's.
enum class WindowBackend { Headless, Sdl };

struct BackendChoice {
    AudioBackend audio = AudioBackend::Headless;
    GfxBackend gfx = GfxBackend::Recording;
    WindowBackend window = WindowBackend::Headless;
    bool windowed = false;
};

// Looks a variable up; empty when it is not set.
using EnvironmentLookup = std::function<std::string(const char* name)>;
// The process environment.
std::string ProcessEnvironment(const char* name);

inline constexpr char kAudioBackendVariable[] = "TOLVENAR_AUDIO";
inline constexpr char kGfxBackendVariable[] = "TOLVENAR_GFX";
inline constexpr char kWindowedVariable[] = "TOLVENAR_WINDOWED";
inline constexpr char kHeadlessOption[] = "--headless";

// "graphics <name>, sound <name>" of the choice, for the start-up line.
std::string DescribeBackends(const BackendChoice& choice);

// The choice for a command line holding "--headless" or not. A bad layer variable writes one
// line into `problems` (when given) and counts as unset.
BackendChoice ChooseBackends(bool headlessOption, const EnvironmentLookup& environment,
                             std::string* problems = nullptr);

// True when one of the arguments (the program's name excluded) is "--headless".
bool HasHeadlessOption(int argc, const char* const* argv);

// The program's choice: what SetProgramBackends stored, else (for tests and tools that start
// no program) the environment's choice without "--headless", reporting a bad variable once on
// standard error.
BackendChoice ProgramBackends();
// The entry point stores the choice it made of its command line.
void SetProgramBackends(const BackendChoice& choice);

}  // namespace plat
