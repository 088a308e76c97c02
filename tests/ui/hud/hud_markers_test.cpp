// The marker slots, the radar, where a marker's overlays go each frame, and the pickup notices.
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "Multiplayer/MultiplayerGame.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "tests/ui/hud/HUDFixture.h"
#include "ui/hud/ObjectiveMarker.h"

namespace {

using HUDMarkerTest = HUDFixture;

TEST_F(HUDMarkerTest, EightSlotsAreHandedOutLowestFirst) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(HUD().AddMarker(Vec3{float(i), 0, 10}, Vec3{}), i);
    EXPECT_EQ(HUD().GetMarkerCount(), 8);
    EXPECT_EQ(HUD().AddMarker(Vec3{}, Vec3{}), -1);
    EXPECT_EQ(HUD().GetMarkerCount(), 8);
    HUD().RemoveMarker(3);
    EXPECT_EQ(HUD().GetMarkerCount(), 7);
    EXPECT_TRUE(HUD().GetMarker(3)->free);
    EXPECT_FALSE(HUD().GetMarker(3)->arrow->IsDrawn());
    EXPECT_EQ(HUD().AddMarker(Vec3{5, 5, 5}, Vec3{0, 2, 0}), 3);
    const ObjectiveMarker* marker = HUD().GetMarker(3);
    EXPECT_EQ(marker->position.y, 5.0f);
    EXPECT_EQ(marker->arrow->y, 7.0f);  // at position + offset until the next pass places it
    EXPECT_EQ(marker->distanceText->y, -10.0f);
    EXPECT_TRUE(marker->arrow->IsDrawn());
    EXPECT_TRUE(marker->blip->IsDrawn());

    // What callers hand back: -1 from a full HUD, a slot freed already, one out of range.
    HUD().RemoveMarker(5);
    for (int index : {5, -1, 8, 1000}) {
        HUD().RemoveMarker(index);
        HUD().MoveMarker(index, Vec3{9, 9, 9}, Vec3{});
    }
    EXPECT_EQ(HUD().GetMarkerCount(), 7);
    EXPECT_EQ(HUD().GetMarker(5)->position.x, 5.0f);
    HUD().MoveMarker(3, Vec3{9, 9, 9}, Vec3{});
    EXPECT_EQ(marker->position.x, 9.0f);

    // Freeing them all keeps the count as it was.
    HUD().HideAllMarkers();
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(HUD().GetMarker(i)->free);
        EXPECT_FALSE(HUD().GetMarker(i)->blip->IsDrawn());
    }
    EXPECT_EQ(HUD().GetMarkerCount(), 7);
}

TEST_F(HUDMarkerTest, BlipsShowOnlyWithTheRadar) {
    HUD().SetRadarVisible(false);
    const int index = HUD().AddMarker(Vec3{0, 0, 10}, Vec3{});
    const ObjectiveMarker* marker = HUD().GetMarker(index);
    EXPECT_TRUE(marker->arrow->IsDrawn());
    EXPECT_TRUE(marker->distanceText->IsShown());
    EXPECT_FALSE(marker->blip->IsDrawn());
    EXPECT_FALSE(Elements().radar->IsDrawn());
    HUD().SetRadarVisible(true);
    EXPECT_TRUE(marker->blip->IsDrawn());
    EXPECT_FALSE(HUD().GetMarker(index + 1)->blip->IsDrawn());  // a free slot stays hidden

    // Each pass follows the setting, and in multiplayer the kind of game.
    radarSetting = 0;
    Pass();
    EXPECT_FALSE(Elements().radar->IsDrawn());
    EXPECT_FALSE(marker->blip->IsDrawn());
    {
        MultiplayerClientGame game;
        game.SetGameType(MultiplayerGame::kCooperative);
        Pass();
        EXPECT_TRUE(Elements().radar->IsDrawn());
        game.SetGameType(MultiplayerGame::kDeathmatch);
        radarSetting = 1;
        Pass();
        EXPECT_FALSE(Elements().radar->IsDrawn());
    }
}

// A camera at the player's eye looking along +z, 90 degrees across, seeing 1 to 100 units.
class MarkerPlacementTest : public HUDFixture {
protected:
    void SetUp() override {
        HUDFixture::SetUp();
        camera.SetView(MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
        camera.SetProjection(MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 2, 4.0f / 3.0f, 1.0f, 100.0f));
        camera.MakeCurrent();
        player.position = {0, 0, 0};
        player.facing = {0, 0, 1};
    }
    RenCamera camera;
};

TEST_F(MarkerPlacementTest, OverlaysFollowTheBearingOnScreenOrAtTheEdges) {
    constexpr float kQuarter = std::numbers::pi_v<float> / 2;
    const HUDScreenRect& area = HUDScreenBounds;
    const struct {
        const char* what;
        Vec3 position;
        float arrowX, arrowY, rotation;
        float blipX, blipY;
        int distance;
    } cases[] = {
        {"ahead, on the screen", {0, 0, 60}, 512, 384, 0, 150, 604, 60},
        {"square to the right, 30 away", {30, 0, 0}, area.right, 404, kQuarter, 183.6f, 660, 30},
        {"to the left, first", {-30, 0, 0}, area.left, 404, -kQuarter, 116.4f, 660, 30},
        {"to the left, second", {-40, 0, 0}, area.left, 444, -kQuarter, 105.2f, 660, 40},
        {"behind: a side, never top or bottom", {0, -30, -20}, area.right, 444, kQuarter, 150, 682.4f, 36},
        {"ahead but high: the top edge", {0, 80, 60}, 512, area.top, std::numbers::pi_v<float>, 150, 604, 100},
    };
    for (const auto& c : cases) HUD().AddMarker(c.position, Vec3{});
    PlayerPass();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const ObjectiveMarker* marker = HUD().GetMarker(i);
        EXPECT_NEAR(marker->arrow->x, c.arrowX, 1e-3);
        EXPECT_NEAR(marker->arrow->y, c.arrowY, 1e-3);
        EXPECT_NEAR(marker->arrow->angle, c.rotation, 1e-5);
        EXPECT_NEAR(marker->distanceText->y, c.arrowY - 15.0f, 1e-3);
        EXPECT_NEAR(marker->blip->x, c.blipX, 1e-3);
        EXPECT_NEAR(marker->blip->y, c.blipY, 1e-3);
        EXPECT_EQ(marker->distanceText->text, std::to_wstring(c.distance));
    }
    // Each pass starts the edges again.
    PlayerPass();
    EXPECT_NEAR(HUD().GetMarker(2)->arrow->y, 404.0f, 1e-3);

    // Without a player nothing moves; standing on the spot, the blip is at the radar's centre.
    HUD().MoveMarker(0, Vec3{0, 0, 40}, Vec3{});
    Pass();
    EXPECT_EQ(HUD().GetMarker(0)->arrow->y, 0.0f);
    player.position = {0, 0, 40};
    PlayerPass();
    EXPECT_NEAR(HUD().GetMarker(0)->blip->x, 150.0f, 1e-3);
    EXPECT_NEAR(HUD().GetMarker(0)->blip->y, 660.0f, 1e-3);
}

// No flat bearing (the marker on the player's spot, or a player facing straight up): the marker
// counts as ahead, and a point the camera cannot project goes to an edge, never to a point that
// is not a number.
TEST_F(MarkerPlacementTest, AMarkerWithoutABearingCountsAsAhead) {
    HUD().AddMarker(Vec3{0, 0, 0}, Vec3{});
    player.facing = {0, 1, 0};
    HUD().AddMarker(Vec3{0, 0, 30}, Vec3{});
    PlayerPass();
    const ObjectiveMarker* spot = HUD().GetMarker(0);
    EXPECT_NEAR(spot->blip->x, 150.0f, 1e-3);
    EXPECT_NEAR(spot->blip->y, 660.0f, 1e-3);
    EXPECT_EQ(spot->arrow->x, HUDScreenBounds.right);
    EXPECT_EQ(spot->arrow->y, 404.0f);
    EXPECT_NEAR(spot->arrow->angle, std::numbers::pi_v<float> / 2, 1e-5);
    EXPECT_EQ(spot->distanceText->text, L"0");
    const ObjectiveMarker* ahead = HUD().GetMarker(1);
    EXPECT_NEAR(ahead->blip->x, 150.0f, 1e-3);
    EXPECT_NEAR(ahead->blip->y, 626.4f, 1e-3);
}

// The markers of a pass share the camera's world-to-screen product: a marker after the camera
// moved, in the same pass or the next, lands where that camera sees it, to the bit, as a fresh
// projection puts it (zeros of either sign in the matrices included).
TEST_F(MarkerPlacementTest, EachMarkerIsProjectedThroughTheCameraAsItIsThen) {
    const float quarter = std::numbers::pi_v<float> / 2;
    Matrix44 negativeZeros = MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    for (auto& row : negativeZeros.m)
        for (float& value : row)
            if (value == 0.0f) value = -0.0f;
    const struct {
        const char* what;
        Matrix44 view, projection;
    } cameras[] = {
        {"ahead", MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}),
         MatrixPerspectiveFovLH(quarter, 4.0f / 3.0f, 1.0f, 100.0f)},
        {"moved and turned", MatrixLookAtLH({1, 2, -3}, {2, 2, 5}, {0, 1, 0}),
         MatrixPerspectiveFovLH(quarter, 4.0f / 3.0f, 1.0f, 100.0f)},
        {"zoomed", MatrixLookAtLH({1, 2, -3}, {2, 2, 5}, {0, 1, 0}),
         MatrixPerspectiveFovLH(quarter / 3, 4.0f / 3.0f, 0.5f, 300.0f)},
        {"ahead, its zeros negative", negativeZeros, MatrixPerspectiveFovLH(quarter, 4.0f / 3.0f, 1.0f, 100.0f)},
        {"ahead again", MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}),
         MatrixPerspectiveFovLH(quarter, 4.0f / 3.0f, 1.0f, 100.0f)},
    };
    ScreenSprite arrow;
    ObjectiveMarker marker;
    marker.arrow = &arrow;
    marker.free = false;
    const Vec3 places[] = {{0.5f, 0.25f, 40.0f}, {3.0f, 2.5f, 20.0f}};
    const ProjectViewport screen = DisplayProjectViewport();
    for (int pass = 0; pass < 2; ++pass) {
        ObjectiveMarker::BeginPass();
        for (const auto& c : cameras) {
            camera.SetView(c.view);
            camera.SetProjection(c.projection);
            for (const Vec3& place : places) {
                SCOPED_TRACE(c.what);
                marker.SetPosition(place, Vec3{});
                marker.Update(0.0f, player);
                const Vec3 seen = Vec3Project(place, screen, c.projection, c.view, MatrixIdentity());
                ASSERT_TRUE(HUDScreenBounds.left < seen.x && seen.x < HUDScreenBounds.right);
                ASSERT_TRUE(HUDScreenBounds.top < seen.y && seen.y < HUDScreenBounds.bottom);
                EXPECT_EQ(std::bit_cast<uint32_t>(arrow.x), std::bit_cast<uint32_t>(seen.x));
                EXPECT_EQ(std::bit_cast<uint32_t>(arrow.y), std::bit_cast<uint32_t>(seen.y));
            }
        }
        ObjectiveMarker::EndPass();
    }
}

// ---- Pickup notices ----------------------------------------------------------------------------

class PickupNoticeTest : public HUDFixture {
protected:
    void SetUp() override {
        HUDFixture::SetUp();
        GameTime::SetSessionClock(&clock);
        clock.SetPaused(false);
    }
    void TearDown() override {
        GameTime::SetSessionClock(nullptr);
        HUDFixture::TearDown();
    }
    // Frames of the fixed 1/30 s game step.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock.Advance();
            Pass(1.0f / 30.0f);
        }
    }
    GameTime clock{true};
};

TEST_F(PickupNoticeTest, OneKindSumsItsAmountsAndStartsItsTimeAgain) {
    HUD().AddPickupNotice(2, 10);
    Frames(60);
    ASSERT_EQ(HUD().GetPickupNotices().size(), 1u);
    EXPECT_NEAR(HUD().GetPickupNotices().front().timeLeft, 2.0, 1e-9);
    HUD().AddPickupNotice(2, 15);
    ASSERT_EQ(HUD().GetPickupNotices().size(), 1u);
    const HUDManager::PickupNotice& notice = HUD().GetPickupNotices().front();
    EXPECT_EQ(notice.timeLeft, 4.0);
    Frames(1);
    EXPECT_EQ(notice.countText->text, L"x 25");
    EXPECT_TRUE(notice.iconA->IsDrawn());
    EXPECT_FALSE(notice.iconB->IsDrawn());

    // Its time up, it goes with its count.
    const size_t texts = HUD().GetTexts().size();
    Frames(120);
    EXPECT_TRUE(HUD().GetPickupNotices().empty());
    EXPECT_FALSE(Elements().pickupA[2]->IsDrawn());
    EXPECT_EQ(HUD().GetTexts().size(), texts - 1);

    // A kind without icons makes none.
    for (int kind : {-1, 12, 400}) HUD().AddPickupNotice(kind, 5);
    EXPECT_TRUE(HUD().GetPickupNotices().empty());
}

TEST_F(PickupNoticeTest, TheNoticesFormARowFromTheRight) {
    HUD().AddPickupNotice(0, 30);
    HUD().AddPickupNotice(7, 0);  // an item: its icon without a count
    HUD().AddPickupNotice(1, 5);
    HUD().AddPickupNotice(3, 2);
    Frames(1);
    const HUDLevelElements& e = Elements();
    const auto& notices = HUD().GetPickupNotices();
    ASSERT_EQ(notices.size(), 4u);
    auto it = notices.begin();
    EXPECT_EQ(it->countText->x, 976.0f);
    EXPECT_EQ(e.pickupA[0]->x, 944.0f);
    ++it;
    EXPECT_EQ(e.pickupB[7]->x, 912.0f);
    EXPECT_TRUE(e.pickupB[7]->IsDrawn());
    EXPECT_FALSE(it->countText->IsShown());
    ++it;
    EXPECT_EQ(it->countText->x, 880.0f);
    EXPECT_EQ(e.pickupA[1]->x, 848.0f);
    ++it;
    EXPECT_EQ(it->countText->x, 816.0f);
    EXPECT_EQ(e.pickupA[3]->x, 784.0f);
    for (const auto& notice : notices) {
        if (notice.amount) {
            EXPECT_EQ(notice.countText->y, 500.0f);
        }
    }

    // Three counted ones alone: counts at 976, 912 and 848, icons at 944, 880 and 816.
    HUD().ReleaseElements();
    HUD().CreateLevelElements();
    for (int kind : {4, 5, 6}) HUD().AddPickupNotice(kind, 1);
    Frames(1);
    float x = 976.0f;
    for (int kind : {4, 5, 6}) {
        EXPECT_EQ(Elements().pickupA[kind]->x, x - 32.0f);
        x -= 64.0f;
    }
    EXPECT_EQ(HUD().GetPickupNotices().back().countText->x, 848.0f);
}

TEST_F(PickupNoticeTest, NoticesDoNotAgeWhileTheGameIsPaused) {
    clock.SetPaused(true);
    HUD().AddPickupNotice(9, 1);
    for (int i = 0; i < 300; ++i) Pass(1.0f / 30.0f);  // ten seconds of the HUD's clock
    ASSERT_EQ(HUD().GetPickupNotices().size(), 1u);
    EXPECT_EQ(HUD().GetPickupNotices().front().timeLeft, 4.0);
    clock.SetPaused(false);
    Frames(30);
    EXPECT_NEAR(HUD().GetPickupNotices().front().timeLeft, 3.0, 1e-9);
}

}  // namespace
