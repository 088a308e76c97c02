// The campaign's script played through the game's real window: OpenGL in an SDL window on an X
// server of the test's own, the script's events read by the SDL input backend's devices, on the
// frames' clock as a headless run plays it. The run covers the playthrough's first part: a new
// profile, the main menu, a new campaign, the command ship's briefing, the walk aft into the
// drop pod bay, up to the ship's mission end (screen 29), where the script ends and with it the
// run. (The whole campaign in a window would double CI's heaviest run for no path the first part
// does not take.) It draws the full pipeline with the glow off.
//
// Bounded: every wait of the script has a limit on the script's clock, which moves every frame,
// and the run ends when the script has played; the X server goes with the test however it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/entry/VirtualDisplay.h"
#include "tests/playthrough/Playthrough.h"

namespace {

using namespace playthrough;

// The command ship's part of the campaign, as the playthrough plays it: a new profile (a plain
// name: the unsafe one is the headless playthrough's matter), the new campaign, its briefing,
// one shot of the carbine, the walk aft until the objective is won, and its mission end.
Script CommandShipScript() {
    Script script;
    NewProfileToMainMenu(script, [](Script& s) { s.Type("ORLI TEMMAS"); });
    NewCampaign(script).Wait("level Level_CommandShip").WaitScreen(kBriefing);
    script.Click(kBriefingStartX, kBriefingStartY).Wait("playing");
    script.Wait("objective CommandShip_Objective_DropPod main").Line("mouse 0 press").Pause(50);
    script.Line("mouse 0 release").Pause(50);
    script.Line("keyboard 17 press").Pause(50).Wait("objective CommandShip_Objective_DropPod success");
    script.Line("keyboard 17 release").Pause(50);
    script.WaitScreen(kMissionEnd).Pause(300);
    return script;
}

}  // namespace

TEST(WindowRunTest, TheCampaignScriptDrivesTheSdlWindowToTheCommandShipsMissionEnd) {
    if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed: the window run needs an X server";
    VirtualDisplay display("1024x768x24");
    ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed but did not start";
    PlayRun run("windowrun");
    // The full pipeline with the glow off, in the copy's first-run settings for OpenGL adapters
    // (still read, as on any first run): the checks here read the stages and the profile, never
    // the picture, and on the software rasteriser the glow's pass and blur chain were about two
    // fifths of the run's processor time. The window adds nothing of its own to the glow: the
    // frame is drawn into the device's own back buffer as on EGL, where the playthrough's and
    // the effects' pictures draw the glow through the same device.
    run.Data().Replace("SettingOverrides/programmable_adapter.settings", "\t\tShaderQuality: { \"3\" }\n\t}\n",
                       "\t\tShaderQuality: { \"3\" }\n\t}\n\tOther:\n\t{\n\t\tGlow: { \"0\" }\n\t}\n");
    const GameRun game = run.Play(CommandShipScript(), {{"DISPLAY", display.Name()},
                                                        {"WAYLAND_DISPLAY", ""},
                                                        {"SDL_VIDEODRIVER", "x11"},
                                                        {"TOLVENAR_GFX", "gl"},
                                                        {"TOLVENAR_WINDOWED", "1"}});
    ASSERT_EQ(game.exitCode, 0) << game.output;
    EXPECT_NE(game.output.find("graphics OpenGL in an SDL window"), std::string::npos) << game.output;
    EXPECT_EQ(game.output.find("Graphics: "), std::string::npos) << game.output;
    // The same stage lines as the headless playthrough's, in order, up to the mission end.
    std::vector<std::string> stages = CommandShipStages();
    stages.insert(stages.end(), {"Level Level_CommandShip: ", "Shut-down"});  // its frames, the end
    ExpectStagesInOrder(game.output, stages);
    EXPECT_EQ(run.Files("Profiles"), std::vector<std::string>{"ORLI TEMMAS"}) << game.output;
}
