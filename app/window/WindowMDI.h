// Multiple-document windows: a top-level frame, the platform's MDI client inside it and
// document windows inside the client. They are ordinary library windows (one map, one window
// procedure, child ownership); only their creation and default procedures differ. The editor
// builds its views on them; the game makes none.
#pragma once

#include <cstdint>
#include <string>

#include "app/window/Window.h"

class WindowMDIClient;

class WindowMDIFrame : public Window {
public:
    // An overlapped top-level window that clips its children, with the menu (not owned). The
    // creator supplies the class record and sets the client once it exists.
    WindowMDIFrame(const WindowClassRecord& record, const std::string& title, const plat::WinRect& rect,
                   uintptr_t menu);
    ~WindowMDIFrame() override;

    // The number of children plus 4.
    int32_t NextChildId() override;
    // The platform's frame procedure while the client lives, else its plain default procedure.
    plat::LResult DefaultProc(uint32_t message, plat::WParam wParam, plat::LParam lParam) override;

    void SetClient(WindowMDIClient* client) { m_Client = client; }
    WindowMDIClient* GetClient() const { return m_Client; }
    uintptr_t GetMenu() const { return m_Menu; }

private:
    uintptr_t m_Menu = 0;
    WindowMDIClient* m_Client = nullptr;  // deleted with the frame while it lives
};

class WindowMDIClient : public Window {
public:
    // The platform's client area inside the frame; its window menu is told to the platform.
    WindowMDIClient(WindowMDIFrame* frame, uintptr_t windowMenu);
};

class WindowMDIChild : public Window {
public:
    // A document window inside the client, made by the client. A class the platform does not
    // know yet is registered with the library's window procedure and asked for once more.
    WindowMDIChild(const WindowClassRecord& record, const std::string& title, uint32_t style,
                   const plat::WinRect& rect, WindowMDIClient* client);

    plat::LResult DefaultProc(uint32_t message, plat::WParam wParam, plat::LParam lParam) override;
};
