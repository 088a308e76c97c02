// Dialogs made from the program's dialog templates, and the progress box. Most templates name
// the library's class "PQDialog", whose procedure is the library's window procedure, so their
// messages reach the dialog object like any window's and, unanswered, a second time through
// the dialog procedure; templates of the platform's own dialog class reach it through the
// dialog procedure only. A modal dialog disables its parent while it exists and has a command
// registry of its own.
#pragma once

#include <cstdint>
#include <string>

#include "app/window/CommandRegistry.h"
#include "app/window/Window.h"
#include "platform/window/NativeDialog.h"
#include "platform/window/NativeGdi.h"

class ProgressBar;
class StaticText;

class Dialog : public Window {
public:
    // Without the template the dialog has no window and no font, and the parent of a modal
    // dialog stays disabled until the object is deleted.
    Dialog(const plat::DialogResourceId& resource, Window* parent, bool modal);
    // Enables the parent of a modal dialog again, with all its descendants.
    ~Dialog() override;

    // The platform's dialog keyboard (default and cancel buttons); the parent is not asked.
    bool PreTranslateMessage(const plat::WindowMessage* message) override;
    // A close request deletes the dialog.
    bool OnMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult* result) override;
    plat::LResult DefaultProc(uint32_t message, plat::WParam wParam, plat::LParam lParam) override;
    // The dialog's own registry when modal, else the global one.
    CommandRegistry* GetCommandRegistry() override;

    // Whether the dialog's object answered the message.
    static plat::LResult DialogProc(plat::WindowHandle handle, uint32_t message, plat::WParam wParam,
                                    plat::LParam lParam);

    bool IsModal() const { return m_Modal; }
    plat::FontHandle GetFont() const { return m_Font; }
    const plat::FontDescription& GetFontDescription() const { return m_FontDescription; }

private:
    plat::FontDescription m_FontDescription;
    plat::FontHandle m_Font = nullptr;  // owned
    CommandRegistry m_Commands;
    bool m_Modal = false;
};

// A small grey child window with a caption, a centred line of text and a progress bar.
class ProgressBox : public Window {
public:
    ProgressBox(Window* parent, const plat::WinRect& rect, const std::string& caption);
    ~ProgressBox() override;
    void Step();
    ProgressBar* GetBar() const { return m_Bar; }
    StaticText* GetTextLine() const { return m_Text; }

private:
    ProgressBar* m_Bar = nullptr;  // owned
    StaticText* m_Text = nullptr;  // owned
};

// At most one progress box open at a time; every operation on a closed display does nothing.
class ProgressDisplay {
public:
    enum class WithSecondBar { Yes };
    ProgressDisplay(Window* parent, const plat::WinRect& rect, const std::string& caption);
    ProgressDisplay(Window* parent, const plat::WinRect& rect, const std::string& caption, WithSecondBar);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // Closes the open box first.
    void Open(Window* parent, const plat::WinRect& rect, const std::string& caption);
    // The same with a second bar above the first.
    void OpenWithSecondBar(Window* parent, const plat::WinRect& rect, const std::string& caption);
    void Close();
    void Step();
    void StepSecondary();
    // The box's caption.
    void SetText(const std::string& text);
    void StepWithText(const std::string& text);

    // The open box, none when closed or destroyed meanwhile.
    ProgressBox* GetBox() const;
    ProgressBar* GetSecondBar() const;

private:
    ProgressBox* m_Box = nullptr;        // owned
    ProgressBar* m_SecondBar = nullptr;  // a child of the box
};
