/*
 * Binds native windows to Window objects and routes messages to them. The handle map is the link:
 * WindowProc looks up the handle, stores fresh rectangles on a move or size, then offers the
 * message to OnMessage and falls back to DefaultProc. Because native creation sends messages
 * before it returns a handle, Create first parks the object in g_Pending, and the first message
 * for an unknown handle claims it. Objects must come from new, since parents, DestroyAllWindows
 * and the destroy message delete them. The globals have no locking, so the code expects one
 * thread.
 */
#include "app/window/Window.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/input/DirectInput.h"
#include "app/window/RegistryKey.h"
#include "core/HookRegistry.h"

namespace {

plat::InstanceHandle g_Instance = nullptr;
int32_t g_ApplicationValue = 0;
Window* g_Pending = nullptr;
bool g_DestroyingAll = false;
InterfaceHook<WindowInputSource> g_InputSource("app/window/Window.h:SetWindowInputSource");

std::map<plat::WindowHandle, Window*>& HandleMap() {
    static std::map<plat::WindowHandle, Window*> map;
    return map;
}

// The size, classExtra and instance fields keep their defaults; registration supplies g_Instance
// itself, so the table may be built before the instance is set.
WindowClassRecord MakeRecord(const char* name, uint32_t style, plat::StockBrush brush,
                             plat::WindowProcedure procedure = nullptr, int32_t windowExtra = 0) {
    WindowClassRecord r;
    r.className = name;
    r.style = style;
    r.background = brush;
    r.procedure = procedure;
    r.windowExtra = windowExtra;
    return r;
}

constexpr int32_t kDialogExtraBytes = 30;
constexpr int32_t kFirstChildId = 50000;
constexpr size_t kMaxTextLength = 255;
constexpr size_t kMaxErrorText = 127;

}  // namespace

// The table is indexed by the enum value, so its rows must stay in the order of WindowClassId:
// Slider is 12 and picks msctls_trackbar32. The assertion catches a missing or extra row, but not
// two swapped ones. The records are shared and mutable, so a change through the reference is seen
// by later callers.
WindowClassRecord& GetWindowClassRecord(WindowClassId id) {
    using plat::StockBrush;
    static WindowClassRecord records[] = {
        MakeRecord("Window", plat::kClassStyleDoubleClicks, StockBrush::Black),
        MakeRecord("PQDialog", plat::kClassStyleClassDC, StockBrush::White, WindowProc,
                   kDialogExtraBytes),
        MakeRecord("BUTTON", 0, StockBrush::White),
        MakeRecord("BUTTON", 0, StockBrush::White),
        MakeRecord("BUTTON", 0, StockBrush::White),
        MakeRecord("BUTTON", 0, StockBrush::White),
        MakeRecord("BUTTON", 0, StockBrush::White),
        MakeRecord("STATIC", 0, StockBrush::White),
        MakeRecord("STATIC", 0, StockBrush::White),
        MakeRecord("EDIT", 0, StockBrush::White),
        MakeRecord("EDIT", 0, StockBrush::White),
        MakeRecord("LISTBOX", 0, StockBrush::White),
        MakeRecord("msctls_trackbar32", 0, StockBrush::White),
        MakeRecord("COMBOBOX", 0, StockBrush::White),
        MakeRecord("msctls_progress32", 0, StockBrush::White),
        MakeRecord("GreyWindow", 0, StockBrush::LightGrey),
        MakeRecord("msctls_updown32", 0, StockBrush::White),
    };
    static_assert(std::size(records) == static_cast<size_t>(WindowClassId::Count));
    return records[static_cast<size_t>(id)];
}

void SetInstanceHandle(plat::InstanceHandle instance) {
    g_Instance = instance;
}
plat::InstanceHandle GetInstanceHandle() {
    return g_Instance;
}
void SetApplicationValue(int32_t value) {
    g_ApplicationValue = value;
}
int32_t GetApplicationValue() {
    return g_ApplicationValue;
}
void SetWindowInputSource(WindowInputSource* source) {
    g_InputSource = source;
}

void SetPendingWindow(Window* window) {
    g_Pending = window;
}
Window* GetPendingWindow() {
    return g_Pending;
}
bool IsDestroyingAllWindows() {
    return g_DestroyingAll;
}
size_t LiveWindowCount() {
    return HandleMap().size();
}

// ---- Construction --------------------------------------------------------------------------

Window::Window() {
    SetPendingWindow(this);
}

// The parent link is made before a native window exists, so the parent deletes this object even if
// no handle ever binds to it.
Window::Window(Window* parent) : m_Parent(parent) {
    if (m_Parent) m_Parent->AddChild(this);
    SetPendingWindow(this);
}

Window::Window(plat::WindowHandle existing, Window* parent) : m_Parent(parent) {
    if (m_Parent) m_Parent->AddChild(this);
    Attach(existing);
}

Window::Window(const WindowClassRecord& record, const std::string& title, uint32_t style,
               const plat::WinRect& rect, Window* parent, uintptr_t idOrMenu)
    : Window(record, title, style, 0, rect, parent, idOrMenu) {}

// The native window is made inside this base constructor, so messages sent during creation reach
// Window's own OnMessage and DefaultProc, not a derived class's overrides.
Window::Window(const WindowClassRecord& record, const std::string& title, uint32_t style,
               uint32_t exStyle, const plat::WinRect& rect, Window* parent, uintptr_t idOrMenu) {
    Create(record, title, style, exStyle, rect, parent, idOrMenu);
}

Window::~Window() {
    if (m_StatusBar) plat::DestroyNativeWindow(m_StatusBar);
    // Cleared at once because this object is still in the map: a size message arriving while the
    // children are deleted would otherwise make UpdateClientRect use the dead bar.
    m_StatusBar = nullptr;
    while (!m_Children.empty()) delete m_Children.front();  // each unlinks itself
    if (m_Parent) m_Parent->RemoveChild(this);
    // Forgotten before the native window goes, so the messages sent while it is destroyed
    // find no object.
    if (m_Handle) {
        auto it = HandleMap().find(m_Handle);
        // The entry may belong to another object, since Attach keeps an existing binding; that
        // entry must stay.
        if (it != HandleMap().end() && it->second == this) HandleMap().erase(it);
    }
    // Otherwise the next unknown handle would be bound to a deleted object.
    if (g_Pending == this) g_Pending = nullptr;
    if (m_Handle && plat::IsNativeWindow(m_Handle)) plat::DestroyNativeWindow(m_Handle);
}

// Makes the native window, registering the class and trying once more if the first attempt fails.
// For a class that uses WindowProc, the handle is bound while CreateNativeWindow runs; for a
// system class such as BUTTON, whose messages go to its own procedure, the Attach afterwards does
// it.
void Window::Create(const WindowClassRecord& record, const std::string& title, uint32_t style,
                    uint32_t exStyle, const plat::WinRect& rect, Window* parent,
                    uintptr_t idOrMenu) {
    SetPendingWindow(this);
    // Taken before this window joins the parent's list, so it counts the existing siblings: with
    // two of them the base rule gives 50002. Without a parent the value is a menu, and 0 stays as
    // it is.
    if (parent && idOrMenu == 0) idOrMenu = static_cast<uintptr_t>(parent->NextChildId());
    plat::CreateWindowArgs args;
    args.exStyle = exStyle;
    args.className = record.className;
    args.title = title.empty() ? nullptr : title.c_str();
    args.style = style | (parent ? plat::kStyleChild : plat::kStyleClipChildren);
    args.x = rect.left;
    args.y = rect.top;
    args.width = rect.right - rect.left;
    args.height = rect.bottom - rect.top;
    args.parent = parent ? parent->m_Handle : nullptr;
    args.idOrMenu = idOrMenu;
    args.instance = g_Instance;
    plat::WindowHandle handle = plat::CreateNativeWindow(args);
    if (!handle) {
        // The library's classes register on first use.
        RegisterClassWithWindowProc(record);
        handle = plat::CreateNativeWindow(args);
    }
    Attach(handle);
    // The link is made even when both attempts failed, so the parent still deletes the object.
    if (parent) {
        m_Parent = parent;
        parent->AddChild(this);
    }
    plat::WindowPlacement placement;
    // The normal rectangle is the restored position, so a window created maximised or minimised
    // still stores its ordinary place.
    if (m_Handle && plat::GetNativePlacement(m_Handle, placement)) m_Rect = placement.normalRect;
}

bool RegisterClassWithWindowProc(const WindowClassRecord& record) {
    plat::WindowClassInfo info;
    info.name = record.className;
    info.style = record.style;
    info.procedure = WindowProc;
    info.windowExtra = record.windowExtra;
    info.instance = g_Instance;
    info.background = record.background;
    return plat::RegisterWindowClass(info);
}

// Creation can bring the same handle here twice, from WindowProc and then from Create, so the
// repeat returns early. A successful attach empties the pending slot, whichever window was
// waiting.
void Window::Attach(plat::WindowHandle handle) {
    if (!handle || handle == m_Handle) return;
    m_Handle = handle;
    HandleMap().emplace(handle, this);  // an existing binding stays
    g_Pending = nullptr;
}

void Window::AddChild(Window* child) {
    m_Children.push_back(child);
}

void Window::RemoveChild(Window* child) {
    auto it = std::find(m_Children.begin(), m_Children.end(), child);
    if (it != m_Children.end()) m_Children.erase(it);
}

Window* Window::FromHandle(plat::WindowHandle handle) {
    auto it = HandleMap().find(handle);
    return it == HandleMap().end() ? nullptr : it->second;
}

Window* IsLiveWindow(const Window* window) {
    if (!window) return nullptr;
    for (const auto& [handle, w] : HandleMap())
        if (w == window) return w;
    return nullptr;
}

Window* LookupOrBindWindow(plat::WindowHandle handle) {
    if (Window* w = Window::FromHandle(handle)) return w;
    if (Window* pending = g_Pending) {
        pending->Attach(handle);
        g_Pending = nullptr;
        return pending;
    }
    return nullptr;
}

// ---- Virtual operations --------------------------------------------------------------------

void Window::SetDisabled(bool disabled) {
    for (Window* child : m_Children) child->SetDisabled(false);
    if (m_Handle) plat::EnableNativeWindow(m_Handle, !disabled);
}

int32_t Window::NextChildId() {
    return kFirstChildId + static_cast<int32_t>(m_Children.size());
}

bool Window::PreTranslateMessage(const plat::WindowMessage* message) {
    return m_Parent ? m_Parent->PreTranslateMessage(message) : false;
}

// Activation restores the window and acquires the input devices again; deactivation or loss of
// focus minimises it. The answer is false in both cases, so DefaultProc still sees these messages,
// and an override that wants this behaviour must call it.
bool Window::OnMessage(uint32_t message, plat::WParam wParam, plat::LParam, plat::LResult*) {
    if (message == plat::msg::Activate && plat::LowWord(wParam) != plat::kActivateInactive) {
        plat::RestoreNativeWindow(m_Handle);
        // Devices made earlier are acquired again; none is made here.
        if (g_InputSource) {
            if (DIDevice* mouse = g_InputSource->GetMouse()) mouse->Acquire();
            if (DIDevice* keyboard = g_InputSource->GetKeyboard()) keyboard->Acquire();
        }
    } else if (message == plat::msg::Activate || message == plat::msg::KillFocus) {
        // An activate message gets here just when its low word says inactive. Deactivation and
        // focus loss can both arrive, and the check skips the second minimise.
        if (!plat::IsNativeWindowMinimised(m_Handle)) plat::MinimiseNativeWindow(m_Handle);
    }
    return false;
}

plat::LResult Window::DefaultProc(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    return plat::DefaultWindowProc(m_Handle, message, wParam, lParam);
}

void* Window::FindOwner() {
    return m_Parent ? m_Parent->FindOwner() : nullptr;
}

CommandRegistry* Window::GetCommandRegistry() {
    return &GetGlobalCommandRegistry();
}

// ---- Placement -----------------------------------------------------------------------------

void Window::UpdateClientRect(plat::WinRect& out) {
    plat::WinRect client;
    plat::GetNativeClientRect(m_Handle, client);
    if (m_StatusBar) {
        // The status bar places itself along the bottom when it gets a size message, so this must
        // come before its height is measured. A client area 600 high with a bar of 20 is stored as
        // 580.
        plat::SendNativeMessage(m_StatusBar, plat::msg::Size, plat::kSizeRestored, 0);
        plat::WinRect bar;
        if (plat::GetNativeWindowRect(m_StatusBar, bar)) client.bottom -= bar.Height();
    }
    m_ClientRect = client;
    out = client;
}

void Window::GetRect(plat::WinRect& out) const {
    plat::GetNativeWindowRect(m_Handle, out);
}

void Window::SetPosition(const plat::WinRect& rect, plat::WindowHandle insertAfter,
                         uint32_t flags) {
    plat::SetNativeWindowPos(m_Handle, insertAfter, rect.left, rect.top, rect.Width(),
                             rect.Height(), flags);
    m_Rect = rect;
}

void Window::BringToTop() {
    plat::SetNativeWindowPos(m_Handle, plat::ZOrderTop(), 0, 0, 0, 0,
                             plat::kPosNoMove | plat::kPosNoSize);
}

void Window::FillWorkArea() {
    plat::WinRect area = plat::DesktopWorkArea();
    plat::SetNativeWindowPos(m_Handle, nullptr, area.left, area.top, area.Width(), area.Height(),
                             plat::kPosNoZOrder);
    m_Rect = area;
}

// Works on the normal rectangle, so it is the restored position that gets centred. In an area from
// 100 to 1100, a size of 400 starts at 100 + (1000 - 400) / 2 = 400 and ends at 800. A window as
// large as the area, or larger, is not moved.
void Window::Centre(const plat::WinRect& area, bool vertical) {
    plat::WindowPlacement placement;
    if (plat::GetNativePlacement(m_Handle, placement)) {
        plat::WinRect& r = placement.normalRect;
        int32_t size = vertical ? r.Height() : r.Width();
        int32_t room = vertical ? area.Height() : area.Width();
        if (size < room) {
            int32_t start = (vertical ? area.top : area.left) + (room - size) / 2;
            if (vertical)
                r = {r.left, start, r.right, start + size};
            else
                r = {start, r.top, start + size, r.bottom};
            plat::SetNativePlacement(m_Handle, placement);
        }
        m_Rect = r;
    }
    // Setting a placement also applies its show command, so visibility is put back to what
    // m_Visible says.
    ApplyShowState();
}

void Window::CentreVertically(const plat::WinRect& area) {
    Centre(area, true);
}

void Window::CentreHorizontally(const plat::WinRect& area) {
    Centre(area, false);
}

void Window::ApplyShowState() {
    plat::ShowNativeWindow(m_Handle, m_Visible ? plat::show::Show : plat::show::Hide);
}

void Window::Show() {
    m_Visible = true;
    ApplyShowState();
}

void Window::Hide() {
    m_Visible = false;
    ApplyShowState();
}

bool Window::IsEnabled() const {
    return plat::IsNativeWindowEnabled(m_Handle);
}

plat::LResult Window::SendMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    return plat::SendNativeMessage(m_Handle, message, wParam, lParam);
}

plat::LResult Window::SendWindowMessage(plat::WindowHandle handle, uint32_t message,
                                        plat::WParam wParam, plat::LParam lParam) {
    return plat::SendNativeMessage(handle, message, wParam, lParam);
}

plat::WindowHandle Window::GetDlgItem(uintptr_t id) const {
    return plat::GetChildById(m_Handle, id);
}

std::string Window::GetText() const {
    std::string text = plat::GetNativeWindowText(m_Handle);
    if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
    return text;
}

// The doubled backslash puts a real one into the name, so the prefix Main gives Main\x1; a single
// one would start a hex escape. Edges are stored, not width and height.
void Window::SavePlacement(const std::string& prefix, RegistryKey& key) {
    plat::WinRect r;
    GetRect(r);
    key.WriteInt(prefix + "\\x1", r.left);
    key.WriteInt(prefix + "\\y1", r.top);
    key.WriteInt(prefix + "\\x2", r.right);
    key.WriteInt(prefix + "\\y2", r.bottom);
}

void Window::RestorePlacement(const std::string& prefix, RegistryKey& key) {
    plat::WinRect r;
    // Read first so that the current edges can be handed to ReadInt as fallbacks.
    GetRect(r);
    r.left = key.ReadInt(prefix + "\\x1", r.left);
    r.top = key.ReadInt(prefix + "\\y1", r.top);
    r.right = key.ReadInt(prefix + "\\x2", r.right);
    r.bottom = key.ReadInt(prefix + "\\y2", r.bottom);
    plat::SetNativeWindowPos(m_Handle, nullptr, r.left, r.top, r.Width(), r.Height(),
                             plat::kPosNoZOrder);
    m_Rect = r;
}

// ---- Library-wide --------------------------------------------------------------------------

void DestroyAllWindows() {
    g_DestroyingAll = true;
    // Starts again from the front after each delete, because deleting a window also removes its
    // children's entries and could invalidate a kept iterator.
    while (!HandleMap().empty()) {
        Window* first = HandleMap().begin()->second;
        size_t before = HandleMap().size();
        delete first;
        // A window that could not forget its entry must not stall the loop.
        if (HandleMap().size() == before) HandleMap().erase(HandleMap().begin());
    }
    g_DestroyingAll = false;
}

bool PumpMessages() {
    return plat::PumpQueuedMessages([](const plat::WindowMessage& message) {
        Window* target = plat::FindNearestObject(message.window, Window::FromHandle);
        return target && target->PreTranslateMessage(&message);
    });
}

std::string LastErrorText() {
    uint32_t code = plat::GetLastWindowError();
    char buffer[kMaxErrorText + 1];
    // snprintf cuts long text and still ends it with a null: for code 5 the prefix takes 9
    // characters and leaves 118 for the text.
    std::snprintf(buffer, sizeof buffer, "Error %u: %s", code, plat::WindowErrorText(code).c_str());
    return buffer;
}

plat::LResult WindowProc(plat::WindowHandle handle, uint32_t message, plat::WParam wParam,
                         plat::LParam lParam) {
    // A window being destroyed never binds the pending window: that one would keep a dead handle.
    Window* window =
        message == plat::msg::Destroy ? Window::FromHandle(handle) : LookupOrBindWindow(handle);
    if (!window) return plat::DefaultWindowProc(handle, message, wParam, lParam);
    if (message == plat::msg::Destroy) {
        // The children go with it through the destructor. The object must not be touched after
        // this, and OnMessage is not offered the destroy message.
        delete window;
        return 0;
    }
    if (message == plat::msg::Move || message == plat::msg::Size) {
        plat::WinRect rect;
        // The rectangles are refreshed before OnMessage, so a handler for a move or size sees
        // current values. A failed read keeps the old window rectangle.
        if (plat::GetNativeWindowRect(handle, rect)) window->m_Rect = rect;
        plat::WinRect client;
        window->UpdateClientRect(client);
    }
    plat::LResult result = 0;
    // A handler that deletes its window must answer true, because DefaultProc is otherwise called
    // on the freed object.
    if (window->OnMessage(message, wParam, lParam, &result)) return result;
    return window->DefaultProc(message, wParam, lParam);
}
