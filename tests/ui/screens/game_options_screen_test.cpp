// The game options screen: its rows show the stored settings, a step of a row goes into the
// settings at once (the menus' pointer moves at the new speed in the next poll), and the
// settings file is written once on leaving after a change, never after a visit without one.
#include <gtest/gtest.h>

#include "render/device/RenderDevice.h"
#include "tests/ui/screens/OptionsFixture.h"
#include "ui/screens/UIScreenOptionsGame.h"

namespace {

// Each test starts from the same four stored settings, whose keys are the ones the screen reads
// and writes. The helpers look the screen and its rows up afresh at each call, so they hold no
// pointer to a screen that has since been left.
class GameOptionsScreenTest : public OptionsFixture {
protected:
    void SetUp() override {
        OptionsFixture::SetUp();
        // This comes after the base SetUp and replaces the whole map, so no setting from the base
        // is left in it. The speed of 5 lies inside the row's 1 to 10 and leaves room to step
        // either way.
        settings = {{"UIMouseSensitivity", 5}, {"AutoReload", 1}, {"HUDRadar", 0}, {"HUDWeaponName", 1}};
    }
    UIScreenOptionsGame& Game() { return Screen<UIScreenOptionsGame>(UIScreenOptionsGame::kScreenId); }
    std::wstring Shown(UIScreenOptionsGame::Row row) { return Game().GetRow(row)->optionText.text; }
};

}  // namespace

TEST_F(GameOptionsScreenTest, TheRowsShowTheStoredSettingsAndAVisitWithoutAChangeWritesNothing) {
    Open(UIScreenOptions::kGame, UIScreenOptionsGame::kScreenId);
    UIScreenOptionsGame& game = Game();
    std::vector<int32_t> ids = WidgetIds(game);
    // Only the first five widgets are compared. With fewer than five, resize would fill up with
    // zeros and the comparison would still fail.
    ids.resize(5);
    EXPECT_EQ(ids, (std::vector<int32_t>{1001, 1002, 1003, 1004, 1005}));
    std::vector<std::wstring> numbers;
    for (int i = 1; i <= 10; ++i) numbers.push_back(std::to_wstring(i));
    EXPECT_EQ(OptionTexts(*game.GetRow(UIScreenOptionsGame::kMouseSensitivity)), numbers);
    EXPECT_EQ(Shown(UIScreenOptionsGame::kMouseSensitivity), L"5");
    EXPECT_EQ(game.GetRow(UIScreenOptionsGame::kAutoReload)->GetSelectedKey(), 1);
    EXPECT_EQ(game.GetRow(UIScreenOptionsGame::kRadar)->GetSelectedKey(), 0);
    EXPECT_EQ(game.GetRow(UIScreenOptionsGame::kWeaponNames)->GetSelectedKey(), 1);
    FloatRect frame;
    game.GetRow(UIScreenOptionsGame::kRadar)->frame->GetBounds(frame);
    EXPECT_FLOAT_EQ(frame.top, 275.0f - 0.5f);
    EXPECT_EQ(game.GetBackButton()->GetTargetScreen(), 0);

    Escape();
    EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
    // TakeSaves also starts the count anew, which is why the tests that open the screen several
    // times can expect a count per visit.
    EXPECT_EQ(TakeSaves(), 0);
    EXPECT_FALSE(UIScreenOptionsGame::HasUnsavedChange());
}

TEST_F(GameOptionsScreenTest, AStoredSpeedOutsideTheRowShowsOneAndKeepsItsValueUntilTheRowIsStepped) {
    // The row offers 1 to 10: 0 and 11 lie just past its two ends, and -3 covers a negative value.
    for (const double stored : {0.0, 11.0, -3.0}) {
        SCOPED_TRACE(stored);
        settings["UIMouseSensitivity"] = stored;
        Open(UIScreenOptions::kGame, UIScreenOptionsGame::kScreenId);
        // The fallback is the first option and not the nearest one: a stored 11 shows 1, not 10.
        EXPECT_EQ(Shown(UIScreenOptionsGame::kMouseSensitivity), L"1");
        // Another row's change leaves the speed as it was stored.
        Step(*Game().GetRow(UIScreenOptionsGame::kRadar), true);
        EXPECT_EQ(settings["HUDRadar"], 1.0);
        EXPECT_EQ(settings["UIMouseSensitivity"], stored);
        // The step counts from the option shown, not from the stored value: from a shown 1 it goes
        // to 2, even with 11 stored.
        Step(*Game().GetRow(UIScreenOptionsGame::kMouseSensitivity), true);
        EXPECT_EQ(Shown(UIScreenOptionsGame::kMouseSensitivity), L"2");
        EXPECT_EQ(settings["UIMouseSensitivity"], 2.0);
        Escape();
        EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
        EXPECT_EQ(TakeSaves(), 1);
        // The next round steps the radar row right again and expects 1, so it has to start from 0.
        settings["HUDRadar"] = 0;
    }
}

TEST_F(GameOptionsScreenTest, EachStepGoesIntoTheSettingsAtOnceAndLeavingWritesThemOnce) {
    struct Case {
        UIScreenOptionsGame::Row row;
        const char* setting;
        bool right;
        // The cases build on each other, as the screen stays open between them: the speed goes
        // from 5 to 6 and the second case takes it back to 5.
        double after;
    } cases[] = {
        {UIScreenOptionsGame::kMouseSensitivity, "UIMouseSensitivity", true, 6},
        {UIScreenOptionsGame::kMouseSensitivity, "UIMouseSensitivity", false, 5},
        {UIScreenOptionsGame::kAutoReload, "AutoReload", false, 0},
        {UIScreenOptionsGame::kRadar, "HUDRadar", true, 1},
        {UIScreenOptionsGame::kWeaponNames, "HUDWeaponName", false, 0},
    };
    Open(UIScreenOptions::kGame, UIScreenOptionsGame::kScreenId);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Step(*Game().GetRow(c.row), c.right);
        EXPECT_EQ(settings[c.setting], c.after);
        // After the second case every setting is back at its starting value, yet the change still
        // counts as unsaved. The flag follows the steps taken, not a comparison with the values at
        // opening.
        EXPECT_TRUE(UIScreenOptionsGame::HasUnsavedChange());
    }
    EXPECT_EQ(TakeSaves(), 0);
    // The back button leaves like Escape, and the write takes the profiles with the settings.
    Click(*Game().GetBackButton());
    EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
    EXPECT_EQ(log, (std::vector<std::string>{"save settings and profiles"}));
    // Without this the entry of the first visit would still be in the log when the second visit is
    // checked.
    log.clear();
    // A later visit without a change writes nothing.
    Open(UIScreenOptions::kGame, UIScreenOptionsGame::kScreenId);
    Escape();
    EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
    EXPECT_EQ(TakeSaves(), 0);
}

TEST_F(GameOptionsScreenTest, ThePointerMovesAtTheNewSpeedInTheNextPoll) {
    Open(UIScreenOptions::kGame, UIScreenOptionsGame::kScreenId);
    const gfx::DisplayMode mode = RenderDevice::Instance().GetCurrentMode();
    // From the stored 5 the speeds are 6, 7 and 6, so both a faster and a slower pointer are
    // checked.
    for (const bool right : {true, true, false}) {
        Step(*Game().GetRow(UIScreenOptionsGame::kMouseSensitivity), right);
        const int speed = static_cast<int>(settings["UIMouseSensitivity"]);
        float perCountX = 0.0f, perCountY = 0.0f;
        // The expected distance comes from the input code's own function for the speed just
        // stored. The test therefore shows that the poll uses the new speed, not that the formula
        // itself is right.
        UIInput::PointerSteps(speed, mode.width, mode.height, perCountX, perCountY);
        // Every round starts from the same place, so ten counts must land at 100 + 10 * perCountX,
        // whatever the rounds before did.
        PointAt(100.0f, 100.0f);
        mouse.x = 10;
        Input().Poll();
        // The counts are taken away after the one poll, so that a later poll does not move the
        // pointer again.
        mouse.x = 0;
        EXPECT_FLOAT_EQ(Input().cursorX, 100.0f + 10.0f * perCountX) << speed;
        Input().Reset();
    }
}
