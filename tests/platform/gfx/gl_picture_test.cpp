// Pictures of the GL device compared with pictures the tests compute: clears, sampling, blends,
// alpha test, stencil, depth, colour writes, culling, wireframe, targets, copies, float targets,
// compressed textures and the stand-ins' stage operations.
#include <cmath>
#include <functional>
#include <random>

#include "platform/gfx/GfxStates.h"
#include "platform/gfx/PixelDecode.h"
#include "tests/platform/gfx/GlTestSupport.h"

using namespace gltest;

namespace {

// The background of most pictures here: a pixel still holding it was not drawn. Its alpha is
// already 255, so a missing draw shows up in the colour channels only.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// A colour blended by the factors, channel by channel, from 0-255 values.
uint32_t Blended(uint32_t src, uint32_t dst, const std::function<double(int c, uint32_t s, uint32_t d)>& mix) {
    // Channel `c` sits at bit 8 * c, so 3 is alpha, and alpha goes through the same `mix` as the
    // colours.
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        // The clamp stands in for the saturation of an 8-bit target and has to come before the
        // shift: an alpha of 96 + 200 = 296 becomes 255, where the unclamped sum would lose its
        // top bit and leave 40.
        const double v = std::clamp(mix(c, src, dst), 0.0, 255.0);
        out |= static_cast<uint32_t>(std::lround(v)) << (8 * c);
    }
    return out;
}

// A double, so that the formulas can divide by 255 without integer division cutting the result to
// 0 or 1.
double Ch(uint32_t colour, int c) { return static_cast<double>(Channel(colour, c)); }

// The three sources of the stage-operation cases: vertex colour, texel and texture factor.
constexpr uint32_t diffuse = 0xC8B43C1Eu, texel = 0x645AC8FAu, tfactor = 0x96148CF0u;

}  // namespace

// Every picture twice: with the driver's clip control, and with the epilogue's transform that
// stands in for it.
class GlPictureTest : public GlDeviceTest, public ::testing::WithParamInterface<bool> {
public:
    // The compressed-texture test also calls this and changes another feature on top of the
    // result, so its rebuilt device keeps the clip control setting of the running parameter.
    GlFeatureMask Mask() const override {
        GlFeatureMask mask;
        mask.clipControl = GetParam();
        return mask;
    }
};
INSTANTIATE_TEST_SUITE_P(Gl, GlPictureTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The text becomes part of the test's name, where googletest takes
                             // letters, digits and underscores only.
                             return std::string(info.param ? "ClipControl" : "EpilogueTransform");
                         });

// `expected` is edited in step with the device through the colour clears, so each of those checks
// also proves that pixels outside the latest clear kept their earlier colour.
TEST_P(GlPictureTest, ClearsFillTheViewportTheRectanglesTheDepthAndTheStencil) {
    // Colour: the whole viewport, then two rectangles of another colour.
    const uint32_t blue = Argb(255, 0, 0, 255), red = Argb(255, 255, 0, 0);
    // No rectangles, given as a count of 0 and a null pointer, means the whole viewport.
    ASSERT_EQ(device->Clear(0, nullptr, kClearTarget, blue, 1.0f, 0), kOk);
    const Rect rects[2] = {{2, 3, 10, 8}, {20, 20, 40, 40}};  // the second runs off the target
    ASSERT_EQ(device->Clear(2, rects, kClearTarget, red, 1.0f, 0), kOk);
    Image expected = Filled(blue);
    // Right and bottom are exclusive: the first rectangle covers columns 2 to 9 and rows 3 to 7.
    // The second is cut at 32, leaving 12 by 12 pixels; without the cut a column past 31 would
    // land in the next row of `expected`, and a row past 31 outside it.
    for (const Rect& r : rects)
        for (int y = r.top; y < std::min<int>(r.bottom, kHeight); ++y)
            for (int x = r.left; x < std::min<int>(r.right, kWidth); ++x) expected[y * kWidth + x] = red;
    ExpectPicture(ReadBack(), expected, "clear rectangles", 0);

    // A smaller viewport bounds the clear.
    Viewport vp{8, 8, 8, 8, 0, 1};
    // Covers pixels 8 to 15 both ways, which lies outside both red rectangles, so blue must turn
    // black there and nowhere else.
    ASSERT_EQ(device->SetViewport(vp), kOk);
    ASSERT_EQ(device->Clear(0, nullptr, kClearTarget, kOpaqueBlack, 1.0f, 0), kOk);
    for (uint32_t y = 8; y < 16; ++y)
        for (uint32_t x = 8; x < 16; ++x) expected[y * kWidth + x] = kOpaqueBlack;
    ExpectPicture(ReadBack(), expected, "clear viewport", 0);
    // Back to the full target, as the draws and clears below expect to reach all of it.
    vp = {0, 0, kWidth, kHeight, 0, 1};
    device->SetViewport(vp);

    // Depth: cleared to 0.5, a draw at 0.6 fails the default LESSEQUAL test and one at 0.4 passes.
    struct DepthCase {
        float z;
        bool drawn;
    };
    // The 0.5 case pins the equality: a depth equal to the stored one still passes LESSEQUAL.
    for (const DepthCase& c : {DepthCase{0.6f, false}, DepthCase{0.5f, true}, DepthCase{0.4f, true}}) {
        SCOPED_TRACE(c.z);
        // Depth is cleared again for each case because a draw that passes may replace the stored
        // 0.5 with its own depth.
        device->Clear(0, nullptr, kClearTarget | kClearZBuffer, kOpaqueBlack, 0.5f, 0);
        device->SetRenderState(kRsZEnable, 1);
        FullQuad(red, c.z);
        // Depth testing is on for the one draw only, so the stencil part below depends on nothing
        // but the stencil.
        device->SetRenderState(kRsZEnable, 0);
        ExpectPicture(ReadBack(), Filled(c.drawn ? red : kOpaqueBlack), "clear depth", 1);
    }

    // Stencil: cleared to 3 in the left half and 5 elsewhere; an EQUAL 3 draw lands on the left.
    device->Clear(0, nullptr, kClearTarget | kClearStencil, kOpaqueBlack, 1.0f, 5);
    const Rect left{0, 0, kWidth / 2, kHeight};
    // Only the stencil flag is given, so the black laid down by the clear before must survive and
    // the colour argument of 0 must not appear.
    device->Clear(1, &left, kClearStencil, 0, 1.0f, 3);
    device->SetRenderState(kRsStencilEnable, 1);
    // Pixels holding 3 pass and those holding 5 fail, which puts red in columns 0 to 15.
    device->SetRenderState(kRsStencilFunc, kCmpEqual);
    device->SetRenderState(kRsStencilRef, 3);
    FullQuad(red);
    device->SetRenderState(kRsStencilEnable, 0);
    expected = Filled(kOpaqueBlack);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth / 2; ++x) expected[y * kWidth + x] = red;
    ExpectPicture(ReadBack(), expected, "clear stencil", 1);
}

TEST_P(GlPictureTest, APointSampledQuadShowsItsTexelsAndARenderedTargetReadsUpright) {
    // A 4x4 texture of distinct texels, drawn over the whole 32x32 target.
    Image texels(16);
    // Red alone differs in every texel (0, 16, up to 240), so a shifted, mirrored or flipped
    // picture can't match by chance.
    for (uint32_t i = 0; i < 16; ++i) texels[i] = Argb(255, i * 16, 255 - i * 16, (i * 71) & 0xFF);
    Ref<Texture> texture = MakeTexture(4, 4, texels);
    device->SetTexture(0, texture.Get());
    // Argument 1 isn't set here: the picture relies on the stage starting with the texture as its
    // first argument.
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    device->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    FullQuad(0xFFFFFFFFu);
    Image expected(kWidth * kHeight);
    // Each texel covers 32 / 4 = 8 pixels both ways. Pixel (9, 17) takes texel 2 * 4 + 1 = 9.
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) expected[y * kWidth + x] = texels[(y / 8) * 4 + x / 8];
    ExpectPicture(ReadBack(), expected, "point sampled quad", 0);

    // A target: its top half drawn red, its bottom half green; then drawn over the back buffer.
    Ref<Texture> target;
    ASSERT_EQ(device->CreateTexture(kWidth, kHeight, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, target), kOk);
    Ref<Surface> targetSurface, back;
    target->GetSurfaceLevel(0, targetSurface);
    // The back buffer is held here so that it can be bound again once the texture has been drawn
    // to.
    device->GetBackBuffer(0, back);
    ASSERT_EQ(device->SetRenderTarget(0, targetSurface.Get()), kOk);
    // The target is to be filled with plain vertex colours, so the texture is taken off and both
    // arguments move to the diffuse colour. The SELECTARG1 operations set above stay in force.
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
    device->SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
    const uint32_t red = Argb(255, 255, 0, 0), green = Argb(255, 0, 255, 0);
    Quad(0, 0, kWidth, kHeight / 2, red);
    Quad(0, kHeight / 2, kWidth, kHeight, green);
    // The target has to stop being the render target before it is sampled: in GL, reading a
    // texture while drawing into it gives undefined results.
    ASSERT_EQ(device->SetRenderTarget(0, back.Get()), kOk);
    device->SetTexture(0, target.Get());
    device->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    device->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    FullQuad(0xFFFFFFFFu);
    // GL counts rows from the bottom and this interface from the top. With red above and green
    // below, a target sampled without allowing for that would come out with the halves exchanged.
    expected = Filled(red);
    // Index 512 is the first pixel of row 16, where the lower half begins.
    for (uint32_t i = kWidth * kHeight / 2; i < kWidth * kHeight; ++i) expected[i] = green;
    ExpectPicture(ReadBack(), expected, "target sampled upright", 0);
    device->SetTexture(0, nullptr);
}

TEST_P(GlPictureTest, BlendFactorsGiveTheirFormulas) {
    // The values are chosen so that some sums pass 255 and others don't: under ONE/ONE red is 250
    // + 40 and saturates, while green is 30 + 120 = 150.
    const uint32_t dst = Argb(200, 40, 120, 220), src = Argb(96, 250, 30, 100), factor = Argb(64, 128, 32, 200);
    struct Case {
        const char* name;
        uint32_t srcBlend, destBlend;
        // A std::function rather than a plain function pointer, because the two blend factor
        // formulas capture `factor`.
        std::function<double(int, uint32_t, uint32_t)> mix;
    };
    // Each formula is source times its factor plus destination times its factor, for alpha as well
    // as colour. SRCALPHA/INVSRCALPHA has a = 96 / 255, about 0.376, so blue is 100 * 0.376 + 220
    // * 0.624, which rounds to 175, and alpha is 96 * 0.376 + 200 * 0.624, which rounds to 161.
    const Case cases[] = {
        {"ONE/ONE", kBlendOne, kBlendOne, [](int c, uint32_t s, uint32_t d) { return Ch(s, c) + Ch(d, c); }},
        {"SRCALPHA/INVSRCALPHA", kBlendSrcAlpha, kBlendInvSrcAlpha,
         [](int c, uint32_t s, uint32_t d) { const double a = Ch(s, 3) / 255; return Ch(s, c) * a + Ch(d, c) * (1 - a); }},
        {"ZERO/SRCALPHA", kBlendZero, kBlendSrcAlpha,
         [](int c, uint32_t s, uint32_t d) { return Ch(d, c) * Ch(s, 3) / 255; }},
        {"BLENDFACTOR/ZERO", kBlendBlendFactor, kBlendZero,
         [factor](int c, uint32_t s, uint32_t) { return Ch(s, c) * Ch(factor, c) / 255; }},
        {"ONE/INVBLENDFACTOR", kBlendOne, kBlendInvBlendFactor,
         [factor](int c, uint32_t s, uint32_t d) { return Ch(s, c) + Ch(d, c) * (1 - Ch(factor, c) / 255); }},
    };
    device->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    device->SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
    // The constant is used channel by channel, so four different values show up any channel that
    // is swapped. BLENDFACTOR/ZERO leaves an alpha of 96 * 64 / 255, which rounds to 24.
    device->SetRenderState(kRsBlendFactor, factor);
    for (const Case& c : cases) {
        // Blending reads what is already in the target, so each case has to start from `dst` and
        // not from the result of the case before.
        device->Clear(0, nullptr, kClearTarget, dst, 1.0f, 0);
        device->SetRenderState(kRsAlphaBlendEnable, 1);
        device->SetRenderState(kRsSrcBlend, c.srcBlend);
        device->SetRenderState(kRsDestBlend, c.destBlend);
        FullQuad(src);
        device->SetRenderState(kRsAlphaBlendEnable, 0);
        ExpectPicture(ReadBack(), Filled(Blended(src, dst, c.mix)), c.name, 1);
    }
}

// The transparent texels are red on purpose: if the test let one through, red would show against
// the black clear. Blending isn't turned on here, so alpha 0 alone would not hide them.
TEST_P(GlPictureTest, AlphaTestGreaterThanZeroDropsTransparentTexelsWithAndWithoutAPixelProgram) {
    // Left half of the texture transparent, right half opaque.
    Image texels = {Argb(0, 255, 0, 0), Argb(255, 0, 255, 0), Argb(0, 255, 0, 0), Argb(255, 0, 255, 0)};
    Ref<Texture> texture = MakeTexture(2, 2, texels);
    // The program has no discard of its own, so the transparent half can only disappear through
    // the alpha test state.
    Ref<PixelShader> program = MakePixelProgram("void main() { oC0 = texture(s0, vT0.xy); }");
    ASSERT_TRUE(program);
    Image expected = Filled(kOpaqueBlack);
    // Each texel of the 2x2 texture covers 16 pixels, so the opaque green column fills x from 16
    // to 31 in both rows of texels.
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = kWidth / 2; x < kWidth; ++x) expected[y * kWidth + x] = Argb(255, 0, 255, 0);
    for (bool withProgram : {false, true}) {
        SCOPED_TRACE(withProgram ? "pixel program" : "stand-in");
        device->Clear(0, nullptr, kClearTarget, kOpaqueBlack, 1.0f, 0);
        device->SetTexture(0, texture.Get());
        // A null program hands the pixel work back to the texture stage operations.
        device->SetPixelShader(withProgram ? program.Get() : nullptr);
        device->SetRenderState(kRsAlphaTestEnable, 1);
        device->SetRenderState(kRsAlphaFunc, kCmpGreater);
        // With GREATER and a reference of 0, alpha 255 passes and alpha 0 fails, since 0 > 0 is
        // false.
        device->SetRenderState(kRsAlphaRef, 0);
        // White leaves the texel as it is, even where a stage multiplies by the vertex colour.
        FullQuad(0xFFFFFFFFu);
        device->SetRenderState(kRsAlphaTestEnable, 0);
        ExpectPicture(ReadBack(), expected, withProgram ? "alpha test program" : "alpha test stand-in", 0);
    }
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
}

// The alpha test is compiled into the pixel side only for the draws it can fail: a program and a
// stand-in drawn by turns with the test failing everything, passing everything and off must each
// draw as their own settings say, whatever the draw before them was compiled with.
TEST_P(GlPictureTest, AlphaTestTurnedOnAndOffBetweenDrawsOfOneProgram) {
    // It passes the vertex colour on, as the stage settings below do without a program, so the
    // same cases can be run on both paths.
    Ref<PixelShader> program = MakePixelProgram("void main() { oC0 = vD0; }");
    ASSERT_TRUE(program);
    struct Case {
        const char* name;
        uint32_t enable, func;
        bool drawn;
    };
    // The order is part of the test: cases that must draw stand between cases that must not, so a
    // setting carried over from the draw before gives the wrong picture. "off" keeps NEVER as its
    // function, so that only the enable state can let it through.
    const Case cases[] = {
        {"never", 1, kCmpNever, false},  {"off", 0, kCmpNever, true},     {"never again", 1, kCmpNever, false},
        {"always", 1, kCmpAlways, true}, {"never after always", 1, kCmpNever, false},
        {"less than 0x80", 1, kCmpLess, false}, {"greater than 0x80", 1, kCmpGreater, true},
    };
    const uint32_t colour = 0xC020A040u;  // alpha 0xC0
    for (bool withProgram : {true, false}) {
        device->SetPixelShader(withProgram ? program.Get() : nullptr);
        device->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
        device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
        device->SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
        device->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
        // The colour's alpha is 192 and the reference 128: 192 < 128 fails and 192 > 128 passes.
        device->SetRenderState(kRsAlphaRef, 0x80);
        // The quad as drawn without the test, in the target's own channels.
        device->Clear(0, nullptr, kClearTarget, kOpaqueBlack, 1.0f, 0);
        device->SetRenderState(kRsAlphaTestEnable, 0);
        FullQuad(colour);
        // Serves as the expected picture of each case that draws, so the comparison can be exact.
        const Image drawn = ReadBack();
        // If the untested draw left the target black, drawn and dropped cases would look the same
        // and the loop below would prove nothing.
        ASSERT_NE(drawn, Filled(kOpaqueBlack));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(withProgram ? "program, " : "stand-in, ") + c.name);
            device->Clear(0, nullptr, kClearTarget, kOpaqueBlack, 1.0f, 0);
            device->SetRenderState(kRsAlphaTestEnable, c.enable);
            device->SetRenderState(kRsAlphaFunc, c.func);
            FullQuad(colour);
            ExpectPicture(ReadBack(), c.drawn ? drawn : Filled(kOpaqueBlack), c.name, 0);
        }
    }
    // Both states go back to values that let everything through before the test ends.
    device->SetRenderState(kRsAlphaTestEnable, 0);
    device->SetRenderState(kRsAlphaFunc, kCmpAlways);
    device->SetPixelShader(nullptr);
}

TEST_P(GlPictureTest, StencilOperationsAndComparisonsOneAndTwoSided) {
    device->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    const uint32_t white = 0xFFFFFFFFu;
    // Counts the stencil value by drawing where it compares, after `prepare` has written it.
    struct Case {
        const char* name;
        // The stencil value the target is cleared to before `prepare` runs.
        uint32_t clear;
        // May be empty, when the case only compares against the cleared value.
        std::function<void(GlPictureTest&)> prepare;
        // The comparison reads `ref` func value, with the reference on the left.
        uint32_t func, ref;
        bool drawn;
    };
    // Black on purpose, and drawn with colour writes off: only its effect on the stencil matters.
    auto quadCw = [](GlPictureTest& t) { t.FullQuad(0xFF000000u); };
    // The same quad counter-clockwise: its vertices in the other order.
    auto quadCcw = [](GlPictureTest& t) {
        const float w = kWidth, h = kHeight;
        // Pixel centres lie on whole coordinates here, so a quad from -0.5 to 31.5 covers exactly
        // the 32 pixels. The order is top left, bottom left, top right, bottom right; the first
        // three go down and then up to the right, which is counter-clockwise on screen.
        const TVertex v[4] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0, 0}, {-0.5f, h - 0.5f, 0.5f, 1, 0, 0, 0},
                              {w - 0.5f, -0.5f, 0.5f, 1, 0, 0, 0}, {w - 0.5f, h - 0.5f, 0.5f, 1, 0, 0, 0}};
        t.device->DrawPrimitiveUP(kPtTriangleStrip, 2, v, sizeof(TVertex));
    };
    // Writes the stencil and nothing else: ALWAYS lets each pixel reach the pass operation, and
    // the colour mask of 0 leaves the cleared colour in place. The counter-clockwise states are
    // set in one-sided mode too, where they must have no effect.
    auto ops = [](GlPictureTest& t, uint32_t pass, uint32_t ccwPass, bool twoSided) {
        t.device->SetRenderState(kRsStencilEnable, 1);
        t.device->SetRenderState(kRsStencilFunc, kCmpAlways);
        t.device->SetRenderState(kRsStencilPass, pass);
        t.device->SetRenderState(kRsTwoSidedStencilMode, twoSided ? 1 : 0);
        t.device->SetRenderState(kRsCcwStencilFunc, kCmpAlways);
        t.device->SetRenderState(kRsCcwStencilPass, ccwPass);
        t.device->SetRenderState(kRsColorWriteEnable, 0);
    };
    // INCR one-sided goes 4, 5, 6; had the second quad used the counter-clockwise KEEP it would
    // stop at 5. Two-sided INCR goes 4, 5, 6 and back to 5. DECR from 0 has to wrap to 255, the
    // top of 8 bits, and not stay at 0. The cases that draw both windings need culling to be off.
    // LESS with reference 3 against 4 passes, as 3 < 4.
    const Case cases[] = {
        {"INCR one-sided", 4, [&](GlPictureTest& t) { ops(t, kStencilOpIncr, kStencilOpKeep, false); quadCw(t); quadCcw(t); }, kCmpEqual, 6, true},
        {"DECR one-sided", 4, [&](GlPictureTest& t) { ops(t, kStencilOpDecr, kStencilOpKeep, false); quadCw(t); }, kCmpEqual, 3, true},
        {"DECR wraps below zero", 0, [&](GlPictureTest& t) { ops(t, kStencilOpDecr, kStencilOpKeep, false); quadCw(t); }, kCmpEqual, 255, true},
        {"INCR two-sided: counter-clockwise decrements", 4,
         [&](GlPictureTest& t) { ops(t, kStencilOpIncr, kStencilOpDecr, true); quadCw(t); quadCw(t); quadCcw(t); }, kCmpEqual, 5, true},
        {"DECR two-sided: clockwise keeps", 4,
         [&](GlPictureTest& t) { ops(t, kStencilOpKeep, kStencilOpDecr, true); quadCw(t); quadCcw(t); }, kCmpEqual, 3, true},
        {"EQUAL fails", 4, nullptr, kCmpEqual, 5, false},
        {"LESS: reference below the value", 4, nullptr, kCmpLess, 3, true},
        {"LESS: reference equal", 4, nullptr, kCmpLess, 4, false},
        {"NOTEQUAL passes", 4, nullptr, kCmpNotEqual, 5, true},
        {"NOTEQUAL fails", 4, nullptr, kCmpNotEqual, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetRenderState(kRsColorWriteEnable, 0xF);
        device->Clear(0, nullptr, kClearTarget | kClearStencil, kOpaqueBlack, 1.0f, c.clear);
        // Calling an empty std::function throws, hence the check.
        if (c.prepare) c.prepare(*this);
        // `ops` turned colour writes off; the probe below could not show its result without them.
        device->SetRenderState(kRsColorWriteEnable, 0xF);
        // From here the probe reads the stencil that `prepare` left. Two-sided mode is switched
        // off and the pass operation is KEEP, so neither the prepared operations nor the probe
        // itself changes the value being compared.
        device->SetRenderState(kRsTwoSidedStencilMode, 0);
        device->SetRenderState(kRsStencilEnable, 1);
        device->SetRenderState(kRsStencilPass, kStencilOpKeep);
        device->SetRenderState(kRsStencilFunc, c.func);
        device->SetRenderState(kRsStencilRef, c.ref);
        FullQuad(white);
        // Off again, so that the stencil test is not still active when the next case begins.
        device->SetRenderState(kRsStencilEnable, 0);
        ExpectPicture(ReadBack(), Filled(c.drawn ? white : kOpaqueBlack), c.name, 0);
    }
}

TEST_P(GlPictureTest, DepthComparisonsAlphaOnlyWritesCullingAndWireframe) {
    device->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    device->SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
    const uint32_t red = Argb(255, 255, 0, 0);
    struct DepthCase {
        uint32_t func;
        float z;
        bool drawn;
    };
    // The two functions are opposites: against a stored 0.5, each depth is drawn by one and
    // dropped by the other, and 0.5 itself belongs to LESSEQUAL.
    const DepthCase depth[] = {{kCmpLessEqual, 0.5f, true}, {kCmpLessEqual, 0.6f, false}, {kCmpGreater, 0.5f, false},
                               {kCmpGreater, 0.6f, true}};
    for (const DepthCase& c : depth) {
        SCOPED_TRACE(testing::Message() << "func " << c.func << " z " << c.z);
        device->Clear(0, nullptr, kClearTarget | kClearZBuffer, kOpaqueBlack, 0.5f, 0);
        device->SetRenderState(kRsZEnable, 1);
        // After the loop the function stays at GREATER. The later draws don't notice, because
        // depth testing is off again by then.
        device->SetRenderState(kRsZFunc, c.func);
        FullQuad(red, c.z);
        device->SetRenderState(kRsZEnable, 0);
        ExpectPicture(ReadBack(), Filled(c.drawn ? red : kOpaqueBlack), "depth", 1);
    }

    // Alpha only: the colour stays, the alpha is written.
    device->Clear(0, nullptr, kClearTarget, Argb(255, 10, 20, 30), 1.0f, 0);
    // Only alpha may change: the result must take 77 from the draw and keep 10, 20, 30 from the
    // clear, though the draw's colour is 200 throughout.
    device->SetRenderState(kRsColorWriteEnable, kColorWriteAlpha);
    FullQuad(Argb(77, 200, 200, 200));
    device->SetRenderState(kRsColorWriteEnable, 0xF);
    ExpectPicture(ReadBack(), Filled(Argb(77, 10, 20, 30)), "alpha only", 1);

    // Culling names the winding that is dropped; the quad helper draws clockwise.
    struct CullCase {
        uint32_t mode;
        // What must appear for each winding under this mode.
        bool clockwiseDrawn, counterDrawn;
    };
    const float w = kWidth, h = kHeight;
    // The corners of a full-target quad in the order top left, bottom left, top right, bottom
    // right, which makes it counter-clockwise.
    const TVertex ccw[4] = {{-0.5f, -0.5f, 0.5f, 1, red, 0, 0}, {-0.5f, h - 0.5f, 0.5f, 1, red, 0, 0},
                            {w - 0.5f, -0.5f, 0.5f, 1, red, 0, 0}, {w - 0.5f, h - 0.5f, 0.5f, 1, red, 0, 0}};
    for (const CullCase& c : {CullCase{kCullNone, true, true}, CullCase{kCullCw, false, true}, CullCase{kCullCcw, true, false}}) {
        SCOPED_TRACE(testing::Message() << "cull " << c.mode);
        device->SetRenderState(kRsCullMode, c.mode);
        device->Clear(0, nullptr, kClearTarget, kOpaqueBlack, 1.0f, 0);
        FullQuad(red);
        ExpectPicture(ReadBack(), Filled(c.clockwiseDrawn ? red : kOpaqueBlack), "cull clockwise", 0);
        // Cleared between the two windings, otherwise red from the clockwise quad would hide a
        // culled second one.
        device->Clear(0, nullptr, kClearTarget, kOpaqueBlack, 1.0f, 0);
        device->DrawPrimitiveUP(kPtTriangleStrip, 2, ccw, sizeof(TVertex));
        ExpectPicture(ReadBack(), Filled(c.counterDrawn ? red : kOpaqueBlack), "cull counter-clockwise", 0);
    }
    // Back to no culling, so that the wireframe part depends on the fill mode alone.
    device->SetRenderState(kRsCullMode, kCullNone);

    // Wireframe: the edges of a quad inside the target (through pixel centres), its inside left
    // alone.
    device->Clear(0, nullptr, kClearTarget, kOpaqueBlack, 1.0f, 0);
    device->SetRenderState(kRsFillMode, kFillWireframe);
    Quad(8.5f, 8.5f, 24.5f, 24.5f, red);
    device->SetRenderState(kRsFillMode, kFillSolid);
    const Image picture = ReadBack();
    // Pixel (12, 16) is chosen to miss the diagonal as well as the sides: the wireframe shows the
    // edge shared by the two triangles, and either diagonal of this quad crosses row 16 at x = 16.
    EXPECT_EQ(picture[16 * kWidth + 12], kOpaqueBlack) << "inside the quad";
    EXPECT_EQ(picture[2 * kWidth + 2], kOpaqueBlack) << "outside the quad";
    int edge = 0;
    // Counts along row 8, where the top side runs. 14 of the 16 pixels are enough, since line
    // rasterisation may leave out pixels at the ends.
    for (uint32_t x = 8; x < 24; ++x) edge += picture[8 * kWidth + x] == red;
    EXPECT_GE(edge, 14) << "the top edge";
}

TEST_P(GlPictureTest, StretchRectFloatTargetsAndAHalfTexelTriangleCopyExactly) {
    // A 4x4 target with a pattern, stretched point-filtered over the 32x32 back buffer.
    Ref<Texture> small;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, small), kOk);
    Ref<Surface> smallSurface, back;
    small->GetSurfaceLevel(0, smallSurface);
    device->GetBackBuffer(0, back);
    Image pattern(16);
    for (uint32_t i = 0; i < 16; ++i) {
        // The multipliers spread the channels so that the texels differ: i = 15 gives 43, 85 and
        // 195.
        pattern[i] = Argb(255, (i * 37) & 0xFF, (i * 91) & 0xFF, (i * 13) & 0xFF);
        // One texel as a rectangle with exclusive ends: i = 6 is column 2, row 1, so (2, 1) to (3,
        // 2).
        const Rect r{static_cast<int32_t>(i % 4), static_cast<int32_t>(i / 4), static_cast<int32_t>(i % 4 + 1),
                     static_cast<int32_t>(i / 4 + 1)};
        device->SetRenderTarget(0, smallSurface.Get());
        // The pattern is written by clears limited to one texel each, so no quad, texture or
        // filter takes part in making it.
        device->Clear(1, &r, kClearTarget, pattern[i], 1.0f, 0);
    }
    device->SetRenderTarget(0, back.Get());
    // Null rectangles mean the whole of each surface, an enlargement of 8 both ways. No filter is
    // passed, so the check relies on the default being point: a linear one would mix neighbouring
    // colours at the block edges.
    ASSERT_EQ(device->StretchRect(smallSurface.Get(), nullptr, back.Get(), nullptr), kOk);
    Image expected(kWidth * kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) expected[y * kWidth + x] = pattern[(y / 8) * 4 + x / 8];
    ExpectPicture(ReadBack(), expected, "stretch rect", 0);

    // A float target keeps values past 1.
    Ref<Texture> floating;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, kUsageRenderTarget, kFmtA16B16G16R16F, kPoolDefault, floating), kOk);
    Ref<Surface> floatSurface;
    floating->GetSurfaceLevel(0, floatSurface);
    device->SetRenderTarget(0, floatSurface.Get());
    // 4.0 and -2.0 lie outside the range of an 8-bit target, which would store them as 1 and 0.
    // Finding them unchanged shows that nothing on the way clamps.
    Ref<PixelShader> four = MakePixelProgram("void main() { oC0 = vec4(4.0, 0.5, -2.0, 1.0); }");
    device->SetPixelShader(four.Get());
    Quad(0, 0, 4, 4, 0xFFFFFFFFu);
    device->SetPixelShader(nullptr);
    Ref<Surface> copy;
    // The copy has the target's own size and format, so the half floats can be read as bits, with
    // no conversion between.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, kFmtA16B16G16R16F, kPoolSystemMem, copy), kOk);
    ASSERT_EQ(device->GetRenderTargetData(floatSurface.Get(), copy.Get()), kOk);
    LockedRect locked;
    ASSERT_EQ(copy->LockRect(locked, nullptr, kLockReadOnly), kOk);
    uint16_t half[4];
    // A pixel is four halves, 8 bytes, so this is the second pixel of the second row. The row is
    // reached through the pitch, which may be wider than the 32 bytes of pixels.
    std::memcpy(half, static_cast<uint8_t*>(locked.bits) + locked.pitch + 8, sizeof half);
    copy->UnlockRect();
    // A half float is a sign bit, 5 exponent bits biased by 15 and 10 mantissa bits. 0x4400 has
    // exponent 17, so 2^2 = 4; 0x3800 has 14, so 0.5; 0xC000 has the sign and 16, so -2; 0x3C00
    // has 15, so 1. Red comes first in memory.
    EXPECT_EQ(half[0], 0x4400) << "4.0";
    EXPECT_EQ(half[1], 0x3800) << "0.5";
    EXPECT_EQ(half[2], 0xC000) << "-2.0";
    EXPECT_EQ(half[3], 0x3C00) << "1.0";
    device->SetRenderTarget(0, back.Get());

    // A full-screen triangle with half-texel coordinates copies a texture exactly, even filtered.
    std::mt19937 random(7);
    Image texels(kWidth * kHeight);
    // Noise makes neighbours differ strongly, so sampling even slightly off a texel's centre shows
    // under linear filtering. Alpha is forced to 255.
    for (uint32_t& t : texels) t = random() | 0xFF000000u;
    Ref<Texture> source = MakeTexture(kWidth, kHeight, texels);
    device->SetTexture(0, source.Get());
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    device->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    const float w = kWidth, h = kHeight;
    // The legs are twice the target's size, so one triangle covers it all with no diagonal seam.
    // The coordinate is (x + 0.5) / 32: at pixel 5 it is 5.5 / 32, the centre of texel 5. Without
    // the -0.5 in the positions, samples would fall on the borders between texels.
    const TVertex triangle[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                 {2 * w - 0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 2, 0},
                                 {-0.5f, 2 * h - 0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 2}};
    // Point sampling (the samplers' start) copies exactly; linear filtering reads each texel at
    // its centre, so it copies within a level.
    for (uint32_t filter : {kTexFPoint, kTexFLinear}) {
        SCOPED_TRACE(filter);
        // Both filters are set because at one texel to a pixel the driver may pick either.
        device->SetSamplerState(0, kSampMinFilter, filter);
        device->SetSamplerState(0, kSampMagFilter, filter);
        ASSERT_EQ(device->DrawPrimitiveUP(kPtTriangleList, 1, triangle, sizeof(TVertex)), kOk);
        ExpectPicture(ReadBack(), texels, "half-texel copy", filter == kTexFPoint ? 0 : 1);
    }
    device->SetTexture(0, nullptr);
}

namespace {

// Blocks of each compressed format with every palette entry in use, side by side.
std::vector<uint8_t> DxtBlocks(uint32_t format, uint32_t blocks) {
    // Seeded with the format, so each format has its own blocks and they are the same in each run.
    std::mt19937 random(format);
    std::vector<uint8_t> data(static_cast<size_t>(BytesPerBlock(format)) * blocks);
    for (uint8_t& b : data) b = static_cast<uint8_t>(random());
    // Every other DXT1 block in the mode with the transparent entry.
    for (uint32_t i = 0; format == kFmtDxt1 && i < blocks; i += 2) {
        std::swap(data[i * 8], data[i * 8 + 2]);
        std::swap(data[i * 8 + 1], data[i * 8 + 3]);
    }
    return data;
}

}  // namespace

TEST_P(GlPictureTest, CompressedTexturesEqualTheirCpuDecodingWithAndWithoutTheDriversDecoder) {
    for (bool driverDecodes : {true, false}) {
        SCOPED_TRACE(driverDecodes ? "the driver's decoder" : "decoded on the CPU");
        // Starts from this parameter's mask, so the clip control setting carries over to the
        // rebuilt device.
        GlFeatureMask mask = Mask();
        mask.compressedTextures = driverDecodes;
        // The mask has to be in place before the system and device are created, as they are built
        // anew here for it to take effect.
        SetGlFeatureMask(mask);
        // The old device is let go before the system it came from is replaced.
        device = nullptr;
        std::string error;
        system = CreateSystem(error);
        ASSERT_TRUE(system) << error;
        MakeDevice(kWidth, kHeight);
        // The mask is shared by the whole process, so it goes back to its defaults as soon as the
        // device has been made.
        SetGlFeatureMask(GlFeatureMask{});
        // A driver may lack these formats even when the mask allows them. That round is then
        // passed over, and the CPU round still runs.
        if (driverDecodes && !control->UsesCompressedTextures()) continue;
        EXPECT_EQ(control->UsesCompressedTextures(), driverDecodes);
        for (uint32_t format : {kFmtDxt1, kFmtDxt3, kFmtDxt5}) {
            SCOPED_TRACE(FormatName(format));
            // Blocks are 4x4 pixels, so the 32x32 texture has 8 rows of 8 blocks.
            const uint32_t blocksWide = kWidth / 4, blocksHigh = kHeight / 4;
            const std::vector<uint8_t> data = DxtBlocks(format, blocksWide * blocksHigh);
            Ref<Texture> texture;
            ASSERT_EQ(device->CreateTexture(kWidth, kHeight, 1, 0, format, kPoolManaged, texture), kOk);
            LockedRect locked;
            ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), kOk);
            // 8 blocks of 8 bytes make 64 for DXT1; the other two formats have 16-byte blocks, so
            // 128.
            const uint32_t rowBytes = blocksWide * BytesPerBlock(format);
            // A row of the locked memory is a row of blocks, which is four rows of pixels, so
            // there are 8 copies and not 32. Each starts at the surface's own pitch, which may be
            // larger than `rowBytes`.
            for (uint32_t row = 0; row < blocksHigh; ++row)
                std::memcpy(static_cast<uint8_t*>(locked.bits) + row * locked.pitch, &data[row * rowBytes], rowBytes);
            texture->UnlockRect(0);
            Image expected(kWidth * kHeight);
            std::vector<uint8_t> bgra(kWidth * kHeight * 4);
            // Decoded from `data` and not from the texture, so the expected picture owes nothing
            // to the upload.
            ASSERT_TRUE(DecodeToBgra8(format, data.data(), rowBytes, kWidth, kHeight, bgra.data(), kWidth * 4));
            // The bytes B, G, R, A read as a little-endian 32-bit value are alpha in the top byte
            // and blue in the lowest, the layout of Image: 1E 3C B4 C8 becomes 0xC8B43C1E.
            std::memcpy(expected.data(), bgra.data(), bgra.size());
            device->SetTexture(0, texture.Get());
            device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
            device->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
            FullQuad(0xFFFFFFFFu);
            // One level of difference is allowed, because decoders may round the interpolated
            // palette entries differently.
            ExpectPicture(ReadBack(), expected, std::string("dxt ") + FormatName(format), 1);
            device->SetTexture(0, nullptr);
        }
    }
}

TEST_P(GlPictureTest, TheStandInsStageOperationsFollowTheirFormulas) {
    // With a single texel, each pixel samples the same colour and the whole target must be one
    // value.
    Ref<Texture> texture = MakeTexture(1, 1, Image{texel});
    device->SetTexture(0, texture.Get());
    device->SetRenderState(kRsTextureFactor, tfactor);
    // Turns a formula on 0 to 1 values into a function of the channel number. The inner lambda
    // holds `f` by copy, because it outlives the reference passed in here.
    auto per = [](const std::function<double(double d, double t, double f)>& f) {
        return [f](int c) { return f(Ch(diffuse, c) / 255, Ch(texel, c) / 255, Ch(tfactor, c) / 255); };
    };
    struct Case {
        const char* name;
        // `arg0` is the third argument, which of these operations only MULTIPLYADD and LERP read.
        uint32_t op, arg1, arg2, arg0;
        std::function<double(int c)> value;  // 0 to 1
    };
    // The values are not clamped here, as that is done below. For blue, d is 30, t is 250 and f is
    // 240: MODULATE gives 30 * 250 / 255, about 29, ADD gives 280 and saturates, and LERP gives
    // about 237. SUBTRACT goes negative in red, 90 - 180, and must end at 0. The complement case
    // gives 255 - 100 = 155 in each channel.
    const Case cases[] = {
        {"SELECTARG1 texture", kTopSelectArg1, kTaTexture, kTaDiffuse, 0, per([](double, double t, double) { return t; })},
        {"SELECTARG2 diffuse", kTopSelectArg2, kTaTexture, kTaDiffuse, 0, per([](double d, double, double) { return d; })},
        {"MODULATE", kTopModulate, kTaTexture, kTaDiffuse, 0, per([](double d, double t, double) { return d * t; })},
        {"MODULATE2X", kTopModulate2x, kTaTexture, kTaDiffuse, 0, per([](double d, double t, double) { return 2 * d * t; })},
        {"ADD", kTopAdd, kTaTexture, kTaDiffuse, 0, per([](double d, double t, double) { return d + t; })},
        {"ADDSIGNED", kTopAddSigned, kTaTexture, kTaDiffuse, 0, per([](double d, double t, double) { return d + t - 0.5; })},
        {"SUBTRACT", kTopSubtract, kTaTexture, kTaDiffuse, 0, per([](double d, double t, double) { return t - d; })},
        {"ADDSMOOTH", kTopAddSmooth, kTaTexture, kTaDiffuse, 0, per([](double d, double t, double) { return t + d - t * d; })},
        {"BLENDTEXTUREALPHA", kTopBlendTextureAlpha, kTaTFactor, kTaDiffuse, 0,
         per([](double d, double, double f) { const double a = Ch(texel, 3) / 255; return f * a + d * (1 - a); })},
        {"BLENDDIFFUSEALPHA", kTopBlendDiffuseAlpha, kTaTexture, kTaTFactor, 0,
         per([](double, double t, double f) { const double a = Ch(diffuse, 3) / 255; return t * a + f * (1 - a); })},
        {"complement and alpha replicate", kTopSelectArg1, kTaTexture | kTaComplement | kTaAlphaReplicate, 0, 0,
         per([](double, double, double) { return 1 - Ch(texel, 3) / 255; })},
        {"MULTIPLYADD", kTopMultiplyAdd, kTaTexture, kTaDiffuse, kTaTFactor,
         per([](double d, double t, double f) { return f + t * d; })},
        {"LERP", kTopLerp, kTaTexture, kTaDiffuse, kTaTFactor,
         per([](double d, double t, double f) { return f * t + (1 - f) * d; })},
        {"DOTPRODUCT3", kTopDotProduct3, kTaTexture, kTaDiffuse, 0, [](int) {
             double sum = 0;
             // Taking 0.5 off each value and multiplying the sum by 4 equals the dot product of
             // both colours stretched to -1 to 1. With these colours the sum is about -0.29, so
             // the clamp makes the expected colour 0.
             for (int c = 0; c < 3; ++c) sum += (Ch(texel, c) / 255 - 0.5) * (Ch(diffuse, c) / 255 - 0.5);
             return 4 * sum;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->SetTextureStageState(0, kTssColorOp, c.op);
        device->SetTextureStageState(0, kTssColorArg1, c.arg1);
        device->SetTextureStageState(0, kTssColorArg2, c.arg2);
        device->SetTextureStageState(0, kTssColorArg0, c.arg0);
        // Alpha takes the same operation, so that the alpha channel is checked too.
        device->SetTextureStageState(0, kTssAlphaOp, c.op == kTopDotProduct3 ? kTopSelectArg1 : c.op);
        // The dot product is a colour operation, so in that case alpha simply passes the diffuse
        // alpha of 200 through. The expected value below makes the same exception for channel 3.
        device->SetTextureStageState(0, kTssAlphaArg1, c.op == kTopDotProduct3 ? kTaDiffuse : c.arg1);
        device->SetTextureStageState(0, kTssAlphaArg2, c.arg2);
        device->SetTextureStageState(0, kTssAlphaArg0, c.arg0);
        FullQuad(diffuse);
        uint32_t expected = 0;
        for (int ch = 0; ch < 4; ++ch) {
            double v = c.value(ch);
            if (c.op == kTopDotProduct3 && ch == 3) v = Ch(diffuse, 3) / 255;
            // The clamp to 0 to 1 comes before scaling, as the stage saturates its result; a
            // negative value would otherwise spoil the neighbouring channels.
            expected |= static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)) << (8 * ch);
        }
        // Two levels are allowed, since shader arithmetic and the final rounding need not agree
        // with the doubles used here.
        ExpectPicture(ReadBack(), Filled(expected), c.name, 2);
    }
    device->SetTexture(0, nullptr);
}

TEST_P(GlPictureTest, AClipSpaceQuadFromEdgeToEdgeCoversEveryPixelOnce) {
    // Its edges run through the centres of the outer pixels: the old rule keeps the left and top
    // ones. Drawn twice with additive blending, every pixel is covered once by each draw.
    ProgramSource vs;
    // The position goes through with w = 1 and no transform, so -1 and 1 are the very edges of the
    // viewport.
    vs.text = "void main() { oPos = vec4(aPosition0.xyz, 1.0); vD0 = aColor0; }";
    vs.name = "edge.vsh";
    Ref<VertexShader> program;
    ASSERT_EQ(device->CreateVertexShader(vs, program), kOk);
    struct XyzColour {
        float x, y, z;
        uint32_t colour;
    };
    // The grey makes coverage countable: 64 + 64 = 128 is right, 64 means that one draw missed the
    // pixel, and 192 that a shared edge was drawn twice.
    const uint32_t grey = Argb(255, 64, 64, 64);
    // Two triangles sharing the diagonal, and the same quad as two halves sharing a middle row.
    const XyzColour quad[6] = {{-1, 1, 0.5f, grey}, {1, 1, 0.5f, grey}, {-1, -1, 0.5f, grey},
                               {-1, -1, 0.5f, grey}, {1, 1, 0.5f, grey}, {1, -1, 0.5f, grey}};
    // The shared edge at y = 0 falls on row 16, through its pixel centres, so the fill rule must
    // give that row to one half only.
    const XyzColour halves[12] = {{-1, 1, 0.5f, grey}, {1, 1, 0.5f, grey}, {-1, 0, 0.5f, grey},
                                  {-1, 0, 0.5f, grey}, {1, 1, 0.5f, grey}, {1, 0, 0.5f, grey},
                                  {-1, 0, 0.5f, grey}, {1, 0, 0.5f, grey}, {-1, -1, 0.5f, grey},
                                  {-1, -1, 0.5f, grey}, {1, 0, 0.5f, grey}, {1, -1, 0.5f, grey}};
    device->SetVertexShader(program.Get());
    // The format has to match the struct: three floats, then the packed colour, 16 bytes a vertex.
    device->SetFVF(kFvfXyz | kFvfDiffuse);
    device->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    device->SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
    device->Clear(0, nullptr, kClearTarget, kOpaqueBlack, 1.0f, 0);
    device->SetRenderState(kRsAlphaBlendEnable, 1);
    device->SetRenderState(kRsSrcBlend, kBlendOne);
    device->SetRenderState(kRsDestBlend, kBlendOne);
    device->DrawPrimitiveUP(kPtTriangleList, 2, quad, sizeof(XyzColour));
    device->DrawPrimitiveUP(kPtTriangleList, 4, halves, sizeof(XyzColour));
    device->SetRenderState(kRsAlphaBlendEnable, 0);
    device->SetVertexShader(nullptr);
    ExpectPicture(ReadBack(), Filled(Argb(255, 128, 128, 128)), "edge to edge", 0);
}

TEST_P(GlPictureTest, ClipPlanesCutInClipSpaceUnderAProgramAndInWorldSpaceWithout) {
    struct XyzColour {
        float x, y, z;
        uint32_t colour;
    };
    const uint32_t red = Argb(255, 255, 0, 0);
    const XyzColour quad[4] = {{-1, 1, 0.5f, red}, {1, 1, 0.5f, red}, {-1, -1, 0.5f, red}, {1, -1, 0.5f, red}};
    device->SetFVF(kFvfXyz | kFvfDiffuse);
    device->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    // Keeps x >= 0: the right half.
    const float plane[4] = {1, 0, 0, 0};
    // The plane is set once and kept for both rounds. Only the space it is applied in changes.
    ASSERT_EQ(device->SetClipPlane(0, plane), kOk);
    Image expected = Filled(kOpaqueBlack);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = kWidth / 2; x < kWidth; ++x) expected[y * kWidth + x] = red;

    ProgramSource vs;
    vs.text = "void main() { oPos = vec4(aPosition0.xyz, 1.0); vD0 = aColor0; }";
    vs.name = "clip.vsh";
    Ref<VertexShader> program;
    ASSERT_EQ(device->CreateVertexShader(vs, program), kOk);
    for (bool withProgram : {true, false}) {
        SCOPED_TRACE(withProgram ? "clip space" : "world space");
        device->SetVertexShader(withProgram ? program.Get() : nullptr);
        // Without a program the quad is in the world, seen through a view that mirrors x: the
        // plane still keeps the world's x >= 0, now the left half. (The column the plane runs
        // through the centres of may fall either way.)
        Matrix44 turn;
        // Changes only the x scale, relying on a new Matrix44 being the identity. The mirror also
        // reverses the quad's winding, so this round needs culling to be off.
        turn.m[0][0] = -1;
        device->SetTransform(kTransformView, withProgram ? Matrix44{} : turn);
        device->SetTransform(kTransformProjection, Matrix44{});
        device->Clear(0, nullptr, kClearTarget, kOpaqueBlack, 1.0f, 0);
        device->SetRenderState(kRsClipPlaneEnable, 1);
        device->DrawPrimitiveUP(kPtTriangleStrip, 2, quad, sizeof(XyzColour));
        // Off before the read back and the next clear, so that the plane cuts the quad alone.
        device->SetRenderState(kRsClipPlaneEnable, 0);
        // A copy, because reversing the rows in place would spoil `expected` for any later round.
        Image want = expected;
        if (!withProgram)
            for (uint32_t y = 0; y < kHeight; ++y) std::reverse(want.begin() + y * kWidth, want.begin() + (y + 1) * kWidth);
        // kHeight is the size of one column, 32 pixels. That is the room left for column 16, whose
        // centres lie on the plane at x = 0.
        ExpectPicture(ReadBack(), want, withProgram ? "clip plane program" : "clip plane world", 0, kHeight);
    }
    device->SetVertexShader(nullptr);
}
