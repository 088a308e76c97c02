/*
 * Native windows that exist already are wrapped in objects here and found again through one shared
 * map from handle to object. HandleMessage offers a message to RouteCommand, then OnMessage, then
 * DefaultProc, stopping at the first that takes it. Routing goes from the sender to the nearest
 * registered window and ends in that window's registry. Controls sign up in their parent's
 * registry as receivers, so a command's state comes back to them through SetDisabled. A parent
 * therefore has to be registered before its controls are made.
 */
#include "app/window/CommandWindow.h"

namespace PQW {
namespace {

std::map<plat::WindowHandle, Window*>& HandleMap() {
    // Built on first use, so a window created during static initialisation elsewhere still finds a
    // ready map.
    static std::map<plat::WindowHandle, Window*> map;
    return map;
}

}  // namespace

Window::Window(plat::WindowHandle handle, CommandRegistry* registry)
    : m_Registry(registry ? registry : &GetGlobalCommandRegistry()), m_Handle(handle) {
    HandleMap().emplace(handle, this);
}

Window::~Window() {
    // Only this window's own entry goes: a second object made for a registered handle must not
    // take the first one's entry with it.
    auto it = HandleMap().find(m_Handle);
    if (it != HandleMap().end() && it->second == this) HandleMap().erase(it);
    // The map entry goes first, so a lookup made while the native window is being destroyed no
    // longer finds this half-destroyed object.
    if (plat::IsNativeWindow(m_Handle)) plat::DestroyNativeWindow(m_Handle);
}

void Window::SetDisabled(bool disabled) {
    plat::EnableNativeWindow(m_Handle, !disabled);
}

plat::WinRect& Window::GetClientRect(plat::WinRect& out) {
    plat::GetNativeClientRect(m_Handle, out);
    return out;
}

bool Window::OnMessage(uint32_t, plat::WParam, plat::LParam, plat::LResult*) {
    return false;
}

plat::LResult Window::DefaultProc(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    return plat::DefaultWindowProc(m_Handle, message, wParam, lParam);
}

bool Window::OnCommand(int16_t) {
    return false;
}

bool Window::PreTranslateMessage(const plat::WindowMessage* message) {
    // Climbs one registered parent at a time until an override answers; a native parent without an
    // object ends the climb with false.
    Window* parent = GetParentWindow();
    return parent ? parent->PreTranslateMessage(message) : false;
}

Window* Window::FromHandle(plat::WindowHandle handle) {
    auto it = HandleMap().find(handle);
    return it == HandleMap().end() ? nullptr : it->second;
}

Window* Window::GetParentWindow() const {
    plat::WindowHandle parent = plat::GetNativeParent(m_Handle);
    return parent ? FromHandle(parent) : nullptr;
}

int32_t Window::GetControlId() const {
    return static_cast<int32_t>(plat::GetNativeId(m_Handle));
}

bool Window::IsEnabled() const {
    return plat::IsNativeWindowEnabled(m_Handle);
}

void Window::SetPlacement(int32_t x, int32_t y, int32_t width, int32_t height) {
    plat::SetNativeWindowPos(m_Handle, nullptr, x, y, width, height, plat::kPosNoZOrder);
}

plat::WinRect Window::GetRect() const {
    plat::WinRect r;
    plat::GetNativeWindowRect(m_Handle, r);
    return r;
}

std::pair<int32_t, int32_t> Window::GetClientSize() {
    plat::WinRect r;
    GetClientRect(r);
    return {r.bottom, r.right};
}

void Window::Show(bool show) {
    plat::ShowNativeWindow(m_Handle, show ? plat::show::Show : plat::show::Hide);
}

void Window::SetText(const std::string& text) {
    plat::SetNativeWindowText(m_Handle, text);
}

plat::LResult Window::SendMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    return plat::SendNativeMessage(m_Handle, message, wParam, lParam);
}

void Window::AddHandler(int32_t id, Event* handler) {
    m_Registry->AddHandler(id, handler);
}

void Window::RemoveHandler(Event* handler) {
    m_Registry->RemoveHandler(handler);
}

void Window::SetCommandDisabled(int32_t id, bool disabled) {
    // Narrowing gives the same key that RouteCommand takes from the low word: 40000 becomes -25536
    // in both places.
    m_Registry->SetDisabled(static_cast<int16_t>(id), disabled);
}

void Window::SetCommandChecked(int32_t id, bool checked) {
    m_Registry->SetChecked(static_cast<int16_t>(id), checked);
}

void Window::SetControlDisabled(plat::WindowHandle control, bool disabled) {
    m_Registry->SetDisabled(static_cast<int32_t>(plat::GetNativeId(control)), disabled);
}

void Window::SetControlChecked(plat::WindowHandle control, bool checked) {
    m_Registry->SetChecked(static_cast<int32_t>(plat::GetNativeId(control)), checked);
}

void Window::SetNotificationHandler(int32_t code, Event* handler) {
    if (handler)
        m_NotificationHandlers[code] = handler;
    else
        m_NotificationHandlers.erase(code);
}

bool Window::RouteCommand(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult*) {
    if (message != plat::msg::Command) return false;
    auto code = static_cast<int16_t>(plat::HighWord(wParam));
    auto id = static_cast<int16_t>(plat::LowWord(wParam));
    auto sender = reinterpret_cast<plat::WindowHandle>(static_cast<uintptr_t>(lParam));
    Window* target = plat::FindNearestObject(sender, FromHandle);
    if (!target) return false;
    bool handled = target->OnCommand(id);
    auto it = target->m_NotificationHandlers.find(code);
    if (it != target->m_NotificationHandlers.end()) {
        it->second->Execute();
        handled = true;
    }
    // The registry is asked first because a true handled would otherwise short-circuit the call
    // and skip the command's handler. A disabled command that has a handler still counts as
    // handled.
    return target->m_Registry->ExecuteCommand(id) || handled;
}

plat::LResult Window::HandleMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    plat::LResult result = lParam;
    if (RouteCommand(message, wParam, lParam, &result) || OnMessage(message, wParam, lParam, &result)) return result;
    return DefaultProc(message, wParam, lParam);
}

// The registry is chosen once, before the base is built. If the native parent has no object at
// that moment, the control stays with the global registry for good.
Control::Control(plat::WindowHandle handle) : Window(handle, RegistryForNewControl(handle)) {
    // The registry may call back at once with the command's state. During construction that
    // reaches Window's SetDisabled and SetChecked, not the overrides of a derived class.
    GetRegistry()->AddReceiver(GetControlId(), this);
}

// A pure virtual destructor still needs this body, since derived destructors call it. Leaving the
// registry comes before ~Window destroys the native window, and the registry must outlive the
// control.
Control::~Control() {
    GetRegistry()->RemoveReceiver(this);
}

bool IsLiveWindow(const Window* window) {
    // Compares addresses without dereferencing the argument, so a pointer to a deleted window may
    // be passed; null gives false.
    for (const auto& [handle, w] : HandleMap())
        if (w == window) return true;
    return false;
}

CommandRegistry* RegistryForNewControl(plat::WindowHandle handle) {
    plat::WindowHandle parent = plat::GetNativeParent(handle);
    Window* owner = parent ? Window::FromHandle(parent) : nullptr;
    return owner ? owner->GetRegistry() : &GetGlobalCommandRegistry();
}

bool PumpMessages() {
    return plat::PumpQueuedMessages([](const plat::WindowMessage& message) {
        Window* target = plat::FindNearestObject(message.window, Window::FromHandle);
        return target && target->PreTranslateMessage(&message);
    });
}

}  // namespace PQW
