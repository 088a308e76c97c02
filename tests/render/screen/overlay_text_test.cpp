/*
 * Checks overlay fonts, overlay texts and the manager that lists them, on a test device whose
 * adapter modes are set by hand and whose calls are logged. Tests that need a device pick a mode
 * first, start it, then compare font descriptions, list contents or logged draws; others run with
 * no device at all. The manager is a singleton shared by the texts and the default font, so it is
 * destroyed after each test, before the device fixture goes.
 */
#include <gtest/gtest.h>

#include "../DeviceFixture.h"
#include "render/screen/OverlayText.h"

namespace {

class OverlayTextTest : public DeviceFixture {
protected:
    void TearDown() override {
        OverlayTextManager::Destroy();
        DeviceFixture::TearDown();
    }
    // Makes the only mode equal to the desktop, so the device has this size whichever of the two
    // it starts from. Both must be set before Start.
    void StartAt(uint32_t width, uint32_t height) {
        system->Config().adapters[0].modes = {{width, height, 60, gfx::kFmtX8R8G8B8}};
        system->Config().adapters[0].desktop = {width, height, 60, gfx::kFmtX8R8G8B8};
        Start();
    }
};

TEST_F(OverlayTextTest, FontsKeepTheirShareOfTheScreenHeight) {
    struct Case {
        uint32_t width, height;
        int designSize;
        int expectedHeight;
        uint32_t expectedWidth;
    };
    // Heights scale from a 768-line screen: 16 x 1200 / 768 = 25 and 16 x 480 / 768 = 10. The
    // width is half the height, truncated: 25 gives 12, 15 gives 7.
    const Case cases[] = {{1024, 768, 16, 16, 8}, {1600, 1200, 16, 25, 12}, {640, 480, 16, 10, 5}, {1024, 768, 15, 15, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        StartAt(c.width, c.height);
        OverlayFont font(c.designSize, "Arial", 400);
        ASSERT_NE(font.GetFont(), nullptr);
        EXPECT_EQ(font.GetFont()->GetDesc().height, c.expectedHeight);
        EXPECT_EQ(font.GetFont()->GetDesc().width, c.expectedWidth);
        EXPECT_EQ(font.GetDescription().weight, 400u);
        EXPECT_EQ(font.GetDescription().charSet, 1u);
        // Both singletons must go before the next pass can start a device in another mode. The
        // font object itself lives on to the end of the pass.
        OverlayTextManager::Destroy();
        RenderDevice::DestroyInstance();
    }
}

TEST_F(OverlayTextTest, LongFaceNamesBecomeArialAndNoDeviceMeansNoFont) {
    // A name of 31 characters is the longest kept. No device is started here, so the description
    // is filled in while the device font stays null.
    OverlayFont font(16, std::string(32, 'X'), 700);
    EXPECT_EQ(font.GetDescription().faceName, "Arial");
    EXPECT_EQ(font.GetFont(), nullptr);
    EXPECT_TRUE(gfx::Failed(font.Recreate()));
    OverlayFont kept(16, std::string(31, 'Y'), 700);
    EXPECT_EQ(kept.GetDescription().faceName, std::string(31, 'Y'));
}

TEST_F(OverlayTextTest, TheEmptyTextIsWhiteInvisibleInTheDefaultFont) {
    StartAt(1024, 768);
    OverlayText text(true);
    EXPECT_EQ(text.colour, 0xFFFFFFFFu);
    EXPECT_FALSE(text.visible);
    EXPECT_EQ(text.format, 0x125u);
    EXPECT_EQ(text.font, OverlayTextManager::Instance().DefaultFont());
    EXPECT_EQ(text.font->GetDescription().faceName, "Arial");
    EXPECT_EQ(text.font->GetDesignSize(), OverlayTextSize);
    EXPECT_EQ(text.left + text.top + text.right + text.bottom, 0);
}

TEST_F(OverlayTextTest, RegisteredTextsListNewestFirstAndLeaveWhenDestroyed) {
    OverlayText first("one", 0, 0, 10, 10, 0xFF00FF00, nullptr, true);
    OverlayText loose("two", 0, 0, 10, 10, 0xFF00FF00, nullptr, false);
    auto second = std::make_unique<OverlayText>(std::wstring(L"three"), 0, 0, 10, 10, 0xFF00FF00, nullptr, true);
    // A reference to the live list, so it also shows the removal below.
    const auto& texts = OverlayTextManager::Instance().GetTexts();
    EXPECT_EQ(texts, (std::list<OverlayText*>{second.get(), &first}));
    EXPECT_FALSE(loose.IsRegistered());
    second.reset();
    EXPECT_EQ(texts, (std::list<OverlayText*>{&first}));
}

TEST_F(OverlayTextTest, NarrowTextsGoThroughTheCodePage) {
    OverlayText text(false);
    text.SetText("caf\xE9 \x80");
    // In code page 1252 byte 0x80 is the euro sign; plain widening would give U+0080. 0xE9 comes
    // out the same either way.
    EXPECT_EQ(text.GetWideText(), L"caf\u00E9 \u20AC");
    EXPECT_EQ(text.GetText(), "caf\xE9 \x80");
}

TEST_F(OverlayTextTest, DrawSwapsAnUpsideDownRectangleAndSkipsWhatCannotDraw) {
    StartAt(1024, 768);
    OverlayFont font(16, "Arial", 400);
    // Top 40 lies below bottom 20. Draw corrects the text's own fields, not just the rectangle it
    // passes on.
    OverlayText text("Ready", 10, 40, 200, 20, 0xFFFF0000, &font, true);
    text.format = 0x124;
    system->Log().Clear();
    text.Draw();  // invisible
    text.visible = true;
    text.Draw();
    EXPECT_EQ(text.top, 20);
    EXPECT_EQ(text.bottom, 40);
    font.Release();
    text.Draw();  // no device font
    font.Recreate();
    auto gone = std::make_unique<OverlayFont>(16, "Arial", 400);
    OverlayText orphan("Lost", 0, 0, 10, 10, 0xFFFFFFFF, gone.get(), false);
    orphan.visible = true;
    // The text keeps the address of a deleted font, so Draw must notice that without reading
    // through it.
    gone.reset();
    orphan.Draw();  // its font has been deleted
    EXPECT_EQ(system->Log().Only({"DrawText"}),
              (std::vector<std::string>{"DrawText \"Ready\" 10 20 200 40 0x00000124 0xFFFF0000"}));
}

TEST_F(OverlayTextTest, FontsAreReleasedAroundAResetAndMadeForTheNewMode) {
    system->Config().adapters[0].modes = {{1024, 768, 60, gfx::kFmtX8R8G8B8}, {1600, 1200, 60, gfx::kFmtX8R8G8B8}};
    Start();
    OverlayFont* font = OverlayTextManager::Instance().DefaultFont();
    ASSERT_NE(font->GetFont(), nullptr);
    RenderDevice& device = RenderDevice::Instance();
    // A font left alive would hold the reset back.
    ASSERT_TRUE(device.ChangeDevice(-1, 1, nullptr));
    // Texts may hold this pointer across a reset: the OverlayFont stays and only its device font
    // is replaced.
    ASSERT_NE(font->GetFont(), nullptr);
    EXPECT_EQ(font->GetFont()->GetDesc().height, 25);
    RenderDevice::DestroyInstance();
    EXPECT_EQ(font->GetFont(), nullptr);
}

TEST_F(OverlayTextTest, DestroyingTheManagerFirstLeavesTextsSafe) {
    auto text = std::make_unique<OverlayText>(true);
    OverlayTextManager::Destroy();
    EXPECT_FALSE(text->IsRegistered());
    text->visible = true;
    text->Draw();  // the default font went with the manager
    // The text must go quietly without its manager, and must not bring a new one into being.
    text.reset();
    EXPECT_EQ(OverlayTextManager::Existing(), nullptr);
}

}  // namespace
