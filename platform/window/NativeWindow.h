// Native windows, their message queue and keyboard accelerators. The game talks to this layer
// as it would to its original windowing platform; the headless backend here keeps every window
// in memory and runs one message queue for the thread, so tests and headless runs see the same
// messages a desktop would send. Message numbers, styles and flags keep the values saved data
// and older code expect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct NativeWindowTag;
using WindowHandle = NativeWindowTag*;  // null names no window
struct InstanceTag;
using InstanceHandle = InstanceTag*;
struct AcceleratorTag;
using AcceleratorHandle = AcceleratorTag*;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using WindowProcedure = LResult (*)(WindowHandle, uint32_t message, WParam, LParam);

struct WinRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};
inline bool operator==(const WinRect& a, const WinRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct WindowMessage {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// Message numbers.
namespace msg {
constexpr uint32_t Create = 0x0001;
constexpr uint32_t Destroy = 0x0002;
constexpr uint32_t Move = 0x0003;
constexpr uint32_t Size = 0x0005;
constexpr uint32_t Activate = 0x0006;
constexpr uint32_t ShowWindow = 0x0018;
constexpr uint32_t KillFocus = 0x0008;
constexpr uint32_t Close = 0x0010;
constexpr uint32_t Quit = 0x0012;
constexpr uint32_t KeyDown = 0x0100;
constexpr uint32_t KeyUp = 0x0101;
constexpr uint32_t Char = 0x0102;
constexpr uint32_t SysKeyDown = 0x0104;
constexpr uint32_t SysChar = 0x0106;
constexpr uint32_t Command = 0x0111;
constexpr uint32_t ParentNotify = 0x0210;
}  // namespace msg

constexpr uint32_t kActivateInactive = 0;  // low word of an activation message's wParam
constexpr uint32_t kActivateActive = 1;
constexpr uint32_t kSizeRestored = 0;
constexpr uint32_t kSizeMinimised = 1;

constexpr uint32_t kStyleChild = 0x40000000;
constexpr uint32_t kStyleVisible = 0x10000000;
constexpr uint32_t kStyleClipChildren = 0x02000000;
// A child created with this extended style does not tell its parent.
constexpr uint32_t kExStyleNoParentNotify = 0x00000004;
constexpr uint32_t kClassStyleDoubleClicks = 0x0008;
constexpr uint32_t kClassStyleClassDC = 0x0040;

// Position flags.
constexpr uint32_t kPosNoSize = 0x0001;
constexpr uint32_t kPosNoMove = 0x0002;
constexpr uint32_t kPosNoZOrder = 0x0004;
constexpr uint32_t kPosNoActivate = 0x0010;
// Z-order neighbours.
inline WindowHandle ZOrderTop() {
    return nullptr;
}

// Show commands.
namespace show {
constexpr int Hide = 0;
constexpr int Normal = 1;
constexpr int Minimised = 2;
constexpr int Maximised = 3;
constexpr int Show = 5;
constexpr int Minimise = 6;
constexpr int Restore = 9;
}  // namespace show

// Stock brushes for class backgrounds.
enum class StockBrush : int32_t { None = -1, White = 0, LightGrey = 1, Black = 4 };

inline constexpr uint32_t LowWord(uintptr_t v) {
    return static_cast<uint32_t>(v & 0xFFFF);
}
inline constexpr uint32_t HighWord(uintptr_t v) {
    return static_cast<uint32_t>((v >> 16) & 0xFFFF);
}
inline constexpr WParam MakeWParam(uint32_t low, uint32_t high) {
    return static_cast<WParam>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}

// ---- Classes -------------------------------------------------------------------------------
struct WindowClassInfo {
    std::string name;
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    int32_t windowExtra = 0;
    InstanceHandle instance = nullptr;
    StockBrush background = StockBrush::None;
};
// False when a class of that name (letter case ignored) is registered already or the record
// has no name or procedure.
bool RegisterWindowClass(const WindowClassInfo& info);
bool IsWindowClassRegistered(const std::string& name);
// The platform's own control classes ("BUTTON", "EDIT", ...), the MDI client and the plain
// dialog class exist without registration and keep the platform's own procedures.
bool IsSystemControlClass(const std::string& name);

// ---- Windows -------------------------------------------------------------------------------
struct CreateWindowArgs {
    uint32_t exStyle = 0;
    std::string className;
    const char* title = nullptr;  // null: no text
    uint32_t style = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    WindowHandle parent = nullptr;
    uintptr_t idOrMenu = 0;
    InstanceHandle instance = nullptr;
};
// Null when the class is unknown (last error 1407) or a given parent is not a window (1400).
// The class's procedure receives the creation message before the handle is returned; then the
// parent of a child window is told of its new child, unless the child's extended style says
// not to. A window with a parent but without the child style is owned: it goes with its owner.
WindowHandle CreateNativeWindow(const CreateWindowArgs& args);
// Sends the destroy message to the window and then to each native descendant, then forgets
// them and their queued messages. False when the handle names no window.
bool DestroyNativeWindow(WindowHandle window);
bool IsNativeWindow(WindowHandle window);
WindowHandle GetNativeParent(WindowHandle window);
uintptr_t GetNativeId(WindowHandle window);
std::string GetNativeClassName(WindowHandle window);
uint32_t GetNativeStyle(WindowHandle window);
uint32_t GetNativeExStyle(WindowHandle window);
// The child with the identifier, null when none.
WindowHandle GetChildById(WindowHandle parent, uintptr_t id);

bool GetNativeWindowRect(WindowHandle window, WinRect& out);  // screen coordinates
bool GetNativeClientRect(WindowHandle window, WinRect& out);  // (0, 0, width, height)
// Moves and sizes; the window then receives the move and size messages.
bool SetNativeWindowPos(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y,
                        int32_t width, int32_t height, uint32_t flags);
struct WindowPlacement {
    int32_t showCommand = show::Normal;
    WinRect normalRect;  // the rectangle of the restored window
};
bool GetNativePlacement(WindowHandle window, WindowPlacement& out);
bool SetNativePlacement(WindowHandle window, const WindowPlacement& placement);
// The top-level windows, topmost first.
std::vector<WindowHandle> TopLevelZOrder();

bool ShowNativeWindow(WindowHandle window, int command);
bool IsNativeWindowVisible(WindowHandle window);
bool IsNativeWindowMinimised(WindowHandle window);
bool MinimiseNativeWindow(WindowHandle window);  // keeps the restored rectangle
bool RestoreNativeWindow(WindowHandle window);
bool EnableNativeWindow(WindowHandle window, bool enable);
bool IsNativeWindowEnabled(WindowHandle window);
bool SetNativeWindowText(WindowHandle window, const std::string& text);
std::string GetNativeWindowText(WindowHandle window);

// The desktop less its task bars; a test may choose it.
WinRect DesktopWorkArea();
void SetDesktopWorkArea(const WinRect& area);

// The mouse cursor's display counter: showing adds one, hiding takes one away, and the cursor
// is visible while the counter is 0 or more. Answers the new counter.
int ShowCursor(bool show);
bool IsCursorVisible();

// ---- Messages ------------------------------------------------------------------------------
LResult SendNativeMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
bool PostNativeMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
void PostQuit(int32_t exitCode);
// Takes (or with remove false, copies) the oldest queued message; false when the queue is empty.
bool PeekNativeMessage(WindowMessage& out, bool remove);
size_t QueuedMessageCount();
void ClearMessageQueue();
// Key messages to character messages; false when the message is no key press.
bool TranslateNativeMessage(const WindowMessage& message);
LResult DispatchNativeMessage(const WindowMessage& message);
// The pump of a window family: takes the display's events, then handles every queued message, offering each to `consumed`
// first (the family's pre-translation). True when the quit message came; false when the queue
// ran empty or `consumed` took a message (the rest waits for the next call).
// Takes the display's pending events into the queue first (see ScreenWindow.h).
void DrainScreenEvents();
template <typename PreTranslate>
bool PumpQueuedMessages(PreTranslate consumed) {
    DrainScreenEvents();
    WindowMessage message;
    while (PeekNativeMessage(message, true)) {
        if (message.message == msg::Quit) return true;
        if (consumed(message)) return false;
        TranslateNativeMessage(message);
        DispatchNativeMessage(message);
    }
    return false;
}
// The nearest of the window and its ancestors that `find` names an object for, or null.
template <typename Find>
auto FindNearestObject(WindowHandle window, Find find) -> decltype(find(window)) {
    for (WindowHandle h = window; h; h = GetNativeParent(h))
        if (auto found = find(h)) return found;
    return nullptr;
}
// The platform's default answer: a close request destroys the window; everything else 0.
LResult DefaultWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// ---- Errors --------------------------------------------------------------------------------
uint32_t GetLastWindowError();
void SetLastWindowError(uint32_t code);
std::string WindowErrorText(uint32_t code);

// ---- Accelerators --------------------------------------------------------------------------
constexpr uint8_t kAccelVirtualKey = 0x01;
constexpr uint8_t kAccelShift = 0x04;
constexpr uint8_t kAccelControl = 0x08;
constexpr uint8_t kAccelAlt = 0x10;

struct AcceleratorEntry {
    uint8_t flags = 0;     // virtual key and modifiers
    uint16_t key = 0;      // a virtual key, or a character without kAccelVirtualKey
    uint16_t command = 0;  // the command identifier sent
};
// Resources of the program, as its resource script would hold them.
void RegisterAcceleratorResource(uint16_t number, const std::vector<AcceleratorEntry>& entries);
// A new table from the resource, null when the program has none of that number.
AcceleratorHandle LoadAcceleratorResource(InstanceHandle instance, uint16_t number);
AcceleratorHandle CreateAcceleratorTable(const std::vector<AcceleratorEntry>& entries);
bool DestroyAcceleratorTable(AcceleratorHandle table);
// The modifier keys as the keyboard holds them now (the headless keyboard holds what it is told).
void SetModifierKeys(bool shift, bool control, bool alt);
// A key press that an entry maps, with the same modifiers down, sends the entry's command to the
// window (high word 1, as from an accelerator) and answers true.
bool TranslateNativeAccelerator(WindowHandle window, AcceleratorHandle table,
                                const WindowMessage& message);

// Forgets every window, class, queued message and table: a test's clean start.
void ResetWindowSystem();

}  // namespace plat
