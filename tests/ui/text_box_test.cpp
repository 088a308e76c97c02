// Text boxes on the recording device: wrapping as a table, line ageing and fading, the kinds'
// differences (latest text only, never ageing, overflow at the top of bottom-up boxes), the
// permanent flag, and the layout and flags lines are drawn with.
#include <memory>
#include <string>
#include <vector>

#include "render/screen/RenFont.h"
#include "render/screen/TextElement.h"
#include "resources/TextLine.h"
#include "tests/render/screen/ScreenFixture.h"
#include "ui/TextBox.h"

namespace {

// A font of 16 x 16 cells whose every glyph is 8 units wide, the blank a third of a cell (5.28).
class TextBoxTest : public ScreenFixture {
protected:
    // The widths in the wrapping table rest on this. "aa bb" takes 16 + 5.28 + 16 = 37.28 units,
    // so it fits in 50, and adding a blank and "cccc" would make 74.56, which does not.
    static constexpr float kBlank = 16.0f * 0.33f;

    void SetUp() override {
        ScreenFixture::SetUp();
        Picture("font.dds", 256, 256);
        // Every character has the same entry, so a text's width can be counted from its letters
        // and blanks alone.
        Write("font.dat", std::string(256, '\7'));
        font = std::make_unique<RenFont>("font.dds", "font.dat");
        // Both measures are checked first and are fatal, as the positions and wraps expected in
        // the tests would mean nothing with another font.
        ASSERT_EQ(font->GetLineHeight(), 16.0f);
        ASSERT_FLOAT_EQ(font->GetAdvance(' '), kBlank);
    }
    void TearDown() override {
        // The font was made after the base had been set up, so it is released before the base is
        // torn down.
        font.reset();
        ScreenFixture::TearDown();
    }

    static std::vector<std::wstring> Texts(const TextBox& box) {
        std::vector<std::wstring> out;
        for (const auto& line : box.GetLines())
            out.push_back(line->GetElement() ? line->GetElement()->text : L"<none>");
        return out;
    }
    static std::vector<float> Ys(const TextBox& box) {
        std::vector<float> out;
        // Reads each element without a check, so it is only for boxes whose every line has a text.
        for (const auto& line : box.GetLines()) out.push_back(line->GetElement()->y);
        return out;
    }

    std::unique_ptr<RenFont> font;
};

TEST_F(TextBoxTest, TextIsWrappedAtBlanksIntoLinesThatFit) {
    // A text that fits is kept as it is, with its runs of blanks and any '#'. One that does not
    // fit is rebuilt word by word, so runs shrink to one separator and each word brings a blank
    // after it. A word starting with '#' is not shown: it closes the current line and adds a line
    // of one blank. Closing a line before anything was put on it gives the empty first line, as
    // with "#p" or a word of ten letters, 80 units against a width of 40.
    struct Case {
        const char* what;
        const wchar_t* text;
        int width;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"fits: unchanged, blanks and '#' kept", L"ab  #c", 100, {L"ab  #c"}},
        {"fits exactly", L"abcde", 40, {L"abcde"}},
        {"an empty text still makes a line", L"", 40, {L""}},
        {"wrapped, each line ending in one blank", L"aaa bbb ccc", 40, {L"aaa ", L"bbb ", L"ccc "}},
        {"a run of blanks is one separator", L"  aaa    bbb ", 40, {L"aaa ", L"bbb "}},
        {"two words share a line while they fit", L"aa bb cccc", 50, {L"aa bb ", L"cccc "}},
        {"a '#' word ends the line and adds a blank line", L"aaa #x bbb", 40, {L"aaa ", L" ", L"bbb "}},
        {"a '#' word first gives an empty line", L"#p aaa bbbbbb", 40, {L"", L" ", L"aaa ", L"bbbbbb "}},
        {"an oversize first word follows an empty line", L"aaaaaaaaaa bb", 40,
         {L"", L"aaaaaaaaaa ", L"bb "}},
        {"an oversize later word stands alone", L"aa bbbbbbbbbb cc", 40, {L"aa ", L"bbbbbbbbbb ", L"cc "}},
        {"other whitespace belongs to the word", L"aaa\tbbb ccc", 40, {L"", L"aaa\tbbb ", L"ccc "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The box starts at x 100, not 0, so wrapping by the right edge instead of by the width
        // would give other lines.
        TextBoxMessages box(100, 50, 100 + c.width, 150, font.get(), 1.0f);
        box.AddLine(TextLine(c.text, 10, 20, 30, 255, 10.0));
        EXPECT_EQ(Texts(box), c.lines);
    }
}

TEST_F(TextBoxTest, LinesAreMadeWithTheRecordsColourAndTime) {
    TextBoxMessages box(0, 0, 40, 100, font.get(), 1.0f);
    // The two words need 53.28 units in a box of 40 and make two lines; each must carry the
    // record's colour and time, not just the first.
    box.AddLine(TextLine(L"aaa bbb", 51, 102, 153, 204, 2.5));
    ASSERT_EQ(box.GetLines().size(), 2u);
    for (const auto& line : box.GetLines()) {
        const HudTextElement* e = line->GetElement();
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(line->HasText());
        EXPECT_TRUE(e->IsShown());
        // The element holds colours from 0 to 1, so 51 / 255 gives 0.2 and 204 / 255 gives 0.8,
        // while the line keeps the record's 51 and 204.
        EXPECT_FLOAT_EQ(e->red, 0.2f);
        EXPECT_FLOAT_EQ(e->green, 0.4f);
        EXPECT_FLOAT_EQ(e->blue, 0.6f);
        EXPECT_FLOAT_EQ(e->alpha, 0.8f);
        // The scale and flags here are those a line has when made. The box's own scale, 1 in this
        // test, and the flags of its kind are put in on drawing.
        EXPECT_EQ(e->scale, 2.0f);
        EXPECT_EQ(e->flags, 0x52u);
        EXPECT_EQ(line->lifetime, 2.5f);
        // Alpha falls by 4 per second, so a full fade takes a quarter of a second.
        EXPECT_EQ(line->fadeRate, 4.0f);
        EXPECT_FALSE(line->permanent);
        EXPECT_EQ(line->red, 51.0f);
        EXPECT_EQ(line->alpha, 204.0f);
    }
}

TEST_F(TextBoxTest, LinesShowForTheirTimeThenFadeInAQuarterSecond) {
    TextBoxSubtitles box(0, 0, 500, 100, font.get(), 1.0f);
    box.AddLine(TextLine(L"gone soon", 255, 255, 255, 255, 0.5));
    // Reads the first line anew on each call, so it may be used only while the box has one.
    const auto alpha = [&] { return box.GetLines().front()->GetElement()->alpha; };
    box.Update(0.25f);
    ASSERT_EQ(box.GetLines().size(), 1u);
    EXPECT_EQ(alpha(), 1.0f);
    // This step uses up the last 0.25 of the 0.5 seconds and also fades the line by 0.25 x 4 = 1,
    // from full to nothing. The line itself is still there and is removed by the next step.
    box.Update(0.25f);
    ASSERT_EQ(box.GetLines().size(), 1u);
    EXPECT_EQ(alpha(), 0.0f);
    box.Update(0.25f);
    EXPECT_TRUE(box.GetLines().empty());
    box.Update(0.25f);  // an empty box: nothing to do

    // Only lines present become permanent; a line added later still ages.
    box.AddLine(TextLine(L"kept", 255, 255, 255, 255, 0.1));
    box.SetLinesPermanent(true);
    box.AddLine(TextLine(L"passing", 255, 255, 255, 255, 0.1));
    // 2.5 seconds in all, far more than the 0.1 of life and 0.25 of fading that an ordinary line
    // gets.
    for (int i = 0; i < 10; ++i) box.Update(0.25f);
    EXPECT_EQ(Texts(box), std::vector<std::wstring>{L"kept"});
    box.SetLinesPermanent(false);
    // Without the flag the line ages like any other: three steps make 0.75 seconds, enough for its
    // 0.1 and the fade.
    for (int i = 0; i < 3; ++i) box.Update(0.25f);
    EXPECT_TRUE(box.GetLines().empty());
}

TEST_F(TextBoxTest, TheUserInformationBoxKeepsOnlyItsLatestText) {
    TextBoxUserInfo box(100, 100, 300, 200, font.get(), 1.0f);
    box.AddLine(TextLine(L"first", 255, 255, 255, 255));
    // No time passes between the two lines, so it is the adding, not ageing, that removes the
    // first.
    box.AddLine(TextLine(L"second", 255, 255, 255, 255));
    EXPECT_EQ(Texts(box), std::vector<std::wstring>{L"second"});
    box.Clear();
    EXPECT_TRUE(box.GetLines().empty());
}

TEST_F(TextBoxTest, LinesAreDrawnInOneBatchWithTheKindsFlags) {
    struct Case {
        const char* what;
        std::unique_ptr<TextBox> box;
        bool rightAligned;
        float x;
        uint32_t flags;
    };
    // The width from 100 to 301 is odd on purpose: its middle is 200.5 and the centred text is
    // expected at the whole number 200. In the user information box right alignment moves x to 301
    // but leaves the flags at 0x52, whereas the messages box changes both.
    std::vector<Case> cases;
    cases.push_back({"left", std::make_unique<TextBoxMessages>(100, 50, 301, 150, font.get(), 0.5f), false, 100, 0x51});
    cases.push_back({"right", std::make_unique<TextBoxMessages>(100, 50, 301, 150, font.get(), 0.5f), true, 301, 0x54});
    cases.push_back({"user info, centred", std::make_unique<TextBoxUserInfo>(100, 50, 301, 150, font.get(), 0.5f),
                     false, 200, 0x52});
    cases.push_back({"user info, right", std::make_unique<TextBoxUserInfo>(100, 50, 301, 150, font.get(), 0.5f), true,
                     301, 0x52});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.box->rightAligned = c.rightAligned;
        // The 26 pairs of letters are about 548 units long, or 274 at half scale; either is more
        // than the box's 201, so several lines are drawn.
        c.box->AddLine(TextLine(L"aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt uu vv ww xx yy zz",
                                255, 255, 255, 255));
        const size_t count = c.box->GetLines().size();
        ASSERT_GE(count, 1u);
        // Discards what was recorded so far, so that the count below is that of this Draw alone.
        TakeDraws();
        c.box->Draw();
        EXPECT_EQ(TakeDraws().size(), 1u);  // every line in one batch
        float y = 50.0f;
        for (const auto& line : c.box->GetLines()) {
            const HudTextElement* e = line->GetElement();
            EXPECT_EQ(e->x, c.x);
            EXPECT_EQ(e->y, y);
            EXPECT_EQ(e->scale, 0.5f);
            EXPECT_EQ(e->flags, c.flags);
            y += 8.0f;  // scale 0.5 of a 16-unit line
        }
    }

    // Nothing from a hidden box or an empty one.
    TextBoxMessages box(0, 0, 500, 100, font.get(), 1.0f);
    box.Draw();
    box.AddLine(TextLine(L"hidden", 255, 255, 255, 255));
    box.SetRect(0, 0, 500, 100);
    EXPECT_TRUE(box.visible);
    // The box has a line and is hidden only after SetRect, which is expected to leave it visible,
    // so drawing nothing here comes from the flag alone.
    box.visible = false;
    TakeDraws();
    box.Draw();
    EXPECT_TRUE(TakeDraws().empty());
}

TEST_F(TextBoxTest, BottomUpBoxesFadeOrDropWhatOverflowsTheTop) {
    // Room for two lines of 16 between y 100 and 140: of four, the first two stand above the top.
    for (const bool fromStatic : {false, true}) {
        SCOPED_TRACE(fromStatic ? "static" : "messages");
        std::unique_ptr<TextBox> box;
        if (fromStatic)
            box = std::make_unique<TextBoxStatic>(0, 100, 500, 140, font.get(), 1.0f);
        else
            box = std::make_unique<TextBoxMessages>(0, 100, 500, 140, font.get(), 1.0f);
        box->bottomUp = true;
        for (const wchar_t* text : {L"one", L"two", L"three", L"four"})
            box->AddLine(TextLine(text, 255, 255, 255, 255, 5.0));
        // The static box drops the overflow while lines are being added and has its positions
        // without a Draw. The messages box keeps all four lines until they have faded.
        if (fromStatic) {
            // Gone as soon as they overflowed; the rest laid out up from the bottom.
            EXPECT_EQ(Texts(*box), (std::vector<std::wstring>{L"three", L"four"}));
            EXPECT_EQ(Ys(*box), (std::vector<float>{108, 124}));
            for (const auto& line : box->GetLines()) EXPECT_EQ(line->GetElement()->flags, 0x51u);
            box->Update(100.0f);  // no line ever ages
            EXPECT_EQ(box->GetLines().size(), 2u);
            continue;
        }
        ASSERT_EQ(box->GetLines().size(), 4u);
        box->Draw();
        // Four lines of 16 stacked up from 140 start at 76, 92, 108 and 124; the first two lie
        // above the top at 100.
        EXPECT_EQ(Ys(*box), (std::vector<float>{76, 92, 108, 124}));
        box->Update(0.1f);
        std::vector<float> alphas;
        for (const auto& line : box->GetLines()) alphas.push_back(line->GetElement()->alpha);
        EXPECT_EQ(alphas.size(), 4u);
        // The overflowing lines fade although their 5 seconds have barely begun: 0.1 x 4 takes 0.4
        // off their alpha. The two inside the box stay at full strength.
        EXPECT_NEAR(alphas[0], 0.6f, 1e-6);
        EXPECT_NEAR(alphas[1], 0.6f, 1e-6);
        EXPECT_EQ(alphas[2], 1.0f);
        EXPECT_EQ(alphas[3], 1.0f);
    }
}

TEST_F(TextBoxTest, AStaticBoxLaysOutWithoutAgeingAndARecordWithoutTextDrawsNothing) {
    TextBoxStatic box(10, 20, 500, 300, font.get(), 2.0f);
    box.rightAligned = true;
    box.AddLine(TextLine(L"title", 255, 255, 255, 255, 0.0));
    // A null text is not the same as an empty one: the empty one in the wrapping table still gets
    // an element, this one gets none.
    box.AddLine(TextLine(static_cast<const wchar_t*>(nullptr), 255, 255, 255, 255, 0.0));
    box.AddLine(TextLine(L"body", 255, 255, 255, 255, 0.0));
    // All three records have a lifetime of 0, so a box that aged its lines would have lost them by
    // now.
    box.Update(1000.0f);
    ASSERT_EQ(box.GetLines().size(), 3u);
    const auto& lines = box.GetLines();
    auto it = lines.begin();
    EXPECT_EQ((*it)->GetElement()->x, 500.0f);
    EXPECT_EQ((*it)->GetElement()->y, 20.0f);
    EXPECT_EQ((*it)->GetElement()->flags, 0x54u);
    ++it;
    EXPECT_FALSE((*it)->HasText());
    EXPECT_EQ((*it)->GetElement(), nullptr);
    ++it;
    // At scale 2 a line is 32 high, so the second drawn text stands at 20 + 32 = 52, directly
    // under the first.
    EXPECT_EQ((*it)->GetElement()->y, 52.0f);  // the line without text takes no step

    // An ageing box lets such a line go at once.
    TextBoxMessages ageing(0, 0, 100, 100, font.get(), 1.0f);
    ageing.AddLine(TextLine(static_cast<const wchar_t*>(nullptr), 255, 255, 255, 255));
    // No Update was run: the line is gone as soon as it has been added, while the static box above
    // keeps its own in the list.
    EXPECT_TRUE(ageing.GetLines().empty());
}

TEST_F(TextBoxTest, ABoxWithoutAFontKeepsItsTextWholeAndDrawsNothing) {
    TextBoxMessages box(0, 0, 10, 100, nullptr, 1.0f);
    box.AddLine(TextLine(L"far too long for ten units", 255, 255, 255, 255));
    // Without a font there is nothing to measure with, so the text stays one line even in a box
    // ten units wide.
    EXPECT_EQ(Texts(box), std::vector<std::wstring>{L"far too long for ten units"});
    TakeDraws();
    box.Draw();
    EXPECT_TRUE(TakeDraws().empty());
}

}  // namespace
