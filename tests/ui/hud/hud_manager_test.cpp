// The HUD manager: its string table, what a pass updates and draws with the HUD off, the fade on
// the HUD's own clock, the sprite batches and the opacity factors, the use icon, the element
// registry, and the saved state.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "game/objects/PackageManager.h"
#include "render/device/RenBuffers.h"
#include "render/screen/TextElement.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceStringTable.h"
#include "resources/TextLine.h"
#include "tests/ui/UITestSupport.h"
#include "tests/ui/hud/HUDFixture.h"
#include "ui/TextBox.h"
#include "ui/UIManager.h"

namespace {

class HUDManagerTest : public HUDFixture {
protected:
    void TearDown() override {
        UIManager::DestroyInstance();
        HUDManager::SetHUDAlphaModifier(1.0f);
        HUDManager::SetCrosshairAlphaModifier(1.0f);
        HUDFixture::TearDown();
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
    }
    // Every sprite of the level hidden (the radar too, which each pass shows by its setting), so
    // that a test's own sprites are all that draws.
    void HideLevelSprites() {
        radarSetting = 0;
        for (ScreenSprite* sprite : HUD().GetSprites()) sprite->SetShown(false);
    }
    // A shown sprite with a frame of the atlas (the pass draws only sprites with a frame).
    static ScreenSprite* Drawable() {
        ScreenSprite* sprite = HUD().CreateSprite(false);
        sprite->SetFrame(0, 0, 0, 16, 16);
        sprite->width = sprite->height = 16.0f;
        return sprite;
    }
    // The quads of each indexed draw, in order.
    std::vector<int> QuadsPerDraw() {
        std::vector<int> quads;
        for (const std::string& draw : TakeIndexedDraws()) {
            // "DrawIndexedPrimitive type base min vertices start triangles ..."
            int type, base, min, vertices, start, triangles;
            std::sscanf(draw.c_str(), "DrawIndexedPrimitive %d %d %d %d %d %d", &type, &base, &min, &vertices, &start,
                        &triangles);
            quads.push_back(triangles / 2);
        }
        return quads;
    }
};

// ---- The string table ------------------------------------------------------------------------

TEST_F(HUDManagerTest, TextsComeFromTheHUDStringTableOnceItIsBound) {
    // No table: the key in brackets, cut to 253 characters.
    EXPECT_EQ(GetHUDText("HUD_GO"), L"[HUD_GO]");
    const std::string longKey(300, 'K');
    EXPECT_EQ(GetHUDText(longKey), L"[" + std::wstring(253, L'K') + L"]");

    std::filesystem::create_directories(m_Root.Path() + "/strings/lang_english");
    std::filesystem::create_directories(m_Root.Path() + "/Scripts");
    {
        const std::u16string units = u"HUD_GO\tOnward\r\nHUD_BLANK\t\r\n";
        std::ofstream out(m_Root.Path() + "/strings/lang_english/hud.txt", std::ios::binary);
        out.put(char(0xFF)).put(char(0xFE));
        for (char16_t unit : units) out.put(char(unit & 0xFF)).put(char(unit >> 8));
    }
    const auto script = [&](const std::string& objectName) {
        std::ofstream(m_Root.Path() + "/Scripts/Global_HUDStringTable.resources")
            << "class_ResourceStringTable:\n{\n\t__GUID: { \"" << objectName
            << "\" }\n\tPackage: { \"Global_HUDStringTable\" }\n\tFilename: { \"hud.txt\" }\n}\n";
    };
    const std::string scripts = m_Root.Path() + "/Scripts/";
    // No script, then a script whose object has another name: nothing is bound.
    HUD().LoadStringTable(scripts);
    EXPECT_EQ(HUD().GetStringTable(), nullptr);
    script("NotTheHUDTable");
    HUD().LoadStringTable(scripts);
    EXPECT_EQ(HUD().GetStringTable(), nullptr);

    script("HUDStringTable");
    HUD().LoadStringTable(scripts);
    ResourceStringTable* table = HUD().GetStringTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRefCount(), 1);
    EXPECT_EQ(GetHUDText("HUD_GO"), L"Onward");
    // A key the table lacks shows the table's own text; an entry without text, its key.
    EXPECT_EQ(GetHUDText("HUD_ABSENT"), ResourceStringTable::kNoEntryText);
    EXPECT_EQ(GetHUDText("HUD_BLANK"), L"[HUD_BLANK]");

    // Loading again finds the same table: it is held once.
    HUD().LoadStringTable(std::string());
    EXPECT_EQ(HUD().GetStringTable(), table);
    EXPECT_EQ(table->GetRefCount(), 1);
    // A table deleted under the HUD is let go.
    delete table;
    EXPECT_EQ(HUD().GetStringTable(), nullptr);
    EXPECT_EQ(GetHUDText("HUD_GO"), L"[HUD_GO]");
}

// ---- The pass --------------------------------------------------------------------------------

TEST_F(HUDManagerTest, WithTheHUDOffOnlyTheSubtitleAndStatusBoxesUpdateAndDraw) {
    subtitlesSetting = 1;
    const HUDLevelElements& e = Elements();
    // Subtitles, too, give way to the menus and the console.
    const struct {
        const char* why;
        int hud;
        bool enabled, uiActive, console;
        size_t draws;
        float subtitleLeft;
    } cases[] = {
        {"the setting", 0, true, false, false, 2, 9.0f},
        {"disabled", 1, false, false, false, 2, 9.0f},
        {"the menus up", 1, true, true, false, 1, 10.0f},
        {"the console open", 1, true, false, true, 1, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        hudSetting = c.hud;
        consoleOpen = c.console;
        HUD().SetEnabled(c.enabled, false, 1.0f);
        if (c.uiActive)
            uitest::ShowPlainScreen(40);
        else
            uitest::CloseInterface();
        HUD().ClearTextBoxes();
        for (TextBox* box : {static_cast<TextBox*>(e.statusBox), static_cast<TextBox*>(e.subtitleBox),
                             static_cast<TextBox*>(e.messagesBox), static_cast<TextBox*>(e.userInfoBox)})
            box->AddLine(TextLine(L"line", 255, 255, 255, 255, 10.0));
        const unsigned effects = HUD().GetEffectUpdateCount();
        TakeDraws();
        Pass(1.0f);
        // The boxes' text batches, and no sprite.
        const std::vector<std::string> draws = TakeDraws();
        EXPECT_EQ(draws.size(), c.draws);
        EXPECT_TRUE(TakeIndexedDraws().empty());
        for (const std::string& draw : draws) EXPECT_EQ(draw.rfind("DrawPrimitive ", 0), 0u) << draw;
        EXPECT_EQ(HUD().GetEffectUpdateCount(), effects);
        EXPECT_FLOAT_EQ(e.statusBox->GetLines().front()->lifetime, 9.0f);
        EXPECT_FLOAT_EQ(e.subtitleBox->GetLines().front()->lifetime, c.subtitleLeft);
        EXPECT_FLOAT_EQ(e.messagesBox->GetLines().front()->lifetime, 10.0f);
        EXPECT_FLOAT_EQ(e.userInfoBox->GetLines().front()->lifetime, 10.0f);
    }
    // On, everything runs: the sprites draw and the boxes age.
    hudSetting = 1;
    consoleOpen = false;
    uitest::CloseInterface();
    HUD().SetEnabled(true, false, 1.0f);
    Pass(1.0f);
    EXPECT_FALSE(TakeIndexedDraws().empty());
    EXPECT_FLOAT_EQ(e.messagesBox->GetLines().front()->lifetime, 9.0f);
}

TEST_F(HUDManagerTest, AFadeRunsOnTheHUDsClockWhateverTheGame) {
    // The game is paused: the HUD's steps are real time.
    GameTime paused;
    GameTime::SetSessionClock(&paused);
    ASSERT_TRUE(paused.IsPaused());
    HUD().SetEnabled(true, true, 0.25f);
    EXPECT_TRUE(HUDManager::IsFading());
    EXPECT_EQ(HUDManager::GetFadeModifier(), 0.0f);
    for (float want : {0.25f, 0.5f, 0.75f}) {
        Pass(1.0f);
        EXPECT_FLOAT_EQ(HUDManager::GetFadeModifier(), want);
    }
    Pass(1.5f);
    EXPECT_EQ(HUDManager::GetFadeModifier(), 1.0f);
    EXPECT_FALSE(HUDManager::IsFading());
    GameTime::SetSessionClock(nullptr);

    // Fading out hides the HUD at once: the pass stops before it draws.
    TakeDraws();
    HUD().SetEnabled(false, true, -0.25f);
    Pass(0.1f);
    EXPECT_TRUE(TakeIndexedDraws().empty());
}

TEST_F(HUDManagerTest, SpritesAreDrawnInBatchesOfOneTextureAndBlend) {
    Picture("other.dds", 64, 64);
    const struct {
        const char* what;
        int special;       // the sprite that differs, or -1
        bool otherBlend;   // by its blend pair, else by its texture
        std::vector<int> quads;
    } cases[] = {
        {"seventy alike", -1, false, {63, 7}},
        {"one of another blend", 10, true, {10, 1, 59}},
        {"one of another texture", 10, false, {10, 1, 59}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HideLevelSprites();
        std::vector<ScreenSprite*> sprites;
        for (int i = 0; i < 70; ++i) sprites.push_back(Drawable());
        if (c.special >= 0) {
            ScreenSprite* odd = sprites[static_cast<size_t>(c.special)];
            if (c.otherBlend) {
                odd->destBlend = 6;
            } else {
                odd->SetTexture(Path("other.dds"));
                odd->SetFrame(0, 0, 0, 16, 16);
            }
        }
        TakeDraws();
        Pass();
        EXPECT_EQ(QuadsPerDraw(), c.quads);
        for (ScreenSprite* sprite : sprites) HUD().DestroySprite(sprite);
    }
    // Made after twenty-odd others, the radar is the first drawn.
    EXPECT_EQ(HUD().GetSprites().front(), Elements().radar);
}

TEST_F(HUDManagerTest, TheOpacityFactorsMultiplyTheirSprites) {
    HideLevelSprites();
    ScreenSprite* plain = Drawable();
    ScreenSprite* crosshair = Drawable();
    crosshair->flags |= ScreenSprite::kSecondHudFade;
    HUDManager::SetHUDAlphaModifier(0.5f);
    HUDManager::SetCrosshairAlphaModifier(0.25f);
    // The fade stands at 0.8 when the sprites are drawn.
    HUD().SetEnabled(true, true, 0.8f);
    Pass(1.0f);
    RenVertexBuffer* vertices = HUD().GetSpriteVertices();
    ASSERT_NE(vertices, nullptr);
    const auto* written = static_cast<const ScreenVertex*>(vertices->Lock(0));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written[0].colour0 >> 24, uint32_t(0.8f * 0.5f * 255.0f));
    EXPECT_EQ(written[4].colour0 >> 24, uint32_t(0.8f * 0.25f * 255.0f));
    vertices->Unlock();
    // The sprites keep their own alpha.
    EXPECT_EQ(plain->alpha, 1.0f);
    EXPECT_EQ(crosshair->alpha, 1.0f);
}

TEST_F(HUDManagerTest, TheUseIconShowsOnlyInPassesAfterItWasAskedFor) {
    HUD().SetUseIconVisible(true);
    EXPECT_TRUE(HUD().IsUseIconVisible());
    Pass();
    EXPECT_FALSE(HUD().IsUseIconVisible());
    Pass();
    EXPECT_FALSE(HUD().IsUseIconVisible());
    // Also when the pass draws nothing.
    HUD().SetUseIconVisible(true);
    HUD().SetEnabled(false, false, 1.0f);
    Pass();
    HUD().SetEnabled(true, false, 1.0f);
    EXPECT_FALSE(HUD().IsUseIconVisible());
}

// ---- The element registry ----------------------------------------------------------------------

TEST_F(HUDManagerTest, AnElementGivenBackTwiceOrAfterTheReleaseIsIgnored) {
    const size_t sprites = HUD().GetSprites().size();
    const size_t texts = HUD().GetTexts().size();
    ScreenSprite* front = HUD().CreateSprite(true);
    ScreenSprite* back = HUD().CreateSprite(false);
    EXPECT_EQ(HUD().GetSprites().front(), front);
    EXPECT_EQ(HUD().GetSprites().back(), back);
    EXPECT_EQ(front->flags & ScreenSprite::kModeBits, ScreenSprite::kCentreX | ScreenSprite::kCentreY);
    HudTextElement* text = HUD().CreateTextElement(false);
    EXPECT_TRUE(text->IsShown());
    HUDBar* meter = HUD().CreateMeter();
    ASSERT_NE(meter->GetBackground(), nullptr);
    EXPECT_EQ(HUD().GetSprites().size(), sprites + 4);
    // The background is drawn before the fill.
    EXPECT_EQ(*std::next(HUD().GetSprites().rbegin()), meter->GetBackground());

    for (int twice = 0; twice < 2; ++twice) {
        HUD().DestroySprite(front);
        HUD().DestroySprite(back);
        HUD().DestroyTextElement(text);
    }
    EXPECT_EQ(HUD().GetSprites().size(), sprites + 2);
    EXPECT_EQ(HUD().GetTexts().size(), texts);
    HUD().DestroySprite(nullptr);

    // A meter outlives the release without its sprites, and goes when given back.
    ScreenSprite* kept = HUD().CreateSprite(false);
    HUD().ReleaseElements();
    EXPECT_EQ(meter->GetBackground(), nullptr);
    EXPECT_EQ(meter->GetFill(), nullptr);
    meter->SetFraction(0.5f);
    meter->SetPosition(1, 2, 0);
    HUD().DestroySprite(kept);
    HUD().DestroyMeter(meter);
    HUD().DestroyMeter(meter);
    EXPECT_TRUE(HUD().GetSprites().empty());
}

// ---- Saved state -------------------------------------------------------------------------------

TEST_F(HUDManagerTest, TheSavedGroupGivesBackItsSevenValues) {
    PQVariableSet owner("QuickSaveData");
    HUD().DeclareVariables(&owner);
    auto* group = owner.FindAs<PQVariableSet>("QUICKSAVE_HUDManager");
    ASSERT_NE(group, nullptr);
    for (const char* name : {"m_bHUDIsEnabled", "m_ProgressState", "m_ProgressValue", "m_bShowObjectiveTimer",
                             "ms_bHUDDoFade", "ms_fHUDFadeModifier", "ms_fHUDFadeStep"})
        EXPECT_NE(group->Find(name), nullptr) << name;

    HUD().SetProgressState(HUD_PROGRESS_PAUSED);
    HUD().SetProgressValue(0.5f);
    HUD().ShowObjectiveTimer(true);
    HUD().SetEnabled(true, true, 0.25f);
    Pass(2.0f);  // half faded in
    HUD().WriteVariables(&owner);

    HUD().SetEnabled(false, false, 1.0f);
    HUD().SetProgressState(HUD_PROGRESS_OFF);
    HUD().SetProgressValue(-1.0f);
    HUD().ShowObjectiveTimer(false);
    HUD().SetEnabled(false, true, -1.0f);

    HUD().ReadVariables(&owner);
    EXPECT_TRUE(HUD().IsEnabled());
    EXPECT_EQ(HUD().GetProgressState(), HUD_PROGRESS_PAUSED);
    EXPECT_EQ(Elements().progressText->text, L"[HUD_PROGRESS_PAUSED]");
    EXPECT_EQ(HUD().GetProgressValue(), 0.5f);
    EXPECT_TRUE(Elements().progressBar->GetFill()->IsDrawn());
    EXPECT_TRUE(HUD().IsObjectiveTimerShown());
    EXPECT_TRUE(Elements().objectiveTimer->IsShown());
    EXPECT_TRUE(HUDManager::IsFading());
    EXPECT_FLOAT_EQ(HUDManager::GetFadeModifier(), 0.5f);
    EXPECT_FLOAT_EQ(HUDManager::GetFadeStep(), 0.25f);

    // Values from a file the fade cannot reach are kept within it.
    group->FindAs<PQVariableTemplate<float>>("ms_fHUDFadeModifier")->SetValue(7.0f);
    group->FindAs<PQVariableTemplate<float>>("ms_fHUDFadeStep")->SetValue(std::numeric_limits<float>::quiet_NaN());
    HUD().ReadVariables(&owner);
    EXPECT_EQ(HUDManager::GetFadeModifier(), 1.0f);
    EXPECT_FALSE(HUDManager::IsFading());
    // A set without the group changes nothing.
    PQVariableSet other("Other");
    HUD().ReadVariables(&other);
    HUD().WriteVariables(&other);
    EXPECT_EQ(HUD().GetProgressState(), HUD_PROGRESS_PAUSED);
}

}  // namespace
