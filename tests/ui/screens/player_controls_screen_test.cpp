// The player controls screen: it always opens on the look group, the group buttons show one
// group at a time, the rows show the current profile's bindings (the look rows crosswise) and
// mouse options, and every leave writes the rows back into the profile and saves it.
#include <gtest/gtest.h>

#include "game/PlayerProfile.h"
#include "tests/ui/screens/OptionsFixture.h"
#include "ui/screens/UIScreenOptionsPlayer.h"
#include "ui/widgets/UIWidgetInput.h"

namespace {

class PlayerControlsScreenTest : public OptionsFixture {
protected:
    void SetUp() override {
        OptionsFixture::SetUp();
        PlayerProfile& made = MakeProfile("Velka");
        made.SetBindLookUp(17, 200);
        made.SetBindLookDown(31, 208);
        made.SetBindJump(57, 0);
        made.SetInvertMouse(1);
        made.SetCameraShake(0);
        made.SetMouseSensitivity(7);
    }
    UIScreenOptionsPlayer& Player() { return Screen<UIScreenOptionsPlayer>(UIScreenOptionsPlayer::kScreenId); }
    int Saves() {
        int saves = 0;
        for (const std::string& line : log) saves += line == "save Velka";
        return saves;
    }
    // Every row of the group shown, and none of the others.
    void ExpectShown(int shown) {
        for (int group = 0; group < UIScreenOptionsPlayer::kGroupCount; ++group)
            for (const UIWidget* row : Player().GetGroupRows(static_cast<UIScreenOptionsPlayer::Group>(group)))
                EXPECT_EQ(row->visible, group == shown) << "group " << group << " row " << row->GetId();
    }
};

}  // namespace

TEST_F(PlayerControlsScreenTest, EveryVisitOpensOnTheLookGroupAndTheButtonsShowOneGroupAtATime) {
    Open(UIScreenOptions::kPlayer, UIScreenOptionsPlayer::kScreenId);
    EXPECT_EQ(Player().GetCurrentGroup(), UIScreenOptionsPlayer::kLook);
    // The look group: four binding rows, the note and the three mouse options.
    EXPECT_EQ(Player().GetGroupRows(UIScreenOptionsPlayer::kLook).size(), 8u);
    EXPECT_EQ(Player().GetGroupRows(UIScreenOptionsPlayer::kMove).size(), 6u);
    EXPECT_EQ(Player().GetGroupRows(UIScreenOptionsPlayer::kShoot).size(), 6u);
    EXPECT_EQ(Player().GetGroupRows(UIScreenOptionsPlayer::kInteract).size(), 8u);
    ExpectShown(UIScreenOptionsPlayer::kLook);
    const std::wstring lookTitle = Player().GetGroupTitle()->text.text;
    for (const auto group : {UIScreenOptionsPlayer::kShoot, UIScreenOptionsPlayer::kInteract,
                             UIScreenOptionsPlayer::kMove}) {
        SCOPED_TRACE(group);
        Click(*Player().GetGroupButton(group));
        EXPECT_EQ(Player().GetCurrentGroup(), group);
        ExpectShown(group);
    }
    EXPECT_EQ(Player().GetGroupTitle()->text.text, GetUIText("UI_CONTROL_OPTIONS") + GetUIText("UI_MOVE"));
    Escape();
    EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
    Open(UIScreenOptions::kPlayer, UIScreenOptionsPlayer::kScreenId);
    EXPECT_EQ(Player().GetCurrentGroup(), UIScreenOptionsPlayer::kLook);
    ExpectShown(UIScreenOptionsPlayer::kLook);
    EXPECT_EQ(Player().GetGroupTitle()->text.text, lookTitle);
}

TEST_F(PlayerControlsScreenTest, TheLookRowsShowTheCrosswisePairsAndEveryLeaveWritesAndSavesTheProfile) {
    Open(UIScreenOptions::kPlayer, UIScreenOptionsPlayer::kScreenId);
    UIScreenOptionsPlayer& player = Player();
    // The row labelled look up carries the profile's look-down pair, and look down the look-up.
    const UIWidgetBindController* up = player.GetBindingRow(PlayerProfile::BIND_LOOKDOWN);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->label.text, GetUIText("UI_LOOK_UP"));
    EXPECT_EQ(up->firstBinding, 31);
    EXPECT_EQ(up->secondBinding, 208);
    EXPECT_EQ(player.GetBindingRow(PlayerProfile::BIND_LOOKUP)->label.text, GetUIText("UI_LOOK_DOWN"));
    EXPECT_EQ(player.GetBindingRow(PlayerProfile::BIND_JUMP)->firstBinding, 57);
    EXPECT_EQ(player.GetBindingRow(PlayerProfile::BIND_MOVEUP), nullptr);
    EXPECT_EQ(player.GetOptionRow(UIScreenOptionsPlayer::kInvertMouse)->GetSelectedKey(), 1);
    EXPECT_EQ(player.GetOptionRow(UIScreenOptionsPlayer::kCameraShake)->GetSelectedKey(), 0);
    EXPECT_EQ(player.GetOptionRow(UIScreenOptionsPlayer::kMouseSensitivity)->GetSelectedKey(), 7);

    // A visit without a change still saves.
    Escape();
    EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
    EXPECT_EQ(Saves(), 1);
    EXPECT_EQ(profile->GetBindLookDown(0), 31);

    Open(UIScreenOptions::kPlayer, UIScreenOptionsPlayer::kScreenId);
    Player().GetBindingRow(PlayerProfile::BIND_LOOKDOWN)->SetBindings(72, 0);
    // As a rebinding leaves the row: cleared, then the two inputs taken in turn.
    Player().GetBindingRow(PlayerProfile::BIND_JUMP)->SetBinding(-1);
    Player().GetBindingRow(PlayerProfile::BIND_JUMP)->SetBindings(1002, 1000);
    Step(*Player().GetOptionRow(UIScreenOptionsPlayer::kCameraShake), true);
    Step(*Player().GetOptionRow(UIScreenOptionsPlayer::kMouseSensitivity), false);
    Click(*Player().GetBackButton());
    EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
    EXPECT_EQ(Saves(), 2);
    EXPECT_EQ(profile->GetBindLookDown(0), 72);
    EXPECT_EQ(profile->GetBindLookDown(1), 0);
    EXPECT_EQ(profile->GetBindLookUp(0), 17);
    EXPECT_EQ(profile->GetBindJump(0), 1002);
    EXPECT_EQ(profile->GetBindJump(1), 1000);
    EXPECT_EQ(profile->GetCameraShake(), 1);
    EXPECT_EQ(profile->GetMouseSensitivity(), 6);
    EXPECT_EQ(profile->GetInvertMouse(), 1);
}
