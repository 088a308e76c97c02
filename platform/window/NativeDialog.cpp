/*
 * Turns registered templates into live dialog windows and supplies their keyboard and default
 * message handling on top of the window backend. CreateDialogFromResource looks a template up,
 * builds the window and its controls, and records the procedure under the window's handle;
 * DefaultDialogProc and IsDialogMessageFor read that record later. During its own creation a
 * window has no record yet, so its messages go through g_Creating instead. Templates, records and
 * the wait hook are process-wide, and a template must be registered before a dialog asks for it.
 */
#include "platform/window/NativeDialog.h"

#include <map>
#include <strings.h>

#include "platform/window/NativeControls.h"

namespace plat {
namespace {

struct DialogResources {
    std::map<uint16_t, DialogTemplate> byNumber;
    // Searched from the front, as names match without regard to case; registration keeps one entry
    // per such name.
    std::vector<std::pair<std::string, DialogTemplate>> byName;
};

DialogResources& Resources() {
    static DialogResources r;
    return r;
}

// The procedure and default button of each dialog window; a window being created uses the
// procedure being set up.
struct DialogRecord {
    DialogProcedure procedure = nullptr;
    uint32_t defaultId = kIdOk;
};
std::map<WindowHandle, DialogRecord>& Procedures() {
    static std::map<WindowHandle, DialogRecord> map;
    return map;
}
// Set only around CreateNativeWindow, whose creation message arrives before the new handle is
// returned and a record can be made.
DialogProcedure g_Creating = nullptr;

std::function<void()>& WaitHook() {
    static std::function<void()> hook;
    return hook;
}

// The number counts only when the name is empty. The result points into the resource table, so a
// later registration can overwrite or move what it refers to.
const DialogTemplate* FindTemplate(const DialogResourceId& id) {
    if (id.name.empty()) {
        auto it = Resources().byNumber.find(id.number);
        return it == Resources().byNumber.end() ? nullptr : &it->second;
    }
    for (const auto& [name, dialog] : Resources().byName)
        if (strcasecmp(name.c_str(), id.name.c_str()) == 0) return &dialog;
    return nullptr;
}

// The window counts as within itself. A dialog's owner is stored as its parent, so a dialog owned
// by this one counts as inside it too.
bool IsWithin(WindowHandle window, WindowHandle ancestor) {
    for (WindowHandle h = window; h; h = GetNativeParent(h))
        if (h == ancestor) return true;
    return false;
}

// The template's default push button, else OK: what a press of Return stands for.
uint32_t DefaultButtonId(const DialogTemplate& dialog) {
    for (const DialogItemTemplate& item : dialog.items)
        if (strcasecmp(item.className.c_str(), "BUTTON") == 0 &&
            (item.style & kButtonTypeMask) == kButtonStyleDefPush)
            return item.id;
    return kIdOk;
}

}  // namespace

void ForgetDialogWindow(WindowHandle dialog) {
    if (dialog)
        Procedures().erase(dialog);
    else
        Procedures().clear();
}

void RegisterDialogResource(uint16_t number, const DialogTemplate& dialog) {
    Resources().byNumber[number] = dialog;
}

void RegisterDialogResource(const std::string& name, const DialogTemplate& dialog) {
    for (auto& [n, d] : Resources().byName)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) {
            // The entry keeps the spelling it was first registered with.
            d = dialog;
            return;
        }
    Resources().byName.emplace_back(name, dialog);
}

void ForgetDialogResources() {
    Resources() = DialogResources();
}

// Position and size are scaled separately and each division drops its fraction: x = 7 and cx = 7
// give 7 * 6 / 4 = 10 twice, so the right edge is 20, where scaling 14 at once would give 21.
// Equal sizes thus stay equal wherever they stand.
WinRect DialogUnitsToPixels(int32_t x, int32_t y, int32_t cx, int32_t cy) {
    int32_t left = x * kDialogBaseX / 4, top = y * kDialogBaseY / 8;
    return {left, top, left + cx * kDialogBaseX / 4, top + cy * kDialogBaseY / 8};
}

WindowHandle CreateDialogFromResource(InstanceHandle instance, const DialogResourceId& id,
                                      WindowHandle owner, DialogProcedure procedure, LParam init) {
    const DialogTemplate* found = FindTemplate(id);
    if (!found) return nullptr;
    const DialogTemplate dialog = *found;  // a procedure may register templates meanwhile
    WinRect r = DialogUnitsToPixels(dialog.x, dialog.y, dialog.cx, dialog.cy);
    CreateWindowArgs args;
    args.className = dialog.className.empty() ? kDialogClassName : dialog.className;
    args.title = dialog.caption.c_str();
    args.style = dialog.style & ~kStyleVisible;  // shown once its controls exist
    args.x = r.left;
    args.y = r.top;
    args.width = r.Width();
    args.height = r.Height();
    args.parent = owner;
    args.instance = instance;
    // Saved and put back rather than cleared, since a procedure may create another dialog while
    // handling its own creation.
    DialogProcedure previous = g_Creating;
    g_Creating = procedure;
    WindowHandle h = CreateNativeWindow(args);
    g_Creating = previous;
    if (!h) return nullptr;
    Procedures()[h] = {procedure, DefaultButtonId(dialog)};
    for (const DialogItemTemplate& item : dialog.items) {
        WinRect ir = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
        CreateWindowArgs itemArgs;
        // Spares the procedure a notification per control while the dialog is half built.
        itemArgs.exStyle = kExStyleNoParentNotify;
        itemArgs.className = item.className;
        itemArgs.title = item.text.c_str();
        itemArgs.style = item.style | kStyleChild;
        itemArgs.x = ir.left;
        itemArgs.y = ir.top;
        itemArgs.width = ir.Width();
        itemArgs.height = ir.Height();
        itemArgs.parent = h;
        itemArgs.idOrMenu = item.id;
        itemArgs.instance = instance;
        CreateNativeWindow(itemArgs);
        // A handler may have destroyed the dialog; no further control may then be attached to its
        // handle.
        if (!IsNativeWindow(h)) return nullptr;
    }
    // Sent while the dialog is still hidden, so the procedure can fill the controls before they
    // show.
    SendNativeMessage(h, msg::InitDialog, 0, init);
    if (!IsNativeWindow(h)) return nullptr;
    if (dialog.style & kStyleVisible) ShowNativeWindow(h, show::Show);
    return h;
}

LResult DefaultDialogProc(WindowHandle dialog, uint32_t message, WParam wParam, LParam lParam) {
    DialogProcedure procedure = g_Creating;
    auto it = Procedures().find(dialog);
    // The record wins over g_Creating, so an existing dialog keeps its own procedure while another
    // is being created.
    if (it != Procedures().end()) procedure = it->second.procedure;
    // The procedure was copied out above, so it still receives this last message.
    if (message == msg::Destroy) Procedures().erase(dialog);
    if (procedure && procedure(dialog, message, wParam, lParam)) return 1;
    if (message == msg::Close && IsNativeWindow(dialog)) {
        WindowHandle cancel = GetChildById(dialog, kIdCancel);
        SendNativeMessage(dialog, msg::Command, MakeWParam(kIdCancel, kNotifyClicked),
                          static_cast<LParam>(reinterpret_cast<uintptr_t>(cancel)));
    }
    return 0;
}

bool IsDialogMessageFor(WindowHandle dialog, const WindowMessage& message) {
    if (!dialog || !message.window || !IsWithin(message.window, dialog)) return false;
    if (message.message == msg::KeyDown) {
        uint32_t key = static_cast<uint32_t>(message.wParam);
        if (key == kKeyReturn || key == kKeyEscape) {
            uint32_t id = kIdCancel;
            if (key == kKeyReturn) {
                auto it = Procedures().find(dialog);
                // A window that has no record answers Return with OK.
                id = it == Procedures().end() ? kIdOk : it->second.defaultId;
            }
            WindowHandle button = GetChildById(dialog, id);
            SendNativeMessage(dialog, msg::Command, MakeWParam(id, kNotifyClicked),
                              static_cast<LParam>(reinterpret_cast<uintptr_t>(button)));
            return true;
        }
        if (key == kKeyTab) return true;
    }
    // Translation puts the character at the front of the queue, ahead of the messages already
    // waiting.
    TranslateNativeMessage(message);
    DispatchNativeMessage(message);
    return true;
}

bool WaitNativeMessage() {
    // The hook runs once per wait; if it queues nothing the answer is false and the caller decides
    // how to go on.
    if (QueuedMessageCount() == 0 && WaitHook()) WaitHook()();
    return QueuedMessageCount() != 0;
}

void SetMessageWaitHook(std::function<void()> hook) {
    WaitHook() = std::move(hook);
}

}  // namespace plat
