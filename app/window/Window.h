// The window library: each Window object owns one native window. One map from native handles to
// objects lets one window procedure hand every message to its object; windows form a tree in
// which each window owns its children; the pump drains the thread's queue once per frame,
// offering each message to the nearest library window before it is dispatched.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "app/window/CommandRegistry.h"
#include "platform/window/NativeWindow.h"

class DIDevice;
class RegistryKey;

// One kind of window: the class name and, for the library's own classes, what registering the
// class on first use needs.
struct WindowClassRecord {
    uint32_t size = 48;
    uint32_t style = 0;
    plat::WindowProcedure procedure = nullptr;
    int32_t classExtra = 0;
    int32_t windowExtra = 0;
    plat::InstanceHandle instance = nullptr;
    plat::StockBrush background = plat::StockBrush::None;
    const char* className = "";
};

enum class WindowClassId {
    Window,
    Dialog,
    GroupBox,
    PushButton,
    RadioButton,
    CheckBox,
    CheckBoxEx,
    StaticText,
    StaticPicture,
    EditBox,
    EditBoxInteger,
    ListBox,
    Slider,
    ComboBox,
    ProgressBar,
    GreyWindow,
    SpinButton,
    Count
};
// The library's seventeen class records.
WindowClassRecord& GetWindowClassRecord(WindowClassId id);

// The application instance, stored by the program's entry before any window is made.
void SetInstanceHandle(plat::InstanceHandle instance);
plat::InstanceHandle GetInstanceHandle();
// One value kept for the application; the library does not read it.
void SetApplicationValue(int32_t value);
int32_t GetApplicationValue();

// Where an activated window finds the mouse and keyboard to acquire again. The application
// installs it; each getter answers the device made for the last window, or null when none was
// made, and never makes one.
struct WindowInputSource {
    virtual ~WindowInputSource() = default;
    virtual DIDevice* GetMouse() = 0;
    virtual DIDevice* GetKeyboard() = 0;
};
void SetWindowInputSource(WindowInputSource* source);

class Window : public PQW::StateReciever {
public:
    // A window whose native window is made by the derived class; it waits as the pending
    // window until a handle binds to it.
    Window();
    explicit Window(Window* parent);
    // Wraps a native window that exists already, such as a control of a dialog template.
    Window(plat::WindowHandle existing, Window* parent);
    Window(const WindowClassRecord& record, const std::string& title, uint32_t style,
           const plat::WinRect& rect, Window* parent, uintptr_t idOrMenu);
    Window(const WindowClassRecord& record, const std::string& title, uint32_t style,
           uint32_t exStyle, const plat::WinRect& rect, Window* parent, uintptr_t idOrMenu);
    // Deletes the children, leaves the parent, forgets the handle, then destroys the native window.
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Enables every descendant; only the window itself follows the argument.
    void SetDisabled(bool disabled) override;
    void SetChecked(bool) override {}
    // 50000 plus the number of children: the identifier of a new child made without one.
    virtual int32_t NextChildId();
    // The parent's answer; false without a parent.
    virtual bool PreTranslateMessage(const plat::WindowMessage* message);
    virtual bool OnMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam,
                           plat::LResult* result);
    virtual plat::LResult DefaultProc(uint32_t message, plat::WParam wParam, plat::LParam lParam);
    virtual void* FindOwner();
    virtual CommandRegistry* GetCommandRegistry();

    void Create(const WindowClassRecord& record, const std::string& title, uint32_t style,
                uint32_t exStyle, const plat::WinRect& rect, Window* parent, uintptr_t idOrMenu);
    // Binds the handle to this window; a null handle or one already bound is ignored.
    void Attach(plat::WindowHandle handle);
    void AddChild(Window* child);
    void RemoveChild(Window* child);
    Window* GetParent() const { return m_Parent; }
    const std::list<Window*>& GetChildren() const { return m_Children; }
    plat::WindowHandle GetHandle() const { return m_Handle; }

    static Window* FromHandle(plat::WindowHandle handle);

    void UpdateClientRect(plat::WinRect& out);
    void GetRect(plat::WinRect& out) const;
    const plat::WinRect& GetStoredRect() const { return m_Rect; }
    const plat::WinRect& GetClientRectStored() const { return m_ClientRect; }
    void SetPosition(const plat::WinRect& rect, plat::WindowHandle insertAfter, uint32_t flags);
    void BringToTop();
    void FillWorkArea();
    void CentreVertically(const plat::WinRect& area);
    void CentreHorizontally(const plat::WinRect& area);
    void Show();
    void Hide();
    bool IsVisible() const { return m_Visible; }
    bool IsEnabled() const;
    plat::LResult SendMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult SendWindowMessage(plat::WindowHandle handle, uint32_t message,
                                           plat::WParam wParam, plat::LParam lParam);
    plat::WindowHandle GetDlgItem(uintptr_t id) const;
    // At most 255 characters.
    std::string GetText() const;
    void SetText(const std::string& text);
    void SetStatusBar(plat::WindowHandle statusBar) { m_StatusBar = statusBar; }
    plat::WindowHandle GetStatusBar() const { return m_StatusBar; }
    // A status bar with a size grip along the bottom edge, shown; kept as this window's status
    // bar, destroyed with the window and left out of the client rectangle. Null when it cannot
    // be made.
    plat::WindowHandle CreateStatusBar();
    // The text of one part of the status bar; nothing without a status bar.
    void SetStatusText(const std::string& text, int32_t part);
    // The stored rectangles from the native window, as after a move or a size.
    void RefreshRects();
    // A button's check state: 1 or 0, or (SetCheckState) the state as given.
    void SetCheck(bool checked);
    void SetCheckState(int32_t state);

    // Four integer values: prefix + "\x1", "\y1", "\x2", "\y2".
    void SavePlacement(const std::string& prefix, RegistryKey& key);
    void RestorePlacement(const std::string& prefix, RegistryKey& key);

    // A table the derived classes keep; the library does not read it.
    void SetTableEntry(int32_t key, int32_t value) { m_IntegerTable.emplace(key, value); }
    void EraseTableEntry(int32_t key) { m_IntegerTable.erase(key); }
    const std::map<int32_t, int32_t>& GetTable() const { return m_IntegerTable; }

    struct Attachment {
        virtual ~Attachment() = default;
    };
    void SetAttachmentA(Attachment* a) { m_AttachmentA.reset(a); }
    void SetAttachmentB(Attachment* b) { m_AttachmentB.reset(b); }

protected:
    void SetStoredRect(const plat::WinRect& rect) { m_Rect = rect; }

private:
    friend plat::LResult WindowProc(plat::WindowHandle, uint32_t, plat::WParam, plat::LParam);
    void Centre(const plat::WinRect& area, bool vertical);
    void ApplyShowState();

    plat::WinRect m_Rect;
    plat::WinRect m_ClientRect;
    bool m_Visible = false;
    std::list<Window*> m_Children;  // owned
    Window* m_Parent = nullptr;
    std::map<int32_t, int32_t> m_IntegerTable;
    std::unique_ptr<Attachment> m_AttachmentA, m_AttachmentB;  // released with the window
    plat::WindowHandle m_Handle = nullptr;
    plat::WindowHandle m_StatusBar = nullptr;
};

// The argument while it is still a live window (its handle is in the map), else null. The
// object is never read: the map is searched for the pointer.
Window* IsLiveWindow(const Window* window);
void SetPendingWindow(Window* window);
Window* GetPendingWindow();
// The handle's object; else binds the pending window to the handle; else null.
Window* LookupOrBindWindow(plat::WindowHandle handle);
bool IsDestroyingAllWindows();
void DestroyAllWindows();
// Registers the record's class with the library's window procedure and the instance handle;
// false when the class exists already or the record names none.
bool RegisterClassWithWindowProc(const WindowClassRecord& record);
// Handles every queued message. True when the quit message came; false when the queue ran
// empty or a window consumed a message in pre-translation (the rest waits for the next call).
bool PumpMessages();
// "Error <code>: <text>", at most 127 characters.
std::string LastErrorText();
// The procedure of the library's own window classes.
plat::LResult WindowProc(plat::WindowHandle handle, uint32_t message, plat::WParam wParam,
                         plat::LParam lParam);
// How many handles the map holds.
size_t LiveWindowCount();
