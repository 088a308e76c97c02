// Dialogs made from the program's dialog templates, the default dialog procedure, the
// keyboard handling of dialogs and the wait of a modal loop. The program's resource script
// becomes a table of templates registered by number or by name; the headless backend lays the
// template's controls out in pixels from dialog units with a fixed base unit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/NativeWindow.h"

namespace plat {

using DialogProcedure = LResult (*)(WindowHandle, uint32_t message, WParam, LParam);

constexpr int32_t kIdOk = 1;
constexpr int32_t kIdCancel = 2;
constexpr uint32_t kKeyTab = 0x09;
constexpr uint32_t kKeyReturn = 0x0D;
constexpr uint32_t kKeyEscape = 0x1B;

// Dialog units to pixels: four horizontal units make one average character width and eight
// vertical units one character height of the dialog font.
constexpr int32_t kDialogBaseX = 6;
constexpr int32_t kDialogBaseY = 13;

struct DialogItemTemplate {
    std::string className;  // "BUTTON", "STATIC", ...
    std::string text;
    uint16_t id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint32_t style = 0;
};

struct DialogTemplate {
    std::string className;  // empty: the platform's own dialog class
    std::string caption;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint16_t fontSize = 8;
    std::string fontName;
    std::vector<DialogItemTemplate> items;
};

// Resources of the program, as its resource script would hold them.
void RegisterDialogResource(uint16_t number, const DialogTemplate& dialog);
void RegisterDialogResource(const std::string& name, const DialogTemplate& dialog);
void ForgetDialogResources();

// Names a template by number or by name.
struct DialogResourceId {
    DialogResourceId(uint16_t n) : number(n) {}  // NOLINT: as the resource script names them
    DialogResourceId(const char* n) : name(n ? n : "") {}  // NOLINT
    DialogResourceId(const std::string& n) : name(n) {}    // NOLINT
    uint16_t number = 0;
    std::string name;
};

// A modeless dialog window from the template: the window (of the template's class, or the
// platform's dialog class), then its controls, then the initialisation message with the
// parameter. Null when there is no such template or the window cannot be made (last error).
// The dialog procedure sees every message of the dialog that reaches DefaultDialogProc,
// including the creation of its window.
WindowHandle CreateDialogFromResource(InstanceHandle instance, const DialogResourceId& id,
                                      WindowHandle owner, DialogProcedure procedure, LParam init);
// Offers the message to the dialog's procedure; unanswered, a close request becomes the cancel
// command and everything else answers 0. The dialog is never destroyed here.
LResult DefaultDialogProc(WindowHandle dialog, uint32_t message, WParam wParam, LParam lParam);
// The dialog keyboard: true (consumed) for every message of the dialog or one of its
// descendants. Return sends the default button's command (OK when no button is the default),
// Escape the cancel command, Tab is taken; every other message is translated and dispatched.
bool IsDialogMessageFor(WindowHandle dialog, const WindowMessage& message);
// The backend's bookkeeping: a destroyed dialog window, or with null every one.
void ForgetDialogWindow(WindowHandle dialog);
// Pixels of a rectangle given in dialog units.
WinRect DialogUnitsToPixels(int32_t x, int32_t y, int32_t cx, int32_t cy);

// A modal loop waits here when the queue is empty. On a desktop the user's next action ends
// the wait; headless, the installed hook plays the user. True when a message is queued after.
bool WaitNativeMessage();
void SetMessageWaitHook(std::function<void()> hook);

}  // namespace plat
