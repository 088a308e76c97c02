// The headless window layer: classes, the queue, destruction order and translation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/NativeWindow.h"

namespace {

// The tests drive the window calls through one registered class, whose procedure writes what it
// receives into a shared log. The fixture empties the window system and the log before each test
// and registers the class again, and windows are then made with titles that identify them in the
// log. Destruction reaches the log during the destroy call itself, while a posted message gets
// there only once the test has peeked and dispatched it.
std::vector<std::string> g_WindowLog;

plat::LResult LoggingProc(plat::WindowHandle h, uint32_t message, plat::WParam w, plat::LParam l) {
    std::string name = plat::GetNativeWindowText(h);
    if (message == plat::msg::Destroy) g_WindowLog.push_back("destroy " + name);
    if (message == plat::msg::Char) g_WindowLog.push_back("char " + std::string(1, static_cast<char>(w)));
    return plat::DefaultWindowProc(h, message, w, l);
}

class NativeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A class name can be registered only once, so a registration left by an earlier test
        // would make the one below fail.
        plat::ResetWindowSystem();
        g_WindowLog.clear();
        ASSERT_TRUE(plat::RegisterWindowClass(
            {"Logged", 0, LoggingProc, 0, nullptr, plat::StockBrush::Black}));
    }
    void TearDown() override { plat::ResetWindowSystem(); }
    static plat::WindowHandle Make(const char* title, plat::WindowHandle parent = nullptr) {
        plat::CreateWindowArgs args;
        args.className = "Logged";
        args.title = title;
        args.parent = parent;
        args.width = 100;
        args.height = 80;
        return plat::CreateNativeWindow(args);
    }
};

}  // namespace

TEST_F(NativeWindowTest, ClassesMustBeKnown) {
    // SetUp has registered "Logged" and class names compare without regard to case, so this counts
    // as a duplicate and is refused.
    EXPECT_FALSE(
        plat::RegisterWindowClass({"logged", 0, LoggingProc, 0, nullptr, plat::StockBrush::None}));
    plat::CreateWindowArgs args;
    args.className = "Unheard";
    EXPECT_EQ(plat::CreateNativeWindow(args), nullptr);
    EXPECT_EQ(plat::GetLastWindowError(), 1407u);
    args.className = "edit";  // the platform's own controls need no registration
    EXPECT_NE(plat::CreateNativeWindow(args), nullptr);
    // The class is a valid one by now, so only the made-up parent handle can cause the failure,
    // which has its own error code.
    args.parent = reinterpret_cast<plat::WindowHandle>(uintptr_t{0x42});
    EXPECT_EQ(plat::CreateNativeWindow(args), nullptr);
    EXPECT_EQ(plat::GetLastWindowError(), 1400u);
}

TEST_F(NativeWindowTest, DestroyingAParentDestroysItsChildrenAfterIt) {
    plat::WindowHandle top = Make("top");
    plat::WindowHandle child = Make("child", top);
    Make("grandchild", child);
    // This stays undispatched, so the queue can be empty later only if destroying the parent also
    // drops what waits for its child.
    plat::PostNativeMessage(child, plat::msg::Command, 1, 0);
    EXPECT_TRUE(plat::DestroyNativeWindow(top));
    EXPECT_EQ(g_WindowLog,
              (std::vector<std::string>{"destroy top", "destroy child", "destroy grandchild"}));
    EXPECT_FALSE(plat::IsNativeWindow(child));
    EXPECT_EQ(plat::QueuedMessageCount(), 0u);  // messages for dead windows go with them
    EXPECT_FALSE(plat::DestroyNativeWindow(top));
}

TEST_F(NativeWindowTest, QueueKeepsOrderAndTranslatesKeys) {
    plat::WindowHandle w = Make("w");
    plat::PostNativeMessage(w, plat::msg::KeyDown, 'K', 0);
    plat::PostQuit(7);
    plat::WindowMessage m;
    ASSERT_TRUE(plat::PeekNativeMessage(m, false));
    // Peeking without removal leaves both the key and the quit message queued.
    EXPECT_EQ(plat::QueuedMessageCount(), 2u);
    ASSERT_TRUE(plat::PeekNativeMessage(m, true));
    EXPECT_EQ(m.message, plat::msg::KeyDown);
    // No shift key is involved, so the key 'K' arrives in the log as a lowercase 'k'.
    EXPECT_TRUE(plat::TranslateNativeMessage(m));
    ASSERT_TRUE(plat::PeekNativeMessage(m, true));  // the character comes before later messages
    plat::DispatchNativeMessage(m);
    EXPECT_EQ(g_WindowLog, std::vector<std::string>{"char k"});
    ASSERT_TRUE(plat::PeekNativeMessage(m, true));
    EXPECT_EQ(m.message, plat::msg::Quit);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(plat::PeekNativeMessage(m, true));
}

TEST_F(NativeWindowTest, MinimisingKeepsTheRestoredRectangle) {
    plat::WindowHandle w = Make("w");
    plat::SetNativeWindowPos(w, nullptr, 30, 40, 200, 100, plat::kPosNoZOrder);
    plat::MinimiseNativeWindow(w);
    plat::WindowPlacement placement;
    ASSERT_TRUE(plat::GetNativePlacement(w, placement));
    EXPECT_EQ(placement.showCommand, plat::show::Minimised);
    // The rectangle holds edges, not sizes: 30 + 200 = 230 and 40 + 100 = 140.
    EXPECT_EQ(placement.normalRect, (plat::WinRect{30, 40, 230, 140}));
    plat::RestoreNativeWindow(w);
    plat::WinRect r;
    plat::GetNativeWindowRect(w, r);
    EXPECT_EQ(r, (plat::WinRect{30, 40, 230, 140}));
}
