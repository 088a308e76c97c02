/*
 * Builds frame, client and document windows on the ordinary Window machinery, and defines the
 * Window members for status bars and for refreshing rectangles. The base constructor makes the
 * frame, the client is created inside it, and a child asks the client to make its native window,
 * so they must be constructed in that order. Messages that OnMessage leaves unhandled go to the
 * platform's frame and child procedures.
 */
#include "app/window/WindowMDI.h"

#include "platform/window/NativeControls.h"

namespace {

// The low style bits every MDI child is asked for, beside visibility and child clipping.
constexpr uint32_t kMdiChildLowStyle = 0x48;

}  // namespace

// ---- Frame ---------------------------------------------------------------------------------

WindowMDIFrame::WindowMDIFrame(const WindowClassRecord& record, const std::string& title,
                               const plat::WinRect& rect, uintptr_t menu)
    : Window(record, title, plat::kStyleOverlappedWindow | plat::kStyleClipChildren, 0, rect, nullptr, menu),
      m_Menu(menu) {}

// The client may have been deleted without the frame being told, so the pointer is looked up
// before use. Deleting a live client also unlinks it from the children, which keeps the base
// destructor from deleting it again.
WindowMDIFrame::~WindowMDIFrame() {
    if (IsLiveWindow(m_Client)) delete m_Client;
    m_Client = nullptr;
}

int32_t WindowMDIFrame::NextChildId() {
    return static_cast<int32_t>(GetChildren().size()) + 4;
}

plat::LResult WindowMDIFrame::DefaultProc(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    if (Window* client = IsLiveWindow(m_Client))
        return plat::DefaultFrameProc(GetHandle(), client->GetHandle(), message, wParam, lParam);
    return plat::DefaultWindowProc(GetHandle(), message, wParam, lParam);
}

// ---- Client --------------------------------------------------------------------------------

WindowMDIClient::WindowMDIClient(WindowMDIFrame* frame, uintptr_t windowMenu) : Window(frame) {
    uint32_t style = plat::kStyleChild | plat::kStyleVisible | plat::kStyleClipSiblings | plat::kStyleClipChildren |
                     plat::kMdiAllChildStyles;
    plat::WindowHandle handle =
        plat::CreateMdiClient(frame ? frame->GetHandle() : nullptr, style, windowMenu, 0, GetInstanceHandle());
    // The platform's client class has its own procedure, so WindowProc does not bind the pending
    // object; it must be attached here.
    if (handle) Attach(handle);
}

// ---- Child ---------------------------------------------------------------------------------

WindowMDIChild::WindowMDIChild(const WindowClassRecord& record, const std::string& title, uint32_t style,
                               const plat::WinRect& rect, WindowMDIClient* client)
    : Window(client) {
    if (!client || !client->GetHandle()) return;
    plat::MdiCreateRequest request;
    request.className = record.className;
    request.title = title;
    request.owner = GetInstanceHandle();
    request.x = rect.left;
    request.y = rect.top;
    request.width = rect.right - rect.left;
    request.height = rect.bottom - rect.top;
    request.style = style | plat::kStyleVisible | plat::kStyleClipChildren | kMdiChildLowStyle;
    auto ask = [&] {
        // The send returns after the client has handled the request, so the request may live on
        // the stack.
        return reinterpret_cast<plat::WindowHandle>(static_cast<uintptr_t>(
            client->SendMessage(plat::msg::MdiCreate, 0, reinterpret_cast<plat::LParam>(&request))));
    };
    plat::WindowHandle handle = ask();
    if (!handle) {
        RegisterClassWithWindowProc(record);
        // The second attempt needs this object waiting in the pending slot, whatever happened to
        // the slot during the first.
        SetPendingWindow(this);
        handle = ask();
    }
    if (!handle) return;
    Attach(handle);
    plat::WindowPlacement placement;
    if (plat::GetNativePlacement(handle, placement)) SetStoredRect(placement.normalRect);
}

// On Windows, activating, sizing and maximising a document window rely on this procedure, so an
// OnMessage override that answers true for such messages cuts that handling off.
plat::LResult WindowMDIChild::DefaultProc(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    return plat::DefaultMdiChildProc(GetHandle(), message, wParam, lParam);
}

// ---- Status bar of any window --------------------------------------------------------------

plat::WindowHandle Window::CreateStatusBar() {
    if (!GetHandle()) return nullptr;
    plat::CreateWindowArgs args;
    args.className = "msctls_statusbar32";
    args.title = "StatusBar";
    args.style = plat::kStyleChild | plat::kStatusSizeGrip;
    args.parent = GetHandle();
    args.instance = GetInstanceHandle();
    plat::WindowHandle bar = plat::CreateNativeWindow(args);
    if (!bar) return nullptr;
    plat::ShowNativeWindow(bar, plat::show::Show);
    // The stored client rectangle leaves the bar out from the next UpdateClientRect on, not from
    // here.
    SetStatusBar(bar);
    return bar;
}

void Window::SetStatusText(const std::string& text, int32_t part) {
    if (!GetStatusBar()) return;
    plat::SendNativeMessage(GetStatusBar(), plat::sb::SetText, static_cast<plat::WParam>(static_cast<uint32_t>(part)),
                            reinterpret_cast<plat::LParam>(text.c_str()));
}

void Window::RefreshRects() {
    plat::WinRect rect;
    // A failed read keeps the old window rectangle; the client rectangle is recomputed either way.
    if (plat::GetNativeWindowRect(GetHandle(), rect)) SetStoredRect(rect);
    plat::WinRect client;
    UpdateClientRect(client);
}
