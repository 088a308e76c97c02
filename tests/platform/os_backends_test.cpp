// The start-up choice of the graphics, window and input backends, as a table of environments.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/os/Backends.h"

using plat::GfxBackend;
using plat::WindowBackend;

// Runs plat::ChooseBackends over a table of invented environments and compares the graphics
// backend, the window backend, the windowed flag and whether a problem was reported. The
// environment comes in through a callback that looks in the row's own map, so a row can describe a
// display the test machine lacks. In the rows, a valid TOLVENAR_GFX decides first, then the
// headless option, then the presence of a display.
TEST(BackendChoiceTest, TheDisplayTheOptionAndTheVariableChooseGraphicsWindowAndInput) {
    struct Case {
        std::map<std::string, std::string> environment;
        bool headlessOption;
        GfxBackend gfx;
        WindowBackend window;
        bool windowed;
        bool problem;
    };
    // The window backend follows the graphics one in these rows: Gl goes with Sdl, Egl and
    // Recording with Headless. Values are matched exactly, so "GL" is a problem where "gl" is not.
    // TOLVENAR_WINDOWED counts only as "1"; "yes" leaves it off without a report.
    const Case cases[] = {
        {{}, false, GfxBackend::Recording, WindowBackend::Headless, false, false},
        {{{"DISPLAY", ":0"}}, false, GfxBackend::Gl, WindowBackend::Sdl, false, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}},
         false,
         GfxBackend::Gl,
         WindowBackend::Sdl,
         false,
         false},
        {{{"DISPLAY", ""}}, false, GfxBackend::Recording, WindowBackend::Headless, false, false},
        // "--headless" wins over the display; a layer's own variable wins over "--headless".
        {{{"DISPLAY", ":0"}}, true, GfxBackend::Recording, WindowBackend::Headless, false, false},
        {{{"DISPLAY", ":0"}, {"TOLVENAR_GFX", "egl"}},
         true,
         GfxBackend::Egl,
         WindowBackend::Headless,
         false,
         false},
        {{{"TOLVENAR_GFX", "gl"}, {"TOLVENAR_WINDOWED", "1"}},
         true,
         GfxBackend::Gl,
         WindowBackend::Sdl,
         true,
         false},
        // Each override, with and without a display.
        {{{"DISPLAY", ":0"}, {"TOLVENAR_GFX", "recording"}},
         false,
         GfxBackend::Recording,
         WindowBackend::Headless,
         false,
         false},
        {{{"TOLVENAR_GFX", "gl"}}, false, GfxBackend::Gl, WindowBackend::Sdl, false, false},
        {{{"TOLVENAR_GFX", "egl"}}, false, GfxBackend::Egl, WindowBackend::Headless, false, false},
        {{{"DISPLAY", ":0"}, {"TOLVENAR_GFX", "egl"}},
         false,
         GfxBackend::Egl,
         WindowBackend::Headless,
         false,
         false},
        {{{"DISPLAY", ":0"}, {"TOLVENAR_WINDOWED", "1"}},
         false,
         GfxBackend::Gl,
         WindowBackend::Sdl,
         true,
         false},
        {{{"DISPLAY", ":0"}, {"TOLVENAR_WINDOWED", "yes"}},
         false,
         GfxBackend::Gl,
         WindowBackend::Sdl,
         false,
         false},
        // A value the variable does not take is reported and the display decides.
        {{{"DISPLAY", ":0"}, {"TOLVENAR_GFX", "vulkan"}},
         false,
         GfxBackend::Gl,
         WindowBackend::Sdl,
         false,
         true},
        {{{"TOLVENAR_GFX", "GL"}},
         false,
         GfxBackend::Recording,
         WindowBackend::Headless,
         false,
         true},
    };
    for (const Case& c : cases) {
        // The rows have no names, so the option and variables are joined to tell which one failed.
        std::string trace = c.headlessOption ? "--headless" : "";
        for (const auto& [name, value] : c.environment) trace += " " + name + "=" + value;
        SCOPED_TRACE(trace);
        std::string problems;
        const plat::BackendChoice choice = plat::ChooseBackends(
            c.headlessOption,
            [&](const char* name) {
                // A variable missing from the map is returned as an empty string. Unset and empty
                // therefore look alike to the chooser, which is why the row with an empty DISPLAY
                // ends up headless.
                const auto it = c.environment.find(name);
                return it == c.environment.end() ? std::string() : it->second;
            },
            &problems);
        EXPECT_EQ(choice.gfx, c.gfx);
        EXPECT_EQ(choice.window, c.window);
        EXPECT_EQ(choice.windowed, c.windowed);
        // Only the presence of a report is compared, so its wording may change freely; the text is
        // printed if the check fails.
        EXPECT_EQ(!problems.empty(), c.problem) << problems;
    }
}
