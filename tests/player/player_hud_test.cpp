// The player's HUD items: six made once each at their places, the four numbers of the weapon in
// hand (unlimited rounds shown as nothing, a low magazine in yellow), and items written and
// given back only while the HUD that made them lives.
#include <gtest/gtest.h>

#include "render/screen/TextElement.h"
#include "tests/player/PlayerTestSupport.h"
#include "ui/hud/HUDBar.h"

namespace {

using namespace player_test;

// A weapon of chosen rounds; a magazine under five is low.
class CountedWeapon : public AIWeapon {
    PQ_DECLARE_CLASS(CountedWeapon)
public:
    eAIWeaponType GetWeaponType() const override { return AIWT_MORITIA_MK2_GRENADE; }
    // Mode 0 reads the primary magazine and any other mode the secondary, so a test sets both
    // numbers just by writing the two fields; -1 stands for unlimited primary rounds, or for no
    // secondary mode.
    int32_t GetAmmo(int mode) const override { return mode == 0 ? loaded : secondary; }
    // The secondary fires AIAT_GRENADE, not the AIAT_HANDGRENADE stocked in SetUp, so the grenade
    // count expected below comes from the player's stock and not from this weapon.
    int32_t GetAmmoType(int mode) const override { return mode == 0 ? AIAT_BULLET : AIAT_GRENADE; }
    // The lower bound keeps unlimited rounds out of the warning: 3 is low, while -1 and 5 are not.
    bool IsLowAmmo() const override { return loaded >= 0 && loaded < 5; }
    int32_t loaded = 30;
    int32_t secondary = 4;
};

// Gives each test a player with known stocks and a weapon in hand, but no HUD: a test calls
// CreateHUD itself, after any state the items should pick up.
class PlayerHUDTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        m_Player = MakePlayer("Oslet_Varran");
        // A fatal failure here skips the test body but not TearDown, where deleting the still null
        // m_Weapon does nothing.
        ASSERT_NE(m_Player, nullptr);
        // The maximums leave room above the stocks added next: 120 of 500 bullets, and 3 of 5 hand
        // grenades, so one more can be added later.
        m_Player->SetMaxAmmo(AIAT_BULLET, 500);
        m_Player->SetMaxAmmo(AIAT_HANDGRENADE, 5);
        m_Player->AddAmmo(AIAT_BULLET, 120);
        m_Player->AddAmmo(AIAT_HANDGRENADE, 3);
        m_Weapon = new CountedWeapon;
        m_Player->SetActiveWeapon(m_Weapon);
    }
    void TearDown() override {
        delete m_Weapon;
        PlayerFixture::TearDown();
    }
    static std::wstring Text(const HudTextElement* text) { return text ? text->text : L"<none>"; }
    AIPlayer* m_Player = nullptr;
    CountedWeapon* m_Weapon = nullptr;
};

TEST_F(PlayerHUDTest, TheSixItemsAreMadeOnceAtTheirPlaces) {
    HUDManager& hud = HUDManager::Instance();
    // The manager is shared, so counts are compared with what it held before the player's items
    // were made.
    const size_t texts = hud.GetTexts().size();
    const size_t sprites = hud.GetSprites().size();
    // Set before CreateHUD, so the fill checked below must come from creation alone, with no
    // update in between.
    m_Player->m_ShieldVal = 0.5f;
    m_Player->CreateHUD();
    m_Player->CreateHUD();
    EXPECT_EQ(hud.GetTexts().size(), texts + 4);
    // Two meters, each with a background and a fill sprite, make four; the second CreateHUD must
    // add none.
    EXPECT_EQ(hud.GetSprites().size(), sprites + 4);

    const struct {
        HUDBar* meter;
        float x, y, width, height;
    } meters[] = {{m_Player->m_pHealthMeter, 21, 55, 123, 11}, {m_Player->m_pShieldMeter, 23, 30, 120, 14}};
    for (const auto& m : meters) {
        ASSERT_NE(m.meter, nullptr);
        EXPECT_TRUE(hud.OwnsMeter(m.meter));
        const ScreenSprite* back = m.meter->GetBackground();
        const ScreenSprite* fill = m.meter->GetFill();
        EXPECT_FLOAT_EQ(back->x, m.x);
        EXPECT_FLOAT_EQ(back->y, m.y);
        EXPECT_FLOAT_EQ(back->width, m.width);
        EXPECT_FLOAT_EQ(back->height, m.height);
        EXPECT_EQ(back->flags & ScreenSprite::kModeBits, 0x44u);
        EXPECT_EQ(fill->flags & ScreenSprite::kModeBits, 0x24u);
        EXPECT_FLOAT_EQ(back->alpha, 0.0f);
        EXPECT_FLOAT_EQ(fill->alpha, 1.0f);
        EXPECT_TRUE(back->flags & ScreenSprite::kEnabled);
    }
    // The shield meter shows the shield at once: half its fill.
    EXPECT_FLOAT_EQ(m_Player->m_pShieldMeter->GetFill()->scaleX, 0.5f);
    EXPECT_FLOAT_EQ(m_Player->m_pHealthMeter->GetFill()->scaleX, 1.0f);

    const struct {
        HudTextElement* text;
        float x, y;
    } items[] = {{m_Player->m_pLoadedAmmoText, 930, 45},
                 {m_Player->m_pSecondaryAmmoText, 880, 35},
                 {m_Player->m_pGrenadeCountText, 928, 82},
                 {m_Player->m_pStowedAmmoText, 970, 82}};
    for (const auto& item : items) {
        ASSERT_NE(item.text, nullptr);
        EXPECT_EQ(item.text->text, L"0");
        EXPECT_FLOAT_EQ(item.text->x, item.x);
        EXPECT_FLOAT_EQ(item.text->y, item.y);
        EXPECT_FLOAT_EQ(item.text->scale, 0.45f);
        EXPECT_EQ(item.text->flags, 18u);
        EXPECT_TRUE(item.text->IsShown());
    }
    // Released, the items go; made again, they come back fresh.
    m_Player->ReleaseHUD();
    EXPECT_EQ(m_Player->m_pHealthMeter, nullptr);
    EXPECT_EQ(m_Player->m_pStowedAmmoText, nullptr);
    EXPECT_EQ(hud.GetTexts().size(), texts);
    EXPECT_EQ(hud.GetSprites().size(), sprites);
    m_Player->CreateHUD();
    EXPECT_EQ(hud.GetTexts().size(), texts + 4);
}

TEST_F(PlayerHUDTest, TheNumbersFollowTheWeaponInHandUnlimitedRoundsShowingNothing) {
    m_Player->CreateHUD();
    // The rows run in order on one player and one HUD, so each also checks that the row before
    // leaves nothing behind: blue falls to 0 at 3 rounds and must be back at 1 on the next update.
    const struct {
        const char* what;
        int32_t loaded, secondary;
        std::wstring loadedText, secondaryText, stockText;
        float loadedBlue;
    } frames[] = {
        {"full", 30, 4, L"30", L"4", L"120", 1.0f},
        {"low turns yellow", 3, 4, L"3", L"4", L"120", 0.0f},
        {"a refill turns white in the same frame", 30, 4, L"30", L"4", L"120", 1.0f},
        {"unlimited primary rounds", -1, 4, L"", L"4", L"", 1.0f},
        {"no secondary mode", 12, -1, L"12", L"", L"120", 1.0f},
    };
    for (const auto& f : frames) {
        m_Weapon->loaded = f.loaded;
        m_Weapon->secondary = f.secondary;
        m_Player->UpdateHUDNumbers();
        EXPECT_EQ(Text(m_Player->m_pLoadedAmmoText), f.loadedText) << f.what;
        EXPECT_EQ(Text(m_Player->m_pSecondaryAmmoText), f.secondaryText) << f.what;
        EXPECT_EQ(Text(m_Player->m_pStowedAmmoText), f.stockText) << f.what;
        EXPECT_EQ(Text(m_Player->m_pGrenadeCountText), L"3") << f.what;
        EXPECT_FLOAT_EQ(m_Player->m_pLoadedAmmoText->blue, f.loadedBlue) << f.what;
    }
    // Without a weapon in hand the numbers keep their last values.
    m_Player->SetActiveWeapon(nullptr);
    // The stock is now 4, so a text still reading 3 shows that the update wrote nothing.
    m_Player->AddAmmo(AIAT_HANDGRENADE, 1);
    m_Player->UpdateHUDNumbers();
    EXPECT_EQ(Text(m_Player->m_pGrenadeCountText), L"3");
}

TEST_F(PlayerHUDTest, ItemsAreWrittenAndGivenBackOnlyWhileTheHUDThatMadeThemLives) {
    m_Player->CreateHUD();
    // Kept only as an address to look up; its element goes with the manager.
    HudTextElement* stale = m_Player->m_pLoadedAmmoText;
    HUDManager::DestroyInstance();
    // The items went with their manager: nothing is written into them, none given back twice.
    m_Player->UpdateHUDNumbers();
    HUDManager& fresh = HUDManager::Instance();
    // Asked before the new items are made, since one of them could be given the old address.
    EXPECT_FALSE(fresh.OwnsText(stale));
    m_Player->CreateHUD();
    EXPECT_NE(m_Player->m_pLoadedAmmoText, nullptr);
    EXPECT_TRUE(fresh.OwnsText(m_Player->m_pLoadedAmmoText));
    // An exact count works here because this manager started empty.
    EXPECT_EQ(fresh.GetTexts().size(), 4u);
    m_Player->UpdateHUDNumbers();
    EXPECT_EQ(Text(m_Player->m_pLoadedAmmoText), L"30");
    // A player destroyed after its HUD leaves nothing to give back.
    HUDManager::DestroyInstance();
    delete m_Player;
    // The player was deleted by hand, so the fixture's list must not keep a pointer to it for
    // TearDown.
    m_Players.clear();
}

}  // namespace
