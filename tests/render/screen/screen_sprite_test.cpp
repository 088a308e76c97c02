// Sprites of the virtual screen: their flags, animations, placement and frames, and the quad
// batch that draws a list of them, on the recording device.
#include <cmath>
#include <limits>
#include <list>
#include <memory>

#include "core/RandomR250.h"
#include "platform/math/Math.h"
#include "render/scene/RenCamera.h"
#include "render/screen/ScreenSprite.h"
#include "render/textures/TextureHandle.h"
#include "tests/render/screen/ScreenFixture.h"

namespace {

// The 256 x 256 sheet fixes the arithmetic of the texture coordinates below: 64 texels across are
// 0.25 and 32 down are 0.125.
class ScreenSpriteTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Picture("sheet.dds", 256, 256);
    }
    // A shown sprite of the sheet, 64 x 32 at (512, 384), centred, one full frame.
    std::unique_ptr<ScreenSprite> Sprite(const std::string& texture = "sheet.dds") {
        auto sprite = std::make_unique<ScreenSprite>(Path(texture), 512.0f, 384.0f, 0.25f, 64.0f, 32.0f, 0, 0, 64, 32);
        return sprite;
    }
    // Stopping half a step early keeps rounding in the summed time from adding or losing an
    // update, so the step count is the nearest whole one: 1.5 s at 0.07 makes 21 updates, 1.47 s
    // in all.
    static void Run(ScreenSprite& sprite, float seconds, float dt = 0.01f) {
        for (float t = 0.0f; t < seconds - dt * 0.5f; t += dt) sprite.Update(dt);
    }
    // Room for two quads of four vertices, so that a draw starting at vertex 4 can be checked
    // against the first.
    ScreenVertex v[8]{};
};

TEST_F(ScreenSpriteTest, EnabledAndVisiblePhaseDecideUpdatingAndDrawing) {
    // Only the two low bits vary; 0x48 is the centring. Bit 0 is needed for updating and for
    // drawing, bit 1 for drawing alone, so 0x49 still updates but shows nothing.
    struct Case {
        uint32_t flags;
        bool updated, drawn;
    } cases[] = {{0x4B, true, true}, {0x4A, false, false}, {0x49, true, false}, {0x48, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto sprite = Sprite();
        sprite->Shake(5.0f, 5.0f, 0.1f, 0.0f);  // sets bits 0 and 1 and 8
        // Replaces what Shake set, keeping the shake itself on: its countdown then serves as the
        // witness that Update did any work.
        sprite->flags = c.flags | ScreenSprite::kShaking;
        sprite->shake.countdown = 1.0f;
        sprite->Update(0.25f);
        EXPECT_EQ(sprite->shake.countdown != 1.0f, c.updated);
        // Draw returns the number of triangles it wrote: 2 for a quad, 0 when the sprite is passed
        // over.
        EXPECT_EQ(sprite->Draw(v, 0), c.drawn ? 2 : 0);
    }
}

TEST_F(ScreenSpriteTest, FadesEndAtTheirBoundsAndHideOnlyAtZero) {
    struct Case {
        bool in;
        float low, high;
        float alpha;
        bool shown;
    } cases[] = {{false, 0.0f, 1.0f, 0.0f, false}, {false, 0.5f, 1.0f, 0.5f, true}, {true, 0.0f, 0.8f, 0.8f, true}};
    for (const Case& c : cases) {
        auto sprite = Sprite();
        if (c.in)
            sprite->FadeIn(1.0f, c.low, c.high);
        else
            sprite->FadeOut(1.0f, c.low, c.high);
        EXPECT_EQ(sprite->alpha, c.in ? c.low : c.high);
        // Steps of 0.07 never land on a whole second (14 make 0.98, 15 make 1.05), so the exact
        // alpha expected next shows that the last step is cut back to the bound.
        Run(*sprite, 1.5f, 0.07f);
        EXPECT_EQ(sprite->alpha, c.alpha);
        EXPECT_EQ(sprite->IsDrawn(), c.shown);
        EXPECT_EQ(sprite->flags & (ScreenSprite::kFadingIn | ScreenSprite::kFadingOut), 0u);
    }
}

TEST_F(ScreenSpriteTest, FadeInKeepsARunningFadeInAndRestartsAFadeOut) {
    auto sprite = Sprite();
    sprite->FadeIn(1.0f, 0.0f, 1.0f);
    sprite->Update(0.3f);
    sprite->FadeIn(5.0f, 0.2f, 0.9f);  // ignored
    EXPECT_FLOAT_EQ(sprite->alpha, 0.3f);
    EXPECT_EQ(sprite->fade.rate, 1.0f);
    sprite->StopFade(1.0f);
    sprite->FadeOut(1.0f, 0.0f, 1.0f);
    sprite->Update(0.4f);
    // The fade-out has brought alpha to about 0.6. The new fade does not go on from there: it
    // jumps to its own low bound, 0.1.
    sprite->FadeIn(2.0f, 0.1f, 0.9f);
    EXPECT_EQ(sprite->alpha, 0.1f);
    EXPECT_EQ(sprite->flags & ScreenSprite::kFadingOut, 0u);
    EXPECT_NE(sprite->flags & ScreenSprite::kFadingIn, 0u);
}

TEST_F(ScreenSpriteTest, ScaleDownPopsInOverItsTimeOrHidesAtZero) {
    auto sprite = Sprite();
    // The scale falls from 2.5 to 1 at 1 a second, which takes 1.5 s: 1.45 s stops just short of
    // the end and another 0.1 s passes it.
    sprite->ScaleDown(1.0f, 1.0f, 2.5f);
    EXPECT_EQ(sprite->scaleX, 2.5f);
    Run(*sprite, 1.45f);
    EXPECT_GT(sprite->scaleX, 1.0f);
    EXPECT_NE(sprite->flags & ScreenSprite::kShrinking, 0u);
    Run(*sprite, 0.1f);
    EXPECT_EQ(sprite->scaleX, 1.0f);
    EXPECT_EQ(sprite->scaleY, 1.0f);
    EXPECT_TRUE(sprite->IsDrawn());
    EXPECT_EQ(sprite->flags & ScreenSprite::kShrinking, 0u);

    auto gone = Sprite();
    // A target of 0 is the case that hides the sprite; the one above, ending at 1, leaves it
    // shown.
    gone->ScaleDown(2.0f, 0.0f, 1.0f);
    Run(*gone, 1.0f);
    EXPECT_EQ(gone->scaleX, 0.0f);
    EXPECT_FALSE(gone->IsDrawn());
}

TEST_F(ScreenSpriteTest, FlashAlternatesPhasesThenEndsVisible) {
    auto sprite = Sprite();
    sprite->Flash(0.2f, 10.0f);
    const float dt = 0.01f;
    bool last = true;
    float phase = 0.0f;
    int phases = 0;
    // 990 steps are 9.9 s, just inside the 10 s of the flash, so each change seen here is a blink
    // and not its end.
    for (int i = 0; i < 990; ++i) {
        sprite->Update(dt);
        const bool visible = sprite->IsDrawn();
        phase += dt;
        if (visible != last) {
            // A phase lasts a little more than half the period: the step that passes it.
            EXPECT_GT(phase, 0.1f);
            EXPECT_LT(phase, 0.1f + 2.5f * dt);
            ++phases;
            phase = 0.0f;
            last = visible;
        }
    }
    // Phases of 0.11 s would give about 90 changes in 9.9 s and phases of 0.12 s about 82.
    EXPECT_GT(phases, 80);
    Run(*sprite, 0.2f);
    EXPECT_TRUE(sprite->IsDrawn());
    EXPECT_EQ(sprite->flags & ScreenSprite::kFlashing, 0u);

    auto brief = Sprite();
    brief->Flash(0.5f, 0.0f);
    // Puts the sprite in its dark phase by hand. A flash that runs out must switch it back on, or
    // it would stay hidden for good.
    brief->ClearFlags(ScreenSprite::kVisiblePhase);
    brief->Update(0.01f);
    EXPECT_TRUE(brief->IsDrawn());
    EXPECT_EQ(brief->flags & ScreenSprite::kFlashing, 0u);
}

// The HUD asks for its pulse every frame: asking again must not start it over, or it would never
// leave its first, visible phase.
TEST_F(ScreenSpriteTest, APulseAskedForEveryFrameStillBlinksAndStopsVisible) {
    auto counter = Sprite();
    counter->angle = 0.3f;
    bool wentDark = false;
    for (int i = 0; i < 50; ++i) {
        // RotateTo turns nothing here: it sets the sprite flashing, and the angle is still 0.3
        // afterwards.
        counter->RotateTo(0.125f, 100.0f);
        counter->Update(0.01f);
        wentDark = wentDark || !counter->IsDrawn();
        // Leaves the loop in a dark phase, so that StopRotate is tested where it has to make the
        // sprite visible again.
        if (!counter->IsDrawn()) break;
    }
    ASSERT_TRUE(wentDark);
    EXPECT_EQ(counter->angle, 0.3f);
    counter->StopRotate();
    EXPECT_TRUE(counter->IsDrawn());
    EXPECT_EQ(counter->flags & ScreenSprite::kFlashing, 0u);
}

TEST_F(ScreenSpriteTest, AShakeEndsOnlyWithBothAmplitudesBelowZeroAtABoundary) {
    // Shake offsets are random; a fixed seed makes the run repeatable.
    SeedRandomR250();
    auto sprite = Sprite();
    // Two amplitudes, the time between boundaries and the loss per second: 4.5 / 10 = 0.45 s for
    // x, 2 / 10 = 0.2 s for y.
    sprite->Shake(4.5f, 2.0f, 0.1f, 10.0f);
    // y goes below zero after 0.2 s, x only after 0.45 s; the boundaries come every 0.1 s from
    // the first update on, so the one at 0.41 s still shakes and the one at 0.51 s ends it.
    Run(*sprite, 0.41f, 0.01f);
    EXPECT_NE(sprite->flags & ScreenSprite::kShaking, 0u);
    Run(*sprite, 0.2f, 0.01f);
    EXPECT_EQ(sprite->flags & ScreenSprite::kShaking, 0u);
    EXPECT_EQ(sprite->shake.offsetX, 0.0f);
    EXPECT_EQ(sprite->shake.offsetY, 0.0f);

    auto steady = Sprite();
    // With no loss per second the amplitudes never fall below zero, so this shake has no end of
    // its own: it is still going after 20 s.
    steady->Shake(3.0f, 3.0f, 0.05f, 0.0f);
    Run(*steady, 20.0f, 0.05f);
    EXPECT_NE(steady->flags & ScreenSprite::kShaking, 0u);

    // Left-anchored: the horizontal offset moves nothing; the vertical one does.
    auto left = Sprite();
    left->SetModeBits(ScreenSprite::kAnchorLeft | ScreenSprite::kCentreY);
    left->Shake(30.0f, 30.0f, 0.01f, 0.0f);
    for (int i = 0; i < 20; ++i) {
        left->Update(0.01f);
        ASSERT_EQ(left->Draw(v, 0), 2);
        EXPECT_FLOAT_EQ(v[0].x, 512.0f);
        EXPECT_FLOAT_EQ(v[0].y, 384.0f - 16.0f + left->shake.offsetY);
        // Offsets are drawn from -30 up to but not including 30, on the horizontal axis too,
        // although the left anchor ignores it.
        EXPECT_GE(left->shake.offsetX, -30.0f);
        EXPECT_LT(left->shake.offsetX, 30.0f);
    }
}

TEST_F(ScreenSpriteTest, AnchorsPlaceTheEdgesAndRotationTurnsAboutTheCentre) {
    // The sprite is 64 x 32 at (512, 384). Centring takes off half the size (480, 368), a left or
    // top anchor nothing, a right or bottom anchor all of it (448, 352).
    struct Case {
        uint32_t mode;
        float left, top;
    } cases[] = {{0x48, 480, 368}, {0x24, 512, 384}, {0x90, 448, 352}, {0x84, 512, 352}, {0x30, 448, 384}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto sprite = Sprite();
        sprite->SetModeBits(c.mode);
        ASSERT_EQ(sprite->Draw(v, 0), 2);
        EXPECT_FLOAT_EQ(v[0].x, c.left);
        EXPECT_FLOAT_EQ(v[0].y, c.top);
        EXPECT_FLOAT_EQ(v[2].x, c.left + 64);
        EXPECT_FLOAT_EQ(v[2].y, c.top + 32);
        // A quarter turn about the centre: the top-left corner goes to the bottom-left, seen on
        // a screen whose y runs down (anticlockwise).
        sprite->angle = static_cast<float>(M_PI / 2);
        ASSERT_EQ(sprite->Draw(v, 0), 2);
        // Seen from the centre, the top-left corner (-32, -16) turns to (-16, 32) and the
        // top-right (32, -16) to (-16, -32).
        const float cx = c.left + 32, cy = c.top + 16;
        EXPECT_NEAR(v[0].x, cx - 16, 1e-3);
        EXPECT_NEAR(v[0].y, cy + 32, 1e-3);
        EXPECT_NEAR(v[1].x, cx - 16, 1e-3);
        EXPECT_NEAR(v[1].y, cy - 32, 1e-3);
    }
}

TEST_F(ScreenSpriteTest, FramesTakeTexelsOverThePictureSizePlusHalfATexel) {
    ScreenSprite empty(Path("sheet.dds"));
    empty.currentFrame = 5;
    // Setting frame 3 of a sprite that has none makes one frame, without filling up to the index,
    // and the current frame goes back from 5 to 0.
    empty.SetFrame(3, 0, 0, 128, 64);
    ASSERT_EQ(empty.GetFrames().size(), 1u);
    EXPECT_EQ(empty.currentFrame, 0);
    // FloatRect runs left, top, bottom, right: the bottom is 64 / 256 = 0.25 and the right 128 /
    // 256 = 0.5.
    EXPECT_EQ(empty.GetFrames()[0], (FloatRect{0.0f, 0.0f, 0.25f, 0.5f}));

    auto sprite = Sprite();
    // Chosen to tell truncation from rounding: 0.999 x 255 = 254.7 gives FE, 127.5 gives 7F and
    // 63.75 gives 3F, where rounding would give FF, 80 and 40.
    sprite->SetColour(1.0f, 0.5f, 0.25f, 0.999f);
    ASSERT_EQ(sprite->Draw(v, 0), 2);
    // The half texel is added to all four edges when the quad is written; the stored frame, as
    // checked above, does not contain it.
    const float h = 0.5f / 256;
    const float u[4] = {h, 0.25f + h, 0.25f + h, h}, vv[4] = {h, h, 0.125f + h, 0.125f + h};
    // The second coordinate set does not follow the frame: it spans 0 to 0.5 across and 0 to 1
    // down.
    const float u1[4] = {0, 0.5f, 0.5f, 0}, v1[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].u0, u[i]);
        EXPECT_FLOAT_EQ(v[i].v0, vv[i]);
        EXPECT_EQ(v[i].u1, u1[i]);
        EXPECT_EQ(v[i].v1, v1[i]);
        EXPECT_EQ(v[i].z, 0.25f);
        // Each channel times 255, truncated.
        EXPECT_EQ(v[i].colour0, 0xFEFF7F3Fu);
        EXPECT_EQ(v[i].colour1, 0xFEFF7F3Fu);
    }
    sprite->AddFrame(64, 32, 64, 32);
    sprite->currentFrame = 1;
    ASSERT_EQ(sprite->Draw(v, 4), 2);
    EXPECT_FLOAT_EQ(v[4].u0, 0.25f + h);  // written from vertex 4 on: the first four stay
    EXPECT_FLOAT_EQ(v[0].u0, h);
}

TEST_F(ScreenSpriteTest, SpritesThatCannotShowAFrameAreNotDrawn) {
    Picture("nothing.dds", 0, 0);
    ScreenSprite noFrames(Path("sheet.dds"));
    // Given a size, so that the lack of a frame is what keeps this sprite from drawing.
    noFrames.width = noFrames.height = 10;
    EXPECT_EQ(noFrames.Draw(v, 0), 0);
    auto outOfRange = Sprite();
    outOfRange->currentFrame = 1;
    EXPECT_EQ(outOfRange->Draw(v, 0), 0);
    outOfRange->currentFrame = -1;
    EXPECT_EQ(outOfRange->Draw(v, 0), 0);
    // A missing picture falls back to missing_texture.dds, which is missing here too: no size.
    auto missing = Sprite("absent.dds");
    EXPECT_EQ(missing->GetTexture()->GetName().find("MISSING_TEXTURE.DDS") != std::string::npos, true);
    // A picture without a size gives an all-zero frame, not the infinities or NaNs of a division
    // by zero.
    EXPECT_EQ(missing->GetFrames()[0], FloatRect{});
    EXPECT_EQ(missing->Draw(v, 0), 0);
    ScreenSprite blank(Path("nothing.dds"));
    blank.AddFrameUV(0, 0, 1, 1);
    EXPECT_EQ(blank.Draw(v, 0), 0);
}

TEST_F(ScreenSpriteTest, AWorldPointIsProjectedOnceTheSpriteIsEnabledAndUpdated) {
    RenCamera camera;
    // The camera looks straight at the origin, so that point must land in the middle of the 1024 x
    // 768 screen.
    camera.SetView(MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0}));
    camera.SetProjection(MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 1.0f, 100.0f));
    camera.MakeCurrent();
    auto sprite = Sprite();
    sprite->SetShown(false);
    sprite->SetWorldPosition(0, 0, 0);
    sprite->Update(0.01f);
    // The world point waits in x, y and z themselves. While the sprite is not shown, Update leaves
    // both the point and its flag alone.
    EXPECT_EQ(sprite->x, 0.0f);
    EXPECT_NE(sprite->flags & ScreenSprite::kWorldPoint, 0u);
    sprite->SetShown(true);
    sprite->Update(0.01f);
    EXPECT_FLOAT_EQ(sprite->x, 512.0f);
    EXPECT_FLOAT_EQ(sprite->y, 384.0f);
    EXPECT_GT(sprite->z, 0.0f);
    EXPECT_LT(sprite->z, 1.0f);
    // The flag is spent by one projection: x and y now hold a screen place and z a depth, and
    // projecting them again would treat them as a world point.
    EXPECT_EQ(sprite->flags & ScreenSprite::kWorldPoint, 0u);

    // A camera of no numbers gives no place: the sprite stays where it was.
    camera.SetProjection(MatrixScaling(std::numeric_limits<float>::quiet_NaN(), 1, 1));
    sprite->SetWorldPosition(3, 4, 5);
    // Sets x apart from the world point's 3, so the checks show that neither coordinate is
    // written. The flag is cleared all the same, and the failed projection is not tried again.
    sprite->x = 100;
    sprite->Update(0.01f);
    EXPECT_EQ(sprite->x, 100.0f);
    EXPECT_EQ(sprite->y, 4.0f);
    EXPECT_EQ(sprite->flags & ScreenSprite::kWorldPoint, 0u);
}

TEST_F(ScreenSpriteTest, ABatchDrawsRunsOfOneTextureUpToItsCapacity) {
    Picture("other.dds", 64, 64);
    // The lists hold bare pointers; this vector owns the sprites and must outlive each draw made
    // from them.
    std::vector<std::unique_ptr<ScreenSprite>> owned;
    std::list<ScreenSprite*> same, alternating;
    for (int i = 0; i < 40; ++i) {
        owned.push_back(Sprite());
        same.push_back(owned.back().get());
    }
    for (int i = 0; i < 4; ++i) {
        owned.push_back(Sprite(i % 2 ? "other.dds" : "sheet.dds"));
        alternating.push_back(owned.back().get());
    }
    ScreenQuadBatch batch(32);
    ASSERT_FALSE(batch.IsRefused());
    ASSERT_NE(ScreenVertexDecl().GetDeclaration(), nullptr);
    TakeDraws();
    batch.DrawSprites(same);
    // The 40 sprites go out as 15, 15 and 10. Each takes 4 vertices and 2 triangles, hence 60 and
    // 30, then 40 and 20.
    EXPECT_EQ(TakeDraws(), (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 60 0 30",
                                                     "DrawIndexedPrimitive 4 0 0 60 0 30",
                                                     "DrawIndexedPrimitive 4 0 0 40 0 20"}));
    // The texture changes at each sprite, and a change ends the run, so four sprites need four
    // draws.
    batch.DrawSprites(alternating);
    EXPECT_EQ(TakeDraws().size(), 4u);
    EXPECT_EQ(Rec().RefusedDrawCount(), 0u);
    // An empty list touches nothing; a refused batch draws nothing.
    batch.DrawSprites({});
    EXPECT_TRUE(Entries().empty());
    // Both ends of the range: 0 and 1 are too small, one past the maximum too large. A refused
    // batch makes no vertex buffer, yet can still be called.
    for (uint32_t capacity : {0u, 1u, ScreenQuadBatch::kMaxCapacity + 1}) {
        ScreenQuadBatch refused(capacity);
        EXPECT_TRUE(refused.IsRefused());
        EXPECT_EQ(refused.GetVertexBuffer(), nullptr);
        refused.DrawSprites(same);
        EXPECT_TRUE(TakeDraws().empty());
    }
    // The smallest capacity accepted still draws every sprite.
    ScreenQuadBatch two(2);
    two.DrawSprites(alternating);
    EXPECT_EQ(TakeDraws().size(), 4u);
}

TEST_F(ScreenSpriteTest, TheBatchsIndicesMakeTwoTrianglesPerQuad) {
    ScreenQuadBatch batch(4);
    void* data = nullptr;
    ASSERT_EQ(batch.GetIndexBuffer()->GetBuffer()->Lock(0, 0, &data, gfx::kLockReadOnly), gfx::kOk);
    const auto* indices = static_cast<const uint16_t*>(data);
    // Corners run top-left, top-right, bottom-right, bottom-left. The triangles 0-1-2 and 2-3-0
    // share a diagonal, and each further quad adds 4 to every index.
    const uint16_t expected[12] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(indices[i], expected[i]);
    batch.GetIndexBuffer()->GetBuffer()->Unlock();
    EXPECT_EQ(batch.GetVertexBuffer()->GetVertexCount(), 12u);
    EXPECT_EQ(batch.GetVertexBuffer()->GetStride(), 52u);
}

TEST(FloatRectTest, UnionAndStrictContainment) {
    // The fields are left, top, bottom, right, so the union takes the smaller of the first two and
    // the larger of the last two: x from 5 to 30, y from 20 to 50.
    FloatRect r{10, 20, 40, 30};
    r.Union({5, 25, 50, 20});
    EXPECT_EQ(r, (FloatRect{5, 20, 50, 30}));
    const struct {
        float x, y;
        bool inside;
    } points[] = {{6, 21, true}, {5, 30, false}, {30, 30, false}, {10, 20, false}, {10, 50, false}, {29.9f, 49.9f, true}};
    // Points on an edge count as outside: x = 5, x = 30, y = 20 and y = 50 each fail.
    for (const auto& p : points) EXPECT_EQ(RectContainsPoint(r, p.x, p.y), p.inside) << p.x << "," << p.y;
}

}  // namespace

// The interface keeps its 4:3 shape on any display: its share of the display's width and height.
TEST(InterfaceShareTest, TheInterfaceKeepsItsShapeOnEveryDisplay) {
    // At 1920 x 1080 a 4:3 box of full height is 1440 wide, 0.75 of the width. At 1280 x 1024 one
    // of full width is 960 high, 0.9375 of the height. A display of no size gives full shares
    // instead of a division by zero.
    struct Case {
        float width, height, shareX, shareY;
    } cases[] = {
        {1024, 768, 1.0f, 1.0f},    {2048, 1536, 1.0f, 1.0f},  // 4:3
        {1920, 1080, 0.75f, 1.0f},                              // wider: all of the height
        {1280, 1024, 1.0f, 0.9375f},                            // taller: all of the width
        {0, 0, 1.0f, 1.0f},                                     // no display
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Starting from 0, which no case expects, shows that both results are written.
        float x = 0.0f, y = 0.0f;
        InterfaceShare(c.width, c.height, x, y);
        EXPECT_FLOAT_EQ(x, c.shareX);
        EXPECT_FLOAT_EQ(y, c.shareY);
        // The box the shares make has the interface's shape.
        if (c.width > 0) {
            // Width to height as 4 to 3, cross-multiplied: 1920 x 0.75 x 3 and 1080 x 1 x 4 are
            // both 4320.
            EXPECT_FLOAT_EQ(c.width * x * 3.0f, c.height * y * 4.0f);
        }
    }
}
