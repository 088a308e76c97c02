/*
 * Turns the command line and the environment into one BackendChoice and keeps it for the program.
 * ChooseBackends reads variables only through the lookup it is given, so a caller can pass an
 * environment of its own. ProgramBackends returns the stored choice and makes one from the process
 * environment when none is stored. SetProgramBackends has to run before the first such call to
 * take effect everywhere, because callers get a copy that a later change does not reach.
 */
#include "platform/os/Backends.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace plat {

std::string ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // getenv gives null for an unset name, and a std::string must not be built from null.
    return value ? std::string(value) : std::string();
}

BackendChoice ChooseBackends(bool headlessOption, const EnvironmentLookup& environment,
                             std::string* problems) {
    BackendChoice choice;
    // "--headless" takes the display away from the rule; a layer's own variable still wins.
    const bool display = !headlessOption && (!environment("DISPLAY").empty() ||
                                             !environment("WAYLAND_DISPLAY").empty());
    choice.audio = display ? AudioBackend::OpenAl : AudioBackend::Headless;
    choice.gfx = display ? GfxBackend::Gl : GfxBackend::Recording;
    choice.windowed = environment(kWindowedVariable) == "1";

    // Names are compared exactly: "GL" is reported and leaves the display's choice in place.
    const std::string gfx = environment(kGfxBackendVariable);
    if (gfx == "recording") choice.gfx = GfxBackend::Recording;
    else if (gfx == "gl") choice.gfx = GfxBackend::Gl;
    else if (gfx == "egl") choice.gfx = GfxBackend::Egl;
    else if (!gfx.empty() && problems)
        *problems += std::string(kGfxBackendVariable) + "=\"" + gfx +
                     "\" is neither \"recording\", \"gl\" nor \"egl\"; it is ignored\n";
    // The window and input go with the graphics: only a game drawn into a window reads SDL's.
    choice.window = choice.gfx == GfxBackend::Gl ? WindowBackend::Sdl : WindowBackend::Headless;

    // Sound is decided apart from graphics: with a display and only TOLVENAR_GFX=recording set,
    // the result is Recording, a Headless window and OpenAl.
    const std::string audio = environment(kAudioBackendVariable);
    if (audio == "headless") choice.audio = AudioBackend::Headless;
    else if (audio == "openal") choice.audio = AudioBackend::OpenAl;
    else if (!audio.empty() && problems)
        *problems += std::string(kAudioBackendVariable) + "=\"" + audio +
                     "\" is neither \"headless\" nor \"openal\"; it is ignored\n";
    return choice;
}

std::string DescribeBackends(const BackendChoice& choice) {
    const char* gfx = choice.gfx == GfxBackend::Gl    ? "OpenGL in an SDL window"
                      : choice.gfx == GfxBackend::Egl ? "OpenGL on EGL"
                                                      : "recording";
    return std::string("graphics ") + gfx + ", sound " +
           (choice.audio == AudioBackend::OpenAl ? "OpenAL" : "headless");
}

bool HasHeadlessOption(int argc, const char* const* argv) {
    // Whole arguments are compared, so "--headless=1" does not count.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::string(argv[i]) == kHeadlessOption) return true;
    return false;
}

namespace {
// Empty until a choice is made or set; as a function static it exists from the first call, even
// during static initialisation.
std::optional<BackendChoice>& Stored() {
    static std::optional<BackendChoice> stored;
    return stored;
}
}  // namespace

BackendChoice ProgramBackends() {
    if (!Stored()) {
        std::string problems;
        // Storing the result is also what keeps a bad variable from being reported at each call.
        Stored() = ChooseBackends(false, ProcessEnvironment, &problems);
        if (!problems.empty()) std::fputs(problems.c_str(), stderr);
    }
    return *Stored();
}

void SetProgramBackends(const BackendChoice& choice) { Stored() = choice; }

}  // namespace plat
