// Bitmap fonts and text elements on the recording device: glyph metrics from a picture and a
// widths file, batches within the 512-glyph buffer, alignment, shadows, masks and the failures
// of fonts whose files are missing or short.
#include <cmath>
#include <memory>

#include "render/device/RenBuffers.h"
#include "render/screen/RenFont.h"
#include "render/screen/TextElement.h"
#include "render/textures/TextureHandle.h"
#include "tests/render/screen/ScreenFixture.h"

namespace {

// Works with a font whose metrics can be computed by hand: a white picture of 256 x 256 texels, so
// 16 x 16 cells of 16 texels, and a widths file that follows a simple rule. The font is made anew
// for each test, after the base fixture has started the device and opened a scene.
class BitmapFontTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Picture("font.dds", 256, 256);
        // Width byte c: c mod 16 (so 'A', 65, is 2 texels wide, 'B' 3).
        std::string widths(256, '\0');
        for (int c = 0; c < 256; ++c) widths[c] = static_cast<char>(c % 16);
        Write("font.dat", widths);
        font = std::make_unique<RenFont>("font.dds", "font.dat");
    }
    void TearDown() override {
        // The font holds a texture and a vertex buffer, so it goes before the base fixture purges
        // the texture manager and takes the device down.
        font.reset();
        ScreenFixture::TearDown();
    }
    // The vertices written so far into the font's buffer.
    std::vector<TextVertex> Vertices(int glyphs) {
        void* data = nullptr;
        // Six vertices a glyph, read from the start of the buffer, so a test sees what the latest
        // batch or string wrote there. If the lock fails the result is zeroed but has its full
        // size, and the callers' indices stay in range.
        std::vector<TextVertex> out(static_cast<size_t>(6 * glyphs), TextVertex{});
        if (font->GetVertexBuffer()->GetBuffer()->Lock(0, 0, &data, gfx::kLockReadOnly) != gfx::kOk) {
            ADD_FAILURE() << "the font's buffer does not lock";
            return out;
        }
        const auto* v = static_cast<const TextVertex*>(data);
        out.assign(v, v + 6 * glyphs);
        font->GetVertexBuffer()->GetBuffer()->Unlock();
        return out;
    }
    // Two triangles a glyph, from vertex 0: Draw(512) is "DrawPrimitive 4 0 1024".
    static std::string Draw(int glyphs) { return "DrawPrimitive 4 0 " + std::to_string(2 * glyphs); }

    std::unique_ptr<RenFont> font;
};

TEST_F(BitmapFontTest, MetricsComeFromThePictureAndTheWidthsFile) {
    ASSERT_TRUE(font->HasGlyphTable());
    EXPECT_EQ(font->GetCellWidth(), 16.0f);
    EXPECT_EQ(font->GetCellHeight(), 16.0f);
    // Half a texel in texture coordinates, which is added to all four edges of a glyph's
    // rectangle.
    const float h = 0.5f / 256;
    // A width byte b gives an advance of b + 1 texels, centred in the cell. For 65, in column 1
    // with byte 1, the advance is 2 and 7 texels stay free on either side, so the glyph runs from
    // 16 + 7 to 16 + 9. The space ignores its byte: 16 x 0.33 = 5.28 wide, starting at (16 - 5.28)
    // / 2 = 5.36.
    struct Case {
        uint32_t c;
        float advance, left, right;
    } cases[] = {
        {0, 1.0f, 7.5f / 256 + h, 8.5f / 256 + h},            // byte 0: one texel, in the middle
        {15, 16.0f, 240.0f / 256 + h, 256.0f / 256 + h},      // byte 15 of 16: the whole cell
        {32, 16.0f * 0.33f, (5.36f) / 256 + h, (10.64f) / 256 + h},  // a space: a third of a cell
        {65, 2.0f, (16 + 7.0f) / 256 + h, (16 + 9.0f) / 256 + h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        EXPECT_FLOAT_EQ(font->GetAdvance(c.c), c.advance);
        const FloatRect& r = font->GetGlyphRect(c.c);
        EXPECT_NEAR(r.left, c.left, 1e-6);
        EXPECT_NEAR(r.right, c.right, 1e-6);
        // The integer division gives the row: 65 / 16 is 4, so the cell's top is at texel 64.
        EXPECT_FLOAT_EQ(r.top, static_cast<float>(c.c / 16) * 16 / 256 + h);
        EXPECT_FLOAT_EQ(r.bottom, static_cast<float>(c.c / 16 + 1) * 16 / 256 + h);
    }
    EXPECT_NEAR(font->GetAdvance(32), 5.28f, 1e-5);
}

TEST_F(BitmapFontTest, BatchesHold512GlyphsAndFlushBeforeOverflowing) {
    TakeDraws();
    font->BeginBatch();
    // A string longer than the whole buffer is refused as a whole, not cut or split: it returns 0
    // and adds no glyph to the open batch. Exactly 512 still fit and wait for EndBatch.
    EXPECT_EQ(font->DrawString(std::wstring(513, L'A'), 0, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(font->GetGlyphCount(), 0);
    EXPECT_EQ(font->DrawString(std::wstring(512, L'A'), 0, 0, 0xFFFFFFFF), 1);
    EXPECT_EQ(font->GetGlyphCount(), 512);
    font->EndBatch();
    EXPECT_EQ(TakeDraws(), std::vector<std::string>{Draw(512)});

    font->BeginBatch();
    font->DrawString(std::wstring(500, L'B'), 0, 0, 0xFFFFFFFF);
    EXPECT_TRUE(TakeDraws().empty());
    // 500 + 20 would pass 512, so the waiting 500 are drawn first and the new string starts the
    // buffer again with its own 20.
    font->DrawString(std::wstring(20, L'C'), 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(TakeDraws(), std::vector<std::string>{Draw(500)});
    EXPECT_EQ(font->GetGlyphCount(), 20);
    font->EndBatch();
    EXPECT_EQ(TakeDraws(), std::vector<std::string>{Draw(20)});

    // Outside a batch each string locks, writes and draws itself.
    font->DrawString(L"ab", 0, 0, 0xFFFFFFFF);
    font->DrawString(L"cde", 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(TakeDraws(), (std::vector<std::string>{Draw(2), Draw(3)}));
    EXPECT_FALSE(font->InBatch());
    EXPECT_EQ(font->DrawString(L"", 0, 0, 0xFFFFFFFF), 0);
    // Characters above 255 write nothing, move nothing and do not count.
    font->BeginBatch();
    font->DrawString(std::wstring(L"A") + wchar_t(0x263A) + L"B", 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(font->GetGlyphCount(), 2);
    font->EndBatch();
    const auto v = Vertices(2);
    EXPECT_EQ(v[6].x, 2.0f);  // B starts where A ends
    EXPECT_EQ(Rec().RefusedDrawCount(), 0u);
}

TEST_F(BitmapFontTest, ALineFeedReturnsToTheCallersXAndIsDrawnLikeAnyCharacter) {
    // "A", line feed, "B" centred on 100: the width of all three (2 + 11 + 3 = 16) centres the
    // first line; after the line feed the pen is back at 100, one line lower.
    const std::wstring text = L"A\nB";
    const FloatRect box = font->MeasureString(text, 100, 50, 1.0f, RenFont::kCentreX);
    // The rectangle's fields run left, top, bottom, right. 100 - 16 / 2 gives 92 and 108; the
    // height is one cell, 50 to 66, although the text goes on to a second line.
    EXPECT_EQ(box, (FloatRect{92, 50, 66, 108}));
    font->BeginBatch();
    font->DrawString(text, 100, 50, 0xFFFFFFFF, 0xFFFFFFFF, 1.0f, RenFont::kCentreX);
    font->EndBatch();
    const auto v = Vertices(3);
    // The line feed moves the pen first and is then drawn at (100, 66) with its own advance of 11,
    // from byte 10, which is why B starts at 111.
    const float lefts[3] = {92, 100, 111}, tops[3] = {50, 66, 66}, widths[3] = {2, 11, 3};
    // Of a glyph's six vertices, 0 is at the bottom, 1 is the top left corner and 2 the top right.
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(v[6 * g + 1].x, lefts[g]);
        EXPECT_EQ(v[6 * g + 1].y, tops[g]);
        EXPECT_EQ(v[6 * g + 2].x, lefts[g] + widths[g]);
        EXPECT_EQ(v[6 * g].y, tops[g] + 16);
    }
    EXPECT_FLOAT_EQ(v[7].u, font->GetGlyphRect(10).left);
}

TEST_F(BitmapFontTest, AlignmentMovesTheMeasuredBox) {
    // At scale 2 "AB" is (2 + 3) x 2 = 10 wide and 32 high. 0x02 centres it on x (5 to 15), 0x04
    // ends it there (0 to 10); 0x10 centres it on y (4 to 36), 0x20 ends it there (-12 to 20).
    // With both bits of an axis set, centring wins.
    struct Case {
        uint32_t flags;
        FloatRect box;
    } cases[] = {{0x00, {10, 20, 52, 20}}, {0x02, {5, 20, 52, 15}}, {0x04, {0, 20, 52, 10}},
                 {0x06, {5, 20, 52, 15}},  {0x10, {10, 4, 36, 20}}, {0x20, {10, -12, 20, 20}},
                 {0x30, {10, 4, 36, 20}}};
    for (const Case& c : cases) EXPECT_EQ(font->MeasureString(L"AB", 10, 20, 2.0f, c.flags), c.box) << c.flags;
    // Fixed: every character counts, whatever its width.
    EXPECT_EQ(font->MeasureStringFixed(L"AB", 10, 20, 2.0f, 20.0f, 0), (FloatRect{10, 20, 52, 90}));
}

TEST_F(BitmapFontTest, ElementsDrawShadowsMasksFixedAdvancesAndGradients) {
    TextElement e;
    e.Init(L"AB", 100, 200, 0, 1.0f, 0.5f, 0.0f, 0.5f, 2.0f, RenFont::kShadow);
    font->BeginBatch();
    EXPECT_EQ(font->DrawTextRecord(e), 1);
    font->EndBatch();
    // Two shadow glyphs and two of the text itself: vertices 0 to 11 are the shadow and 12 to 23
    // the text, so 13 is the top left corner of the coloured A.
    auto v = Vertices(4);
    // The shadow first, black with the element's alpha, 2 x scale to the right and down.
    EXPECT_EQ(v[1].x, 104.0f);
    EXPECT_EQ(v[1].y, 204.0f);
    EXPECT_EQ(v[1].colour, 0x7F000000u);
    EXPECT_EQ(v[0].colour, 0x7F000000u);
    EXPECT_EQ(v[13].x, 100.0f);
    EXPECT_EQ(v[13].y, 200.0f);
    // Colour parts are truncated, not rounded: 0.5 x 255 = 127.5 becomes 0x7F, for green as for
    // alpha.
    EXPECT_EQ(v[13].colour, 0x7FFF7F00u);

    TextElement masked;
    masked.SetText(L"abcde");
    masked.masked = true;
    // The mask applies to measuring as well as drawing, so an aligned masked text is placed by the
    // width of its asterisks.
    EXPECT_EQ(font->MeasureText(masked), font->MeasureString(L"*****", 0, 0));
    font->BeginBatch();
    font->DrawTextRecord(masked);
    EXPECT_EQ(font->GetGlyphCount(), 5);
    font->EndBatch();
    v = Vertices(5);
    for (int g = 0; g < 5; ++g) EXPECT_EQ(v[6 * g + 1].u, font->GetGlyphRect('*').left);

    TextElement fixed;
    // Init takes no advance, so the default of 20 holds: 20 x scale 1.5 puts the glyphs 30 apart,
    // while an A stays 2 x 1.5 = 3 wide.
    fixed.Init(L"AAA", 0, 0, 0, 1, 1, 1, 1, 1.5f, RenFont::kFixedAdvance);
    font->BeginBatch();
    font->DrawTextRecord(fixed);
    font->EndBatch();
    v = Vertices(3);
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(v[6 * g + 1].x, 30.0f * static_cast<float>(g));
        EXPECT_EQ(v[6 * g + 2].x - v[6 * g + 1].x, 3.0f);  // the glyph keeps its own width
    }

    font->BeginBatch();
    font->DrawString(L"AB\nC", 0, 0, 0xFFFFFFFF, 0x00000000, 1.0f, 0);
    font->EndBatch();
    v = Vertices(4);
    for (int g = 0; g < 4; ++g) {
        // The first colour goes to the top vertices, 1 to 3, and the second to the bottom ones.
        // The gradient starts again for each glyph, so C on the second line has the same colours
        // as A.
        const uint32_t tops[6] = {0, 1, 1, 1, 0, 0};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(v[6 * g + k].colour, tops[k] ? 0xFFFFFFFFu : 0u);
    }
}

TEST_F(BitmapFontTest, TheTextPassDrawsWithTheTextLayoutAndTheFontTexture) {
    Set2DRenderState();
    font->BeginBatch();
    font->DrawString(L"Hi", 1, 2, 0xFFFFFFFF);
    font->EndBatch();
    Reset2DRenderState();
    std::vector<std::string> calls;
    for (const std::string& e : Entries())
        if (e.rfind("SetFVF", 0) == 0 || e.rfind("DrawPrimitive", 0) == 0) calls.push_back(e);
    // The layout is set once and before the draw, because the filtered log keeps the order of the
    // calls.
    EXPECT_EQ(calls, (std::vector<std::string>{"SetFVF 0x00000142", Draw(2)}));
    gfx::Ref<gfx::BaseTexture> bound;
    Rec().GetTexture(0, bound);
    EXPECT_EQ(bound.Get(), font->GetTexture()->GetDeviceTexture());
}

TEST_F(BitmapFontTest, FontsWithMissingOrShortFilesHaveNoGlyphsAndNoNumbersOutOfRange) {
    Picture("empty.dds", 0, 0);
    Write("short.dat", std::string(255, '\7'));
    // Each says its widths file's trouble in one line with its path on disk; a picture's is its
    // texture's to say.
    struct Case {
        // With a bad widths file the picture still gives a cell of 16; without a usable picture
        // the cell is 0. Either way there is no glyph table.
        const char* texture;
        const char* widths;
        float cell;
        const char* said;
    } cases[] = {{"font.dds", "short.dat", 16, "short.dat holds 255 of its 256 widths"},
                 {"font.dds", "absent.dat", 16, "absent.dat is missing"},
                 {"absent.dds", "font.dat", 0, nullptr},
                 {"empty.dds", "font.dat", 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.texture) + " " + c.widths);
        // The font reports its trouble while it is constructed, so the capture has to start before
        // that.
        testing::internal::CaptureStderr();
        RenFont broken(c.texture, c.widths);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.said)
            EXPECT_NE(said.find("Font: " + m_Root.Path() + "/UI/" + c.said + "; its letters are not drawn\n"),
                      std::string::npos)
                << said;
        else
            EXPECT_EQ(said.find("Font:"), std::string::npos) << said;
        EXPECT_FALSE(broken.HasGlyphTable());
        EXPECT_EQ(broken.GetCellWidth(), c.cell);
        // A short file is not used in part: although 255 widths could be read, every entry stays
        // zero.
        for (uint32_t ch = 0; ch < 256; ++ch) {
            ASSERT_EQ(broken.GetAdvance(ch), 0.0f);
            ASSERT_EQ(broken.GetGlyphRect(ch), FloatRect{});
        }
        const FloatRect box = broken.MeasureString(L"Text", 5, 6, 2.0f, RenFont::kCentreX | RenFont::kCentreY);
        EXPECT_TRUE(std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.bottom));
        EXPECT_EQ(box.right - box.left, 0.0f);
        // The string is accepted and returns 1 even without a glyph table; 0 is for strings that
        // are empty, too long or have no buffer to go to.
        EXPECT_EQ(broken.DrawString(L"Text", 5, 6, 0xFFFFFFFF), 1);
    }
}

TEST_F(BitmapFontTest, AnOpenBatchIsClosedWhenTheDeviceTakesTheFontsObjects) {
    font->BeginBatch();
    font->DrawString(L"pending", 0, 0, 0xFFFFFFFF);
    // Empties the log, so that the check below sees only what InvalidateDeviceObjects does: the
    // pending glyphs are dropped, not drawn.
    TakeDraws();
    font->InvalidateDeviceObjects();
    EXPECT_FALSE(font->InBatch());
    EXPECT_EQ(font->GetVertexBuffer(), nullptr);
    EXPECT_TRUE(TakeDraws().empty());
    // Without a buffer nothing is written, and the refusal says so.
    EXPECT_EQ(font->DrawString(L"lost", 0, 0, 0xFFFFFFFF), 0);
    font->RestoreDeviceObjects();
    EXPECT_EQ(font->DrawString(L"back", 0, 0, 0xFFFFFFFF), 1);
    EXPECT_EQ(TakeDraws(), std::vector<std::string>{Draw(4)});
    EXPECT_TRUE(font->HasGlyphTable());  // the metrics stay as loaded
}

TEST(TextElementTest, SetNumberFormatsOnlyWhenTheShownValueChanges) {
    TextElement e;
    e.SetNumber(5);
    e.SetNumber(5);
    EXPECT_EQ(e.text, L"5");
    EXPECT_EQ(e.GetFormatCount(), 1u);
    // Setting a text forgets the cached number; otherwise the next SetNumber(5) would take 5 as
    // already shown and leave "x" standing.
    e.SetText(L"x");
    EXPECT_EQ(e.cachedNumber, TextElement::kNoNumber);
    e.SetNumber(5);
    EXPECT_EQ(e.GetFormatCount(), 2u);
    e.SetText(L"y");
    // Comes right after SetText, while the cache holds kNoNumber: -9999 is an ordinary value and
    // must not be mistaken for that marker.
    e.SetNumber(-9999);
    EXPECT_EQ(e.text, L"-9999");
    EXPECT_EQ(e.GetFormatCount(), 3u);
    const struct {
        int32_t value;
        const wchar_t* text;
    } cases[] = {{-42, L"-42"}, {0, L"0"}, {123456, L"123456"}};
    for (const auto& c : cases) {
        e.SetNumber(c.value);
        EXPECT_EQ(e.text, c.text);
    }
}

TEST(TextElementTest, DefaultsAndTheZeroedHudElement) {
    TextElement e;
    EXPECT_EQ(e.red + e.green + e.blue + e.alpha, 4.0f);
    EXPECT_EQ(e.scale, 1.0f);
    EXPECT_EQ(e.fixedAdvance, 20.0f);
    EXPECT_EQ(e.flags, 0u);
    // Unlike a plain text element, this one starts with zero scale and colour, yet counts as
    // shown.
    HudTextElement hud;
    EXPECT_EQ(hud.scale, 0.0f);
    EXPECT_EQ(hud.red + hud.green + hud.blue + hud.alpha, 0.0f);
    EXPECT_EQ(hud.fixedAdvance, 0.0f);
    EXPECT_TRUE(hud.IsShown());
    hud.fixedAdvance = 7;
    hud.masked = true;
    // Init sets the scale among others but leaves `fixedAdvance` and `masked` alone, so values set
    // earlier survive it.
    hud.Init(L"ammo", 1, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f, 1.5f, 0x40);
    EXPECT_EQ(hud.scale, 1.5f);
    EXPECT_EQ(hud.fixedAdvance, 7.0f);
    EXPECT_TRUE(hud.masked);
}

TEST_F(BitmapFontTest, HiddenHudElementsDrawNothing) {
    HudTextElement hud;
    hud.Init(L"score", 0, 0, 0, 1, 1, 1, 1, 1, 0);
    TakeDraws();
    hud.SetShown(false);
    EXPECT_EQ(hud.Draw(*font), 0);
    EXPECT_TRUE(TakeDraws().empty());
    hud.SetShownBits(1);
    // No batch is open, so the element's five glyphs are drawn at once.
    EXPECT_EQ(hud.Draw(*font), 1);
    EXPECT_EQ(TakeDraws(), std::vector<std::string>{Draw(5)});
}

}  // namespace
