// The player as the engine sees it: the eye with its head bob and chase view, the point enemies
// aim at, the doors and lifts that report themselves moving, and the eye given by a vehicle.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/AIMarkerBox.h"
#include "player/AIPlayer.h"
#include "tests/models/ModelsSupport.h"
#include "world/WorldObjectLightTorch.h"

namespace {

using namespace models_test;

class PlayerViewTest : public ModelsTest {};

// An eye at (2, 1.75, 3) looking along +z with up +y.
Matrix44 EyeAlongZ() {
    Matrix44 eye;
    eye.m[3][0] = 2.0f;
    eye.m[3][1] = 1.75f;
    eye.m[3][2] = 3.0f;
    return eye;
}

TEST_F(PlayerViewTest, TheEyeBobsWithTheDistanceWalkedExceptOnALadderOrInTheChaseView) {
    AIPlayer player;
    player.m_ViewMatrix = EyeAlongZ();
    AIMarkerBox ladder;
    const struct {
        float step;
        bool onLadder;
        bool chase;
        Vec3 eye;
    } cases[] = {
        {0.0f, false, false, {2.0f, 1.75f, 3.0f}},  // standing still: the eye as it is
        {0.9f, false, false, {2.0f, 1.75f + 0.005f * std::sin(1.5707965f), 3.0f}},
        {0.9f, true, false, {2.0f, 1.75f, 3.0f}},
        {0.9f, false, true, {2.0f, 2.75f, -1.0f}},  // one up, four back, no bob
        {1.8f, false, false, {2.0f, 1.75f + 0.005f * std::sin(1.8f * 1.7453294f), 3.0f}},
    };
    for (const auto& c : cases) {
        player.m_StepDistance = c.step;
        player.m_pLadder.Set(c.onLadder ? &ladder : nullptr);
        const Matrix44 m = player.GetViewMatrix(c.chase);
        EXPECT_NEAR(m.m[3][0], c.eye.x, 1e-6f) << c.step << c.onLadder << c.chase;
        EXPECT_NEAR(m.m[3][1], c.eye.y, 1e-6f) << c.step << c.onLadder << c.chase;
        EXPECT_NEAR(m.m[3][2], c.eye.z, 1e-6f) << c.step << c.onLadder << c.chase;
    }
    // The eye itself is never moved by the asking.
    EXPECT_EQ(player.m_ViewMatrix.m[3][1], 1.75f);
}

TEST_F(PlayerViewTest, EnemiesAimAQuarterOfTheBoxAboveItsCentreLedByTheVelocity) {
    AIPlayer player;
    player.GetWorldBox().Set({-0.375f, 0.0f, -0.375f}, {0.375f, 1.875f, 0.375f});
    EXPECT_FLOAT_EQ(player.GetTargetPoint(0.0f).y, 1.40625f);
    player.m_Vel = {2.0f, 0.0f, -1.0f};
    const Vec3 led = player.GetTargetPoint(0.5f);
    EXPECT_FLOAT_EQ(led.x, 1.0f);
    EXPECT_FLOAT_EQ(led.y, 1.40625f);
    EXPECT_FLOAT_EQ(led.z, -0.5f);
}

TEST_F(PlayerViewTest, OnlyADoorWhoseBoxOverlapsThePlayersPushesIt) {
    AIPlayer player;
    player.GetWorldBox().Set({0, 0, 0}, {1, 2, 1});
    WorldObjectLightTorch door;
    const struct {
        Vec3 min, max;
        bool remembered;
    } cases[] = {
        {{1, 0, 0}, {2, 2, 1}, false},  // faces touching only
        {{0.5f, 0, 0}, {2, 2, 1}, true},
        {{0, 2, 0}, {1, 3, 1}, false},
        {{5, 5, 5}, {6, 6, 6}, false},
    };
    for (const auto& c : cases) {
        player.m_pPushingObject.Set(nullptr);
        door.GetWorldBox().Set(c.min, c.max);
        player.OnMoverPreMove(&door);
        EXPECT_EQ(player.m_pPushingObject.Get() == &door, c.remembered) << c.min.x << " " << c.min.y;
        player.m_pPushingObject.Set(nullptr);
        player.OnMoverPostMove(&door);
        EXPECT_EQ(player.m_pPushingObject.Get() == &door, c.remembered) << c.min.x << " " << c.min.y;
    }
    player.OnMoverPreMove(nullptr);
}

TEST_F(PlayerViewTest, AGivenEyeStandsTheBodyUprightBelowIt) {
    AIPlayer player;
    // Pitched 30 degrees down, turned 90 degrees to +x.
    const float s = std::sin(0.5235988f), c = std::cos(0.5235988f);
    Matrix44 eye;
    eye.m[0][0] = 0, eye.m[0][1] = 0, eye.m[0][2] = -1;  // right
    eye.m[1][0] = s, eye.m[1][1] = c, eye.m[1][2] = 0;   // up
    eye.m[2][0] = c, eye.m[2][1] = -s, eye.m[2][2] = 0;  // forward
    eye.m[3][0] = 4, eye.m[3][1] = 3.75f, eye.m[3][2] = -2;
    player.SetViewFromMatrix(eye);
    EXPECT_NEAR(player.m_ViewPitch, 0.5236f, 1e-4f);
    const Matrix44& body = player.GetMatrix();
    EXPECT_NEAR(body.m[1][0], 0.0f, 1e-5f);
    EXPECT_NEAR(body.m[1][1], 1.0f, 1e-5f);
    EXPECT_NEAR(body.m[1][2], 0.0f, 1e-5f);
    EXPECT_NEAR(body.m[2][0], 1.0f, 1e-5f);  // facing +x
    EXPECT_NEAR(player.GetPosition().y, 3.75f - AIPlayer::GetEyeHeightTuning(), 1e-5f);
    EXPECT_NEAR(body.m[3][1], player.GetPosition().y, 1e-5f);
    EXPECT_EQ(player.m_ViewMatrix.m[3][1], 3.75f);

    // A forward row a little longer than 1 still gives a pitch.
    eye.m[2][1] = -1.0001f;
    player.SetViewFromMatrix(eye);
    EXPECT_FALSE(std::isnan(player.m_ViewPitch));
    EXPECT_NEAR(player.m_ViewPitch, 1.5707964f, 1e-5f);
}

}  // namespace
