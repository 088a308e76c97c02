// The command-routed window family over the headless window layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/CommandWindow.h"
#include "platform/window/NativeControls.h"

namespace {

// Exercises windows that pass commands on to a registry of handlers and states, and controls that
// follow the state of their own command. Tests first make bare native windows, then bind objects
// to the handles and drive them by message, through RouteCommand, HandleMessage or the message
// pump. Handlers and overrides write to one shared log, so a test can check the order of calls as
// well as their outcome. The fixture points g_Log at that log before the test body and resets the
// window layer before and after it, because the layer's state is global.
plat::WindowHandle MakeNative(plat::WindowHandle parent, uintptr_t id, const char* className = "STATIC") {
    plat::CreateWindowArgs args;
    args.className = className;
    args.style = parent ? plat::kStyleChild : 0;
    args.parent = parent;
    args.idOrMenu = id;
    args.width = 200;
    args.height = 100;
    return plat::CreateNativeWindow(args);
}

// Set by the fixture for the length of one test. LogEvent, ToolWindow and Consumer write through
// it without a null check, so they may run only between SetUp and TearDown.
std::vector<std::string>* g_Log = nullptr;

struct LogEvent : PQW::Event {
    explicit LogEvent(std::string n) : name(std::move(n)) {}
    void Execute() override { g_Log->push_back(name); }
    std::string name;
};

// Records the commands it is offered and answers as told.
struct ToolWindow : PQW::Window {
    ToolWindow(plat::WindowHandle h, CommandRegistry* r) : PQW::Window(h, r) {}
    // Logs before answering, so a declined command leaves its trace too. The parameter is 16 bits
    // wide and signed, which is why an identifier of 40000 shows up in the log as -25536.
    bool OnCommand(int16_t id) override {
        g_Log->push_back("OnCommand " + std::to_string(id));
        return answer;
    }
    // False lets routing go on to the registered handlers; true makes the command count as handled
    // even where there is no handler.
    bool answer = false;
};

// Counts the check notifications it gets, since a plain control shows nothing a test could look
// at.
struct Button : PQW::Control {
    explicit Button(plat::WindowHandle h) : PQW::Control(h) {}
    ~Button() override = default;
    void SetChecked(bool checked) override {
        PQW::Control::SetChecked(checked);
        ++checks;
    }
    int checks = 0;
};

// Packs the identifier into the low word and the notification code into the high word, as a
// command message carries them.
plat::WParam CommandParam(uint32_t id, uint32_t code) {
    return plat::MakeWParam(id, code);
}

// A command message names its sender by handle in lParam; routing starts its search for a
// registered window from there.
plat::LParam Sender(plat::WindowHandle h) {
    return static_cast<plat::LParam>(reinterpret_cast<uintptr_t>(h));
}

class CommandWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetWindowSystem();
        g_Log = &log;
    }
    void TearDown() override {
        g_Log = nullptr;
        plat::ResetWindowSystem();
    }
    std::vector<std::string> log;
    // A member of the fixture, so it outlives the windows and controls that a test body keeps as
    // locals and that refer to it.
    CommandRegistry registry;
};

}  // namespace

TEST_F(CommandWindowTest, ControlFollowsTheStateOfItsCommand) {
    plat::WindowHandle top = MakeNative(nullptr, 0);
    // Has to exist before the button: a control picks its registry while it is constructed, from a
    // parent that already has an object.
    ToolWindow tool(top, &registry);
    // Disabled before the button is made, so the first IsEnabled check proves that a control reads
    // the current state at construction and doesn't just wait for changes.
    registry.SetDisabled(1200, true);
    plat::WindowHandle h = MakeNative(top, 1200, "BUTTON");
    // Kept for the lookup after the block, where the button is gone; the pointer is compared there
    // and not read through.
    const PQW::StateReciever* gone = nullptr;
    {
        Button button(h);
        gone = &button;
        EXPECT_EQ(button.GetRegistry(), &registry);
        EXPECT_FALSE(button.IsEnabled());  // made while its command is disabled
        registry.SetDisabled(1200, false);
        EXPECT_TRUE(button.IsEnabled());
        tool.SetCommandDisabled(1200, true);
        EXPECT_FALSE(button.IsEnabled());
        registry.SetChecked(1200, true);
        EXPECT_EQ(button.checks, 1);  // told, but a window shows no check
        EXPECT_TRUE(registry.HasReceiver(&button));
    }
    EXPECT_FALSE(registry.HasReceiver(gone));
    EXPECT_FALSE(plat::IsNativeWindow(h));  // the control takes its native window along
}

// Native windows alone don't lead to a registry. Neither the button's parent nor the parentless
// top window has an object here, so both lookups fall back to the global registry.
TEST_F(CommandWindowTest, ControlWithoutARegisteredParentUsesTheGlobalRegistry) {
    plat::WindowHandle top = MakeNative(nullptr, 0);
    plat::WindowHandle h = MakeNative(top, 1201, "BUTTON");
    EXPECT_EQ(PQW::RegistryForNewControl(h), &GetGlobalCommandRegistry());
    EXPECT_EQ(PQW::RegistryForNewControl(top), &GetGlobalCommandRegistry());
    // The global registry outlives the test, so the button has to leave it on destruction or a
    // dead receiver would stay behind for later tests.
    Button button(h);
    EXPECT_EQ(button.GetRegistry(), &GetGlobalCommandRegistry());
    EXPECT_TRUE(GetGlobalCommandRegistry().HasReceiver(&button));
}

TEST_F(CommandWindowTest, CommandFromAChildWithoutObjectReachesTheNearestRegisteredAncestor) {
    plat::WindowHandle top = MakeNative(nullptr, 0);
    ToolWindow tool(top, &registry);
    plat::WindowHandle panel = MakeNative(top, 10);
    // The chain is leaf, panel, top, and top alone has an object, so the search has to climb two
    // levels.
    plat::WindowHandle leaf = MakeNative(panel, 11);
    plat::LResult result = 0;
    // Not handled, because OnCommand declines and no handler is registered for 77, yet the log
    // shows that the window was asked.
    EXPECT_FALSE(tool.RouteCommand(plat::msg::Command, CommandParam(77, 0), Sender(leaf), &result));
    EXPECT_EQ(log, (std::vector<std::string>{"OnCommand 77"}));
    tool.answer = true;
    EXPECT_TRUE(tool.RouteCommand(plat::msg::Command, CommandParam(77, 0), Sender(leaf), &result));
    // Not a command, or from a window without a registered ancestor: not handled.
    EXPECT_FALSE(tool.RouteCommand(plat::msg::Close, CommandParam(77, 0), Sender(leaf), &result));
    plat::WindowHandle stray = MakeNative(nullptr, 0);
    EXPECT_FALSE(tool.RouteCommand(plat::msg::Command, CommandParam(77, 0), Sender(stray), &result));
    // Still the two entries from the handled and the declined call: the close message and the
    // stray window's command didn't get as far as OnCommand.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(CommandWindowTest, NotificationHandlerRunsBeforeTheCommandHandler) {
    // The first three fields choose what is installed and how OnCommand answers, the last two what
    // must follow. With both handlers and a declining OnCommand, "notify" runs first and "command"
    // still runs after it.
    struct Case {
        bool notification, command, onCommand;
        bool handled;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {false, false, false, false, {"OnCommand 40"}},
        {true, false, false, true, {"OnCommand 40", "notify"}},
        {false, true, false, true, {"OnCommand 40", "command"}},
        {true, true, false, true, {"OnCommand 40", "notify", "command"}},
        {false, false, true, true, {"OnCommand 40"}},
    };
    for (const Case& c : cases) {
        plat::ResetWindowSystem();
        log.clear();
        // A registry for each case, so that a handler added for command 40 in one pass can't
        // answer in the next.
        CommandRegistry local;
        plat::WindowHandle top = MakeNative(nullptr, 0);
        ToolWindow tool(top, &local);
        tool.answer = c.onCommand;
        LogEvent notify("notify"), command("command");
        if (c.notification) tool.SetNotificationHandler(5, &notify);
        if (c.command) tool.AddHandler(40, &command);
        plat::LResult result = 0;
        // Identifier 40 selects the command handler and code 5 the notification handler. The
        // sender is the window itself, so the search begins at the sender and not at its parent.
        EXPECT_EQ(tool.RouteCommand(plat::msg::Command, CommandParam(40, 5), Sender(top), &result), c.handled);
        EXPECT_EQ(log, c.order);
    }
}

TEST_F(CommandWindowTest, NotificationHandlersAreReplacedAndRemoved) {
    plat::WindowHandle top = MakeNative(nullptr, 0);
    ToolWindow tool(top, &registry);
    LogEvent first("first"), second("second");
    tool.SetNotificationHandler(3, &first);
    tool.SetNotificationHandler(3, &second);
    plat::LResult result = 0;
    tool.RouteCommand(plat::msg::Command, CommandParam(9, 3), Sender(top), &result);
    // Null removes the handler, so the second command with code 3 reaches OnCommand and nothing
    // else. Of the two handlers set before, the later one alone ran.
    tool.SetNotificationHandler(3, nullptr);
    tool.SetNotificationHandler(4, nullptr);  // none to remove
    tool.RouteCommand(plat::msg::Command, CommandParam(9, 3), Sender(top), &result);
    EXPECT_EQ(log, (std::vector<std::string>{"OnCommand 9", "second", "OnCommand 9"}));
}

// Identifiers of 32768 and above become negative on the routed path and through
// SetCommandDisabled, but stay positive for a control's own registration.
TEST_F(CommandWindowTest, HighIdentifiersAreSigned16BitOnlyOnTheCommandPath) {
    plat::WindowHandle top = MakeNative(nullptr, 0);
    ToolWindow tool(top, &registry);
    LogEvent negative("negative"), positive("positive");
    // 40000 doesn't fit a signed 16-bit number and becomes 40000 - 65536 = -25536. The registry
    // keeps the two as separate commands, so the handler that runs tells which number routing
    // used.
    registry.AddHandler(-25536, &negative);
    registry.AddHandler(40000, &positive);
    plat::LResult result = 0;
    EXPECT_TRUE(tool.RouteCommand(plat::msg::Command, CommandParam(40000, 0), Sender(top), &result));
    EXPECT_EQ(log, (std::vector<std::string>{"OnCommand -25536", "negative"}));

    plat::WindowHandle h = MakeNative(top, 40000, "BUTTON");
    Button button(h);
    // Narrows to -25536, while the button is registered under 40000 and therefore stays enabled.
    tool.SetCommandDisabled(40000, true);
    EXPECT_TRUE(registry.IsDisabled(-25536));
    EXPECT_FALSE(registry.IsDisabled(40000));
    EXPECT_TRUE(button.IsEnabled());
    // Goes by the control's handle and so uses its full identifier, 40000, which is the one the
    // button listens to.
    tool.SetControlDisabled(h, true);
    EXPECT_TRUE(registry.IsDisabled(40000));
    EXPECT_FALSE(button.IsEnabled());
    tool.SetCommandChecked(40000, true);
    EXPECT_TRUE(registry.IsChecked(-25536));
    tool.SetControlChecked(h, true);
    EXPECT_TRUE(registry.IsChecked(40000));
}

TEST_F(CommandWindowTest, HandleMessageAnswersLParamForARoutedCommand) {
    plat::WindowHandle top = MakeNative(nullptr, 0);
    ToolWindow tool(top, &registry);
    tool.answer = true;
    EXPECT_EQ(tool.HandleMessage(plat::msg::Command, CommandParam(8, 0), Sender(top)), Sender(top));
    // Neither routed nor handled: the default procedure's answer (a close request destroys).
    EXPECT_EQ(tool.HandleMessage(0x8001, 0, 1234), 0);
    // The object is a local of the test, so the close request may take the native window but must
    // not delete the object.
    tool.HandleMessage(plat::msg::Close, 0, 0);
    EXPECT_FALSE(plat::IsNativeWindow(top));
}

TEST_F(CommandWindowTest, MapKeepsTheFirstObjectOfAHandle) {
    plat::WindowHandle top = MakeNative(nullptr, 0);
    // On the heap, so that the test can delete it after its native window has already gone with
    // the second object.
    auto* first = new ToolWindow(top, &registry);
    EXPECT_EQ(PQW::Window::FromHandle(top), first);
    EXPECT_TRUE(PQW::IsLiveWindow(first));
    {
        PQW::Window second(top, nullptr);
        EXPECT_EQ(PQW::Window::FromHandle(top), first);
        EXPECT_FALSE(PQW::IsLiveWindow(&second));
        // A null registry passed to the constructor stands for the global one.
        EXPECT_EQ(second.GetRegistry(), &GetGlobalCommandRegistry());
    }
    // The second object took the native window but not the first one's entry.
    EXPECT_TRUE(PQW::IsLiveWindow(first));
    delete first;
    EXPECT_EQ(PQW::Window::FromHandle(top), nullptr);
    // The object is already deleted, so the check has to look the pointer up without reading
    // through it.
    EXPECT_FALSE(PQW::IsLiveWindow(first));
}

TEST_F(CommandWindowTest, WindowReadsAndMovesItsNativeWindow) {
    plat::WindowHandle top = MakeNative(nullptr, 0);
    plat::WindowHandle child = MakeNative(top, 321);
    ToolWindow tool(top, &registry);
    PQW::Window inner(child, &registry);
    EXPECT_EQ(inner.GetParentWindow(), &tool);
    EXPECT_EQ(tool.GetParentWindow(), nullptr);
    EXPECT_EQ(inner.GetControlId(), 321);
    // Takes position and size, while the rectangle holds edges: 5 + 70 = 75 on the right and 6 +
    // 40 = 46 at the bottom.
    inner.SetPlacement(5, 6, 70, 40);
    EXPECT_EQ(inner.GetRect(), (plat::WinRect{5, 6, 75, 46}));
    // The pair is height first, then width.
    EXPECT_EQ(inner.GetClientSize(), (std::pair<int32_t, int32_t>{40, 70}));
    inner.Show(true);
    EXPECT_TRUE(plat::IsNativeWindowVisible(child));
    inner.Show(false);
    EXPECT_FALSE(plat::IsNativeWindowVisible(child));
    inner.SetText("Terrain");
    EXPECT_EQ(plat::GetNativeWindowText(child), "Terrain");
    inner.SetDisabled(true);
    EXPECT_FALSE(inner.IsEnabled());
    inner.SetDisabled(false);
    EXPECT_TRUE(inner.IsEnabled());
}

// Asks its parent in pre-translation, which consumes key presses.
struct Consumer : PQW::Window {
    using PQW::Window::Window;
    // A true answer consumes the message and ends the current pump call; a false one lets it go on
    // to its window.
    bool PreTranslateMessage(const plat::WindowMessage* m) override {
        g_Log->push_back("pre " + std::to_string(m->message));
        return m->message == plat::msg::KeyDown;
    }
};

TEST_F(CommandWindowTest, PumpStopsAtQuitAndAtAConsumedMessage) {
    plat::WindowHandle top = MakeNative(nullptr, 0);
    plat::WindowHandle child = MakeNative(top, 2);
    Consumer consumer(top, &registry);
    PQW::Window inner(child, &registry);
    EXPECT_FALSE(PQW::PumpMessages());  // nothing queued
    plat::PostNativeMessage(child, plat::msg::Char, 'a', 0);
    plat::PostNativeMessage(child, plat::msg::KeyDown, 'B', 0);
    plat::PostNativeMessage(child, plat::msg::Char, 'c', 0);
    // False again, as for an empty queue: the result tells whether to quit, not whether messages
    // are left. The first character passes, the key press is consumed, and the pump stops before
    // the third message.
    EXPECT_FALSE(PQW::PumpMessages());
    EXPECT_EQ(plat::QueuedMessageCount(), 1u);  // the rest waits for the next call
    EXPECT_EQ(log, (std::vector<std::string>{"pre 258", "pre 256"}));
    plat::PostQuit(0);
    // True reports the quit, although the character left over from the last call was still queued
    // when it was posted.
    EXPECT_TRUE(PQW::PumpMessages());
}
