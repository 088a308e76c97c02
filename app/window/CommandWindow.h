// The lighter window family: each object wraps a native window that exists already, keeps
// its own map from handles to objects and its own pump, and routes command messages to the
// handlers of a command registry. A control of this family receives the state of the command
// that bears its control identifier, so disabling or checking that command in the registry
// disables or checks the control. Tools built on the library use it; the game does not.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "app/window/CommandRegistry.h"
#include "platform/window/NativeWindow.h"

namespace PQW {

class Window : public StateReciever {
public:
    // Registers the window for the handle; a handle registered already keeps its first object.
    // Without a registry the global one serves.
    Window(plat::WindowHandle handle, CommandRegistry* registry);
    // Leaves the map and destroys the native window.
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Enables the native window when false, disables it when true.
    void SetDisabled(bool disabled) override;
    void SetChecked(bool) override {}
    virtual plat::WinRect& GetClientRect(plat::WinRect& out);
    virtual bool OnMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult* result);
    virtual plat::LResult DefaultProc(uint32_t message, plat::WParam wParam, plat::LParam lParam);
    // Command identifiers travel as signed 16-bit values.
    virtual bool OnCommand(int16_t id);
    // The answer of the window registered for the native parent; false when there is none.
    virtual bool PreTranslateMessage(const plat::WindowMessage* message);

    static Window* FromHandle(plat::WindowHandle handle);
    // The window registered for the native parent (no search further up), or null.
    Window* GetParentWindow() const;
    int32_t GetControlId() const;
    bool IsEnabled() const;
    // Moves and sizes without changing the z-order.
    void SetPlacement(int32_t x, int32_t y, int32_t width, int32_t height);
    plat::WinRect GetRect() const;
    // The client height, then the client width.
    std::pair<int32_t, int32_t> GetClientSize();
    void Show(bool show);
    void SetText(const std::string& text);
    plat::LResult SendMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam);
    CommandRegistry* GetRegistry() const { return m_Registry; }
    plat::WindowHandle GetHandle() const { return m_Handle; }

    void AddHandler(int32_t id, Event* handler);
    void RemoveHandler(Event* handler);
    // The identifier is taken as a signed 16-bit value.
    void SetCommandDisabled(int32_t id, bool disabled);
    void SetCommandChecked(int32_t id, bool checked);
    // The command of the control identifier the platform reports for the window.
    void SetControlDisabled(plat::WindowHandle control, bool disabled);
    void SetControlChecked(plat::WindowHandle control, bool checked);
    // A handler (not owned) for a notification code, replacing an earlier one; null removes it.
    void SetNotificationHandler(int32_t code, Event* handler);

    // Routes a command message to the nearest registered window of its sender: its OnCommand,
    // then its notification handler, then the registry's handler. True when any of them ran or
    // OnCommand answered true.
    bool RouteCommand(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult* result);
    // The routed or handled message's result (lParam unless a handler stored another), else the
    // default procedure's.
    plat::LResult HandleMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam);

private:
    std::map<int32_t, Event*> m_NotificationHandlers;  // not owned
    CommandRegistry* m_Registry;                       // not owned
    plat::WindowHandle m_Handle;
};

// A control of this family: registered with its registry as the receiver of its own control
// identifier from construction to destruction.
class Control : public Window {
public:
    explicit Control(plat::WindowHandle handle);
    ~Control() override = 0;
};

bool IsLiveWindow(const Window* window);
// The registry of the window registered for the handle's native parent, else the global one.
CommandRegistry* RegistryForNewControl(plat::WindowHandle handle);
// Handles the queued messages: true at the quit message; false when the queue ran empty or a
// window consumed a message in pre-translation.
bool PumpMessages();

}  // namespace PQW
