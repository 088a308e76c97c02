// The player's own pictures of play on EGL: the frame (F11) and the tiled high-resolution
// picture (F12) show what is on the screen, the HUD over the scene: the shield and health meters
// where the player's HUD lays them out, the radar, the objective's countdown and the marker that
// points the way to the well during the muster; and the town's gate, shut before its lever is
// thrown and open after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include "game/GameView.h"
#include "packages/CompressedScript.h"
#include "packages/File.h"
#include "platform/math/Math.h"
#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/entry/SavedLevelRun.h"
#include "tests/entry/ScreenshotBitmap.h"
#include "tests/support/HudMeterPicture.h"
#include "tests/support/PngPicture.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace {

// A picture of either kind read as rows of red, green and blue, looked at in the interface's
// 1024 x 768 units.
struct Shot {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;

    static Shot FromBitmap(const std::string& path) {
        const entrytest::Bitmap bitmap = entrytest::Bitmap::Read(path);
        Shot shot;
        shot.width = bitmap.width;
        shot.height = bitmap.height;
        shot.rgb.resize(size_t(shot.width) * shot.height * 3);
        for (uint32_t y = 0; y < shot.height; ++y)
            for (uint32_t x = 0; x < shot.width; ++x) {
                const uint8_t* t = &bitmap.texels[(size_t(shot.height - 1 - y) * shot.width + x) * 4];
                uint8_t* p = &shot.rgb[(size_t(y) * shot.width + x) * 3];
                p[0] = t[2], p[1] = t[1], p[2] = t[0];
            }
        return shot;
    }
    static Shot FromPng(const std::string& path) {
        testsupport::Picture picture;
        Shot shot;
        if (!testsupport::ReadPng(path, picture)) return shot;
        shot.width = picture.width;
        shot.height = picture.height;
        shot.rgb = std::move(picture.rgb);
        return shot;
    }
    // The mean place (in interface units) of the pixels of the rectangle that pass the test,
    // and their share of it.
    struct Spot {
        float x = 0, y = 0;
        double share = 0;
    };
    Spot Find(float left, float top, float right, float bottom,
              const std::function<bool(int, int, int)>& test) const {
        const float sx = float(width) / 1024.0f, sy = float(height) / 768.0f;
        double x = 0, y = 0;
        long passed = 0, all = 0;
        for (auto py = uint32_t(top * sy); py < uint32_t(bottom * sy) && py < height; ++py)
            for (auto px = uint32_t(left * sx); px < uint32_t(right * sx) && px < width; ++px, ++all) {
                const uint8_t* p = &rgb[(size_t(py) * width + px) * 3];
                if (!test(p[0], p[1], p[2])) continue;
                x += (px + 0.5) / sx, y += (py + 0.5) / sy;
                ++passed;
            }
        if (passed == 0) return {};
        return {float(x / passed), float(y / passed), double(passed) / double(all)};
    }
    // The share (0 to 1) of the pixels of the interface's rectangle that pass the test.
    double Share(float left, float top, float right, float bottom,
                 const std::function<bool(int, int, int)>& test) const {
        const float sx = float(width) / 1024.0f, sy = float(height) / 768.0f;
        long passed = 0, all = 0;
        for (auto y = uint32_t(top * sy); y < uint32_t(bottom * sy) && y < height; ++y)
            for (auto x = uint32_t(left * sx); x < uint32_t(right * sx) && x < width; ++x) {
                const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
                passed += test(p[0], p[1], p[2]);
                ++all;
            }
        return all ? double(passed) / double(all) : 0.0;
    }
};

bool Green(int r, int g, int b) { return g > 60 && g > r + 25 && g > b; }
bool PlayPictureWhite(int r, int g, int b) { return std::min({r, g, b}) > 200; }
// Small text is drawn soft: its brightest pixels stay well below full white.
bool Light(int r, int g, int b) { return std::min({r, g, b}) > 120; }
// The smallest figures, at the display's own size, are fainter still: grey where they are
// faint, white where they are full, unlike the warm light of the square round them.
bool Figure(int r, int g, int b) {
    const int low = std::min({r, g, b});
    return (low > 60 && std::max({r, g, b}) - low < 30) || low > 180;
}
bool Any(int, int, int) { return true; }

class PlayPictureTest : public ::testing::Test {
protected:
    std::string Screenshots() const { return m_Home.Path() + "/Documents/Tolvenar/OVS/Screenshots"; }

    TempFolder m_Home{"playpicture"};
    SampleDataCopy m_Data{"playpicturedata", SampleDataCopy::From::kCompiled};
};

// Once the opening exchange has handed the view to the player and the HUD has faded in, F11 and
// then F12: both pictures show the HUD as the frame draws it, the tiled one four times larger.
// In this copy the player stands turned 20 degrees to the left of the well (heading 70 where the
// well lies due east at 90), so the well's marker stands right of the middle, where the well
// lies in the player's view.
TEST_F(PlayPictureTest, OnEglTheFrameAndTheTiledPictureShowTheHUDOverTheMuster) {
    const std::string level = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
    const std::string player = m_Data.Read(level).substr(m_Data.Read(level).find("__GUID: { \"AIPlayer_0001\" }"));
    ASSERT_EQ(player.substr(0, player.find("\n}\n")).find("x: { \"16\" }\n\t\ty: { \"0\" }\n\t\tz: { \"30\" }"),
              player.find("x: { \"16\" }")) << "the player starts 8 west of the well";
    m_Data.Replace(level, player.substr(0, player.find("Heading: { \"90\" }")) + "Heading: { \"90\" }",
                   player.substr(0, player.find("Heading: { \"90\" }")) + "Heading: { \"70\" }");
    // Where the well's foot (24, 0, 30) lies on the screen, seen from the player's eye 1.75 over
    // its feet at (16, 0, 30), along heading 70 and looking 30 degrees down as the drop pod's
    // burst leaves it (no look is played).
    const float kPi = 3.14159265f;
    const Matrix44 world = MatrixRotationX(30.0f * kPi / 180.0f) * MatrixRotationY(70.0f * kPi / 180.0f) *
                           MatrixTranslation(16.0f, 1.75f, 30.0f);
    Matrix44 view;
    ASSERT_TRUE(MatrixInverse(view, nullptr, world));
    const Vec3 well = Vec3TransformCoord(
        Vec3{24.0f, 0.0f, 30.0f},
        view * MatrixPerspectiveFovLH(GameView::kFieldOfView, 4.0f / 3.0f, GameView::kNearPlane,
                                      GameView::kDefaultFarPlane));
    const float wellX = (well.x + 1.0f) * 512.0f, wellY = (1.0f - well.y) * 384.0f;
    InputScript script;
    // Return leaves the briefing.
    script.Key(600, 28)
        .Line(700, "wait objective Cinderholt_Objective_Muster main")
        .Line(800, "wait hud")
        .Key(1000, 87)
        .Key(1500, 88)
        .Key(1700, 1);
    const GameRun run = RunScriptedGame(m_Data.Path(), m_Home.Path(), script.Text(),
                                        {"-l", "Level_Cinderholt"}, {{"TOLVENAR_GFX", "egl"}});
    const char* ci = std::getenv("CI");
    if (run.output.find("Graphics: ") != std::string::npos && !(ci && std::string(ci) == "true"))
        GTEST_SKIP() << "no OpenGL on EGL here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_NE(run.output.find("Input script: hud at "), std::string::npos) << run.output;

    const struct {
        const char* what;
        Shot shot;
        uint32_t width;
    } shots[] = {{"the frame (F11)", Shot::FromBitmap(Screenshots() + "/screenshot_00000.bmp"), 640},
                 {"the tiled picture (F12)", Shot::FromPng(Screenshots() + "/ovs_hires_2560x1920_000.png"), 2560}};
    for (const auto& [what, shot, width] : shots) {
        SCOPED_TRACE(what);
        ASSERT_EQ(shot.width, width) << run.output;
        // The meters as the player's HUD lays them out, both full: nearly every pixel of each
        // band adds its meter's colour over the panel, and neither band adds the other's.
        const auto meter = [&shot](const testsupport::MeterBand& band, testsupport::MeterColour colour) {
            return testsupport::ReadMeter(
                shot.width, shot.height,
                [&shot](uint32_t x, uint32_t y) { return &shot.rgb[(size_t(y) * shot.width + x) * 3]; }, band,
                colour);
        };
        EXPECT_GT(meter(testsupport::kShieldBand, testsupport::kShieldColour).adds, 0.9) << "the shield meter";
        EXPECT_GT(meter(testsupport::kHealthBand, testsupport::kHealthColour).adds, 0.9) << "the health meter";
        EXPECT_EQ(meter(testsupport::kShieldBand, testsupport::kHealthColour).adds, 0.0);
        EXPECT_EQ(meter(testsupport::kHealthBand, testsupport::kShieldColour).adds, 0.0);
        // The radar's rings at the lower left, the countdown's figures at the top middle.
        EXPECT_GT(shot.Share(86, 596, 214, 724, Green), 0.05) << "the radar";
        EXPECT_GT(shot.Share(440, 80, 584, 110, Light), 0.02) << "the countdown";
        // The well's marker: a white arrow whose point stands on the well (the crosshair in the
        // middle, and the shaft of light glowing white above and left of the well, stay
        // out of the rectangle looked in), and its distance, 8, in figures over it.
        const Shot::Spot arrow = shot.Find(wellX - 60, wellY - 40, wellX + 60, wellY + 30, PlayPictureWhite);
        EXPECT_GT(arrow.share, 0.005) << "the well's marker";
        EXPECT_NEAR(arrow.x, wellX, 8.0f) << "the well's marker";
        EXPECT_NEAR(arrow.y, wellY - 10.0f, 10.0f) << "the well's marker";
        EXPECT_GT(shot.Share(arrow.x - 10, arrow.y - 28, arrow.x + 10, arrow.y - 8, Figure), 0.02)
            << "the marker's distance";
        EXPECT_EQ(shot.Share(arrow.x - 10, arrow.y - 60, arrow.x + 10, arrow.y - 40, Figure), 0.0)
            << "nothing over the distance";
        // The scene under it is drawn (not the clear colour alone).
        EXPECT_LT(shot.Share(0, 0, 1024, 768, [](int r, int g, int b) { return r + g + b == 0; }), 0.9);
        EXPECT_GT(shot.Share(0, 0, 1024, 768, Any), 0.99);
    }
}

}  // namespace

namespace {

// The gate's leaf as the lever's user sees it, its timber under moss in the gate's shade: dark,
// its green above its red and its blue.
bool Leaf(int r, int g, int b) { return std::max({r, g, b}) < 60 && g > r + 4 && g > b + 4; }
// The square's ash and timber, lit, through the open gateway: red above green and blue.
bool Warm(int r, int g, int b) { return r > g && r > b; }

// The town's gate from the lever it is thrown by, on EGL: the player stands behind the lever
// facing the shut gate and takes the tiled picture (F12), throws the lever and, once the gate has
// had its two seconds' swing, takes another. The leaf stands on both sides of the lever's plate
// (which fills the middle of the view) in the first picture; in the second it has swung away
// into the square, and on the left, where the leaf stood, the view goes through the gateway to
// the square beyond.
TEST_F(PlayPictureTest, OnEglTheGateStandsShutBeforeTheLeverAndOpenAfterIt) {
    const std::string level = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
    // The lever stands at (-30.6, 1.4, 9.5) facing +x, as the player does from 0.6 behind it.
    m_Data.Replace(level,
                   "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"16\" }\n\t\ty: { \"0\" }\n\t\tz: { \"30\" }\n\t}",
                   "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"-31.2\" }\n\t\ty: { \"0\" }\n\t\tz: { \"9.5\" }\n\t}");
    m_Data.Replace(level, "StartInDropPod: { \"1\" }", "StartInDropPod: { \"0\" }");
    InputScript script;
    // Return leaves the briefing; once the HUD is in, F12, the use key (E), and F12 again 2.6 s
    // after the lever has come on (which sets the gate opening).
    script.Key(600, 28)
        .Line(700, "wait hud")
        .Key(1000, 88)
        .Key(1500, 18)
        .Line(1600, "wait switch Cinderholt_GateLever on within 3000")
        .Key(4200, 88)
        .Key(4800, 1);
    const GameRun run = RunScriptedGame(m_Data.Path(), m_Home.Path(), script.Text(), {"-l", "Level_Cinderholt"},
                                        {{"TOLVENAR_GFX", "egl"}, {"TOLVENAR_SAVE_GAME", "AtTheEnd"}});
    const char* ci = std::getenv("CI");
    if (run.output.find("Graphics: ") != std::string::npos && !(ci && std::string(ci) == "true"))
        GTEST_SKIP() << "no OpenGL on EGL here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_NE(run.output.find("Input script: switch Cinderholt_GateLever on at "), std::string::npos) << run.output;
    FileDataRef saved = OpenCompressedScript(m_Home.Path() + "/Documents/Tolvenar/OVS/Saves/AtTheEnd");
    ASSERT_TRUE(saved) << run.output;
    const std::string state(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
    const size_t gate = state.find("__GUID: { \"Cinderholt_Gate\" }");
    ASSERT_NE(gate, std::string::npos);
    EXPECT_NE(state.substr(gate, state.find("\nclass_", gate) - gate).find("DoorState: { \"DOORSTATE_OPENED\" }"),
              std::string::npos)
        << "the gate had opened by the second picture";

    const Shot shut = Shot::FromPng(Screenshots() + "/ovs_hires_2560x1920_000.png");
    const Shot open = Shot::FromPng(Screenshots() + "/ovs_hires_2560x1920_001.png");
    ASSERT_EQ(shut.width, 2560u) << run.output;
    ASSERT_EQ(open.width, 2560u) << run.output;
    // Left of the lever's plate (and clear of the radar and the well's marker), and right of it.
    const float left[] = {64, 200, 240, 560}, right[] = {780, 200, 940, 560};
    auto share = [](const Shot& shot, const float (&box)[4], bool (*test)(int, int, int)) {
        return shot.Share(box[0], box[1], box[2], box[3], test);
    };
    EXPECT_GT(share(shut, left, Leaf), 0.9) << "the shut leaf, left of the lever";
    EXPECT_GT(share(shut, right, Leaf), 0.3) << "the shut leaf, right of the lever";
    EXPECT_LT(share(open, left, Leaf), 0.05) << "the leaf has swung out of the gateway";
    EXPECT_LT(share(open, right, Leaf), 0.05) << "the leaf has swung out of the gateway";
    EXPECT_GT(share(open, left, Warm), 0.5) << "the square seen through the open gateway";
}

}  // namespace

namespace {

// The brood keeper's plasma sac from behind the bug, on EGL: in a copy the keeper is brought up
// to the square and switched off (it stands where it was put, facing away), fourteen paces east
// of the player, who takes the frame (F11) once with the glow on and once with it off. The sac,
// the bug's rear, stands in the middle of the view: lit pale green either way; the glow brightens
// it and lights the dark round it, and leaves the ground away from it as it was.
struct SacShot {
    GameRun run;
    Shot shot;
};

SacShot PictureTheKeepersSac(int glow) {
    TempFolder home("sacpicture" + std::to_string(glow));
    SampleDataCopy data("sacpicturedata" + std::to_string(glow), SampleDataCopy::From::kCompiled);
    const std::string level = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances";
    // The player on foot on the square, south of the well, facing east as the level has him...
    StartPlayerOnFootAt(data, "16", "0", "20");
    // ...and the keeper brought up to the square fourteen paces ahead of him, facing away.
    data.Replace(level,
                 "\t__GUID: { \"Cinderholt_BroodKeeper\" }\n\tPosition:\n\t{\n\t\tx: { \"45\" }\n\t\ty: { \"-45\" }\n\t\tz: "
                 "{ \"140\" }\n\t}\n\tAngle:\n\t{\n\t\tHeading: { \"0\" }",
                 "\t__GUID: { \"Cinderholt_BroodKeeper\" }\n\tPosition:\n\t{\n\t\tx: { \"30\" }\n\t\ty: { \"0\" }\n\t\tz: "
                 "{ \"20\" }\n\t}\n\tAngle:\n\t{\n\t\tHeading: { \"90\" }");
    data.Replace(level, "\t\tMemberID: { \"0\" }\n\t\tActive: { \"1\" }\n\t\tPrev_Waypoint: { \"Cinderholt_Brood_WP_1\" }",
                 "\t\tMemberID: { \"0\" }\n\t\tActive: { \"0\" }\n\t\tPrev_Waypoint: { \"Cinderholt_Brood_WP_1\" }");
    const std::string settings = home.Path() + "/Documents/Tolvenar/OVS/Settings";
    std::filesystem::create_directories(settings);
    std::ofstream(settings + "/global.settings")
        << "class_Settings:\n{\n\t__GUID: { \"GlobalSettings\" }\n\tOther:\n\t{\n\t\tGlow: { \"" << glow
        << "\" }\n\t}\n}\n";
    InputScript script;
    script.Key(600, 28).Line(700, "wait hud").Key(1000, 87).Key(1200, 1);
    SacShot taken;
    taken.run = RunScriptedGame(data.Path(), home.Path(), script.Text(), {"-l", "Level_Cinderholt"},
                                {{"TOLVENAR_GFX", "egl"}});
    const std::string path = home.Path() + "/Documents/Tolvenar/OVS/Screenshots/screenshot_00000.bmp";
    if (std::filesystem::exists(path)) taken.shot = Shot::FromBitmap(path);
    return taken;
}

}  // namespace

TEST_F(PlayPictureTest, OnEglTheBroodKeepersPlasmaSacGlows) {
    // Both runs at once.
    std::future<SacShot> glowingRun = std::async(std::launch::async, PictureTheKeepersSac, 1);
    std::future<SacShot> plainRun = std::async(std::launch::async, PictureTheKeepersSac, 0);
    const SacShot glowing = glowingRun.get();
    const SacShot plain = plainRun.get();
    const char* ci = std::getenv("CI");
    if (glowing.run.output.find("Graphics: ") != std::string::npos && !(ci && std::string(ci) == "true"))
        GTEST_SKIP() << "no OpenGL on EGL here: " << glowing.run.output;
    ASSERT_EQ(glowing.run.exitCode, 0) << glowing.run.output;
    ASSERT_EQ(plain.run.exitCode, 0) << plain.run.output;
    ASSERT_EQ(glowing.shot.width, 640u) << glowing.run.output;
    ASSERT_EQ(plain.shot.width, 640u) << plain.run.output;
    // Mean brightness (0 to 255) of a rectangle in the interface's 1024 x 768 units.
    const auto mean = [](const Shot& shot, float left, float top, float right, float bottom) {
        double sum = 0;
        long count = 0;
        const float sx = float(shot.width) / 1024.0f, sy = float(shot.height) / 768.0f;
        for (auto y = uint32_t(top * sy); y < uint32_t(bottom * sy) && y < shot.height; ++y)
            for (auto x = uint32_t(left * sx); x < uint32_t(right * sx) && x < shot.width; ++x, ++count) {
                const uint8_t* p = &shot.rgb[(size_t(y) * shot.width + x) * 3];
                sum += (p[0] + p[1] + p[2]) / 3.0;
            }
        return count ? sum / double(count) : 0.0;
    };
    // The sac's upper half (its lower half is behind the aim's box in the middle), the dark just
    // left of it, and the ash at the lower right.
    const float sac[] = {384, 184, 640, 280}, beside[] = {296, 192, 360, 272}, ground[] = {800, 640, 960, 736};
    for (const Shot* shot : {&plain.shot, &glowing.shot})
        EXPECT_GT(shot->Share(sac[0], sac[1], sac[2], sac[3], Green), 0.9) << "the sac, pale green";
    EXPECT_GT(mean(glowing.shot, sac[0], sac[1], sac[2], sac[3]), mean(plain.shot, sac[0], sac[1], sac[2], sac[3]) + 20)
        << "the glow brightens the sac";
    EXPECT_GT(mean(glowing.shot, beside[0], beside[1], beside[2], beside[3]),
              mean(plain.shot, beside[0], beside[1], beside[2], beside[3]) + 10)
        << "the glow spreads round it";
    EXPECT_NEAR(mean(glowing.shot, ground[0], ground[1], ground[2], ground[3]),
                mean(plain.shot, ground[0], ground[1], ground[2], ground[3]), 5.0)
        << "the ground away from it is as it was";
}
