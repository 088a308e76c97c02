// The campaign's pictures in play on EGL, taken by F12 as a player takes them: the command ship's
// deck as the walk to the pod begins, Cinderholt's square once its opening has handed the view to
// the player, and the brood's fight in the square while the carbine fires. Each shows the scene
// (not the clear colour) under the HUD: the shield and health meters where the player's HUD lays
// them out and the radar's rings.
#include "tests/playthrough/Playthrough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/HudMeterPicture.h"
#include "tests/support/PngPicture.h"

namespace {

using namespace playthrough;

// The share (0 to 1) of a rectangle of the interface's 1024 x 768 units whose pixels pass.
double PlaythroughPictureShare(const testsupport::Picture& picture, float left, float top, float right, float bottom,
             const std::function<bool(int, int, int)>& test) {
    const float sx = float(picture.width) / 1024.0f, sy = float(picture.height) / 768.0f;
    long passed = 0, all = 0;
    for (auto y = uint32_t(top * sy); y < uint32_t(bottom * sy) && y < picture.height; y += 2)
        for (auto x = uint32_t(left * sx); x < uint32_t(right * sx) && x < picture.width; x += 2, ++all) {
            const uint8_t* p = picture.At(x, y);
            passed += test(p[0], p[1], p[2]);
        }
    return all ? double(passed) / double(all) : 0.0;
}

// The HUD's meters and radar over a picture in play. The meters are read by what they add over
// the panel beneath them; the health is full in every picture, the shield full unless the
// player has been hit, and then filled from the left to what is left of it.
void ExpectTheHUD(const testsupport::Picture& picture, bool shieldFull = true) {
    const auto meter = [&picture](const testsupport::MeterBand& band, testsupport::MeterColour colour) {
        return testsupport::ReadMeter(
            picture.width, picture.height, [&picture](uint32_t x, uint32_t y) { return picture.At(x, y); }, band,
            colour);
    };
    const testsupport::MeterReading shield = meter(testsupport::kShieldBand, testsupport::kShieldColour);
    if (shieldFull) {
        EXPECT_GT(shield.adds, 0.9) << "the shield meter";
    } else {
        EXPECT_GT(shield.filled, 0.5) << "the shield meter";
        EXPECT_LT(shield.gaps, 0.05) << "the shield meter";
    }
    EXPECT_GT(meter(testsupport::kHealthBand, testsupport::kHealthColour).adds, 0.9) << "the health meter";
    EXPECT_EQ(meter(testsupport::kShieldBand, testsupport::kHealthColour).adds, 0.0) << "the shield's band";
    const auto green = [](int r, int g, int b) { return g > 60 && g > r + 25 && g > b; };
    EXPECT_GT(PlaythroughPictureShare(picture, 86, 596, 214, 724, green), 0.05) << "the radar";
}

// From a new profile into the campaign: the command ship's deck pictured once its HUD has faded
// in, the walk aft into the pod bay, the mission's end and score, then Cinderholt's briefing left
// and the square pictured once the opening is over and the HUD is back, the muster won and the
// brood's fight pictured while the carbine fires, no flare coming down; out by the pause screen.
TEST(PlaythroughPictureTest, OnEglTheDeckTheSquareAndTheFightArePicturedUnderTheHUD) {
    Script script;
    NewProfileToMainMenu(script, [](Script& s) { s.Type("TAMSIN"); });
    NewCampaign(script).Wait("level Level_CommandShip").WaitScreen(kBriefing);
    script.Click(kBriefingStartX, kBriefingStartY)
        .Wait("playing")
        .Wait("objective CommandShip_Objective_DropPod main")
        .Wait("hud")
        .Key(kScreenshot)
        .Pause(300);
    script.Line("keyboard 17 press")
        .Pause(50)
        .Wait("objective CommandShip_Objective_DropPod success");
    script.Line("keyboard 17 release").Pause(50);
    script.WaitScreen(kMissionEnd).Click(kMissionEndContinueX, kMissionEndContinueY);
    script.WaitScreen(kCampaignScore).Pause(1500).Click(kNextMissionX, kNextMissionY);
    script.Wait("level Level_Cinderholt").WaitScreen(kBriefing).Click(kBriefingStartX, kBriefingStartY);
    // The opening hides the HUD as it takes the view; the muster begins under it. The square is
    // pictured looking a little further down than the drop leaves the view: the meters are read
    // by the panel beside them, and at the drop's tilt the wardens mustering ahead stand behind
    // the panel's left end. The view is tilted back by the same counts for the muster's walk.
    script.Wait("playing").Wait("objective Cinderholt_Objective_Muster main").Wait("hud");
    script.Line(TiltBy(15)).Pause(300).Key(kScreenshot).Pause(300).Line(TiltBy(-15)).Pause(300);
    // The muster won at the well, then the brood's fight: the carbine fired towards the crack's
    // foot, pictured while it fires once its rounds have struck five times and no illumination
    // flare from over the mine shaft is coming down. Such a flare sinking onto the square lights
    // all of it, the bellows' shaded face and the carbine in the player's hands too, as brightly
    // as the open sun whenever its flickering light is on; rising, its light stays round it.
    TheMusterAtTheWell(script);
    OpenFireOnTheBrood(script);
    script.Wait("hits 5").Wait("hud").Wait("flares 0").Key(kScreenshot).Pause(300).Line("mouse 0 release").Pause(300);
    QuitFromPlay(script);

    PlayRun run("playhud");
    const GameRun game = run.Play(script, {{"TOLVENAR_GFX", "egl"}});
    if (game.output.find("Graphics: ") != std::string::npos && !InCi())
        GTEST_SKIP() << "no OpenGL on EGL here: " << game.output;
    ASSERT_EQ(game.exitCode, 0) << game.output;
    ASSERT_EQ(run.Files("Screenshots"),
              (std::vector<std::string>{"ovs_hires_2560x1920_000.png", "ovs_hires_2560x1920_001.png",
                                        "ovs_hires_2560x1920_002.png"}))
        << game.output;

    // The deck: its plates and walls drawn down the passage (dimly lit, but not the black of the
    // cleared frame) under the HUD.
    testsupport::Picture deck;
    ASSERT_TRUE(testsupport::ReadPng(run.UserFolder("Screenshots/ovs_hires_2560x1920_000.png"), deck));
    ASSERT_EQ(deck.width, 2560u);
    {
        SCOPED_TRACE("the deck");
        EXPECT_GT(PlaythroughPictureShare(deck, 256, 230, 768, 576, [](int r, int g, int b) { return std::max({r, g, b}) > 4; }), 0.4);
        ExpectTheHUD(deck);
    }
    // The square: the level drawn and the HUD over it, the muster's countdown at the top.
    testsupport::Picture square;
    ASSERT_TRUE(testsupport::ReadPng(run.UserFolder("Screenshots/ovs_hires_2560x1920_001.png"), square));
    ASSERT_EQ(square.width, 2560u);
    {
        SCOPED_TRACE("the square");
        // (The drop leaves the player looking down at the square's ash, lit low by the dawn.)
        EXPECT_GT(PlaythroughPictureShare(square, 0, 120, 1024, 580, [](int r, int g, int b) { return std::max({r, g, b}) > 8; }), 0.25);
        ExpectTheHUD(square);
        EXPECT_GT(PlaythroughPictureShare(square, 440, 80, 584, 110, [](int r, int g, int b) { return std::min({r, g, b}) > 120; }), 0.02)
            << "the countdown";
    }
    // The fight: the square's ash drawn beyond the smithy's bellows, which stand a few paces off
    // between the player and the brood's crack and fill the middle of the view, their dim bulk
    // in the forge's shade under the crosshair where the carbine's rounds strike, the HUD over it
    // all (the brood's hits have taken some of the shield by now).
    testsupport::Picture fight;
    ASSERT_TRUE(testsupport::ReadPng(run.UserFolder("Screenshots/ovs_hires_2560x1920_002.png"), fight));
    ASSERT_EQ(fight.width, 2560u);
    {
        SCOPED_TRACE("the fight");
        const auto lit = [](int r, int g, int b) { return std::max({r, g, b}) > 8; };
        const auto dim = [](int r, int g, int b) { return std::max({r, g, b}) < 60; };
        EXPECT_GT(PlaythroughPictureShare(fight, 0, 130, 1024, 280, lit), 0.5) << "the square beyond the bellows";
        EXPECT_GT(PlaythroughPictureShare(fight, 250, 400, 1000, 700, dim), 0.5) << "the bellows";
        ExpectTheHUD(fight, false);
    }
}

}  // namespace
