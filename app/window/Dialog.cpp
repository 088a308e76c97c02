/*
 * Creates dialogs from templates and runs the progress boxes that long work steps forward. The
 * dialog constructor registers the class, creates the window and attaches it; messages then come
 * through the static procedure, which finds the object and asks its message method. A close
 * message deletes the object, so its cleanup is in the destructor. The progress display keeps
 * plain pointers to windows that can be destroyed without it, and therefore passes them through
 * the live-window test before stepping or deleting them.
 */
#include "app/window/Dialog.h"

#include "app/window/Controls.h"
#include "platform/window/NativeControls.h"

// ---- Dialog --------------------------------------------------------------------------------

Dialog::Dialog(const plat::DialogResourceId& resource, Window* parent, bool modal) : Window(parent), m_Modal(modal) {
    const WindowClassRecord& record = GetWindowClassRecord(WindowClassId::Dialog);
    plat::WindowClassInfo info;
    info.name = record.className;
    info.style = record.style;
    info.procedure = record.procedure;
    info.windowExtra = record.windowExtra;
    info.instance = record.instance;
    info.background = record.background;
    plat::RegisterWindowClass(info);  // refused without effect once it exists
    if (m_Modal && parent) parent->SetDisabled(true);
    plat::WindowHandle handle = plat::CreateDialogFromResource(
        GetInstanceHandle(), resource, parent ? parent->GetHandle() : nullptr, DialogProc, 0);
    // Creation can send messages before this line runs, which is why the dialog procedure looks up
    // or binds the window instead of relying on this call.
    Attach(handle);
    if (GetHandle()) {
        m_FontDescription = plat::DefaultGuiFontDescription();
        m_Font = plat::CreateFontFromDescription(m_FontDescription);
    }
}

Dialog::~Dialog() {
    if (m_Font) plat::DeleteFont(m_Font);
    m_Font = nullptr;
    if (m_Modal && GetParent()) GetParent()->SetDisabled(false);
}

bool Dialog::PreTranslateMessage(const plat::WindowMessage* message) {
    return message && plat::IsDialogMessageFor(GetHandle(), *message);
}

bool Dialog::OnMessage(uint32_t message, plat::WParam, plat::LParam, plat::LResult*) {
    if (message != plat::msg::Close) return false;
    // The object must have been made with new. After this line no member may be touched: the
    // return here and the one in DialogProc use only local values.
    delete this;
    return true;
}

plat::LResult Dialog::DefaultProc(uint32_t message, plat::WParam wParam, plat::LParam lParam) {
    return plat::DefaultDialogProc(GetHandle(), message, wParam, lParam);
}

// For a modal dialog the pointer leads into the object itself and ends with it, so callers must
// not keep it past the dialog's life.
CommandRegistry* Dialog::GetCommandRegistry() {
    return m_Modal ? &m_Commands : &GetGlobalCommandRegistry();
}

plat::LResult Dialog::DialogProc(plat::WindowHandle handle, uint32_t message, plat::WParam wParam,
                                 plat::LParam lParam) {
    // As in the window procedure, a window being destroyed never binds the pending window.
    Window* window = message == plat::msg::Destroy ? Window::FromHandle(handle) : LookupOrBindWindow(handle);
    if (!window) return 0;
    plat::LResult ignored = 0;
    // The answer says only whether the message was handled, so a result stored by OnMessage is
    // dropped.
    return window->OnMessage(message, wParam, lParam, &ignored) ? 1 : 0;
}

// ---- Progress box --------------------------------------------------------------------------

ProgressBox::ProgressBox(Window* parent, const plat::WinRect& rect, const std::string& caption)
    : Window(GetWindowClassRecord(WindowClassId::GreyWindow), caption, plat::kStyleChild | plat::kStyleCaption, rect,
             parent, 0) {
    plat::WinRect inner;
    UpdateClientRect(inner);
    // For a client area of 0, 0, 300, 100 the text gets 8, 8, 292, 64 and the bar below it 8, 72,
    // 292, 92: a gap of 8, a height of 20 and a margin of 8 at the bottom.
    inner = {inner.left + 8, inner.top + 8, inner.right - 8, inner.bottom - 36};
    m_Text = new StaticText(this, inner, "", plat::kStaticCentre | plat::kStaticEndEllipsis);
    m_Text->Show();
    m_Bar = new ProgressBar(this, {inner.left, inner.bottom + 8, inner.right, inner.bottom + 28});
    m_Bar->Show();
    Show();
}

ProgressBox::~ProgressBox() {
    // Either child may already have been destroyed on its own, and then its pointer must not be
    // deleted again.
    if (IsLiveWindow(m_Text)) delete m_Text;
    if (IsLiveWindow(m_Bar)) delete m_Bar;
    m_Text = nullptr;
    m_Bar = nullptr;
}

void ProgressBox::Step() {
    if (IsLiveWindow(m_Bar)) m_Bar->Step();
}

// ---- Progress display ----------------------------------------------------------------------

ProgressDisplay::ProgressDisplay(Window* parent, const plat::WinRect& rect, const std::string& caption) {
    Open(parent, rect, caption);
}

ProgressDisplay::ProgressDisplay(Window* parent, const plat::WinRect& rect, const std::string& caption,
                                 WithSecondBar) {
    OpenWithSecondBar(parent, rect, caption);
}

ProgressDisplay::~ProgressDisplay() {
    Close();
}

void ProgressDisplay::Open(Window* parent, const plat::WinRect& rect, const std::string& caption) {
    Close();
    m_Box = new ProgressBox(parent, rect, caption);
}

void ProgressDisplay::OpenWithSecondBar(Window* parent, const plat::WinRect& rect, const std::string& caption) {
    Open(parent, rect, caption);
    if (IsLiveWindow(m_SecondBar)) delete m_SecondBar;
    m_SecondBar = nullptr;
    ProgressBar* first = m_Box->GetBar();
    // The second bar takes its place from the first, so without a live first bar the display keeps
    // just the box.
    if (!IsLiveWindow(first)) return;
    // The same size as the first bar, with a gap of four pixels above it.
    plat::WinRect r = first->GetStoredRect();
    // A first bar from 72 to 92 is 20 high, so the shift is 24 and the second bar runs from 48 to
    // 68.
    int32_t shift = r.Height() + 4;
    m_SecondBar = new ProgressBar(m_Box, {r.left, r.top - shift, r.right, r.bottom - shift});
    m_SecondBar->Show();
}

// The second bar goes with the box, as its child.
void ProgressDisplay::Close() {
    if (IsLiveWindow(m_Box)) delete m_Box;
    m_Box = nullptr;
    m_SecondBar = nullptr;
}

ProgressBox* ProgressDisplay::GetBox() const {
    return static_cast<ProgressBox*>(IsLiveWindow(m_Box));
}

ProgressBar* ProgressDisplay::GetSecondBar() const {
    // The box is tested first because the bar is its child and cannot outlive it.
    return GetBox() ? static_cast<ProgressBar*>(IsLiveWindow(m_SecondBar)) : nullptr;
}

void ProgressDisplay::Step() {
    if (ProgressBox* box = GetBox()) box->Step();
}

void ProgressDisplay::StepSecondary() {
    if (ProgressBar* bar = GetSecondBar()) bar->Step();
}

void ProgressDisplay::SetText(const std::string& text) {
    if (ProgressBox* box = GetBox()) box->SetText(text);
}

void ProgressDisplay::StepWithText(const std::string& text) {
    if (ProgressBox* box = GetBox()) {
        box->Step();
        box->SetText(text);
    }
}
