// The headless window backend: windows are records in memory, the queue is a deque.
#include "platform/window/NativeWindow.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>

#include "platform/window/NativeControls.h"
#include "platform/window/ScreenWindow.h"

namespace plat {
namespace {

// A code added here also needs its text in WindowErrorText, or it reads as an unknown error.
constexpr uint32_t kErrorInvalidWindow = 1400;
constexpr uint32_t kErrorClassMissing = 1407;
constexpr uint32_t kErrorClassExists = 1410;

struct NativeWindow {
    std::string className;
    // Settled when the window is created; messages sent to the window end up here.
    WindowProcedure procedure = nullptr;
    std::string text;
    uint32_t style = 0, exStyle = 0;
    WinRect rect;        // the current rectangle
    // Left alone by Relocate while the window is minimised, so that restoring knows where to go
    // back to.
    WinRect normalRect;  // the restored rectangle
    WindowHandle parent = nullptr;
    uintptr_t id = 0;
    // The destroying mark is set as soon as destruction begins; the record stays findable until
    // the destroy message and the children have been dealt with.
    bool visible = false, enabled = true, minimised = false, destroying = false;
};

struct WindowSystem {
    // A map leaves its other elements in place on insertion and removal, so a pointer to a record
    // holds until that very window is erased. Walking it goes in handle order, which is the order
    // of creation.
    std::map<uintptr_t, NativeWindow> windows;  // by handle value, never reused
    // Grows by 4 per window, so a handle kept after its window is gone is recognised as dead until
    // ResetWindowSystem starts the numbers again.
    uintptr_t nextHandle = 0x10000;
    std::vector<WindowClassInfo> classes;
    std::deque<WindowMessage> queue;
    std::vector<WindowHandle> zOrder;  // top-level windows, topmost first
    WinRect workArea{0, 0, 1024, 740};
    uint32_t lastError = 0;
    // Templates by resource number; loading one copies it into accelTables under a new handle.
    std::map<uint16_t, std::vector<AcceleratorEntry>> accelResources;
    std::map<uintptr_t, std::vector<AcceleratorEntry>> accelTables;
    uintptr_t nextAccel = 0x20000;
    bool shift = false, control = false, alt = false;
};

// Built on first use, so static initialisers elsewhere can already call into the backend.
WindowSystem& Sys() {
    static WindowSystem s;
    return s;
}

uintptr_t Key(WindowHandle h) {
    return reinterpret_cast<uintptr_t>(h);
}
WindowHandle Handle(uintptr_t v) {
    return reinterpret_cast<WindowHandle>(v);
}

// Null for a dead or null handle. Sending a message may erase the record behind the pointer, so
// look the window up again afterwards.
NativeWindow* Find(WindowHandle h) {
    auto it = Sys().windows.find(Key(h));
    return it == Sys().windows.end() ? nullptr : &it->second;
}

const WindowClassInfo* FindClass(const std::string& name) {
    for (const WindowClassInfo& c : Sys().classes)
        if (strcasecmp(c.name.c_str(), name.c_str()) == 0) return &c;
    return nullptr;
}

// Records the new rectangle and tells the window it moved and changed size.
void Relocate(WindowHandle h, const WinRect& r) {
    NativeWindow* w = Find(h);
    if (!w) return;
    w->rect = r;
    // A minimised window takes the new rectangle but keeps its restored one.
    if (!w->minimised) w->normalRect = r;
    // Sent after the record is updated, so a handler that asks for the rectangle sees the new one.
    SendNativeMessage(h, msg::Move, 0,
                      static_cast<LParam>(
                          MakeWParam(static_cast<uint32_t>(r.left), static_cast<uint32_t>(r.top))));
    // The move handler may have destroyed the window; the handle is looked up anew for this
    // message, which then reaches nobody.
    SendNativeMessage(h, msg::Size, kSizeRestored,
                      static_cast<LParam>(MakeWParam(static_cast<uint32_t>(r.Width()),
                                                     static_cast<uint32_t>(r.Height()))));
}

}  // namespace

// Only a duplicate name sets the error code; an empty name or a null procedure just answers false.
// Names differing only in case are duplicates.
bool RegisterWindowClass(const WindowClassInfo& info) {
    if (info.name.empty() || !info.procedure) return false;
    if (FindClass(info.name)) {
        Sys().lastError = kErrorClassExists;
        return false;
    }
    Sys().classes.push_back(info);
    return true;
}

bool IsWindowClassRegistered(const std::string& name) {
    return FindClass(name) != nullptr;
}

// These classes can be used without being registered.
bool IsSystemControlClass(const std::string& name) {
    static const char* const kControls[] = {"BUTTON",
                                            "STATIC",
                                            "EDIT",
                                            "LISTBOX",
                                            "COMBOBOX",
                                            "msctls_trackbar32",
                                            "msctls_progress32",
                                            "msctls_updown32",
                                            "msctls_statusbar32",
                                            "MDICLIENT",
                                            kDialogClassName};
    for (const char* c : kControls)
        if (strcasecmp(c, name.c_str()) == 0) return true;
    return false;
}

WindowHandle CreateNativeWindow(const CreateWindowArgs& args) {
    WindowSystem& s = Sys();
    WindowProcedure procedure = nullptr;
    // Registered classes are asked first, so a program class with a system control's name takes
    // its place.
    if (const WindowClassInfo* c = FindClass(args.className))
        procedure = c->procedure;
    else if (IsSystemControlClass(args.className))
        procedure = SystemClassProcedure(args.className);
    else {
        s.lastError = kErrorClassMissing;
        return nullptr;
    }
    // A null parent makes a top-level window. A dead one is refused here, before anything has been
    // stored.
    if (args.parent && !Find(args.parent)) {
        s.lastError = kErrorInvalidWindow;
        return nullptr;
    }
    NativeWindow w;
    w.className = args.className;
    w.procedure = procedure;
    w.text = args.title ? args.title : "";
    w.style = args.style;
    w.exStyle = args.exStyle;
    // The record holds edges, not sizes: x = 10 with a width of 200 gives a right edge of 210.
    w.rect = {args.x, args.y, args.x + args.width, args.y + args.height};
    w.normalRect = w.rect;
    w.parent = args.parent;
    w.id = args.idOrMenu;
    w.visible = (args.style & kStyleVisible) != 0;
    WindowHandle h = Handle(s.nextHandle);
    s.nextHandle += 4;
    s.windows.emplace(Key(h), std::move(w));
    // A new top-level window starts topmost; windows with a parent take no part in this order.
    if (!args.parent) s.zOrder.insert(s.zOrder.begin(), h);
    // Must follow the insertion, since both the sending and the handlers find the window by its
    // handle.
    SendNativeMessage(h, msg::Create, 0, 0);
    // The creation message may have destroyed the window again.
    if (!Find(h)) return nullptr;
    // The parent hears of the child only after the child has handled its own creation.
    if (args.parent && (args.style & kStyleChild) && !(args.exStyle & kExStyleNoParentNotify))
        SendNativeMessage(args.parent, msg::ParentNotify, MakeWParam(msg::Create, static_cast<uint32_t>(args.idOrMenu)),
                          static_cast<LParam>(Key(h)));
    // The parent's handler may have destroyed the window as well.
    return Find(h) ? h : nullptr;
}

// Works in a fixed order: the destroy message goes out while the window and its children still
// exist, then the children go, then the record and what the backend keeps under the handle. A call
// made from inside that message finds the destroying mark and answers true without a second round;
// a dead handle answers false.
bool DestroyNativeWindow(WindowHandle h) {
    NativeWindow* w = Find(h);
    if (!w || w->destroying) return w != nullptr;
    w->destroying = true;
    ScreenWindowDestroyed(h);
    SendNativeMessage(h, msg::Destroy, 0, 0);
    // Children after their parent, as the platform does.
    std::vector<WindowHandle> children;
    // Collected before any is destroyed, because destroying one erases it from the map being
    // walked. Owned dialogs also name this window as parent and go with it.
    for (auto& [key, child] : Sys().windows)
        if (child.parent == h) children.push_back(Handle(key));
    // A child that an earlier one's handlers already destroyed is not found again, so its turn
    // does nothing.
    for (WindowHandle c : children) DestroyNativeWindow(c);
    WindowSystem& s = Sys();
    s.windows.erase(Key(h));
    ForgetControlState(h);
    s.zOrder.erase(std::remove(s.zOrder.begin(), s.zOrder.end(), h), s.zOrder.end());
    // Removes what was still waiting for the window, so nothing is dispatched to a dead handle.
    // Messages without a window, such as quit, stay queued.
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                                 [h](const WindowMessage& m) { return m.window == h; }),
                  s.queue.end());
    return true;
}

bool IsNativeWindow(WindowHandle h) {
    return Find(h) != nullptr;
}

// Null for a top-level window and for a dead handle alike.
WindowHandle GetNativeParent(WindowHandle h) {
    NativeWindow* w = Find(h);
    return w ? w->parent : nullptr;
}

// A window made without an id also gives 0; IsNativeWindow tells it from a dead handle.
uintptr_t GetNativeId(WindowHandle h) {
    NativeWindow* w = Find(h);
    return w ? w->id : 0;
}

uint32_t GetNativeStyle(WindowHandle h) {
    NativeWindow* w = Find(h);
    return w ? w->style : 0;
}

uint32_t GetNativeExStyle(WindowHandle h) {
    NativeWindow* w = Find(h);
    return w ? w->exStyle : 0;
}

std::string GetNativeClassName(WindowHandle h) {
    NativeWindow* w = Find(h);
    return w ? w->className : std::string();
}

// Looks at direct children only. Among equal ids the one created first is found, as the walk goes
// in handle order. A null parent finds nothing, where it would otherwise match top-level windows.
WindowHandle GetChildById(WindowHandle parent, uintptr_t id) {
    for (auto& [key, w] : Sys().windows)
        if (w.parent == parent && parent && w.id == id) return Handle(key);
    return nullptr;
}

bool GetNativeWindowRect(WindowHandle h, WinRect& out) {
    NativeWindow* w = Find(h);
    if (!w) return false;
    out = w->rect;
    return true;
}

// The client area is as large as the window itself, as no frame or caption is taken off.
bool GetNativeClientRect(WindowHandle h, WinRect& out) {
    NativeWindow* w = Find(h);
    if (!w) return false;
    out = {0, 0, w->rect.Width(), w->rect.Height()};
    return true;
}

// Builds the new rectangle in a copy, moving first and resizing from the new corner. From {0, 0,
// 100, 50}, a call with x = 20, y = 10, width = 200 and height = 80 passes through {20, 10, 120,
// 60} to {20, 10, 220, 90}.
bool SetNativeWindowPos(WindowHandle h, WindowHandle insertAfter, int32_t x, int32_t y,
                        int32_t width, int32_t height, uint32_t flags) {
    NativeWindow* w = Find(h);
    if (!w) return false;
    WinRect r = w->rect;
    if (!(flags & kPosNoMove)) {
        // Taken before the corner moves, since the size exists only as the distance between the
        // edges.
        int32_t wd = r.Width(), ht = r.Height();
        r = {x, y, x + wd, y + ht};
    }
    if (!(flags & kPosNoSize)) {
        r.right = r.left + width;
        r.bottom = r.top + height;
    }
    if (!(flags & kPosNoZOrder) && !w->parent) {
        auto& z = Sys().zOrder;
        // Removed first, so the window is listed once and the place after insertAfter is found in
        // the list without it.
        z.erase(std::remove(z.begin(), z.end(), h), z.end());
        // The top is the place for a null or unlisted insertAfter. With A, B, C in order, putting
        // C after A gives A, C, B.
        auto at = z.begin();
        if (insertAfter) {
            auto it = std::find(z.begin(), z.end(), insertAfter);
            if (it != z.end()) at = it + 1;
        }
        z.insert(at, h);
    }
    // The move and size messages go out even when the flags left the rectangle as it was.
    Relocate(h, r);
    return true;
}

bool GetNativePlacement(WindowHandle h, WindowPlacement& out) {
    NativeWindow* w = Find(h);
    if (!w) return false;
    out.showCommand = w->minimised ? show::Minimised : show::Normal;
    // The restored rectangle, not the current one, so a placement saved while minimised can be
    // given back later.
    out.normalRect = w->normalRect;
    return true;
}

bool SetNativePlacement(WindowHandle h, const WindowPlacement& placement) {
    NativeWindow* w = Find(h);
    if (!w) return false;
    // A minimised window only remembers the rectangle and goes there when it is restored.
    w->normalRect = placement.normalRect;
    if (!w->minimised) Relocate(h, placement.normalRect);
    return true;
}

// Returns a copy, so a caller can walk it while windows are created or destroyed.
std::vector<WindowHandle> TopLevelZOrder() {
    return Sys().zOrder;
}

// The result tells whether the window was visible before, not whether the call worked.
bool ShowNativeWindow(WindowHandle h, int command) {
    NativeWindow* w = Find(h);
    if (!w) return false;
    bool was = w->visible;
    ScreenWindowShown(h, command);
    switch (command) {
        case show::Hide:
            w->visible = false;
            break;
        // Minimising leaves the visible flag as it was, whereas restoring sets it.
        case show::Minimise:
        case show::Minimised:
            MinimiseNativeWindow(h);
            break;
        case show::Restore:
            RestoreNativeWindow(h);
            break;
        // The remaining commands show the window and leave its minimised state alone.
        default:
            w->visible = true;
            break;
    }
    return was;
}

bool IsNativeWindowVisible(WindowHandle h) {
    NativeWindow* w = Find(h);
    return w && w->visible;
}

bool IsNativeWindowMinimised(WindowHandle h) {
    NativeWindow* w = Find(h);
    return w && w->minimised;
}

// Only sets the mark: both rectangles stay as they are and no message is sent.
bool MinimiseNativeWindow(WindowHandle h) {
    NativeWindow* w = Find(h);
    if (!w) return false;
    w->minimised = true;
    return true;
}

bool RestoreNativeWindow(WindowHandle h) {
    NativeWindow* w = Find(h);
    if (!w) return false;
    bool was = w->minimised;
    // Cleared before Relocate, so the handlers it calls already see a restored window.
    w->minimised = false;
    w->visible = true;
    // A window that was not minimised is only shown, without move or size messages.
    if (was) Relocate(h, w->normalRect);
    return true;
}

// Answers whether the window was disabled before, so enabling an enabled window gives false
// although it worked.
bool EnableNativeWindow(WindowHandle h, bool enable) {
    NativeWindow* w = Find(h);
    if (!w) return false;
    bool wasDisabled = !w->enabled;
    w->enabled = enable;
    return wasDisabled;
}

bool IsNativeWindowEnabled(WindowHandle h) {
    NativeWindow* w = Find(h);
    return w && w->enabled;
}

bool SetNativeWindowText(WindowHandle h, const std::string& text) {
    NativeWindow* w = Find(h);
    if (!w) return false;
    w->text = text;
    ScreenWindowRetitled(h, text);
    return true;
}

std::string GetNativeWindowText(WindowHandle h) {
    NativeWindow* w = Find(h);
    return w ? w->text : std::string();
}

WinRect DesktopWorkArea() {
    return Sys().workArea;
}

// Existing windows stay where they are.
void SetDesktopWorkArea(const WinRect& area) {
    Sys().workArea = area;
}

namespace {
int g_CursorCounter = 0;
}

// Calls add up, so two hides need two shows. From 0, one hide gives -1 and the cursor is gone; the
// next show gives 0 and it is back.
int ShowCursor(bool show) {
    g_CursorCounter += show ? 1 : -1;
    return g_CursorCounter;
}

bool IsCursorVisible() {
    return g_CursorCounter >= 0;
}

// Runs the procedure at once on the caller's stack, past the queue. The procedure may destroy the
// window, so the record must not be touched after the call.
LResult SendNativeMessage(WindowHandle h, uint32_t message, WParam wParam, LParam lParam) {
    NativeWindow* w = Find(h);
    if (!w) {
        Sys().lastError = kErrorInvalidWindow;
        return 0;
    }
    return w->procedure(h, message, wParam, lParam);
}

// A null window is accepted; DispatchNativeMessage drops such a message, so the loop has to handle
// it itself.
bool PostNativeMessage(WindowHandle h, uint32_t message, WParam wParam, LParam lParam) {
    if (h && !Find(h)) {
        Sys().lastError = kErrorInvalidWindow;
        return false;
    }
    Sys().queue.push_back({h, message, wParam, lParam});
    return true;
}

// Goes to the back of the queue, so messages already waiting are read before it.
void PostQuit(int32_t exitCode) {
    Sys().queue.push_back({nullptr, msg::Quit, static_cast<WParam>(exitCode), 0});
}

// On an empty queue the out parameter is left untouched. Without removal the next call sees the
// same message, unless something is put in front of it.
bool PeekNativeMessage(WindowMessage& out, bool remove) {
    auto& q = Sys().queue;
    if (q.empty()) return false;
    out = q.front();
    if (remove) q.pop_front();
    return true;
}

size_t QueuedMessageCount() {
    return Sys().queue.size();
}

void ClearMessageQueue() {
    Sys().queue.clear();
}

bool TranslateNativeMessage(const WindowMessage& m) {
    if (m.message != msg::KeyDown && m.message != msg::SysKeyDown) return false;
    // Letters, digits and the space bar map onto themselves; the shift key picks the case.
    uint32_t key = static_cast<uint32_t>(m.wParam);
    uint32_t ch = 0;
    if (key >= 'A' && key <= 'Z')
        ch = Sys().shift ? key : key - 'A' + 'a';
    else if ((key >= '0' && key <= '9') || key == ' ')
        ch = key;
    // Other keys produce no character and queue nothing.
    if (!ch) return false;
    // Goes to the front so each character directly follows its key: with A and B both waiting, the
    // loop reads key A, character a, key B, character b.
    Sys().queue.push_front(
        {m.window, m.message == msg::KeyDown ? msg::Char : msg::SysChar, ch, m.lParam});
    return true;
}

LResult DispatchNativeMessage(const WindowMessage& m) {
    if (!m.window) return 0;
    return SendNativeMessage(m.window, m.message, m.wParam, m.lParam);
}

// Only a close request has an effect. A procedure that wants to keep its window must answer that
// message itself instead of passing it here.
LResult DefaultWindowProc(WindowHandle h, uint32_t message, WParam, LParam) {
    if (message == msg::Close) DestroyNativeWindow(h);
    return 0;
}

// Success does not clear the code, so it means something only right after a call that failed.
uint32_t GetLastWindowError() {
    return Sys().lastError;
}

void SetLastWindowError(uint32_t code) {
    Sys().lastError = code;
}

std::string WindowErrorText(uint32_t code) {
    switch (code) {
        case 0:
            return "The operation completed successfully.";
        case kErrorInvalidWindow:
            return "Invalid window handle.";
        case kErrorClassMissing:
            return "Cannot find window class.";
        case kErrorClassExists:
            return "Class already exists.";
        default:
            return "Unknown error.";
    }
}

void RegisterAcceleratorResource(uint16_t number, const std::vector<AcceleratorEntry>& entries) {
    Sys().accelResources[number] = entries;
}

// Each load makes a separate table, even for the same number, and each handle needs its own
// DestroyAcceleratorTable.
AcceleratorHandle LoadAcceleratorResource(InstanceHandle, uint16_t number) {
    auto it = Sys().accelResources.find(number);
    if (it == Sys().accelResources.end()) return nullptr;
    return CreateAcceleratorTable(it->second);
}

AcceleratorHandle CreateAcceleratorTable(const std::vector<AcceleratorEntry>& entries) {
    uintptr_t key = Sys().nextAccel;
    Sys().nextAccel += 4;
    Sys().accelTables[key] = entries;
    return reinterpret_cast<AcceleratorHandle>(key);
}

bool DestroyAcceleratorTable(AcceleratorHandle table) {
    return Sys().accelTables.erase(reinterpret_cast<uintptr_t>(table)) != 0;
}

// These hold until the next call or a reset and are read when a key is translated, not when it was
// posted.
void SetModifierKeys(bool shift, bool control, bool alt) {
    Sys().shift = shift;
    Sys().control = control;
    Sys().alt = alt;
}

// Tries the entries in table order and stops at the first match. True means the command has
// already been handled by the window, so the loop should not translate or dispatch the message as
// well.
bool TranslateNativeAccelerator(WindowHandle window, AcceleratorHandle table,
                                const WindowMessage& m) {
    WindowSystem& s = Sys();
    auto it = s.accelTables.find(reinterpret_cast<uintptr_t>(table));
    if (it == s.accelTables.end() || !Find(window)) return false;
    bool keyMessage = m.message == msg::KeyDown || m.message == msg::SysKeyDown;
    bool charMessage = m.message == msg::Char || m.message == msg::SysChar;
    if (!keyMessage && !charMessage) return false;
    // A system key message is one typed with the Alt key down.
    bool alt = s.alt || m.message == msg::SysKeyDown || m.message == msg::SysChar;
    uint8_t held = static_cast<uint8_t>((s.shift ? kAccelShift : 0) |
                                        (s.control ? kAccelControl : 0) | (alt ? kAccelAlt : 0));
    for (const AcceleratorEntry& e : it->second) {
        bool virtualKey = (e.flags & kAccelVirtualKey) != 0;
        // Virtual-key entries match only key messages and character entries only character
        // messages, so a letter's code is not mistaken for a key of the same value.
        if (virtualKey != keyMessage || e.key != m.wParam) continue;
        // A virtual-key entry needs exactly its own modifiers: one for Control alone does not fire
        // while Shift is held too.
        uint8_t wanted = e.flags & (kAccelShift | kAccelControl | kAccelAlt);
        // A character entry is typed as the character: only Alt must match.
        if (virtualKey ? wanted != held : (wanted & kAccelAlt) != (held & kAccelAlt)) continue;
        // The 1 marks the command as coming from an accelerator. The loop must end here, as the
        // handler may have destroyed the table being walked.
        SendNativeMessage(window, msg::Command, MakeWParam(e.command, 1), 0);
        return true;
    }
    return false;
}

// Drops the windows without sending destroy messages and restarts the handle numbers, so an old
// handle must not be kept: its value may come to name a new window. For the same reason the
// control states are cleared too.
void ResetWindowSystem() {
    Sys() = WindowSystem();
    ResetControlStates();
}

}  // namespace plat
