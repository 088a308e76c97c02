// HUD bars: the meter's two sprites placed by their anchors and the fill cut to a fraction; bars
// that follow world points, placed where the current camera sees them or stacked at the HUD's
// edges; and the HUD's screen-element state block on the recording device.
#include <limits>
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "render/scene/RenCamera.h"
#include "render/states/RenState.h"
#include "tests/render/screen/ScreenFixture.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDDrawState.h"

namespace {

// ---- Following world points ------------------------------------------------------------------

// With identity view and projection, a world point is its own clip-space point: x and y from -1
// to 1 across the screen, depth z from 0 to 1 in front of the camera at the origin looking along
// +z. So each case reads as where it lands: sx = (1 + x) * 512, sy = (1 - y) * 384.
class WorldPointBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        camera.MakeCurrent();
        bar.SetSprites(&background, &fill);
        bar.SetBackgroundAnchor(ScreenSprite::kAnchorLeft | ScreenSprite::kAnchorTop);
        HUDBar::ResetEdgeStacks();
    }
    void TearDown() override { HUDBar::ClearEdgeStacks(); }

    RenCamera camera;
    ScreenSprite background, fill;
    HUDBar bar;
};

TEST_F(WorldPointBarTest, PointsLandOnTheScreenOrStackAtItsEdges) {
    const HUDScreenRect& b = HUDScreenBounds;
    EXPECT_FLOAT_EQ(b.left, 51.2f);
    EXPECT_FLOAT_EQ(b.top, 38.4f);
    EXPECT_FLOAT_EQ(b.right, 972.8f);
    EXPECT_FLOAT_EQ(b.bottom, 729.6f);
    EXPECT_EQ(HUDBar::kEdgeStackStart, 364.0f);

    struct Step {
        const char* what;
        bool reset;  // the HUD's per-frame reset before the point
        Vec3 point;
        float x, y;
    } steps[] = {
        {"on the screen, half way in", false, {0, 0, 0.5f}, 512, 384},
        {"first to the left", false, {-1.5f, 0, 0.5f}, b.left, 364},
        {"second to the left", false, {-1.2f, 0.3f, 0.5f}, b.left, 339},
        {"third to the left", false, {-3.0f, -0.2f, 0.9f}, b.left, 314},
        {"first to the right", false, {1.5f, 0, 0.5f}, b.right, 364},
        {"left again after the reset", true, {-1.5f, 0, 0.5f}, b.left, 364},
        {"right again after the reset", false, {2.0f, 0, 0.5f}, b.right, 364},
        // Inside the side and screen bounds, yet behind the camera or beyond its far plane.
        {"behind the camera, to the left", true, {-0.2f, 0, -0.5f}, b.left, 364},
        {"beyond the far plane, to the right", false, {0.2f, 0, 1.5f}, b.right, 364},
        // Between the side bounds in front, only above or below: the top or bottom bound, and
        // the side's stack still rises.
        {"above the screen", false, {0.2f, 1.5f, 0.5f}, 614.4f, b.top},
        {"the right stack rose under it", false, {1.5f, 0, 0.5f}, b.right, 314},
        {"below the screen", false, {-0.2f, -1.5f, 0.5f}, 409.6f, b.bottom},
        {"the left stack rose under it", false, {-1.5f, 0, 0.5f}, b.left, 314},
        // Exactly on a bound is outside: 0.9 lands on 972.8 across, -0.9 on 729.6 down.
        {"on the right bound", true, {0.9f, 0, 0.5f}, b.right, 364},
        {"on the bottom bound", false, {0, -0.9f, 0.5f}, 512, b.bottom},
        // On the camera's vertical plane (s = 0): the right side.
        {"straight behind", false, {0, 0, -0.5f}, b.right, 314},
        {"at the depth of the near plane", false, {0, 0, 0}, b.right, 289},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.reset) HUDBar::ResetEdgeStacks();
        bar.PlaceAtWorldPoint(s.point.x, s.point.y, s.point.z);
        EXPECT_NEAR(background.x, s.x, 1e-3);
        EXPECT_NEAR(background.y, s.y, 1e-3);
        EXPECT_EQ(background.z, 0.0f);
    }
}

TEST_F(WorldPointBarTest, StacksHaveNoFloorAndStartFromZeroBeforeTheFirstReset) {
    for (int i = 0; i < 16; ++i) bar.PlaceAtWorldPoint(-2.0f, 0, 0.5f);
    EXPECT_FLOAT_EQ(background.y, 364.0f - 15 * 25.0f);  // -11: above the top of the screen
    EXPECT_FLOAT_EQ(HUDBar::GetRightStackHeight(), 364.0f);

    HUDBar::ClearEdgeStacks();
    bar.PlaceAtWorldPoint(-2.0f, 0, 0.5f);
    EXPECT_FLOAT_EQ(background.y, 0.0f);
    bar.PlaceAtWorldPoint(2.0f, 0, 0.5f);
    EXPECT_FLOAT_EQ(background.y, 0.0f);
    EXPECT_FLOAT_EQ(HUDBar::GetLeftStackHeight(), -25.0f);
}

TEST_F(WorldPointBarTest, TheSideComesFromTheCameraPlaceAndHeading) {
    // A camera at (10, 0, 0) looking along -x, projecting nothing on the screen: its right is +z.
    camera.SetView(MatrixLookAtLH({10, 0, 0}, {0, 0, 0}, {0, 1, 0}));
    camera.SetProjection(MatrixPerspectiveFovLH(kPi / 2, 4.0f / 3.0f, 1.0f, 100.0f));
    bar.PlaceAtWorldPoint(10, 0, 5);  // beside the camera, on its right
    EXPECT_FLOAT_EQ(background.x, HUDScreenBounds.right);
    bar.PlaceAtWorldPoint(20, 0, -1);  // behind it, on its left
    EXPECT_FLOAT_EQ(background.x, HUDScreenBounds.left);
    bar.PlaceAtWorldPoint(0, 0, 0);  // ahead, in the middle of the screen
    EXPECT_FLOAT_EQ(background.x, 512.0f);
    EXPECT_FLOAT_EQ(background.y, 384.0f);
}

TEST_F(WorldPointBarTest, ACameraLookingStraightUpOrDownSendsOffScreenPointsRight) {
    // The flattened forward axis has no length: no side can be computed from it.
    for (const Vec3 heading : {Vec3{0, 1, 0}, Vec3{0, -1, 0}}) {
        SCOPED_TRACE(heading.y);
        HUDBar::ResetEdgeStacks();
        camera.SetView(MatrixLookAtLH({0, 0, 0}, heading, {0, 0, 1}));
        for (const Vec3 p : {Vec3{-5, 0.5f, 0}, Vec3{5, 0.5f, 0}, Vec3{0, -3, 0}}) {
            bar.PlaceAtWorldPoint(p.x, p.y, p.z);
            EXPECT_EQ(background.x, HUDScreenBounds.right);
        }
        EXPECT_FLOAT_EQ(HUDBar::GetLeftStackHeight(), 364.0f);
        EXPECT_FLOAT_EQ(HUDBar::GetRightStackHeight(), 364.0f - 3 * 25.0f);
    }
}

TEST_F(WorldPointBarTest, WithoutACurrentCameraTheBarStays) {
    bar.SetPosition(100, 200, 0);
    {
        RenCamera other;
        other.MakeCurrent();
    }  // gone, and no longer current
    ASSERT_EQ(RenCamera::Current(), nullptr);
    bar.PlaceAtWorldPoint(-5, 0, 0.5f);
    EXPECT_EQ(background.x, 100.0f);
    EXPECT_EQ(background.y, 200.0f);
    EXPECT_FLOAT_EQ(HUDBar::GetLeftStackHeight(), 364.0f);
}

// ---- The meter and the state block on the recording device ----------------------------------

class HUDBarDeviceTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Picture("hud.dds", 256, 128);
        background = std::make_unique<ScreenSprite>(Path("hud.dds"));
        fill = std::make_unique<ScreenSprite>(Path("hud.dds"));
        bar.SetSprites(background.get(), fill.get());
    }
    void TearDown() override {
        DestroyHUDDrawState();
        background.reset();
        fill.reset();
        ScreenFixture::TearDown();
    }

    std::unique_ptr<ScreenSprite> background, fill;
    HUDBar bar;
};

TEST_F(HUDBarDeviceTest, TheFillSitsAtItsOffsetInsideTheAnchoredBackground) {
    bar.SetBackgroundAnchor(ScreenSprite::kCentreX | ScreenSprite::kCentreY);  // 0x48
    bar.SetBackgroundSize(240, 36);
    bar.SetFillAnchor(ScreenSprite::kAnchorLeft | ScreenSprite::kAnchorTop);  // 0x24
    bar.SetFillSize(200, 16);
    bar.SetFillOffset(20, 10);
    bar.SetPosition(512, 686, 0.5f);
    EXPECT_EQ(background->x, 512.0f);
    EXPECT_EQ(background->y, 686.0f);
    EXPECT_EQ(fill->x, 412.0f);
    EXPECT_EQ(fill->y, 678.0f);
    EXPECT_EQ(fill->z, 0.5f);

    // A fill anchored at its right and bottom, in a background whose position is its far corner.
    bar.SetBackgroundAnchor(ScreenSprite::kAnchorRight | ScreenSprite::kAnchorBottom);
    bar.SetFillAnchor(ScreenSprite::kAnchorRight | ScreenSprite::kAnchorBottom);
    bar.SetPosition(300, 100, 0);
    EXPECT_EQ(fill->x, 300.0f - 240 + 20 + 200);
    EXPECT_EQ(fill->y, 100.0f - 36 + 10 + 16);
}

TEST_F(HUDBarDeviceTest, TheFractionCutsTheFillFromItsUnanchoredEnd) {
    bar.SetFillFrame(64, 32, 128, 16);  // u 0.25 to 0.75, v 0.25 to 0.375
    const FloatRect full{0.25f, 0.25f, 0.375f, 0.75f};
    ASSERT_EQ(bar.GetFullFillFrame(), full);
    struct Case {
        uint32_t anchor;
        float fraction, scale;
        FloatRect frame;
    } cases[] = {
        {ScreenSprite::kAnchorLeft, 0.5f, 0.5f, {0.25f, 0.25f, 0.375f, 0.5f}},
        {ScreenSprite::kAnchorRight, 0.5f, 0.5f, {0.5f, 0.25f, 0.375f, 0.75f}},
        {ScreenSprite::kAnchorLeft, 1.5f, 1.0f, full},
        {ScreenSprite::kAnchorLeft, -0.2f, 0.0f, {0.25f, 0.25f, 0.375f, 0.25f}},
        {ScreenSprite::kCentreX, 0.25f, 0.25f, {0.625f, 0.25f, 0.375f, 0.75f}},
        // Not a number counts as 0 rather than poisoning the vertices.
        {ScreenSprite::kAnchorLeft, std::numeric_limits<float>::quiet_NaN(), 0.0f, {0.25f, 0.25f, 0.375f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        bar.SetFillAnchor(c.anchor);
        bar.SetFraction(c.fraction);
        FloatRect frame;
        ASSERT_TRUE(fill->GetFrame(0, frame));
        EXPECT_EQ(frame, c.frame);
        EXPECT_EQ(fill->scaleX, c.scale);
        EXPECT_EQ(fill->scaleY, 1.0f);
    }
    // The full frame stays what SetFillFrame made it.
    EXPECT_EQ(bar.GetFullFillFrame(), full);
}

TEST_F(HUDBarDeviceTest, BothSpritesShowHideFadeAndTakeTheirColours) {
    bar.SetVisible(false);
    EXPECT_FALSE(background->IsDrawn());
    EXPECT_FALSE(fill->IsDrawn());
    bar.FadeIn(2.0f);
    for (ScreenSprite* s : {background.get(), fill.get()}) {
        EXPECT_TRUE(s->IsDrawn());
        EXPECT_EQ(s->alpha, 0.0f);
        EXPECT_TRUE(s->flags & ScreenSprite::kFadingIn);
    }
    bar.SetBackgroundColour(0.1f, 0.2f, 0.3f, 0.4f);
    bar.SetFillColour(0.5f, 0.6f, 0.7f, 0.8f);
    EXPECT_EQ(background->green, 0.2f);
    EXPECT_EQ(fill->alpha, 0.8f);
    bar.FadeOut(4.0f);
    EXPECT_TRUE(fill->flags & ScreenSprite::kFadingOut);
    EXPECT_EQ(fill->alpha, 1.0f);
    bar.SetScale(2.0f, 3.0f);
    for (ScreenSprite* s : {background.get(), fill.get()}) {
        EXPECT_EQ(s->scaleX, 2.0f);
        EXPECT_EQ(s->scaleY, 3.0f);
    }

    HUDBar bare;  // no sprites yet: every operation is harmless
    bare.SetPosition(1, 2, 3);
    bare.SetFraction(0.5f);
    bare.SetVisible(true);
    bare.PlaceAtWorldPoint(0, 0, 1);
}

TEST_F(HUDBarDeviceTest, TheHUDStateBlockHoldsItsTwentyOneSettingsInOrder) {
    using namespace gfx;
    CreateHUDDrawState();
    RenStateBlock* block = GetHUDDrawStateBlock();
    ASSERT_NE(block, nullptr);
    CreateHUDDrawState();  // made once
    EXPECT_EQ(GetHUDDrawStateBlock(), block);
    EXPECT_NE(block->GetDeviceBlock(), nullptr);  // the device was there: recorded at once

    enum Kind { kRender, kSampler, kStage };
    struct Setting {
        Kind kind;
        uint32_t unit, state, value;
    } expected[] = {
        {kRender, 0, 7, 0},   {kRender, 0, 137, 0}, {kRender, 0, 27, 1}, {kRender, 0, 15, 1},
        {kRender, 0, 19, 5},  {kRender, 0, 20, 2},  {kSampler, 0, 1, 3}, {kSampler, 0, 2, 3},
        {kSampler, 0, 5, 2},  {kSampler, 0, 6, 2},  {kSampler, 0, 7, 2}, {kStage, 0, 1, 4},
        {kStage, 0, 2, 2},    {kStage, 0, 3, 0},    {kStage, 0, 4, 4},   {kStage, 0, 5, 2},
        {kStage, 0, 6, 0},    {kStage, 1, 1, 1},    {kStage, 1, 4, 1},   {kStage, 2, 1, 1},
        {kStage, 2, 4, 1},
    };
    const auto& settings = block->GetSettings();
    ASSERT_EQ(settings.size(), 21u);
    for (size_t i = 0; i < settings.size(); ++i) {
        SCOPED_TRACE(i);
        const Setting& e = expected[i];
        if (e.kind == kRender) {
            auto* s = dynamic_cast<const RenStateRender*>(settings[i].get());
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->GetState(), e.state);
            EXPECT_EQ(s->GetValue(), e.value);
        } else if (e.kind == kSampler) {
            auto* s = dynamic_cast<const RenStateSampler*>(settings[i].get());
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->GetSampler(), e.unit);
            EXPECT_EQ(s->GetState(), e.state);
            EXPECT_EQ(s->GetValue(), e.value);
        } else {
            auto* s = dynamic_cast<const RenStateTextureStage*>(settings[i].get());
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->GetStage(), e.unit);
            EXPECT_EQ(s->GetState(), e.state);
            EXPECT_EQ(s->GetValue(), e.value);
        }
    }

    // The screen-element pass: the screen's projection, identity world and view, the block.
    Rec().SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    Rec().SetTransform(kTransformView, MatrixTranslation(1, 2, 3));
    BeginHUDScreenElements();
    uint32_t value = 0;
    Rec().GetRenderState(kRsDestBlend, value);
    EXPECT_EQ(value, kBlendOne);
    Rec().GetTextureStageState(1, kTssColorOp, value);
    EXPECT_EQ(value, kTopDisable);
    Matrix44 m;
    Rec().GetTransform(kTransformView, m);
    EXPECT_TRUE(MatrixIsIdentity(m));
    Rec().GetTransform(kTransformProjection, m);
    const Vec3 corner = Vec3TransformCoord({1024, 768, 0}, m);
    EXPECT_NEAR(corner.x, 1.0f, 1e-6);
    EXPECT_NEAR(corner.y, -1.0f, 1e-6);

    DestroyHUDDrawState();
    EXPECT_EQ(GetHUDDrawStateBlock(), nullptr);
    BeginHUDScreenElements();  // transforms only
}

}  // namespace
