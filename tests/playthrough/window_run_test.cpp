// The campaign played in a window: the game executable on SDL's X11 driver with OpenGL, on a
// virtual X server (Xvfb) of the test's own, plays the campaign's script from a new profile
// through the command ship and Cinderholt's first fight (the muster, then the brood in the
// square) and out by the pause screen, on the middle pipeline with the glow and the distortion
// off. (The window run of tests/entry stops at the command ship's mission end.) Skipped, saying
// why, where no X server can start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/entry/VirtualDisplay.h"
#include "tests/playthrough/Playthrough.h"

using namespace playthrough;

TEST(WindowRunTest, InAWindowOnAnXServerTheCampaignPlaysThroughCinderholtsFirstFight) {
    if (!VirtualDisplay::Installed())
        GTEST_SKIP() << "no X server to start here: Xvfb is not installed (scripts/deps.sh installs it)";
    VirtualDisplay display("1024x768x24");
    if (display.Name().empty()) GTEST_SKIP() << "no X server could start here: Xvfb did not say it was ready";

    Script script;
    QuitFromPlay(TheBroodInTheSquare(ToTheMusterWon(script)));
    PlayRun run("windowrun");
    // The middle pipeline with the glow and the distortion off, in the copy's first-run
    // settings for OpenGL adapters (still read, as on any first run): the checks here read the
    // stages, never the picture, and on the software rasteriser the full pipeline's float target
    // and the glow's pass and blur chain were about a third of the run's processor time, the
    // distortion's target and pass a tenth of the rest. The playthrough's EGL pictures draw the
    // full pipeline with both through the same device; the entry folder's window run draws the
    // full pipeline in a window.
    run.Data().Replace("SettingOverrides/programmable_adapter.settings", "\t\tShaderQuality: { \"3\" }\n\t}\n",
                       "\t\tShaderQuality: { \"2\" }\n\t}\n\tOther:\n\t{\n\t\tGlow: { \"0\" }\n\t\tDistort: { \"0\" }\n\t}\n");
    const GameRun game = run.Play(script, {{"DISPLAY", display.Name()},
                                           {"WAYLAND_DISPLAY", ""},
                                           {"SDL_VIDEODRIVER", "x11"},
                                           {"TOLVENAR_GFX", "gl"},
                                           {"TOLVENAR_WINDOWED", "1"}});
    if (game.output.find("Graphics: ") != std::string::npos && !InCi())
        GTEST_SKIP() << "OpenGL does not start in a window on " << display.Name() << " here: " << game.output;
    ASSERT_EQ(game.exitCode, 0) << game.output;
    EXPECT_NE(game.output.find(" (graphics OpenGL in an SDL window, sound headless)\n"), std::string::npos)
        << game.output;
    std::vector<std::string> stages = CommandShipStages();
    for (const char* stage : {"Level Level_Cinderholt: loaded", "Input script: screen 3 at", "Input script: playing at",
                              "Input script: objective Cinderholt_Objective_Muster success at",
                              "Input script: objective Cinderholt_Objective_Brood main at", "Input script: hits 5 at",
                              "Input script: kills BabyPlasma 1 at", "Input script: blown at",
                              "Input script: objective Cinderholt_Objective_Brood success at",
                              "Input script: level Level_UserInterface at"})
        stages.push_back(stage);
    ExpectStagesInOrder(game.output, stages);
    EXPECT_NE(game.output.find("Shut-down: "), std::string::npos) << game.output;
}
