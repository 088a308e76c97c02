// The HUD's indicators: the upload bar and its text, the objective countdown, the weapon name,
// the banner, the target player's name and the level-attack popups.
#include <memory>

#include "Multiplayer/MultiplayerGame.h"
#include "game/objects/GameTime.h"
#include "render/screen/TextElement.h"
#include "tests/ui/hud/HUDFixture.h"

namespace {

using HUDIndicatorTest = HUDFixture;

// The setter does the work itself: no pass runs here, so the bar and its text must change within
// SetProgressValue. Zero still counts as shown, with an empty fill. Above one the fill is clamped:
// 2.0 gives a scale of 1.0.
TEST_F(HUDIndicatorTest, TheUploadBarShowsItsValueAndHidesWhenNegative) {
    const HUDBar* bar = Elements().progressBar;
    const struct {
        float value;
        bool shown;
        float fillScale;
    } cases[] = {{-1.0f, false, 0.0f}, {0.0f, true, 0.0f}, {0.25f, true, 0.25f}, {2.0f, true, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        HUD().SetProgressValue(c.value);
        EXPECT_EQ(bar->GetBackground()->IsDrawn(), c.shown);
        EXPECT_EQ(bar->GetFill()->IsDrawn(), c.shown);
        EXPECT_EQ(Elements().progressText->IsShown(), c.shown);
        if (c.shown) {
            EXPECT_EQ(bar->GetFill()->scaleX, c.fillScale);
        }
    }
    // The texts are keys in brackets because no string table is bound. OFF, the MAXREALSTATES
    // value and numbers outside the states blank the text, yet the state is stored as given: after
    // -3, GetProgressState returns -3.
    const struct {
        int state;
        const wchar_t* text;
    } states[] = {
        {HUD_PROGRESS_INITIALISE, L"[HUD_PROGRESS_INITIATING_UPLOAD]"},
        {HUD_PROGRESS_RESET, L"[HUD_PROGRESS_CONNECTION_LOST]"},
        {HUD_PROGRESS_FINISHED, L"[HUD_PROGRESS_UPLOAD_COMPLETE]"},
        {HUD_PROGRESS_MAXREALSTATES, L""},
        {HUD_PROGRESS_MAIN, L"[HUD_PROGRESS_MAIN]"},
        {HUD_PROGRESS_OFF, L""},
        {-3, L""},
        {99, L""},
    };
    for (const auto& s : states) {
        HUD().SetProgressState(s.state);
        EXPECT_EQ(Elements().progressText->text, s.text) << s.state;
        EXPECT_EQ(HUD().GetProgressState(), s.state);
    }
}

// The limit itself is outside the warning: 29.99 blinks, 30.0 stays white for all 120 frames.
TEST_F(HUDIndicatorTest, UnderThirtySecondsTheCountdownTurnsRedAndWhiteEveryTenth) {
    HudTextElement* timer = Elements().objectiveTimer;
    const auto red = [&] { return timer->green < 0.5f; };
    for (double seconds : {29.99, 30.0}) {
        SCOPED_TRACE(seconds);
        // Hides the timer before each case. SetObjectiveTimer alone has to bring it back, since
        // nothing else shows it before the IsShown checks below.
        HUD().ShowObjectiveTimer(false);
        std::vector<int> switches;
        bool wasRed = false;
        for (int frame = 0; frame < 120; ++frame) {
            // The pass moves the HUD's clock on first, then the new time is set, so the colour
            // read below belongs to this frame.
            Pass(1.0f / 60.0f);
            HUD().SetObjectiveTimer(seconds);
            if (red() != wasRed) switches.push_back(frame);
            wasRed = red();
        }
        EXPECT_TRUE(timer->IsShown());
        EXPECT_TRUE(Elements().timeRemaining->IsShown());
        if (seconds >= 30.0) {
            EXPECT_TRUE(switches.empty());
            EXPECT_EQ(timer->text, L"00:30:00");
            continue;
        }
        // The first at once, then one every six or seven frames.
        ASSERT_GE(switches.size(), 17u);
        // Two seconds hold 18 switches at seven frames apart (0, 7, ... 119) and 20 at six, so the
        // floor of 17 leaves one to spare.
        EXPECT_EQ(switches.front(), 0);
        for (size_t i = 1; i < switches.size(); ++i) {
            // A tenth of a second is six frames of 1/60, but the summed float steps may fall just
            // short of it, which moves the switch to the seventh.
            EXPECT_GE(switches[i] - switches[i - 1], 6);
            EXPECT_LE(switches[i] - switches[i - 1], 7);
        }
        // Only the start is compared, because 29.99 has no exact binary value and its last two
        // digits depend on rounding. Searching back from position 0 makes rfind a prefix test.
        EXPECT_EQ(timer->text.rfind(L"00:29:", 0), 0u);
    }
    // Showing it again starts it white.
    HUD().ShowObjectiveTimer(true);
    EXPECT_FALSE(red());
}

TEST_F(HUDIndicatorTest, AWeaponNameShowsForTwoSecondsFromItsLatestCall) {
    HudTextElement* name = Elements().weaponName;
    HUD().ShowWeaponName(L"Ridge Carbine");
    HUD().ShowWeaponName(nullptr);  // changes nothing
    EXPECT_EQ(name->text, L"Ridge Carbine");
    Pass(1.5f);
    EXPECT_TRUE(name->IsShown());
    EXPECT_EQ(name->alpha, 1.0f);
    // A second name within the two seconds starts them again.
    HUD().ShowWeaponName(L"Marsh Launcher");
    // Three seconds after the first name but 1.5 after the second: full alpha here shows that the
    // time was restarted.
    Pass(1.5f);
    EXPECT_EQ(name->text, L"Marsh Launcher");
    EXPECT_EQ(name->alpha, 1.0f);
    // Exactly two seconds, and still opaque: the fade begins only after them. 1.5 and 0.5 add up
    // without rounding.
    Pass(0.5f);
    EXPECT_EQ(name->alpha, 1.0f);
    // Then gone within a tenth of a second.
    Pass(0.05f);
    // Halfway through the fade, 0.05 of 0.1 seconds. The tolerance is for 0.05, which a float
    // can't hold exactly.
    EXPECT_NEAR(name->alpha, 0.5f, 1e-5);
    Pass(0.05f);
    EXPECT_EQ(name->alpha, 0.0f);
    // The setting off hides it.
    HUD().ShowWeaponName(L"Ridge Carbine");
    weaponNameSetting = 0;
    // The pass reads the setting, so the name goes only after one. At 0.1 seconds its two seconds
    // are far from over, which leaves the setting as the cause.
    Pass(0.1f);
    EXPECT_FALSE(name->IsShown());
}

TEST_F(HUDIndicatorTest, TheBannerShrinksInAndBlinks) {
    HUD().SetBannerVisible(true);
    const ScreenSprite* icon = Elements().bannerIcon;
    EXPECT_TRUE(HUD().IsBannerVisible());
    EXPECT_EQ(icon->scaleX, 2.5f);
    EXPECT_TRUE(icon->flags & ScreenSprite::kShrinking);
    EXPECT_TRUE(icon->flags & ScreenSprite::kFlashing);
    // The shrink from 2.5 is complete by now and has to stop at exactly 1.0.
    Pass(1.5f);
    EXPECT_EQ(icon->scaleX, 1.0f);
    for (int i = 0; i < 100; ++i) Pass(0.1f);
    EXPECT_TRUE(icon->IsDrawn());  // after its ten seconds it stays
    HUD().SetBannerVisible(false);
    EXPECT_FALSE(HUD().IsBannerVisible());
    EXPECT_FALSE(icon->IsDrawn());
}

TEST_F(HUDIndicatorTest, TheTargetPlayersNameTakesItsTeamsColour) {
    HudTextElement* name = Elements().targetPlayerName;
    HUD().ShowTargetPlayerName(4);  // no game
    EXPECT_FALSE(name->IsShown());
    // The game is never handed to the HUD: constructing it is enough for the lookups below to find
    // it, and it must stay alive until the last of them.
    auto game = std::make_unique<MultiplayerServerGame>();
    for (size_t i : {0, 1}) {
        MultiplayerPlayerSlot& slot = game->GetPlayerSlot(i);
        slot.name = i == 0 ? "Ossery" : "Vantrell";
        // The ids 4 and 5 differ from the slot indices 0 and 1, so a lookup by index would fail.
        // Id 0 in the table is an index but no player's id.
        slot.playerId = static_cast<int32_t>(4 + i);
        slot.team = static_cast<int8_t>(i);
        slot.flags = MultiplayerPlayerSlot::kInUse;
    }
    const struct {
        int32_t type, id;
        bool shown;
        float red, blue;
        const wchar_t* text;
    } cases[] = {
        {MultiplayerGame::kDeathmatch, 4, true, 1.0f, 1.0f, L"Ossery"},
        {MultiplayerGame::kTeamDeathmatch, 4, true, 0.2f, 1.0f, L"Ossery"},
        {MultiplayerGame::kTeamDeathmatch, 5, true, 1.0f, 0.2f, L"Vantrell"},
        {MultiplayerGame::kTeamDeathmatch, 6, false, 0, 0, nullptr},
        {MultiplayerGame::kTeamDeathmatch, 0, false, 0, 0, nullptr},
    };
    // The unknown ids come after shown ones, so a failed lookup has to hide the name left by the
    // case before. Team 0 lowers red to 0.2, team 1 lowers blue, and deathmatch ignores the team.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        game->SetGameType(c.type);
        HUD().ShowTargetPlayerName(c.id);
        EXPECT_EQ(name->IsShown(), c.shown);
        // Hidden cases have a null text, which must not reach the string comparison below.
        if (!c.shown) continue;
        EXPECT_FLOAT_EQ(name->red, c.red);
        EXPECT_FLOAT_EQ(name->blue, c.blue);
        EXPECT_EQ(name->text, c.text);
    }
}

class LevelAttackTest : public HUDFixture {
protected:
    void SetUp() override {
        HUDFixture::SetUp();
        // The mode has to be set before the elements are made, as the level-attack texts are
        // created only in that mode. Those the base fixture made are released first.
        SetGameMode(GAMEMODE_LEVELATTACK);
        HUD().ReleaseElements();
        HUD().CreateLevelElements();
        camera.MakeCurrent();  // identity: (x, y) lands on ((1 + x) 512, (1 - y) 384)
    }
    // Must live as long as the test projects points: once a current camera is destroyed, there is
    // none.
    RenCamera camera;
};

TEST_F(LevelAttackTest, AScorePopupRisesAndFadesOutInHalfASecond) {
    HUD().AddScorePopup(50, Vec3{0.0f, 0.0f, 0.5f});
    // A reference to the HUD's own list, so the later size checks see it change.
    const auto& popups = HUD().GetScorePopups();
    ASSERT_EQ(popups.size(), 2u);
    const HudTextElement* fixed = popups.front();
    const HudTextElement* placed = popups.back();
    EXPECT_EQ(fixed->text, L"+50");
    EXPECT_EQ(fixed->x, 870.0f);
    EXPECT_EQ(fixed->y, 560.0f);
    EXPECT_EQ(fixed->scale, 0.5f);
    EXPECT_EQ(placed->text, L"+50");
    // The point (0, 0) lands on (1 + 0) 512 = 512 and (1 - 0) 384 = 384.
    EXPECT_FLOAT_EQ(placed->x, 512.0f);
    EXPECT_FLOAT_EQ(placed->y, 384.0f);
    EXPECT_EQ(placed->scale, 0.75f);
    HudTextElement* score = Elements().levelAttack[HUDLevelElements::kScoreValue];
    EXPECT_EQ(score->scale, 1.5f);

    // Half of the popup's life: alpha is down to 0.5, it has risen 12.5 and grown from 0.5 to
    // 0.625.
    Pass(0.25f);
    EXPECT_FLOAT_EQ(fixed->alpha, 0.5f);
    EXPECT_FLOAT_EQ(fixed->y, 560.0f - 12.5f);
    EXPECT_FLOAT_EQ(fixed->scale, 0.625f);
    EXPECT_EQ(score->scale, 1.0f);  // back in a quarter of a second
    // Counted while both popups still exist, hence the two fewer below. After the next pass they
    // are gone from the lists, and neither fixed nor placed may be read.
    const size_t texts = HUD().GetTexts().size();
    Pass(0.25f);
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(HUD().GetTexts().size(), texts - 2);

    // A point off the screen, or without a camera, gives the fixed popup alone.
    HUD().AddScorePopup(5, Vec3{3.0f, 0.0f, 0.5f});
    // x = 3 projects to (1 + 3) 512 = 2048, past the 1024 width.
    EXPECT_EQ(popups.size(), 1u);
    {
        // Taking over as the current camera and then going out of scope leaves none current,
        // although the fixture's camera still exists.
        RenCamera gone;
        gone.MakeCurrent();
    }
    ASSERT_EQ(RenCamera::Current(), nullptr);
    HUD().AddScorePopup(5, Vec3{0.0f, 0.0f, 0.5f});
    // One popup left from the call before, as no pass has run since, plus the one new fixed popup.
    EXPECT_EQ(popups.size(), 2u);
}

TEST_F(LevelAttackTest, TheTimeTurnsRedPastTheLimit) {
    GameTime clock;
    // The HUD's time comes from this clock, not from the pass steps: after Pass(0.1f) the text is
    // still exactly 90.5 seconds, 01:30:50.
    GameTime::SetSessionClock(&clock);
    clock.Reset(90.5);
    hasSession = true;
    levelAttackScore = 420;
    levelAttackLimit = 120.0;
    HudTextElement* time = Elements().levelAttack[HUDLevelElements::kTimeValue];
    Pass(0.1f);
    EXPECT_EQ(time->text, L"01:30:50");
    EXPECT_EQ(time->green, 1.0f);
    EXPECT_EQ(Elements().levelAttack[HUDLevelElements::kScoreValue]->text, L"420");
    clock.Reset(121.0);
    Pass(0.1f);
    EXPECT_EQ(time->green, 0.0f);
    // The pointer is static and the clock is local, so it must be cleared before the test returns.
    GameTime::SetSessionClock(nullptr);
}

}  // namespace
