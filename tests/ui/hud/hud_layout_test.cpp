// The level's fixed elements: where they stand as made, the level-attack texts only in level
// attack, and nothing left once they are released.
#include <cmath>

#include "render/screen/TextElement.h"
#include "tests/ui/hud/HUDFixture.h"
#include "ui/TextBox.h"
#include "ui/hud/ObjectiveMarker.h"

namespace {

using HUDLayoutTest = HUDFixture;

// Checks the elements as the fixture made them, before any pass, since a pass can change what is
// shown.
TEST_F(HUDLayoutTest, TheFixedSpritesStandWhereTheLayoutPutsThem) {
    const HUDLevelElements& e = Elements();
    constexpr uint32_t kTopRight = ScreenSprite::kAnchorRight | ScreenSprite::kAnchorTop;
    constexpr uint32_t kTopLeft = ScreenSprite::kAnchorLeft | ScreenSprite::kAnchorTop;
    constexpr uint32_t kCentre = ScreenSprite::kCentreX | ScreenSprite::kCentreY;
    const struct {
        const char* what;
        const ScreenSprite* sprite;
        float x, y, w, h;
        uint32_t anchor;
        bool shown;
        float frameLeft, frameTop;  // in texels of the 1024 x 512 atlas
    } cases[] = {
        {"top-right frame", e.topRightFrame, 1024, 16, 162, 85, kTopRight, true, 512, 256},
        {"top-left frame", e.topLeftFrame, 0, 17, 166, 100, kTopLeft, true, 703, 237},
        {"use icon, hidden before the first frame", e.useIcon, 512, 464, 48, 48, kCentre, false, 160, 224},
        {"banner icon", e.bannerIcon, 36, 100, 32, 32, kCentre, false, 240, 96},
        {"radar", e.radar, 150, 660, 128, 128, kCentre, true, 0, 384},
        {"pickup icon A of kind 0", e.pickupA[0], 0, 0, 32, 32, kCentre, false, 960, 192},
        {"pickup icon B of kind 11", e.pickupB[11], 0, 0, 32, 32, kCentre, false, 992, 64},
        {"chat bar", e.chatBar, 512, 729.6f, 1026, 20, kCentre, false, 348, 74},
    };
    // Positions refer to the anchor point: the chat bar, centred on 512 and 1026 wide, runs from
    // -1 to 1025 and so covers both screen edges.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stops the test here, since the lines below read through the pointer.
        ASSERT_NE(c.sprite, nullptr);
        EXPECT_FLOAT_EQ(c.sprite->x, c.x);
        EXPECT_FLOAT_EQ(c.sprite->y, c.y);
        EXPECT_EQ(c.sprite->width, c.w);
        EXPECT_EQ(c.sprite->height, c.h);
        // Only the anchoring bits are compared; other flags a sprite carries don't matter here.
        EXPECT_EQ(c.sprite->flags & ScreenSprite::kModeBits, c.anchor);
        EXPECT_EQ(c.sprite->IsDrawn(), c.shown);
        FloatRect frame;
        ASSERT_TRUE(c.sprite->GetFrame(0, frame));
        // GetFrame gives fractions of the texture, which the atlas size turns back into texels:
        // 0.5 of 1024 is the top-right frame's 512.
        EXPECT_FLOAT_EQ(frame.left * 1024.0f, c.frameLeft);
        EXPECT_FLOAT_EQ(frame.top * 512.0f, c.frameTop);
    }
    // The chat bar and the upload bar blend by alpha; the rest add.
    EXPECT_EQ(e.chatBar->destBlend, 6u);
    EXPECT_EQ(e.progressBar->GetBackground()->destBlend, 6u);
    EXPECT_EQ(e.radar->destBlend, 2u);
    // The upload bar's fill sits inside its centred background.
    EXPECT_FLOAT_EQ(e.progressBar->GetFill()->x, 412.0f);
    EXPECT_FLOAT_EQ(e.progressBar->GetFill()->y, 678.0f);
    // Hidden because the progress value starts at -1, and a negative value hides the bar.
    EXPECT_FALSE(e.progressBar->GetFill()->IsDrawn());
    // Every marker slot has its three overlays, hidden.
    for (int slot = 0; slot < HUDManager::kMarkerSlots; ++slot) {
        const ObjectiveMarker* marker = HUD().GetMarker(slot);
        ASSERT_NE(marker->arrow, nullptr);
        EXPECT_FALSE(marker->arrow->IsDrawn());
        EXPECT_FALSE(marker->distanceText->IsShown());
        EXPECT_FALSE(marker->blip->IsDrawn());
        EXPECT_EQ(marker->blip->width, 12.0f);
    }
}

// Subtitles and caption share one rectangle and scale; of the values checked here, only bottomUp
// tells them apart.
TEST_F(HUDLayoutTest, TheTextBoxesAndTextsAreMadeAsLaidOut) {
    const HUDLevelElements& e = Elements();
    const struct {
        const char* what;
        const TextBox* box;
        int32_t left, top, right, bottom;
        float scale;
        bool bottomUp;
    } boxes[] = {
        {"user info", e.userInfoBox, 153, 430, 870, 652, 0.6f, false},
        {"status", e.statusBox, 409, 19, 665, 38, 0.5f, false},
        {"messages", e.messagesBox, 40, 150, 984, 250, 0.6f, false},
        {"network", e.networkBox, 225, 537, 798, 691, 0.5f, true},
        {"subtitles", e.subtitleBox, 225, 500, 870, 660, 0.6f, true},
        {"caption", e.captionBox, 225, 500, 870, 660, 0.6f, false},
    };
    for (const auto& c : boxes) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.box, nullptr);
        EXPECT_EQ(c.box->left, c.left);
        EXPECT_EQ(c.box->top, c.top);
        EXPECT_EQ(c.box->right, c.right);
        EXPECT_EQ(c.box->bottom, c.bottom);
        EXPECT_EQ(c.box->scale, c.scale);
        EXPECT_EQ(c.box->bottomUp, c.bottomUp);
        // The boxes share the manager's font instead of each holding one of its own.
        EXPECT_EQ(c.box->font, HUD().GetFont());
    }
    EXPECT_EQ(e.objectiveTimer->text, L"00:00:00");
    EXPECT_EQ(e.objectiveTimer->flags, 0xD2u);
    EXPECT_EQ(e.objectiveTimer->fixedAdvance, 20.0f);
    // With no string table bound the key itself appears, in brackets. The status line below has
    // none, so its text is a literal that bypasses the table.
    EXPECT_EQ(e.bannerText->text, L"[HUD_NEW_OBJECTIVE_RECEIVED]");
    EXPECT_EQ(e.statusLine->text, L"QUICKSAVE/LOAD");
    EXPECT_FALSE(e.statusLine->IsShown());
    EXPECT_EQ(e.weaponName->flags, 0x0Cu);
    // Made hidden, then emptied.
    EXPECT_EQ(e.progressText->text, L"");
    EXPECT_FALSE(e.progressText->IsShown());
    // OFF is the state whose text is empty, and -1 the value that hides the bar, so these two
    // agree with the hidden, empty text above.
    EXPECT_EQ(HUD().GetProgressState(), HUD_PROGRESS_OFF);
    EXPECT_EQ(HUD().GetProgressValue(), -1.0f);
    EXPECT_NE(e.zoom, nullptr);
    // The one effect is the zoom, which is in the list from the start.
    EXPECT_EQ(HUD().GetEffectCount(), 1u);
}

TEST_F(HUDLayoutTest, TheLevelAttackTextsExistOnlyInLevelAttack) {
    // The array is there in every mode; outside level attack its entries are null.
    for (HudTextElement* text : Elements().levelAttack) EXPECT_EQ(text, nullptr);
    // Outside level attack the counters have nowhere to go.
    HUD().SetScore(10);
    HUD().SetKillCount(3);

    SetGameMode(GAMEMODE_LEVELATTACK);
    // Changing the mode does nothing to elements already made, so they are released and made again
    // to pick it up.
    HUD().ReleaseElements();
    HUD().CreateLevelElements();
    const auto& texts = Elements().levelAttack;
    // One height for each entry of the array, 25 apart going up from 650. The loop runs over the
    // array's size, so an entry added there needs a height here.
    const float ys[] = {650, 625, 600, 575, 550, 525};
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_NE(texts[i], nullptr);
        EXPECT_EQ(texts[i]->x, 870.0f);
        EXPECT_EQ(texts[i]->y, ys[i]);
        EXPECT_TRUE(texts[i]->IsShown());
    }
    EXPECT_EQ(texts[HUDLevelElements::kScoreLabel]->text, L"[HUD_LEVELATTACK_SCORE]");
    // No pass is needed: the setters write the counters' texts at once.
    HUD().SetScore(1250);
    HUD().SetKillCount(31);
    EXPECT_EQ(texts[HUDLevelElements::kScoreValue]->text, L"1250");
    EXPECT_EQ(texts[HUDLevelElements::kKillsValue]->text, L"31");
}

TEST_F(HUDLayoutTest, AfterTheReleaseNothingIsLeft) {
    // Puts a marker, a pickup notice and an open panel in place first, so that the release has
    // more to clear than the level's fixed elements.
    HUD().AddMarker(Vec3{1, 0, 1}, Vec3{});
    HUD().AddPickupNotice(2, 10);
    objectives = {{L"Hold the ridge", false}};
    HUD().ShowObjectivesPanel(true);
    HUD().ReleaseElements();
    EXPECT_TRUE(HUD().GetSprites().empty());
    EXPECT_TRUE(HUD().GetTexts().empty());
    // Compares with a freshly made struct, in which the element pointers are null, so a pointer
    // left behind by the release shows up here.
    EXPECT_EQ(Elements(), HUDLevelElements{});
    EXPECT_TRUE(HUD().GetPickupNotices().empty());
    EXPECT_FALSE(HUD().IsObjectivesPanelShown());
    // The zoom goes too, although it otherwise stays in the list frame after frame.
    EXPECT_EQ(HUD().GetEffectCount(), 0u);
    EXPECT_EQ(HUD().GetMarkerCount(), 0);
    for (int slot = 0; slot < HUDManager::kMarkerSlots; ++slot) {
        // The slots themselves outlive the release: GetMarker still returns them, free and without
        // their overlays, so a null overlay has to be expected there.
        const ObjectiveMarker* marker = HUD().GetMarker(slot);
        EXPECT_TRUE(marker->free);
        EXPECT_EQ(marker->arrow, nullptr);
        EXPECT_EQ(marker->distanceText, nullptr);
        EXPECT_EQ(marker->blip, nullptr);
    }
    // Without its elements the HUD takes every call and draws nothing.
    HUD().SetUseIconVisible(true);
    HUD().SetBannerVisible(true);
    HUD().SetProgressValue(0.5f);
    HUD().SetObjectiveTimer(10.0);
    HUD().ShowWeaponName(L"Ridge Carbine");
    HUD().AddSessionMessage(L"Saved", 255, 255, 0, 255, 1.0);
    // Empties the record of draws, so that the check below sees only those of the next pass.
    TakeDraws();
    // The calls above have just asked for an icon, a banner, a bar, a timer and texts, so a pass
    // that kept any stale element would have something to draw.
    PlayerPass(0.1f);
    EXPECT_TRUE(TakeDraws().empty());
    // The next level makes them again.
    HUD().CreateLevelElements();
    // The same manager can be filled again after a release, with no new instance. The radar is
    // once more at the front of the list, which makes it the first sprite drawn, beneath the
    // others.
    EXPECT_NE(Elements().radar, nullptr);
    EXPECT_EQ(HUD().GetSprites().front(), Elements().radar);
}

}  // namespace
