// Editor documents, their views and watchers: the save question, the redraw pass, the views'
// lives and pick rays, and the watchers' notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/window/WindowMDI.h"
#include "editor/DocumentWatcher.h"
#include "editor/PQDocument.h"
#include "editor/PQView.h"
#include "game/objects/PackageManager.h"
#include "platform/math/Math.h"
#include "platform/os/Os.h"
#include "platform/window/NativeWindow.h"
#include "render/scene/RenCamera.h"
#include "tests/support/MathExpect.h"

namespace {

// Inherits PQView's constructors and makes UpdateCamera do nothing, so this override never touches
// the view and projection matrices that the pick ray test sets by hand.
class TestView : public PQView {
public:
    using PQView::PQView;
    void UpdateCamera() override {}
};

// Stands in for an editor document: it makes plain TestViews and, in place of drawing, notes which
// view was current at each DrawView call. The redraw test reads both the set and the order of the
// views from that list.
class TestDocument : public PQDocument {
public:
    PQView* CreateView(const plat::WinRect& rect, WindowMDIFrame* frame) override {
        if (refuseViews) return nullptr;
        // The document takes over the new view: deleting the document deletes its views, so the
        // tests never delete one themselves.
        return new TestView(rect.left, rect.top, rect.right, rect.bottom, frame, this);
    }
    // DrawView is given no view, so it depends on UpdateViews making each view the current editor
    // view before the call.
    void DrawView() override { drawn.push_back(PQView::GetCurrentEditorView()); }
    std::vector<PQView*> drawn;
    bool refuseViews = false;
};

class DocumentTest : public ::testing::Test {
protected:
    // The window system, the package manager and the list of shown messages are global and outlast
    // a test, so they are reset before the frame is built.
    void SetUp() override {
        plat::ResetWindowSystem();
        PackageManager::DestroyInstance();
        plat::ClearShownMessages();
        WindowClassRecord record = GetWindowClassRecord(WindowClassId::Window);
        record.className = "EditorFrame";
        frame = new WindowMDIFrame(record, "Editor", {0, 0, 800, 600}, 0);
        // The client has to be there before a test calls NewView, as views become children of the
        // frame's client.
        frame->SetClient(new WindowMDIClient(frame, 0));
    }
    // The windows are destroyed while the window system still holds them, and only then is it
    // reset. The message box answer goes back to Cancel because the save question test sets it to
    // Yes, which would otherwise carry over to later tests.
    void TearDown() override {
        DestroyAllWindows();
        plat::ResetWindowSystem();
        PackageManager::DestroyInstance();
        plat::SetMessageBoxAnswer(plat::kMessageAnswerCancel);
    }
    // Clears the mark on all packages first, so that exactly `count` are changed whatever an
    // earlier call marked. A count of 3 marks tarn0, tarn1 and tarn2.
    static void ChangePackages(int count) {
        PackageManager::Instance().SetAllChanged(false, true);
        for (int i = 0; i < count; ++i)
            PackageManager::Instance().GetPackage("tarn" + std::to_string(i))->SetChanged(true, true);
    }
    WindowMDIFrame* frame = nullptr;
};

}  // namespace

TEST_F(DocumentTest, TheSaveQuestionNamesNineChangedPackagesAtMost) {
    TestDocument document;
    // With no changed package and an unmodified document the answer is No without a message box,
    // so here it does not come from the user.
    ChangePackages(0);
    EXPECT_EQ(document.QuerySave(), PQDocument::kAnswerNo);
    EXPECT_TRUE(plat::ShownMessages().empty());

    const std::string heading = "Document has changed.\nChanged package list is:\n";
    const std::string more = "... plus more, full list is too large to display\n";
    // Either cause alone raises the question: the first case has only a modified document and an
    // empty list, the second only a changed package. Nine and ten packages lie on either side of
    // the list's limit.
    const struct {
        int changed;
        bool modified;
        size_t lines;  // package lines in the text
        bool tooMany;
    } cases[] = {{0, true, 0, false}, {1, false, 1, false}, {9, false, 9, false}, {10, false, 9, true}, {14, true, 9, true}};
    plat::SetMessageBoxAnswer(plat::kMessageAnswerYes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changed);
        plat::ClearShownMessages();
        ChangePackages(c.changed);
        document.SetModified(c.modified);
        EXPECT_EQ(document.QuerySave(), PQDocument::kAnswerYes);
        ASSERT_EQ(plat::ShownMessages().size(), 1u);
        const plat::ShownMessage& shown = plat::ShownMessages()[0];
        EXPECT_EQ(shown.caption, "Save Document - GLOBALS WILL NOT BE SAVED!");
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // text begins with the heading. It is an ASSERT because the substr below relies on that
        // length.
        ASSERT_EQ(shown.text.rfind(heading, 0), 0u);
        std::string rest = shown.text.substr(heading.size());
        // The size is compared first, since the unsigned subtraction would wrap round for a text
        // shorter than the closing line.
        const bool endsMore = rest.size() >= more.size() && rest.compare(rest.size() - more.size(), more.size(), more) == 0;
        EXPECT_EQ(endsMore, c.tooMany);
        // The closing line ends in a newline too. Left in, it would make ten lines of the nine
        // packages listed when ten are changed.
        if (endsMore) rest.resize(rest.size() - more.size());
        EXPECT_EQ(static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n')), c.lines);
    }
}

TEST_F(DocumentTest, TheFirstRedrawDrawsEveryViewAndLaterOnesOnlyTheFlagged) {
    TestDocument document;
    PQView* a = document.NewView({0, 0, 200, 100}, frame);
    PQView* b = document.NewView({0, 100, 200, 200}, frame);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Neither view has been flagged; it is this starting state that makes the first UpdateViews
    // draw both. That pass uses it up, so the second one draws nothing.
    EXPECT_EQ(document.GetRedrawAll(), PQDocument::kRedrawAllOnStart);
    document.UpdateViews();
    EXPECT_EQ(document.drawn, (std::vector<PQView*>{a, b}));
    document.drawn.clear();
    document.UpdateViews();
    EXPECT_TRUE(document.drawn.empty());
    // A flag lasts for one pass: UpdateViews draws b alone and clears its flag.
    b->SetNeedsRedraw(true);
    document.UpdateViews();
    EXPECT_EQ(document.drawn, (std::vector<PQView*>{b}));
    EXPECT_FALSE(b->NeedsRedraw());
    EXPECT_EQ(document.FindView(b->GetHandle()), b);
    EXPECT_EQ(document.FindView(nullptr), nullptr);
    // When CreateView returns null, NewView passes the null on and adds nothing to the list, which
    // stays at two views.
    document.refuseViews = true;
    EXPECT_EQ(document.NewView({0, 0, 10, 10}, frame), nullptr);
    EXPECT_EQ(document.GetViews().size(), 2u);
}

TEST_F(DocumentTest, AViewIsAChildWindowOfTheFramesClientAndStartsCleared) {
    TestDocument document;
    PQView* view = document.NewView({10, 20, 330, 260}, frame);
    ASSERT_NE(view->GetHandle(), nullptr);
    EXPECT_EQ(view->GetParent(), frame->GetClient());
    EXPECT_EQ(view->GetText(), "PQView");
    EXPECT_EQ(view->GetWindowHandle(), static_cast<gfx::WindowHandle>(view->GetHandle()));
    EXPECT_TRUE(view->GetFlagA());
    EXPECT_FALSE(view->GetFlagB());
    // The toggles return the new value, not the old one: A starts true and gives false, B starts
    // false and gives true.
    EXPECT_FALSE(view->ToggleFlagA());
    EXPECT_TRUE(view->ToggleFlagB());
    EXPECT_FALSE(view->NeedsRedraw());
    EXPECT_FALSE(document.IsModified());
    ExpectNear(view->GetPickDirection(), Vec3{0, 0, 0});
    view->UpdateClientSize();
    EXPECT_GT(view->GetWidth(), 0);
}

TEST_F(DocumentTest, DeletingTheDocumentDeletesItsViewsAndForgetsTheCurrentOne) {
    auto* document = new TestDocument;
    PQView* a = document->NewView({0, 0, 200, 100}, frame);
    document->NewView({0, 100, 200, 200}, frame);
    // One call sets three globals: the current editor view, the current View and the current
    // camera. The remembered editor view is separate and is set by its own call.
    a->MakeCurrent();
    PQView::SetRememberedEditorView(a);
    EXPECT_EQ(PQView::GetCurrentEditorView(), a);
    EXPECT_EQ(View::Current(), a);
    EXPECT_EQ(RenCamera::Current(), &a->GetRenCamera());
    EXPECT_EQ(frame->GetClient()->GetChildren().size(), 2u);
    // Both static view pointers must be cleared here, or they would point to deleted views. The
    // views also leave the client's list of children.
    delete document;
    EXPECT_EQ(PQView::GetCurrentEditorView(), nullptr);
    EXPECT_EQ(PQView::GetRememberedEditorView(), nullptr);
    EXPECT_TRUE(frame->GetClient()->GetChildren().empty());
}

TEST_F(DocumentTest, PickRaysRunFromTheEyeOrAcrossTheViewPlane) {
    TestDocument document;
    PQView* view = document.NewView({0, 0, 200, 200}, frame);
    const Vec3 eye{1, 2, -10};
    view->GetRenCamera().SetView(MatrixLookAtLH(eye, eye + Vec3{0, 0, 1}, {0, 1, 0}));
    view->GetRenCamera().SetProjection(MatrixPerspectiveFovLH(kPi / 2, 1.0f, 1.0f, 100.0f));
    view->MakeCurrent();
    // The cursor is measured from the middle of the view, so (0, 0) gives a ray straight along the
    // look.
    view->SetCursor(0.0f, 0.0f);
    view->ComputePickRay(true);
    ExpectNear(view->GetPickDirection(), Vec3{0, 0, 1});
    ExpectNear(view->GetPickOrigin(), eye, 1e-4f);
    Vec3 start, end;
    view->GetPickSegment(start, end);
    EXPECT_NEAR(Vec3Length(end - start), PQView::kPickLength, 1e-2f);
    // Half way to the right edge of a 90-degree view: a quarter of the way across per unit.
    view->SetCursor(0.25f, 0.0f);
    // At 90 degrees the view is 2 units wide at depth 1, so a cursor at 0.25 lies 0.25 * 2 = 0.5
    // to the right, giving the direction (0.5, 0, 1) before it is normalized.
    view->ComputePickRay(true);
    ExpectNear(view->GetPickDirection(), Vec3Normalize(Vec3{0.5f, 0, 1}), 1e-5f);
    // Orthographic: the direction stays the look, the origin moves across.
    view->GetRenCamera().SetProjection(MatrixOrthoLH(10.0f, 10.0f, 1.0f, 1000.0f));
    view->ComputePickRay(false);
    ExpectNear(view->GetPickDirection(), Vec3{0, 0, 1});
    // The view is 10 units wide, so the cursor at 0.25 moves the origin by 2.5, from (1, 2, -10)
    // to (3.5, 2, -10). It stays at the eye's depth and is not pushed out to the near plane.
    ExpectNear(view->GetPickOrigin(), eye + Vec3{2.5f, 0, 0}, 1e-4f);
    view->GetPickSegment(start, end);
    ExpectNear(start, view->GetPickOrigin());
    EXPECT_NEAR(Vec3Length(end - start), PQView::kPickLength, 1e-2f);
}

namespace {

// One list is shared by the listeners, so it shows the order between them as well. It outlasts a
// test, so each test that uses it clears it first.
std::vector<std::string> g_heard;

struct Listener : DocumentWatcher {
    Listener(PQDocument* document, std::string name) : DocumentWatcher(document), name(std::move(name)) {}
    ~Listener() override = default;
    void OnDocumentNotify(int32_t a, int32_t b) override {
        g_heard.push_back(name + " " + std::to_string(a) + "," + std::to_string(b));
        // The hook is optional, and calling an empty std::function would throw. It runs after the
        // entry is added, so the list keeps the order in which watchers were told, whatever the
        // hook does.
        if (onNotify) onNotify();
    }
    void OnDocumentNotifyC() override { g_heard.push_back(name + " C"); }
    // The text depends on whether the document pointer is still set during the call. The test
    // expects plain " gone", so the pointer must be cleared before this hook runs.
    void OnDocumentGone() override { g_heard.push_back(name + (GetDocument() ? " gone with document" : " gone")); }
    std::string name;
    std::function<void()> onNotify;
};

}  // namespace

TEST_F(DocumentTest, WatchersHearTheirOwnDocumentInTheOrderMade) {
    g_heard.clear();
    TestDocument first, second;
    Listener a(&first, "a"), b(&first, "b"), other(&second, "other");
    DocumentWatcher::NotifyWatchers(&first, 3, 4);
    DocumentWatcher::NotifyWatchersC(&first);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a 3,4", "b 3,4", "a C", "b C"}));
    g_heard.clear();
    // Called directly while the document still exists, which leaves its address usable for the
    // counts below.
    DocumentWatcher::NotifyDocumentGone(&first);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a gone", "b gone"}));
    EXPECT_EQ(a.GetDocument(), nullptr);
    // The document's entries went with it; the others stay.
    EXPECT_EQ(DocumentWatcher::CountWatchers(&first), 0u);
    EXPECT_EQ(DocumentWatcher::CountWatchers(&second), 1u);
}

TEST_F(DocumentTest, AHookThatDeletesOrMakesWatchersOfTheSameDocumentBreaksNothing) {
    g_heard.clear();
    TestDocument document;
    // Despite its name this watcher is registered first and so is told first; the order is later,
    // first, doomed.
    auto* later = new Listener(&document, "later");
    Listener* made = nullptr;
    Listener first(&document, "first");
    // "later" makes a watcher, told from the next notification on; "first" deletes the one
    // after it, which is not told.
    later->onNotify = [&] {
        made = new Listener(&document, "made");
    };
    auto* doomed = new Listener(&document, "doomed");
    first.onNotify = [&] {
        delete doomed;
        doomed = nullptr;
    };
    DocumentWatcher::NotifyWatchers(&document, 1, 2);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"later 1,2", "first 1,2"}));
    ASSERT_NE(made, nullptr);
    // The three are later, first and made: doomed took itself off the list when deleted, and made
    // was added during the pass without being told.
    EXPECT_EQ(DocumentWatcher::CountWatchers(&document), 3u);
    delete made;
    delete later;
    EXPECT_EQ(DocumentWatcher::CountWatchers(&document), 1u);
}
