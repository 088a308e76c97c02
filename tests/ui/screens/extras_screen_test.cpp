// The extras screen in the front end, on the recording device: the profile's earned extras
// listed (identifiers without an extra left out), a picture shown full-screen until select or
// back, extras that cannot be viewed, and the developer's code field: absent without the
// option, its three codes in any case, the field emptied after every entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/PlayerScore.h"
#include "game/SaveGameManager.h"
#include "tests/ui/screens/FrontEndFixture.h"
#include "ui/UIQuad.h"
#include "ui/screens/UIScreenExtras.h"
#include "ui/widgets/UIWidgetInput.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

using Extras = UIScreenExtras;
constexpr int kReturn = 28;

class ExtrasScreenTest : public FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        BuildLevels({{"Level_Emberfall", "GITYPE_SINGLEPLAYER", 3}, {"Level_Greyweir", "GITYPE_SINGLEPLAYER", 4}});
        MakeProfile("TESSAMIR");
        profile->GetScore()->SyncLevelRecords({"Level_Emberfall"});
        Picture("lantern_sketch.tga", 64, 48);
        AddExtra(801, -1, UIUNLOCKABLE_UNLOCKBYNONE, -1, "UIUNLOCKABLE_TYPE_IMAGE", "lantern_sketch.tga");
        AddExtra(802, -1, UIUNLOCKABLE_UNLOCKBYNONE, -1, "UIUNLOCKABLE_TYPE_LEVEL", "Level_Emberfall");
        AddExtra(803, -1, UIUNLOCKABLE_UNLOCKBYNONE, -1, "UIUNLOCKABLE_TYPE_NONE", "");
        AddExtra(804, -1, UIUNLOCKABLE_UNLOCKBYNONE, -1, "UIUNLOCKABLE_TYPE_IMAGE", "not_there.tga");
        Developer(false);
    }
    void Developer(bool on) {
        UIScreenHooks hooks = MakeHooks();
        hooks.devUser = [on] { return on; };
        SetUIScreenHooks(hooks);
    }
    static Extras& Screen() { return FrontEndFixture::Screen<Extras>(Extras::kScreenId); }
    static std::vector<int32_t> Rows() {
        std::vector<int32_t> ids;
        for (const UIUnlockableExtra* extra : Screen().GetShownExtras()) ids.push_back(extra->GetExtraId());
        return ids;
    }
    // A code typed into the field and ended with Return.
    void Enter(const std::wstring& code) {
        UIWidgetTextEdit& field = *Screen().GetCheatField();
        Click(field);
        field.text.SetText(code);
        keyboard.pressed = {kReturn};
        // The frame's poll hands the keys to the field being edited, which Return ends.
        Input().Poll();
        Frame(0.05f);
        keyboard.pressed.clear();
        Frame(0.05f);
    }
    // A click on the row in view of the extras list (rows of 20 from 215.2).
    static void ClickExtraRow(uint32_t row) {
        PointAt(200.0f, 229.2f + 20.0f * static_cast<float>(row));
        Input().select = true;
        Frame(0.05f);
    }
    size_t SaveFiles() const {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_Root.Path() + "/Saves"))
            count += entry.path().extension() == ".SAV";
        return count;
    }
};

}  // namespace

TEST_F(ExtrasScreenTest, TheProfilesExtrasAreListedAndAnIdentifierWithoutAnExtraIsLeftOut) {
    for (int32_t id : {802, 999, 801}) profile->UnlockItem(id);
    Show(Extras::kScreenId);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{802, 801}));
    EXPECT_EQ(Screen().GetList()->GetRowCount(), 2u);
    EXPECT_FALSE(Screen().GetViewButton()->disabled);
    // The second row is the picture: viewing shows that row's own extra.
    ClickExtraRow(1);
    Click(*Screen().GetViewButton());
    ASSERT_TRUE(Screen().IsViewing());
    EXPECT_NE(Screen().GetViewer()->GetQuad().GetTexture(), nullptr);
}

TEST_F(ExtrasScreenTest, APictureFillsTheScreenUntilSelectOrBack) {
    profile->UnlockItem(801);
    for (bool back : {false, true}) {
        SCOPED_TRACE(back ? "back" : "select");
        Show(Extras::kScreenId);
        Click(*Screen().GetViewButton());
        ASSERT_TRUE(Screen().IsViewing());
        for (const UIWidget* widget : Screen().GetWidgets())
            if (widget != Screen().GetViewer() && widget->GetId() != UIScreen::kVersionLineId) {
                EXPECT_FALSE(widget->visible);
            }
        if (back)
            Input().back = true;
        else
            Input().select = true;
        Frame(0.05f);
        EXPECT_FALSE(Screen().IsViewing());
        EXPECT_EQ(Screen().GetViewer()->GetQuad().GetTexture(), nullptr);
        EXPECT_TRUE(Screen().GetList()->visible);
        EXPECT_EQ(UI().GetCurrentScreenId(), Extras::kScreenId);
    }
}

TEST_F(ExtrasScreenTest, ALevelANoneAndAMissingPictureAreListedButShowNothing) {
    for (int32_t id : {802, 803, 804}) profile->UnlockItem(id);
    Show(Extras::kScreenId);
    for (uint32_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        ClickExtraRow(row);
        Click(*Screen().GetViewButton());
        EXPECT_FALSE(Screen().IsViewing());
        EXPECT_EQ(UI().GetLastMoviesOpened(), 0);
    }
}

TEST_F(ExtrasScreenTest, WithoutTheDeveloperOptionThereIsNoCodeField) {
    for (bool developer : {false, true}) {
        Developer(developer);
        Show(Extras::kScreenId);
        EXPECT_EQ(Screen().GetCheatField() != nullptr, developer);
        std::vector<int32_t> ids = WidgetIds(Screen());
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 1008), developer ? 1 : 0);
        EXPECT_TRUE(Screen().GetViewButton()->disabled);
        UI().CloseUI(0);
        for (int i = 0; i < 40 && UI().IsVisible(); ++i) Frame(0.1f);
    }
}

TEST_F(ExtrasScreenTest, TheCodesWorkInAnyCaseAndTheFieldEmptiesAfterEveryEntry) {
    Developer(true);
    Show(Extras::kScreenId);
    ASSERT_NE(Screen().GetCheatField(), nullptr);
    EXPECT_TRUE(Screen().GetCheatField()->text.masked);

    Enter(L"NOT A CODE");
    EXPECT_TRUE(Screen().GetCheatField()->text.text.empty());
    EXPECT_TRUE(log.empty());

    // Every extra the manager lists, the list rebuilt.
    Enter(L"frostWildy");
    EXPECT_TRUE(Screen().GetCheatField()->text.text.empty());
    EXPECT_EQ(profile->GetUnlockedItemIDs(), (std::vector<int32_t>{801, 802, 803, 804}));
    EXPECT_EQ(Screen().GetList()->GetRowCount(), 4u);
    EXPECT_FALSE(Screen().GetViewButton()->disabled);
    EXPECT_EQ(log, std::vector<std::string>{"save TESSAMIR"});

    // Every level with a record, open for level attack at every difficulty, its bests reset.
    LevelRecord* record = profile->GetScore()->FindLevelRecord("Level_Emberfall");
    record->UpdateBestScore(4000);
    Enter(L"QuilmBertz");
    EXPECT_TRUE(record->m_UnlockedForLevelAttack);
    EXPECT_TRUE(record->m_LevelAttackHardAvailable);
    EXPECT_EQ(record->GetBestScore(), 0);
    EXPECT_EQ(log.back(), "save TESSAMIR");

    // A level-start save at every difficulty of each campaign level there is (ids 3 and 4 here).
    SaveGameInfo own;
    own.displayName = own.fileName = "OLD";
    own.profileName = "TESSAMIR";
    ASSERT_TRUE(SaveGameManager::Instance()->WriteSaveInfo(own, "OLD.SAV"));
    Enter(L"glimburx");
    EXPECT_FALSE(std::filesystem::exists(m_Root.Path() + "/Saves/OLD.SAV"));
    EXPECT_EQ(SaveFiles(), 6u);
    EXPECT_TRUE(Screen().GetCheatField()->text.text.empty());
}
