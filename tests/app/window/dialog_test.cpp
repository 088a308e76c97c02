// Dialogs from templates and the progress box over the headless window layer.
#include <gtest/gtest.h>

#include <vector>

#include "app/window/Controls.h"
#include "app/window/Dialog.h"
#include "platform/window/NativeControls.h"

namespace {

// Checks how dialogs built from templates are made, receive messages, lock their parent and come
// to be deleted, and how a progress display manages its box and bars. The fixture registers one
// template for the library's dialog class and one for the platform's, because the class decides
// how often a message reaches the object and whether losing the native window deletes it.
// ProbeDialog records what reaches it and reports its deletion through a counter in the test.
// Windows still left at the end of a test are destroyed in TearDown, before the native layer is
// reset.
constexpr uint16_t kLibraryTemplate = 300;  // of the library's dialog class
constexpr uint16_t kPlainTemplate = 301;    // of the platform's own dialog class
// Not registered by the fixture, so that creating a dialog from it fails.
constexpr uint16_t kMissingTemplate = 399;
// Nothing here answers this message, so it travels the full way to the object and can be counted.
constexpr uint32_t kProbeMessage = 0x8001;

// Positions and sizes are in dialog units, not pixels. An empty class name selects the platform's
// own dialog class.
plat::DialogTemplate MakeTemplate(const char* className) {
    plat::DialogTemplate t;
    t.className = className;
    t.caption = "Rename Outpost";
    t.cx = 200;
    t.cy = 100;
    // Identifier 1 on the default button is what Return sends as a command, and identifier 2 below
    // is what Escape sends.
    t.items.push_back({"BUTTON", "OK", 1, 140, 60, 50, 14, plat::kStyleVisible | plat::kButtonStyleDefPush});
    t.items.push_back({"BUTTON", "Cancel", 2, 140, 80, 50, 14, plat::kStyleVisible});
    t.items.push_back({"EDIT", "Outpost Kerrow", 1001, 10, 10, 120, 14, plat::kStyleVisible});
    return t;
}

// Records the messages its object is offered and counts its deletion.
struct ProbeDialog : Dialog {
    // The base constructor already makes the native window. Messages sent during that time can't
    // reach the override below, so they are missing from the record.
    ProbeDialog(uint16_t resource, Window* parent, bool modal, int* deaths)
        : Dialog(resource, parent, modal), m_Deaths(deaths) {}
    ~ProbeDialog() override {
        if (m_Deaths) ++*m_Deaths;
    }
    // Records before calling the base, because handling a message such as a close request can end
    // with this object deleted.
    bool OnMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult* result) override {
        seen.push_back(message);
        if (message == plat::msg::Command) commands.push_back(plat::LowWord(wParam));
        return Dialog::OnMessage(message, wParam, lParam, result);
    }
    size_t Count(uint32_t message) const {
        size_t n = 0;
        // Adds one for each match, so a message delivered by two ways counts twice.
        for (uint32_t m : seen) n += m == message;
        return n;
    }
    std::vector<uint32_t> seen;
    std::vector<uint32_t> commands;
    // Points at a local of the test or is null. A dialog that was given a counter has to be
    // deleted before the test body ends.
    int* m_Deaths;
};

// Answers whether its parent's pre-translation was asked.
struct AskedWindow : Window {
    AskedWindow() : Window(GetWindowClassRecord(WindowClassId::Window), "Main", 0, {0, 0, 640, 480}, nullptr, 0) {}
    bool PreTranslateMessage(const plat::WindowMessage*) override {
        asked = true;
        // Declining keeps the message going, so being asked has no effect other than the flag.
        return false;
    }
    bool asked = false;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetWindowSystem();
        plat::RegisterDialogResource(kLibraryTemplate, MakeTemplate("PQDialog"));
        plat::RegisterDialogResource(kPlainTemplate, MakeTemplate(""));
        // Taken after the reset and before any dialog exists, so a later difference is the
        // dialog's font.
        fontsBefore = plat::LiveDrawingObjectCount();
    }
    void TearDown() override {
        DestroyAllWindows();
        plat::ResetWindowSystem();
        // Drops the templates too, so the next test starts from the ones its own SetUp registers.
        plat::ForgetDialogResources();
    }
    static Window* MakeMain() {
        return new Window(GetWindowClassRecord(WindowClassId::Window), "Main", 0, {0, 0, 640, 480}, nullptr, 0);
    }
    size_t fontsBefore = 0;
};

}  // namespace

TEST_F(DialogTest, ModalDialogDisablesOnlyItsParentUntilDeleted) {
    Window* main = MakeMain();
    auto* sibling = new PushButton(main, {0, 0, 50, 20}, "Other");
    plat::EnableNativeWindow(sibling->GetHandle(), false);  // enabled again by the parent's disabling
    int deaths = 0;
    auto* dialog = new ProbeDialog(kLibraryTemplate, main, true, &deaths);
    ASSERT_NE(dialog->GetHandle(), nullptr);
    EXPECT_FALSE(main->IsEnabled());
    // The sibling went in disabled and comes out enabled: disabling the parent natively must not
    // leave its children locked, and it switches them on even if they were off before.
    EXPECT_TRUE(sibling->IsEnabled());
    EXPECT_TRUE(dialog->IsEnabled());
    delete dialog;
    EXPECT_EQ(deaths, 1);
    // The parent is released by the dialog's deletion, with no call from the owner.
    EXPECT_TRUE(main->IsEnabled());
}

TEST_F(DialogTest, ModelessDialogLeavesItsParentEnabled) {
    Window* main = MakeMain();
    auto* dialog = new ProbeDialog(kLibraryTemplate, main, false, nullptr);
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_FALSE(dialog->IsModal());
    delete dialog;
    EXPECT_TRUE(main->IsEnabled());
}

TEST_F(DialogTest, OnlyAModalDialogUsesItsOwnRegistry) {
    Window* main = MakeMain();
    auto* modal = new ProbeDialog(kLibraryTemplate, main, true, nullptr);
    auto* modeless = new ProbeDialog(kLibraryTemplate, main, false, nullptr);
    EXPECT_NE(modal->GetCommandRegistry(), &GetGlobalCommandRegistry());
    // The modal dialog's registry stands alone, without a parent registry that would tie it to the
    // global one.
    EXPECT_EQ(modal->GetCommandRegistry()->GetParent(), nullptr);
    EXPECT_EQ(modeless->GetCommandRegistry(), &GetGlobalCommandRegistry());
}

TEST_F(DialogTest, TemplateBuildsTheWindowAndItsControlsWithAFont) {
    int deaths = 0;
    auto* dialog = new ProbeDialog(kLibraryTemplate, nullptr, false, &deaths);
    plat::WindowHandle h = dialog->GetHandle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Window::FromHandle(h), dialog);
    EXPECT_EQ(plat::GetNativeClassName(h), "PQDialog");
    EXPECT_EQ(plat::GetNativeWindowText(h), "Rename Outpost");
    plat::WinRect r;
    plat::GetNativeWindowRect(h, r);
    // The template's 200 by 100 units go through the same conversion the dialog uses, so the check
    // doesn't depend on a font size.
    EXPECT_EQ(r, plat::DialogUnitsToPixels(0, 0, 200, 100));
    EXPECT_EQ(plat::GetNativeWindowText(dialog->GetDlgItem(1001)), "Outpost Kerrow");
    ASSERT_NE(dialog->GetFont(), nullptr);
    EXPECT_EQ(dialog->GetFontDescription().faceName, "MS Shell Dlg");
    // The dialog makes one font and owns it: one drawing object more while it lives, none left
    // after its deletion.
    EXPECT_EQ(plat::LiveDrawingObjectCount(), fontsBefore + 1);
    delete dialog;
    EXPECT_EQ(plat::LiveDrawingObjectCount(), fontsBefore);
}

// Unanswered messages of the library's class reach the object through the window procedure and
// again through the dialog procedure; the platform's class reaches it through the latter only.
TEST_F(DialogTest, UnansweredMessagesReachTheObjectOnceOrTwiceByClass) {
    struct Case {
        uint16_t resource;
        size_t times;
    };
    for (Case c : {Case{kLibraryTemplate, 2}, Case{kPlainTemplate, 1}}) {
        auto* dialog = new ProbeDialog(c.resource, nullptr, false, nullptr);
        ASSERT_NE(dialog->GetHandle(), nullptr);
        // Sent and not posted, so it has run its full way before the count is read.
        dialog->SendMessage(kProbeMessage, 0, 0);
        EXPECT_EQ(dialog->Count(kProbeMessage), c.times) << c.resource;
        delete dialog;
    }
}

TEST_F(DialogTest, CloseRequestDeletesTheDialogAndItsWindow) {
    for (uint16_t resource : {kLibraryTemplate, kPlainTemplate}) {
        Window* main = MakeMain();
        int deaths = 0;
        auto* dialog = new ProbeDialog(resource, main, true, &deaths);
        // Copied now, since the close request deletes the object and the dialog pointer must not
        // be used after it.
        plat::WindowHandle h = dialog->GetHandle();
        plat::SendNativeMessage(h, plat::msg::Close, 0, 0);
        // Exactly one deletion, for both classes: the native window's own destruction during the
        // close must not lead to a second.
        EXPECT_EQ(deaths, 1) << resource;
        EXPECT_FALSE(plat::IsNativeWindow(h));
        EXPECT_TRUE(main->IsEnabled());
        EXPECT_TRUE(main->GetChildren().empty());
        // The next pass makes its own main window for the other template.
        delete main;
    }
}

TEST_F(DialogTest, DestroyedWindowDeletesOnlyALibraryClassDialog) {
    int deaths = 0;
    auto* library = new ProbeDialog(kLibraryTemplate, nullptr, false, &deaths);
    // Destroys the native window behind the object's back. With the library's class the object
    // deletes itself, so the pointer is dead from here on.
    plat::DestroyNativeWindow(library->GetHandle());
    EXPECT_EQ(deaths, 1);

    auto* plain = new ProbeDialog(kPlainTemplate, nullptr, false, &deaths);
    plat::DestroyNativeWindow(plain->GetHandle());
    // Still one: the object with the platform's class outlives its native window.
    EXPECT_EQ(deaths, 1);
    delete plain;  // its owner's to delete
    EXPECT_EQ(deaths, 2);
}

TEST_F(DialogTest, MissingTemplateLeavesNoWindowAndTheParentDisabled) {
    Window* main = MakeMain();
    auto* dialog = new ProbeDialog(kMissingTemplate, main, true, nullptr);
    EXPECT_EQ(dialog->GetHandle(), nullptr);
    EXPECT_EQ(dialog->GetFont(), nullptr);
    // The parent is disabled whether or not the template is found, and stays so until the dialog
    // object is deleted. A caller has to delete a modal dialog even if it got no window.
    EXPECT_FALSE(main->IsEnabled());
    delete dialog;
    EXPECT_TRUE(main->IsEnabled());
}

// Return stands for the default button, Escape for Cancel; the parent is not asked.
TEST_F(DialogTest, DialogKeyboardSendsTheDefaultAndCancelCommands) {
    auto* main = new AskedWindow();
    auto* dialog = new ProbeDialog(kLibraryTemplate, main, false, nullptr);
    // Keys are posted to the edit, as typing would do, so the dialog has to recognise them on
    // their way to one of its children.
    plat::WindowHandle edit = dialog->GetDlgItem(1001);
    plat::PostNativeMessage(edit, plat::msg::KeyDown, plat::kKeyReturn, 0);
    plat::PostNativeMessage(edit, plat::msg::KeyDown, plat::kKeyEscape, 0);
    plat::PostNativeMessage(edit, plat::msg::KeyDown, 'A', 0);
    int pumps = 0;
    // One pump call can stop with messages still queued, hence the loop. The limit of ten keeps a
    // queue that doesn't empty from hanging the test.
    while (plat::QueuedMessageCount() && pumps < 10) {
        EXPECT_FALSE(PumpMessages());
        ++pumps;
    }
    // Each command reaches the object twice (the library's class); the typed letter goes into
    // the edit, which tells the dialog of the change.
    EXPECT_EQ(dialog->commands, (std::vector<uint32_t>{1, 1, 2, 2, 1001, 1001}));
    // The key 'A' without Shift types a small 'a' at the end of the text.
    EXPECT_EQ(plat::GetNativeWindowText(edit), "Outpost Kerrowa");
    EXPECT_FALSE(main->asked);
}

TEST_F(DialogTest, ProgressBoxLaysOutItsTextAndBar) {
    Window* main = MakeMain();
    auto* box = new ProgressBox(main, {100, 100, 400, 200}, "Loading Sector 9");
    ASSERT_NE(box->GetHandle(), nullptr);
    EXPECT_EQ(plat::GetNativeClassName(box->GetHandle()), "GreyWindow");
    EXPECT_EQ(plat::GetNativeWindowText(box->GetHandle()), "Loading Sector 9");
    EXPECT_TRUE(plat::GetNativeStyle(box->GetHandle()) & plat::kStyleCaption);
    EXPECT_TRUE(box->IsVisible());
    // Inner area: the 300 by 100 client less 8 on three sides and 36 at the bottom.
    EXPECT_EQ(box->GetTextLine()->GetStoredRect(), (plat::WinRect{8, 8, 292, 64}));
    EXPECT_EQ(box->GetTextLine()->GetText(), "");
    // The bar begins 8 below the text line, is 20 high and ends 8 above the bottom of the client
    // area.
    EXPECT_EQ(box->GetBar()->GetStoredRect(), (plat::WinRect{8, 72, 292, 92}));
    // A progress bar is made hidden, so the box has to show it; the native window and the object
    // must agree on that.
    EXPECT_TRUE(plat::IsNativeWindowVisible(box->GetBar()->GetHandle()));
    EXPECT_TRUE(box->GetBar()->IsVisible());
    box->Step();
    box->Step();
    // Two steps of the default 10.
    EXPECT_EQ(box->GetBar()->SendMessage(plat::pbm::GetPos, 0, 0), 20);
}

TEST_F(DialogTest, ClosedProgressDisplayIgnoresEveryStep) {
    Window* main = MakeMain();
    ProgressDisplay display(main, {0, 0, 300, 100}, "Saving");
    // Takes the box along at once. The calls after it must neither fail nor open a new one.
    display.Close();
    display.Step();
    display.StepSecondary();
    display.SetText("Never shown");
    display.StepWithText("Never shown");
    EXPECT_EQ(display.GetBox(), nullptr);
    EXPECT_TRUE(main->GetChildren().empty());
}

TEST_F(DialogTest, ProgressDisplayStepsAndRetitlesItsOneBox) {
    Window* main = MakeMain();
    ProgressDisplay display(main, {0, 0, 300, 100}, "Saving");
    ProgressBox* first = display.GetBox();
    ASSERT_NE(first, nullptr);
    // Copied because opening again deletes the first box, after which its pointer can't be asked.
    plat::WindowHandle firstHandle = first->GetHandle();
    // Opening while a box is open replaces it, which is why the main window still has just one
    // child.
    display.Open(main, {0, 0, 300, 100}, "Loading");
    EXPECT_FALSE(plat::IsNativeWindow(firstHandle));
    EXPECT_EQ(main->GetChildren().size(), 1u);
    ProgressBox* box = display.GetBox();
    display.Step();
    display.StepWithText("Reading the map");
    // Both calls moved the bar, one with a new text and one without: 10 + 10 = 20.
    EXPECT_EQ(box->GetBar()->SendMessage(plat::pbm::GetPos, 0, 0), 20);
    // The text goes to the caption of the box.
    EXPECT_EQ(box->GetText(), "Reading the map");
    display.SetText("Almost there");
    EXPECT_EQ(box->GetText(), "Almost there");
}

TEST_F(DialogTest, SecondBarSitsAboveTheFirstAndGoesWithItsBox) {
    Window* main = MakeMain();
    ProgressDisplay display(main, {0, 0, 300, 100}, "Building", ProgressDisplay::WithSecondBar::Yes);
    ProgressBar* second = display.GetSecondBar();
    ASSERT_NE(second, nullptr);
    // Both references point into the current box's bars and are valid until the display opens
    // another box below.
    const plat::WinRect& a = display.GetBox()->GetBar()->GetStoredRect();
    const plat::WinRect& b = second->GetStoredRect();
    EXPECT_EQ(b.Height(), a.Height());
    // Vertical positions grow downward, so a bottom edge smaller than the other's top means the
    // second bar is above.
    EXPECT_LT(b.bottom, a.top);
    EXPECT_TRUE(second->IsVisible());
    display.StepSecondary();
    EXPECT_EQ(second->SendMessage(plat::pbm::GetPos, 0, 0), 10);
    // The bars count separately: stepping the second leaves the first at 0.
    EXPECT_EQ(display.GetBox()->GetBar()->SendMessage(plat::pbm::GetPos, 0, 0), 0);
    // A box opened without a second bar has none: stepping it does nothing.
    display.Open(main, {0, 0, 300, 100}, "Plain");
    EXPECT_EQ(display.GetSecondBar(), nullptr);
    // Has to do nothing, since the second bar went with the box that was replaced.
    display.StepSecondary();
    // Reopening with a second bar replaces the box and its bar.
    display.OpenWithSecondBar(main, {0, 0, 300, 100}, "Again");
    EXPECT_NE(display.GetSecondBar(), nullptr);
    EXPECT_EQ(main->GetChildren().size(), 1u);
}

TEST_F(DialogTest, BoxTheWindowLayerDestroyedIsNotDeletedAgain) {
    Window* main = MakeMain();
    ProgressDisplay display(main, {0, 0, 300, 100}, "Saving", ProgressDisplay::WithSecondBar::Yes);
    plat::DestroyNativeWindow(display.GetBox()->GetHandle());
    // The display has to learn that its box is gone; a pointer left behind would be used by the
    // steps below.
    EXPECT_EQ(display.GetBox(), nullptr);
    display.Step();
    display.StepSecondary();
    display.StepWithText("Gone");
    // Neither this call nor the display's destructor may delete the box or its second bar once
    // more.
    display.Close();
}
