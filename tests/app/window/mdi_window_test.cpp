// Multiple-document windows and status bars over the headless window layer.
#include <gtest/gtest.h>

#include "app/window/Controls.h"
#include "app/window/WindowMDI.h"
#include "platform/window/NativeControls.h"

namespace {

const plat::WinRect kFrameRect{0, 0, 640, 480};

WindowClassRecord FrameRecord() {
    WindowClassRecord r = GetWindowClassRecord(WindowClassId::Window);
    r.className = "EditorFrame";
    return r;
}

WindowClassRecord ViewRecord(const char* name) {
    WindowClassRecord r = GetWindowClassRecord(WindowClassId::Window);
    r.className = name;
    return r;
}

// Counts its deletion.
struct CountedChild : WindowMDIChild {
    CountedChild(const char* className, WindowMDIClient* client, int* deaths)
        : WindowMDIChild(ViewRecord(className), "Map", 0, {20, 30, 220, 180}, client), m_Deaths(deaths) {}
    ~CountedChild() override { ++*m_Deaths; }
    int* m_Deaths;
};

class MdiTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ResetWindowSystem(); }
    void TearDown() override {
        DestroyAllWindows();
        plat::ResetWindowSystem();
    }
    WindowMDIFrame* MakeFrame() { return new WindowMDIFrame(FrameRecord(), "Editor", kFrameRect, 0x77); }
    static plat::WinRect NativeRect(plat::WindowHandle h) {
        plat::WinRect r;
        plat::GetNativeWindowRect(h, r);
        return r;
    }
    // A member, not a local of the test: the children the test leaves are deleted by TearDown,
    // after the test's own frame is gone, and count their deaths here.
    int m_Deaths = 0;
};

}  // namespace

TEST_F(MdiTest, FrameIsAnOverlappedTopLevelWindowWithItsMenu) {
    WindowMDIFrame* frame = MakeFrame();
    ASSERT_NE(frame->GetHandle(), nullptr);
    EXPECT_EQ(plat::GetNativeParent(frame->GetHandle()), nullptr);
    EXPECT_EQ(plat::GetNativeId(frame->GetHandle()), 0x77u);
    EXPECT_EQ(frame->GetMenu(), 0x77u);
    uint32_t style = plat::GetNativeStyle(frame->GetHandle());
    EXPECT_EQ(style & plat::kStyleOverlappedWindow, plat::kStyleOverlappedWindow);
    EXPECT_TRUE(style & plat::kStyleClipChildren);
    EXPECT_EQ(frame->GetClient(), nullptr);
}

TEST_F(MdiTest, ClientIsTheFramesFirstChildAndKeepsTheWindowMenu) {
    WindowMDIFrame* frame = MakeFrame();
    auto* client = new WindowMDIClient(frame, 0x99);
    ASSERT_NE(client->GetHandle(), nullptr);
    EXPECT_EQ(Window::FromHandle(client->GetHandle()), client);
    EXPECT_EQ(plat::GetNativeClassName(client->GetHandle()), "MDICLIENT");
    EXPECT_EQ(plat::GetNativeParent(client->GetHandle()), frame->GetHandle());
    EXPECT_EQ(plat::GetMdiWindowMenu(client->GetHandle()), 0x99u);
    EXPECT_TRUE(plat::IsNativeWindowVisible(client->GetHandle()));
    ASSERT_EQ(frame->GetChildren().size(), 1u);
    EXPECT_EQ(frame->GetChildren().front(), client);
    // A frame numbers its own new children from the number of children plus 4.
    auto* button = new PushButton(frame, {0, 0, 10, 10}, "Go");
    EXPECT_EQ(plat::GetNativeId(button->GetHandle()), 5u);
}

// The platform's frame procedure keeps the client filling the frame; without a client set the
// plain default procedure leaves every child alone.
TEST_F(MdiTest, FrameProcedureSizesTheClientOnlyOnceTheClientIsSet) {
    WindowMDIFrame* frame = MakeFrame();
    auto* client = new WindowMDIClient(frame, 0);
    frame->SetPosition({0, 0, 500, 400}, nullptr, plat::kPosNoZOrder);
    EXPECT_EQ(NativeRect(client->GetHandle()), (plat::WinRect{0, 0, 0, 0}));
    frame->SetClient(client);
    frame->SetPosition({0, 0, 520, 410}, nullptr, plat::kPosNoZOrder);
    EXPECT_EQ(NativeRect(client->GetHandle()), (plat::WinRect{0, 0, 520, 410}));
}

TEST_F(MdiTest, ChildOfAnUnknownClassIsMadeOnTheSecondRequest) {
    WindowMDIFrame* frame = MakeFrame();
    auto* client = new WindowMDIClient(frame, 0);
    frame->SetClient(client);
    EXPECT_FALSE(plat::IsWindowClassRegistered("MapView"));
    auto* child = new CountedChild("MapView", client, &m_Deaths);
    ASSERT_NE(child->GetHandle(), nullptr);
    EXPECT_TRUE(plat::IsWindowClassRegistered("MapView"));
    EXPECT_EQ(Window::FromHandle(child->GetHandle()), child);
    EXPECT_EQ(plat::GetNativeParent(child->GetHandle()), client->GetHandle());
    EXPECT_EQ(plat::GetNativeWindowText(child->GetHandle()), "Map");
    uint32_t style = plat::GetNativeStyle(child->GetHandle());
    EXPECT_EQ(style & (plat::kStyleVisible | plat::kStyleClipChildren | 0x48u),
              plat::kStyleVisible | plat::kStyleClipChildren | 0x48u);
    EXPECT_EQ(child->GetStoredRect(), (plat::WinRect{20, 30, 220, 180}));
    EXPECT_EQ(client->GetChildren().size(), 1u);
    // A second child of the now known class is made at the first request.
    auto* second = new CountedChild("MapView", client, &m_Deaths);
    EXPECT_NE(second->GetHandle(), nullptr);
}

TEST_F(MdiTest, ChildTheClientRefusesTwiceStaysWithoutAHandle) {
    WindowMDIFrame* frame = MakeFrame();
    auto* client = new WindowMDIClient(frame, 0);
    // A class without a name can be neither made nor registered.
    auto* child = new CountedChild("", client, &m_Deaths);
    EXPECT_EQ(child->GetHandle(), nullptr);
    delete child;
    EXPECT_EQ(m_Deaths, 1);
    EXPECT_TRUE(client->GetChildren().empty());
}

TEST_F(MdiTest, ClosingAChildDeletesItsObject) {
    WindowMDIFrame* frame = MakeFrame();
    auto* client = new WindowMDIClient(frame, 0);
    frame->SetClient(client);
    auto* child = new CountedChild("MapView", client, &m_Deaths);
    plat::WindowHandle handle = child->GetHandle();
    plat::SendNativeMessage(handle, plat::msg::Close, 0, 0);
    EXPECT_EQ(m_Deaths, 1);
    EXPECT_FALSE(plat::IsNativeWindow(handle));
    EXPECT_TRUE(client->GetChildren().empty());
    EXPECT_TRUE(plat::IsNativeWindow(client->GetHandle()));
}

TEST_F(MdiTest, DeletingTheFrameDeletesClientAndChildren) {
    WindowMDIFrame* frame = MakeFrame();
    auto* client = new WindowMDIClient(frame, 0);
    frame->SetClient(client);
    new CountedChild("MapView", client, &m_Deaths);
    new CountedChild("MapView", client, &m_Deaths);
    plat::WindowHandle clientHandle = client->GetHandle();
    delete frame;
    EXPECT_EQ(m_Deaths, 2);
    EXPECT_FALSE(plat::IsNativeWindow(clientHandle));
    EXPECT_EQ(LiveWindowCount(), 0u);
}

TEST_F(MdiTest, FrameWhoseClientIsGoneDeletesNothingTwice) {
    WindowMDIFrame* frame = MakeFrame();
    auto* client = new WindowMDIClient(frame, 0);
    frame->SetClient(client);
    delete client;
    // The frame's procedure falls back to the plain one, and its destructor skips the client.
    frame->SetPosition({0, 0, 300, 200}, nullptr, plat::kPosNoZOrder);
    delete frame;
    EXPECT_EQ(LiveWindowCount(), 0u);
}

TEST_F(MdiTest, StatusTextWithoutAStatusBarDoesNothing) {
    WindowMDIFrame* frame = MakeFrame();
    frame->SetStatusText("Ready", 0);
    EXPECT_EQ(frame->GetStatusBar(), nullptr);
}

TEST_F(MdiTest, StatusBarShowsPartTextsAndIsLeftOutOfTheClientArea) {
    WindowMDIFrame* frame = MakeFrame();
    plat::WindowHandle bar = frame->CreateStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame->GetStatusBar(), bar);
    EXPECT_EQ(plat::GetNativeClassName(bar), "msctls_statusbar32");
    EXPECT_EQ(plat::GetNativeWindowText(bar), "StatusBar");
    EXPECT_EQ(plat::GetNativeParent(bar), frame->GetHandle());
    EXPECT_TRUE(plat::GetNativeStyle(bar) & plat::kStatusSizeGrip);
    EXPECT_TRUE(plat::IsNativeWindowVisible(bar));

    frame->SetStatusText("Ready", 0);
    frame->SetStatusText("12 objects", 2);
    EXPECT_EQ(plat::GetStatusPartText(bar, 0), "Ready");
    EXPECT_EQ(plat::GetStatusPartText(bar, 1), "");
    EXPECT_EQ(plat::GetStatusPartText(bar, 2), "12 objects");

    frame->RefreshRects();
    EXPECT_EQ(frame->GetClientRectStored(), (plat::WinRect{0, 0, 640, 480 - plat::kStatusBarHeight}));
    frame->SetPosition({0, 0, 800, 600}, nullptr, plat::kPosNoZOrder);
    EXPECT_EQ(frame->GetClientRectStored(), (plat::WinRect{0, 0, 800, 600 - plat::kStatusBarHeight}));
    EXPECT_EQ(NativeRect(bar), (plat::WinRect{0, 600 - plat::kStatusBarHeight, 800, 600}));

    delete frame;
    EXPECT_FALSE(plat::IsNativeWindow(bar));
}

TEST_F(MdiTest, RefreshRectsReadsTheNativeRectangle) {
    auto* window = new Window(GetWindowClassRecord(WindowClassId::Window), "Plain", 0, {5, 5, 105, 85}, nullptr, 0);
    // The placement of a minimised window changes its restored rectangle without telling it.
    plat::MinimiseNativeWindow(window->GetHandle());
    plat::WindowPlacement placement;
    placement.normalRect = {40, 50, 140, 110};
    plat::SetNativePlacement(window->GetHandle(), placement);
    plat::RestoreNativeWindow(window->GetHandle());
    window->RefreshRects();
    EXPECT_EQ(window->GetStoredRect(), (plat::WinRect{40, 50, 140, 110}));
    EXPECT_EQ(window->GetClientRectStored(), (plat::WinRect{0, 0, 100, 60}));
}
