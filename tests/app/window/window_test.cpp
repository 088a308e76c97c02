// Windows over the headless window layer: binding, the handle map, the tree, activation and
// the message pump.
#include "app/window/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input/DirectInput.h"
#include "app/window/RegistryKey.h"
#include "platform/input/HeadlessInput.h"
#include "tests/platform/os_support.h"
#include "tests/support/TempFolder.h"

namespace {

const plat::WinRect kWindowRect{10, 20, 330, 260};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ResetWindowSystem(); }
    void TearDown() override {
        DestroyAllWindows();
        SetWindowInputSource(nullptr);
        plat::ResetWindowSystem();
    }
    static Window* MakeTopLevel(const std::string& title = "Top") {
        return new Window(GetWindowClassRecord(WindowClassId::Window), title, 0, kWindowRect, nullptr, 0);
    }
};

// Counts its own destruction and records the messages offered to it for pre-translation.
struct ProbeWindow : Window {
    ProbeWindow(Window* parent, int* deaths, bool consume = false)
        : Window(GetWindowClassRecord(WindowClassId::Window), "probe", 0, kWindowRect, parent, 0),
          m_Deaths(deaths),
          m_Consume(consume) {}
    ~ProbeWindow() override {
        if (m_Deaths) ++*m_Deaths;
    }
    bool PreTranslateMessage(const plat::WindowMessage* message) override {
        seen.push_back(message->message);
        return m_Consume && message->message == plat::msg::KeyDown;
    }
    std::vector<uint32_t> seen;
    int* m_Deaths;
    bool m_Consume;
};

}  // namespace

TEST_F(WindowTest, FirstWindowOfTheClassRegistersIt) {
    EXPECT_FALSE(plat::IsWindowClassRegistered("Window"));
    Window* first = MakeTopLevel();
    ASSERT_NE(first->GetHandle(), nullptr);
    EXPECT_TRUE(plat::IsWindowClassRegistered("Window"));
    EXPECT_EQ(Window::FromHandle(first->GetHandle()), first);
    EXPECT_EQ(first->GetStoredRect(), kWindowRect);
    EXPECT_EQ(first->GetText(), "Top");
    // The failed first attempt is what the last error still reports.
    EXPECT_EQ(LastErrorText(), "Error 1407: Cannot find window class.");
}

TEST_F(WindowTest, PendingWindowBindsOnItsFirstMessage) {
    delete MakeTopLevel();  // registers the class
    // A window that makes its native window itself waits as the pending window.
    struct SelfMade : Window {
        SelfMade() {
            plat::CreateWindowArgs args;
            args.className = "Window";
            args.width = args.height = 50;
            made = plat::CreateNativeWindow(args);
        }
        plat::WindowHandle made = nullptr;
    };
    SelfMade* w = new SelfMade;
    ASSERT_NE(w->made, nullptr);
    EXPECT_EQ(w->GetHandle(), w->made);
    EXPECT_EQ(Window::FromHandle(w->made), w);
    EXPECT_EQ(GetPendingWindow(), nullptr);
    delete w;
    EXPECT_EQ(LiveWindowCount(), 0u);
}

TEST_F(WindowTest, MapEntryIsErasedBeforeTheNativeWindowIsDestroyed) {
    delete MakeTopLevel();
    // A class whose procedure looks the handle up before the library does.
    static bool boundDuringDestroy = true;
    static int destroyMessages = 0;
    auto probe = [](plat::WindowHandle h, uint32_t m, plat::WParam w,
                    plat::LParam l) -> plat::LResult {
        if (m == plat::msg::Destroy) {
            ++destroyMessages;
            boundDuringDestroy = Window::FromHandle(h) != nullptr;
        }
        return WindowProc(h, m, w, l);
    };
    ASSERT_TRUE(
        plat::RegisterWindowClass({"ProbeClass", 0, probe, 0, nullptr, plat::StockBrush::None}));
    WindowClassRecord record;
    record.className = "ProbeClass";

    Window* w = new Window(record, "", 0, kWindowRect, nullptr, 0);
    plat::WindowHandle h = w->GetHandle();
    delete w;
    EXPECT_EQ(destroyMessages, 1);
    EXPECT_FALSE(boundDuringDestroy);
    EXPECT_FALSE(plat::IsNativeWindow(h));

    // Destroyed by the platform instead: the object is deleted by its destroy message, and a
    // later liveness test answers none without reading it.
    Window* platformGone = new Window(record, "", 0, kWindowRect, nullptr, 0);
    plat::DestroyNativeWindow(platformGone->GetHandle());
    EXPECT_EQ(destroyMessages, 2);
    EXPECT_EQ(IsLiveWindow(platformGone), nullptr);
    EXPECT_EQ(LiveWindowCount(), 0u);
}

TEST_F(WindowTest, ChildrenGetIdentifiersAndDieWithTheirParent) {
    int deaths = 0;
    Window* top = MakeTopLevel();
    auto* first = new ProbeWindow(top, &deaths);
    auto* second = new ProbeWindow(top, &deaths);
    auto* grandchild = new ProbeWindow(first, &deaths);
    EXPECT_EQ(plat::GetNativeId(first->GetHandle()), 50000u);
    EXPECT_EQ(plat::GetNativeId(second->GetHandle()), 50001u);
    EXPECT_EQ(plat::GetNativeId(grandchild->GetHandle()), 50000u);
    EXPECT_EQ(top->GetDlgItem(50001), second->GetHandle());
    EXPECT_EQ(top->GetChildren().size(), 2u);
    EXPECT_EQ(IsLiveWindow(grandchild), grandchild);

    delete top;
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(LiveWindowCount(), 0u);
}

TEST_F(WindowTest, DisablingAWindowLeavesItsDescendantsEnabled) {
    Window* top = MakeTopLevel();
    auto* child = new ProbeWindow(top, nullptr);
    auto* grandchild = new ProbeWindow(child, nullptr);
    plat::EnableNativeWindow(grandchild->GetHandle(), false);
    top->SetDisabled(true);
    EXPECT_FALSE(top->IsEnabled());
    EXPECT_TRUE(child->IsEnabled());
    EXPECT_TRUE(grandchild->IsEnabled());
    top->SetDisabled(false);
    EXPECT_TRUE(top->IsEnabled());
}

TEST_F(WindowTest, CentringMovesOnlyWhenTheAreaIsLarger) {
    Window* w = MakeTopLevel();  // 320 x 240 at (10, 20)
    w->Show();
    w->CentreVertically({0, 0, 1000, 100});  // smaller: the position stays
    EXPECT_EQ(w->GetStoredRect(), kWindowRect);
    EXPECT_TRUE(plat::IsNativeWindowVisible(w->GetHandle()));
    w->Hide();
    w->CentreHorizontally({0, 0, 1000, 1000});
    EXPECT_EQ(w->GetStoredRect(), (plat::WinRect{340, 20, 660, 260}));
    EXPECT_FALSE(plat::IsNativeWindowVisible(w->GetHandle()));
    w->CentreVertically({0, 100, 1000, 1001});  // (901 - 240) / 2 = 330
    EXPECT_EQ(w->GetStoredRect(), (plat::WinRect{340, 430, 660, 670}));
}

TEST_F(WindowTest, MovesRefreshTheRectangles) {
    Window* w = MakeTopLevel();
    plat::SetNativeWindowPos(w->GetHandle(), nullptr, 5, 6, 100, 50, plat::kPosNoZOrder);
    EXPECT_EQ(w->GetStoredRect(), (plat::WinRect{5, 6, 105, 56}));
    EXPECT_EQ(w->GetClientRectStored(), (plat::WinRect{0, 0, 100, 50}));
    plat::SetDesktopWorkArea({0, 0, 800, 570});
    w->FillWorkArea();
    EXPECT_EQ(w->GetStoredRect(), (plat::WinRect{0, 0, 800, 570}));
    Window* other = MakeTopLevel("Other");
    EXPECT_EQ(plat::TopLevelZOrder().front(), other->GetHandle());
    w->BringToTop();
    EXPECT_EQ(plat::TopLevelZOrder().front(), w->GetHandle());
}

TEST_F(WindowTest, PlacementRoundTripsThroughARegistryKey) {
    TempFolder home("window_placement");
    ostest::EnvOverride documents("TOLVENAR_DOCUMENTS", home.Path());
    RegistryKey* key = nullptr;
    RegistryKey::Open("Windows\\Main", key);
    ASSERT_NE(key, nullptr);
    Window* w = MakeTopLevel();
    w->SavePlacement("Main", *key);
    EXPECT_EQ(key->ReadInt("Main\\x2", 0), 330);
    plat::SetNativeWindowPos(w->GetHandle(), nullptr, 0, 0, 10, 10, plat::kPosNoZOrder);
    w->RestorePlacement("Main", *key);
    EXPECT_EQ(w->GetStoredRect(), kWindowRect);
    // A missing or mistyped value keeps the current coordinate.
    key->WriteString("Main\\y1", "seven");
    plat::SetNativeWindowPos(w->GetHandle(), nullptr, 0, 44, 10, 10, plat::kPosNoZOrder);
    w->RestorePlacement("Main", *key);
    EXPECT_EQ(w->GetStoredRect(), (plat::WinRect{10, 44, 330, 260}));
    delete key;
}

namespace {
// Hands out the devices the application made for its last window, as the application does.
struct FakeInputSource : WindowInputSource {
    DIDevice* GetMouse() override {
        order.push_back("mouse");
        return mouse;
    }
    DIDevice* GetKeyboard() override {
        order.push_back("keyboard");
        return keyboard;
    }
    DIDevice* mouse = nullptr;
    DIDevice* keyboard = nullptr;
    std::vector<std::string> order;
};
}  // namespace

TEST_F(WindowTest, ActivationRestoresAndReacquiresWithoutMakingDevices) {
    plat::headless_input::Reset();
    DirectInput::DestroyInstance();
    DirectInput::Instance();
    FakeInputSource source;
    SetWindowInputSource(&source);
    Window* w = MakeTopLevel();

    w->SendMessage(plat::msg::Activate, plat::kActivateInactive, 0);
    EXPECT_TRUE(plat::IsNativeWindowMinimised(w->GetHandle()));
    w->SendMessage(plat::msg::Activate, plat::kActivateActive, 0);
    EXPECT_FALSE(plat::IsNativeWindowMinimised(w->GetHandle()));
    EXPECT_EQ(source.order, (std::vector<std::string>{"mouse", "keyboard"}));
    for (DIDevice* d : DirectInput::Devices()) EXPECT_FALSE(d->IsOpen());

    source.mouse = DirectInputCreateMouse(w->GetHandle(), 5, 32, plat::kMouseFormat);
    source.keyboard = DirectInputCreateKeyboard(w->GetHandle(), 5, 32, plat::kKeyboardFormat);
    ASSERT_NE(source.mouse, nullptr);
    ASSERT_NE(source.keyboard, nullptr);
    w->SendMessage(plat::msg::KillFocus, 0, 0);
    EXPECT_TRUE(plat::IsNativeWindowMinimised(w->GetHandle()));
    w->SendMessage(plat::msg::Activate, plat::kActivateActive, 0);
    EXPECT_TRUE(source.mouse->IsAcquired());
    EXPECT_TRUE(source.keyboard->IsAcquired());
    DirectInput::DestroyInstance();
}

TEST_F(WindowTest, PumpEndsOnQuitAndOnConsumedPreTranslation) {
    Window* top = MakeTopLevel();
    auto* probe = new ProbeWindow(top, nullptr, true);
    // A native control inside the probe: its messages are offered to the nearest library window.
    plat::CreateWindowArgs args;
    args.className = "BUTTON";
    args.parent = probe->GetHandle();
    args.style = plat::kStyleChild;
    plat::WindowHandle button = plat::CreateNativeWindow(args);
    ASSERT_NE(button, nullptr);

    plat::PostNativeMessage(button, plat::msg::Command, 1, 0);
    plat::PostNativeMessage(button, plat::msg::KeyDown, 'A', 0);  // consumed
    plat::PostNativeMessage(probe->GetHandle(), plat::msg::Command, 2, 0);
    EXPECT_FALSE(PumpMessages());
    EXPECT_EQ(probe->seen, (std::vector<uint32_t>{plat::msg::Command, plat::msg::KeyDown}));
    EXPECT_EQ(plat::QueuedMessageCount(), 1u);

    plat::PostQuit(0);
    plat::PostNativeMessage(probe->GetHandle(), plat::msg::Command, 3, 0);
    EXPECT_TRUE(PumpMessages());  // handles the command left over, then meets the quit
    EXPECT_EQ(plat::QueuedMessageCount(), 1u);
    EXPECT_EQ(probe->seen.size(), 3u);
    EXPECT_FALSE(PumpMessages());
    EXPECT_EQ(probe->seen.size(), 4u);
    EXPECT_EQ(plat::QueuedMessageCount(), 0u);
}

TEST_F(WindowTest, QuitLeavesLaterMessagesQueued) {
    Window* w = MakeTopLevel();
    plat::PostQuit(3);
    plat::PostNativeMessage(w->GetHandle(), plat::msg::Command, 1, 0);
    EXPECT_TRUE(PumpMessages());
    EXPECT_EQ(plat::QueuedMessageCount(), 1u);
}

TEST_F(WindowTest, CloseDestroysTheWindowAndItsObject) {
    int deaths = 0;
    auto* w = new ProbeWindow(nullptr, &deaths);
    plat::PostNativeMessage(w->GetHandle(), plat::msg::Close, 0, 0);
    EXPECT_FALSE(PumpMessages());
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(LiveWindowCount(), 0u);
}

TEST_F(WindowTest, DestroyAllWindowsEmptiesTheMap) {
    int deaths = 0;
    for (int i = 0; i < 3; ++i) new ProbeWindow(new ProbeWindow(nullptr, &deaths), &deaths);
    EXPECT_EQ(LiveWindowCount(), 6u);
    DestroyAllWindows();
    EXPECT_EQ(deaths, 6);
    EXPECT_EQ(LiveWindowCount(), 0u);
    EXPECT_FALSE(IsDestroyingAllWindows());
}
