// The profile screens: the list of profile files with its selection and buttons, the way back
// hidden when a profile must be chosen, loading by the button or a double click, deleting after
// a question; a new profile's name, its questions on leaving, and its creation with the list's
// answers (a name taken, a name refused).
#include <gtest/gtest.h>

#include "tests/ui/screens/FrontEndFixture.h"
#include "platform/os/Os.h"
#include "render/screen/RenFont.h"
#include "ui/UIInput.h"
#include "ui/screens/UIScreenMainMenu.h"
#include "ui/screens/UIScreenOptions.h"
#include "ui/screens/UIScreenProfiles.h"
#include "ui/widgets/UIWidgetInput.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

// Drives the profile list and the new-profile screen by simulated clicks, keys and frames. A test
// fills the fixture's files and lastUsed before Show, because the list and its first selection are
// taken from them. It then acts on the widgets and reads the outcome from three places: the log of
// calls, the UI's state, target and dialog, and the widgets themselves. A screen change takes
// time, so FollowTo carries it through and gives the id arrived at, while kStateActive straight
// after a click means that no change was started.
class ProfileScreensTest : public FrontEndFixture {
protected:
    UIScreenProfileSelect& Select() { return Screen<UIScreenProfileSelect>(UIScreenProfileSelect::kScreenId); }
    UIScreenProfileSettings& NewProfile() {
        return Screen<UIScreenProfileSettings>(UIScreenProfileSettings::kScreenId);
    }
    // The name as if typed into the field.
    void Type(const std::wstring& name) {
        // The text is put straight into the field, past the keyboard, so the field's maximumLength
        // plays no part here. The frame after it lets the screen react: callers check the Create
        // button right after this returns.
        NewProfile().GetNameField()->text.SetText(name);
        Frame(0.05f);
    }
};

}  // namespace

TEST_F(ProfileScreensTest, WithoutProfileFilesTheListIsEmptyAndOnlyNewLeadsOn) {
    Show(UIScreenProfileSelect::kScreenId);
    UIScreenProfileSelect& screen = Select();
    EXPECT_EQ(screen.GetList()->GetRowCount(), 0u);
    EXPECT_TRUE(screen.GetLoadButton()->disabled);
    EXPECT_TRUE(screen.GetDeleteButton()->disabled);
    EXPECT_FALSE(screen.GetNewButton()->disabled);
    // Shown from nowhere (the start screen is never remembered): no way back.
    EXPECT_FALSE(screen.GetBackButton()->visible);
    // The buttons stand under the list, each 1.5 lines of the second font (0.75 of its height)
    // under the one before.
    FloatRect list;
    screen.GetList()->GetBounds(list);
    // With a line height of 16, h would be 12: Load 24 units under the list, and Back 6.5 h or 78
    // units under it, which is three steps of 1.5 h below Load.
    const float h = 0.75f * UI().GetFont(UIManager::kSecondFont)->GetLineHeight();
    EXPECT_FLOAT_EQ(screen.GetLoadButton()->label.y, list.bottom + 2 * h);
    EXPECT_FLOAT_EQ(screen.GetBackButton()->label.y, list.bottom + 2 * h + 4.5f * h);
    EXPECT_FLOAT_EQ(screen.GetNewButton()->label.x, (list.left + list.right) / 2);
    // A click on a disabled button must start no change of screen. The click on New afterwards
    // shows that the same kind of click does work on an enabled one.
    Click(*screen.GetLoadButton());
    EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
    Click(*screen.GetNewButton());
    EXPECT_EQ(FollowTo(), UIScreenProfileSettings::kScreenId);
}

TEST_F(ProfileScreensTest, TheLastUsedProfileIsSelectedAndOneWithoutAFileSelectsTheFirstRow) {
    files = {"Orrin Vell", "Tamsin Roke", "Jory Bask"};
    // "Calder Wynn" has no file and the empty name stands for nobody, so both fall back to row 0.
    // That row is "Orrin Vell", the first of files and not the first by alphabet, so the list is
    // expected to keep the order it was given.
    struct Case {
        std::string last;
        std::wstring selected;
    } cases[] = {{"Tamsin Roke", L"Tamsin Roke"}, {"Calder Wynn", L"Orrin Vell"}, {"", L"Orrin Vell"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        lastUsed = c.last;
        // The screen is shown again for each case, since the selection is made from lastUsed on
        // showing.
        Show(UIScreenProfileSelect::kScreenId);
        EXPECT_EQ(Select().GetList()->GetRowCount(), 3u);
        EXPECT_EQ(Select().GetList()->GetSelectedText(), c.selected);
        EXPECT_FALSE(Select().GetLoadButton()->disabled);
    }
}

TEST_F(ProfileScreensTest, LoadingMakesTheSelectedProfileCurrentByTheButtonOrADoubleClick) {
    files = {"Orrin Vell", "Tamsin Roke"};
    lastUsed = "Tamsin Roke";
    Show(UIScreenProfileSelect::kScreenId);
    Click(*Select().GetLoadButton());
    // The whole log is compared, so the order counts: the clearing comes before the load, and
    // nothing else may be called.
    EXPECT_EQ(log, (std::vector<std::string>{"clear", "load Tamsin Roke"}));
    EXPECT_TRUE(UI().keepGameAudio);
    // The target is read before FollowTo, while the change is still under way.
    EXPECT_EQ(UI().GetTarget(), UIScreenProfileSelect::kMainMenuScreen);
    ASSERT_EQ(FollowTo(), UIScreenMainMenu::kScreenId);
    // Fatal on purpose, as the next check reads through the pointer.
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetName(), "Tamsin Roke");

    // A double click on the first row.
    log.clear();
    Show(UIScreenProfileSelect::kScreenId);
    UIWidgetVScrollList& list = *Select().GetList();
    // A double click arrives as a plain click followed by one marked as double. The row differs
    // from the one loaded above, so the name in the log proves that the clicked row is the one
    // loaded.
    ClickRow(0);
    ClickRow(0, true);
    EXPECT_EQ(list.GetSelectedText(), L"Orrin Vell");
    EXPECT_EQ(log, (std::vector<std::string>{"clear", "load Orrin Vell"}));
    EXPECT_EQ(UI().GetTarget(), UIScreenProfileSelect::kMainMenuScreen);
}

TEST_F(ProfileScreensTest, EscapeFromTheMainMenuHidesTheWayBackAndEmptiesTheHistory) {
    files = {"Orrin Vell"};
    Show(UIScreenMainMenu::kScreenId);
    Escape();
    ASSERT_EQ(FollowTo(), UIScreenProfileSelect::kScreenId);
    EXPECT_FALSE(Select().GetBackButton()->visible);
    // Hiding the button alone would not be enough: a history left behind would still give Escape a
    // screen to return to, which the second Escape checks.
    EXPECT_TRUE(UI().GetScreenHistory().empty());
    // Escape here goes nowhere.
    Escape();
    EXPECT_EQ(UI().GetState(), UIManager::kStateActive);

    // From the options menu the way back is there.
    Show(UIScreenOptions::kScreenId);
    // The same screen is reached by another route. Whether the way back is offered depends on
    // where the player came from and not on the screen alone.
    Click(*Screen<UIScreenOptions>(UIScreenOptions::kScreenId).GetButton(UIScreenOptions::kChangeProfile));
    ASSERT_EQ(FollowTo(), UIScreenProfileSelect::kScreenId);
    EXPECT_TRUE(Select().GetBackButton()->visible);
    Click(*Select().GetBackButton());
    EXPECT_EQ(FollowTo(), UIScreenOptions::kScreenId);
}

TEST_F(ProfileScreensTest, DeletingAsksFirstAndTheCurrentProfileGoesWithItsFile) {
    files = {"Orrin Vell", "Tamsin Roke"};
    lastUsed = "Orrin Vell";
    // The current profile is also the last used one, so the row selected on showing is the current
    // profile and the deletion below hits it.
    MakeProfile("Orrin Vell");
    Show(UIScreenOptions::kScreenId);
    // Coming from the options menu gives the screen a visible Back button, which the check after
    // the deletion needs: there it is disabled, not hidden.
    Click(*Screen<UIScreenOptions>(UIScreenOptions::kScreenId).GetButton(UIScreenOptions::kChangeProfile));
    ASSERT_EQ(FollowTo(), UIScreenProfileSelect::kScreenId);
    Click(*Select().GetDeleteButton());
    EXPECT_EQ(DialogTexts(), (std::vector<std::wstring>{L"[UI_DELETE_PROFILE]", L"[UI_ARE_YOU_SURE]"}));
    // No keeps it.
    Click(*dynamic_cast<UIDialogYesNo*>(UI().GetDialog())->GetNoButton());
    EXPECT_EQ(files.size(), 2u);
    Click(*Select().GetDeleteButton());
    Click(*dynamic_cast<UIDialogYesNo*>(UI().GetDialog())->GetYesButton());
    // The log was not emptied since the answer No, so this single entry also shows that No called
    // nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"delete Orrin Vell"}));
    EXPECT_EQ(profile, nullptr);
    EXPECT_EQ(Select().GetList()->GetRowCount(), 1u);
    // The selection moves on to a row that is left, so the next click on Delete has something to
    // act on without a row being chosen first.
    EXPECT_EQ(Select().GetList()->GetSelectedText(), L"Tamsin Roke");
    // No profile is loaded: no way back until one is.
    EXPECT_TRUE(Select().GetBackButton()->disabled);
    EXPECT_EQ(UI().GetDialog(), nullptr);

    // A deletion that fails says so.
    deleteSucceeds = false;
    Click(*Select().GetDeleteButton());
    Click(*dynamic_cast<UIDialogYesNo*>(UI().GetDialog())->GetYesButton());
    // The answer is another kind of dialog, with one button to go on instead of Yes and No. The
    // assertion is fatal because the texts below belong to this dialog.
    ASSERT_NE(dynamic_cast<UIDialogContinue*>(UI().GetDialog()), nullptr);
    EXPECT_EQ(DialogTexts(), (std::vector<std::wstring>{L"[UI_DELETE_PROFILE]", L"[UI_DLG_PROFILEDELETEERROR]"}));
    EXPECT_TRUE(Select().GetLoadButton()->disabled);
}

TEST_F(ProfileScreensTest, WithAnEmptyNameCreateIsGreyAndBackOrEscapeLeaveAtOnce) {
    // Both ways out must behave alike, so each pass opens the screen anew and leaves it by the
    // other one.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "back");
        Show(UIScreenProfileSelect::kScreenId);
        Click(*Select().GetNewButton());
        ASSERT_EQ(FollowTo(), UIScreenProfileSettings::kScreenId);
        UIScreenProfileSettings& screen = NewProfile();
        EXPECT_EQ(screen.GetNameField()->maximumLength, 15);
        EXPECT_TRUE(screen.GetCreateButton()->disabled);
        if (escape)
            Escape();
        else
            Click(*screen.GetBackButton());
        EXPECT_EQ(UI().GetDialog(), nullptr);
        EXPECT_EQ(FollowTo(), UIScreenProfileSelect::kScreenId);
    }
}

TEST_F(ProfileScreensTest, WithANameTypedLeavingAsksAndNoKeepsTheName) {
    Show(UIScreenProfileSelect::kScreenId);
    Click(*Select().GetNewButton());
    ASSERT_EQ(FollowTo(), UIScreenProfileSettings::kScreenId);
    Type(L"PELLA");
    EXPECT_FALSE(NewProfile().GetCreateButton()->disabled);
    // The second pass types nothing: it relies on the No of the first having left both the screen
    // and the name as they were.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "back");
        if (escape)
            Escape();
        else
            Click(*NewProfile().GetBackButton());
        // The dialog's first line is the name itself; the bracketed ones are string keys.
        EXPECT_EQ(DialogTexts(), (std::vector<std::wstring>{L"PELLA", L"[UI_DLG_PROFILENOTYETCREATED]",
                                                           L"[UI_DLG_PROFILERETURNNOCREATE]"}));
        Click(*dynamic_cast<UIDialogYesNo*>(UI().GetDialog())->GetNoButton());
        EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
        EXPECT_EQ(UI().GetCurrentScreenId(), UIScreenProfileSettings::kScreenId);
        EXPECT_EQ(NewProfile().GetNameField()->text.text, L"PELLA");
    }
    Escape();
    Click(*dynamic_cast<UIDialogYesNo*>(UI().GetDialog())->GetYesButton());
    EXPECT_EQ(FollowTo(), UIScreenProfileSelect::kScreenId);
    // Answering Yes gives up the name, and no profile is made from it.
    EXPECT_TRUE(files.empty());
}

TEST_F(ProfileScreensTest, CreatingAProfileAnswersByWhatTheListSays) {
    files = {"KESTREL"};
    // The one case that succeeds has to stand last. A refusal keeps the screen open for the next
    // name, while success leads away to the main menu.
    struct Case {
        std::wstring name;
        std::vector<std::wstring> lines;
        bool created;
    } cases[] = {
        // Names are compared exactly: another case is another name.
        {L"KESTREL", {L"[UI_DLG_PROFILEALREADYEXISTS]", L"[UI_DLG_GENERIC_PLEASETRYAGAIN]"}, false},
        {L"KESTREL.", {L"[UI_DLG_PROFILEGENERICERROR]", L"[UI_DLG_GENERIC_PLEASETRYAGAIN]"}, false},
        {L"..", {L"[UI_DLG_PROFILEGENERICERROR]", L"[UI_DLG_GENERIC_PLEASETRYAGAIN]"}, false},
        {L"Kestrel", {L"[UI_DLG_PROFILESUCCESSFULLYCREATED]"}, true},
    };
    Show(UIScreenProfileSelect::kScreenId);
    Click(*Select().GetNewButton());
    ASSERT_EQ(FollowTo(), UIScreenProfileSettings::kScreenId);
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::WideToNarrow1252(c.name));
        // Emptied for each name, so that the first entry is this case's creation and the log after
        // the loop holds the last case alone.
        log.clear();
        Type(c.name);
        Click(*NewProfile().GetCreateButton());
        std::vector<std::wstring> expected = {L"[UI_CREATE_NEW_PROFILE]"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(DialogTexts(), expected);
        // The field is emptied whatever the answer.
        EXPECT_EQ(NewProfile().GetNameField()->text.text, L"");
        // An emptied field greys the button again, which is why every case has to type its name
        // anew.
        EXPECT_TRUE(NewProfile().GetCreateButton()->disabled);
        // Only the first entry is compared here, as a creation that succeeds is followed by
        // further calls; the full sequence is checked after the loop.
        EXPECT_EQ(log.front(), "create " + plat::WideToNarrow1252(c.name));
        Click(*dynamic_cast<UIDialogContinue*>(UI().GetDialog())->GetButton());
        if (!c.created) {
            EXPECT_EQ(UI().GetState(), UIManager::kStateActive);
            EXPECT_EQ(UI().GetCurrentScreenId(), UIScreenProfileSettings::kScreenId);
        }
    }
    // A created profile is loaded at once, by the same clear and load that the profile list uses.
    EXPECT_EQ(log, (std::vector<std::string>{"create Kestrel", "clear", "load Kestrel"}));
    EXPECT_EQ(FollowTo(), UIScreenMainMenu::kScreenId);
    EXPECT_EQ(profile->GetName(), "Kestrel");
    // The new name is added behind the old one, which stays although it differs only in case.
    EXPECT_EQ(files, (std::vector<std::string>{"KESTREL", "Kestrel"}));
}
