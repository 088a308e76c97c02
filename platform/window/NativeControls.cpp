// The headless controls: one state record per control window, kept beside the window records.
#include "platform/window/NativeControls.h"

#include <algorithm>
#include <map>
#include <strings.h>

#include "platform/window/NativeDialog.h"

namespace plat {
namespace {

// Emulates the platform's built-in controls without drawing anything. SystemClassProcedure maps a
// class name to a window procedure, and each control procedure first offers the message to
// CommonMessage, then handles its own messages on the ControlState record, then falls back to
// DefaultWindowProc. The records sit in one map keyed by window handle and are shared by the
// procedures and the read-back functions at the end. One record type serves all the controls, so a
// given control uses only a few of its fields. A record appears on first use and has to be dropped
// through ForgetControlState when its window goes.
struct ControlState {
    uintptr_t font = 0;
    int32_t check = 0;
    std::vector<std::string> items;
    // Index into items, or -1 for no selection, which is also the value of kListError.
    int32_t selection = -1;
    // Shared by sliders, progress bars and spin buttons, so all three start with the range 0 to
    // 100 at position 0.
    int32_t low = 0, high = 100, pos = 0, step = 10;
    // Not cleared when the buddy window goes, hence the IsNativeWindow test before it is written
    // to.
    WindowHandle buddy = nullptr;
    uintptr_t image = 0;
    // Keyed by part index and filled only for parts that were given a text, so a missing key reads
    // as an empty text.
    std::map<int32_t, std::string> parts;
    uintptr_t windowMenu = 0;
    // The identifier the MDI client gives its next child; it moves on only after a child was
    // really created.
    uint32_t nextChildId = 0;
    bool laying = false;  // a status bar placing itself
};

// Built at the first call. A map keeps references to its records valid while others are added or
// removed, so a procedure may hold one while further controls are created; only erasing that same
// record or clearing the map ends it.
std::map<WindowHandle, ControlState>& States() {
    static std::map<WindowHandle, ControlState> states;
    return states;
}

// Creates a default record when the handle has none, so it suits the message handlers. Plain
// queries go through FindState instead.
ControlState& State(WindowHandle h) {
    return States()[h];
}

// Answers null for an unknown handle and adds nothing to the map, so reading back a window that is
// no control leaves no stray record.
const ControlState* FindState(WindowHandle h) {
    auto it = States().find(h);
    return it == States().end() ? nullptr : &it->second;
}

// Keeps the low 32 bits and reads them as signed, so a -1 passed as 0xFFFFFFFF comes back as -1
// whether or not the upper half of a 64-bit value was filled.
int32_t ToInt(uintptr_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Tells the control's parent, as the platform's controls do.
void Notify(WindowHandle control, uint32_t code) {
    WindowHandle parent = GetNativeParent(control);
    if (!parent) return;
    SendNativeMessage(parent, msg::Command, MakeWParam(static_cast<uint32_t>(GetNativeId(control)), code),
                      static_cast<LParam>(reinterpret_cast<uintptr_t>(control)));
}

// Answers what every control answers alike; false when the message is the control's own.
bool CommonMessage(WindowHandle h, uint32_t message, WParam wParam, LResult& result) {
    switch (message) {
        case msg::Create: State(h); result = 0; return true;
        case msg::SetFont: State(h).font = wParam; result = 0; return true;
        case msg::GetFont: result = static_cast<LResult>(State(h).font); return true;
        default: return false;
    }
}

LResult ButtonProc(WindowHandle h, uint32_t message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (CommonMessage(h, message, wParam, result)) return result;
    ControlState& s = State(h);
    switch (message) {
        case bm::GetCheck: return s.check;
        case bm::SetCheck: s.check = ToInt(wParam); return 0;
        case bm::Click: {
            // Button types are numbers, not flags: 3 contains the bits of 2. The type is therefore
            // masked out and compared whole; a tab-stop style of 0x00010003 gives 3, the automatic
            // check box.
            uint32_t type = GetNativeStyle(h) & kButtonTypeMask;
            // Only the automatic types change their own mark: a check box flips between 0 and 1, a
            // three-state button runs 0, 1, 2, 0. Other types keep theirs and leave it to the
            // parent to send SetCheck.
            if (type == kButtonStyleAutoCheckBox)
                s.check = s.check ? 0 : 1;
            else if (type == kButtonStyleAuto3State)
                s.check = (s.check + 1) % 3;
            else if (type == kButtonStyleAutoRadio)
                s.check = 1;
            // Sent after the mark has changed, so a parent that asks for GetCheck while handling
            // the click reads the new value. The notification goes out for every button type.
            Notify(h, kNotifyClicked);
            return 0;
        }
        default: return DefaultWindowProc(h, message, wParam, lParam);
    }
}

LResult StaticProc(WindowHandle h, uint32_t message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (CommonMessage(h, message, wParam, result)) return result;
    ControlState& s = State(h);
    switch (message) {
        case stm::SetImage: {
            // The previous image is handed back to the sender, and the record keeps only the
            // value; nothing here frees either image.
            uintptr_t old = s.image;
            s.image = static_cast<uintptr_t>(lParam);
            return static_cast<LResult>(old);
        }
        case stm::GetImage: return static_cast<LResult>(s.image);
        default: return DefaultWindowProc(h, message, wParam, lParam);
    }
}

// Typed characters: a number edit takes digits only, a read-only edit nothing, and the
// backspace removes the last character.
LResult EditProc(WindowHandle h, uint32_t message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (CommonMessage(h, message, wParam, result)) return result;
    if (message != msg::Char) return DefaultWindowProc(h, message, wParam, lParam);
    uint32_t style = GetNativeStyle(h);
    if (style & kEditReadOnly) return 0;
    // The text lives in the window record, not in ControlState, so text set from outside and typed
    // text are the same string.
    std::string text = GetNativeWindowText(h);
    char c = static_cast<char>(wParam & 0xFF);
    // Backspace is 0x08 and would be dropped by the control character test below, so it comes
    // first. It also works in a number edit. On an empty text it changes nothing and sends no
    // notification.
    if (c == '\b') {
        if (text.empty()) return 0;
        text.pop_back();
    } else if (static_cast<unsigned char>(c) < 0x20 || ((style & kEditNumber) && (c < '0' || c > '9'))) {
        return 0;
    } else {
        text.push_back(c);
    }
    // Stored before the parent is told, so a handler of the change notification reads the new
    // text. Refused characters have returned earlier and notify nobody.
    SetNativeWindowText(h, text);
    Notify(h, kNotifyEditChange);
    return 0;
}

// The string at lParam: a list item or a status part text.
std::string TextAt(LParam lParam) {
    // A null pointer becomes an empty string; otherwise the text must end in a zero byte. The
    // result is a copy, so the sender may release its buffer afterwards.
    const char* text = reinterpret_cast<const char*>(lParam);
    return text ? text : "";
}

// Serves both list boxes and combo boxes. The two use different numbers for the same requests
// (adding is 0x0180 for one, 0x0143 for the other), so the numbers are chosen first and the logic
// is shared. Emptying the list and searching are answered for combo boxes only.
LResult ListMessage(WindowHandle h, uint32_t message, WParam wParam, LParam lParam, bool combo) {
    ControlState& s = State(h);
    uint32_t add = combo ? cb::AddString : lb::AddString;
    uint32_t count = combo ? cb::GetCount : lb::GetCount;
    uint32_t getSel = combo ? cb::GetCurSel : lb::GetCurSel;
    uint32_t setSel = combo ? cb::SetCurSel : lb::SetCurSel;
    if (message == add) {
        // Items keep the order in which they were added, and the answer is the new item's index: 0
        // for the first, 1 for the second.
        s.items.push_back(TextAt(lParam));
        return static_cast<LResult>(s.items.size() - 1);
    }
    if (message == count) return static_cast<LResult>(s.items.size());
    if (message == getSel) return s.selection;
    if (message == setSel) {
        int32_t index = ToInt(wParam);
        // An index outside the list also clears the current selection. Sending -1 is thus the way
        // to deselect, and it answers kListError even though it did its work. The sign is tested
        // first because the cast would turn a negative index into a huge one.
        if (index < 0 || static_cast<size_t>(index) >= s.items.size()) {
            s.selection = -1;
            return kListError;
        }
        s.selection = index;
        return index;
    }
    if (combo && message == cb::ResetContent) {
        s.items.clear();
        // Without this the selection would point into a list that no longer has that item.
        s.selection = -1;
        return 0;
    }
    if (combo && message == cb::FindStringExact) {
        // Searches after the start index, wrapping round; -1 starts at the top.
        int64_t start = ToInt(wParam);
        size_t n = s.items.size();
        // A start beyond the last item falls back to the top. The sum is done in 64 bits so that
        // the largest 32-bit start cannot overflow.
        if (start < -1 || static_cast<uint64_t>(start + 1) > n) start = -1;
        std::string wanted = TextAt(lParam);
        for (size_t k = 0; k < n; ++k) {
            // With 4 items and start 2 the order is 3, 0, 1, 2, so the start item itself is tried
            // last. An empty list never enters the loop, which keeps the remainder from dividing
            // by zero.
            size_t i = (static_cast<size_t>(start + 1) + k) % n;
            if (strcasecmp(s.items[i].c_str(), wanted.c_str()) == 0) return static_cast<LResult>(i);
        }
        return kListError;
    }
    return DefaultWindowProc(h, message, wParam, lParam);
}

LResult ListBoxProc(WindowHandle h, uint32_t message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (CommonMessage(h, message, wParam, result)) return result;
    return ListMessage(h, message, wParam, lParam, false);
}

LResult ComboBoxProc(WindowHandle h, uint32_t message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (CommonMessage(h, message, wParam, result)) return result;
    return ListMessage(h, message, wParam, lParam, true);
}

// std::clamp requires its lower bound not to exceed the upper one. Ordering the bounds here lets a
// reversed range work: 150 in the range 100 to 0 gives 100.
int32_t Clamp(int32_t v, int32_t a, int32_t b) {
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

LResult TrackBarProc(WindowHandle h, uint32_t message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (CommonMessage(h, message, wParam, result)) return result;
    ControlState& s = State(h);
    switch (message) {
        case tbm::GetPos: return s.pos;
        case tbm::GetRangeMin: return s.low;
        case tbm::GetRangeMax: return s.high;
        // The position travels in lParam; wParam is not read.
        case tbm::SetPos: s.pos = Clamp(static_cast<int32_t>(lParam), s.low, s.high); return 0;
        case tbm::SetRange:
            s.low = static_cast<int32_t>(LowWord(static_cast<uintptr_t>(lParam)));
            s.high = static_cast<int32_t>(HighWord(static_cast<uintptr_t>(lParam)));
            // Keeps the position inside the new range: at 80, a change to 0 to 50 moves it to 50.
            s.pos = Clamp(s.pos, s.low, s.high);
            return 0;
        default: return DefaultWindowProc(h, message, wParam, lParam);
    }
}

// Steps past the top start again from the bottom, as the platform's bar does.
LResult ProgressProc(WindowHandle h, uint32_t message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (CommonMessage(h, message, wParam, result)) return result;
    ControlState& s = State(h);
    // Taken before the switch because SetPos, DeltaPos and StepIt answer the position from before
    // the change.
    int32_t previous = s.pos;
    switch (message) {
        case pbm::SetRange:
            s.low = static_cast<int32_t>(LowWord(static_cast<uintptr_t>(lParam)));
            s.high = static_cast<int32_t>(HighWord(static_cast<uintptr_t>(lParam)));
            s.pos = Clamp(s.pos, s.low, s.high);
            return 0;
        case pbm::SetRange32:
            s.low = ToInt(wParam);
            s.high = static_cast<int32_t>(lParam);
            s.pos = Clamp(s.pos, s.low, s.high);
            return 0;
        case pbm::SetPos: s.pos = Clamp(ToInt(wParam), s.low, s.high); return previous;
        case pbm::DeltaPos: s.pos = Clamp(s.pos + ToInt(wParam), s.low, s.high); return previous;
        case pbm::SetStep: s.step = ToInt(wParam); return 0;
        case pbm::StepIt: {
            // Computed in 64 bits so that position plus step cannot overflow. In the range 0 to
            // 100, 95 plus 10 gives 105 and wraps to 5, while exactly 100 stays at 100. A negative
            // step wraps the other way: 5 minus 10 gives -5 and ends at 95. An empty or reversed
            // range is caught first, since a span of 0 would divide by zero, and puts the bar at
            // its low end.
            int64_t next = static_cast<int64_t>(s.pos) + s.step;
            int64_t span = static_cast<int64_t>(s.high) - s.low;
            if (span <= 0)
                next = s.low;
            else if (next > s.high)
                next = s.low + (next - s.low) % span;
            else if (next < s.low)
                next = s.high - (static_cast<int64_t>(s.low) - next) % span;
            s.pos = static_cast<int32_t>(next);
            return previous;
        }
        case pbm::GetPos: return s.pos;
        default: return DefaultWindowProc(h, message, wParam, lParam);
    }
}

// A spin button that sets its buddy's integer writes each new position into the buddy's text.
LResult SpinProc(WindowHandle h, uint32_t message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (CommonMessage(h, message, wParam, result)) return result;
    ControlState& s = State(h);
    switch (message) {
        case udm::SetBuddy: {
            WindowHandle old = s.buddy;
            s.buddy = reinterpret_cast<WindowHandle>(wParam);
            return static_cast<LResult>(reinterpret_cast<uintptr_t>(old));
        }
        case udm::GetBuddy: return static_cast<LResult>(reinterpret_cast<uintptr_t>(s.buddy));
        case udm::SetRange32:
            // Changes the limits only. The position and the buddy's text stay as they are until
            // the next SetPos32.
            s.low = ToInt(wParam);
            s.high = static_cast<int32_t>(lParam);
            return 0;
        case udm::SetPos32:
            s.pos = Clamp(static_cast<int32_t>(lParam), s.low, s.high);
            // The buddy receives the clamped position, not the one asked for: 150 in the range 0
            // to 100 writes "100". The handle is checked because the buddy may have been destroyed
            // since it was set.
            if ((GetNativeStyle(h) & kSpinSetBuddyInt) && IsNativeWindow(s.buddy))
                SetNativeWindowText(s.buddy, std::to_string(s.pos));
            return 0;
        case udm::GetPos32: return s.pos;
        default: return DefaultWindowProc(h, message, wParam, lParam);
    }
}

// The bar lies along the bottom of its parent's client area, the parent's full width; each
// size message lays it out again.
LResult StatusBarProc(WindowHandle h, uint32_t message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (CommonMessage(h, message, wParam, result)) return result;
    ControlState& s = State(h);
    switch (message) {
        case msg::Size: {
            WinRect client;
            // The message's own size is ignored; the place comes from the parent's client area.
            // The laying flag turns away a size message that arrives while the bar is being moved
            // below, which would otherwise lay it out again from within.
            if (s.laying || !GetNativeClientRect(GetNativeParent(h), client)) return 0;
            s.laying = true;
            // In a client area 400 wide and 300 high the bar lands at y 280, 400 wide and 20 high.
            SetNativeWindowPos(h, nullptr, 0, client.bottom - kStatusBarHeight, client.Width(),
                               kStatusBarHeight, kPosNoZOrder);
            // Looked up again instead of using the reference from above, which would dangle if the
            // record were erased during the move.
            State(h).laying = false;
            return 0;
        }
        // Only the low byte of wParam is the part index, so 0x0102 addresses part 2. The 1 reports
        // success.
        case sb::SetText: s.parts[static_cast<int32_t>(wParam & 0xFF)] = TextAt(lParam); return 1;
        case sb::GetTextLength: {
            auto it = s.parts.find(static_cast<int32_t>(wParam & 0xFF));
            return it == s.parts.end() ? 0 : static_cast<LResult>(it->second.size());
        }
        default: return DefaultWindowProc(h, message, wParam, lParam);
    }
}

// The client makes each child of the class asked for, or answers 0 when it cannot.
LResult MdiClientProc(WindowHandle h, uint32_t message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (CommonMessage(h, message, wParam, result)) return result;
    switch (message) {
        case msg::MdiCreate: {
            const auto* request = reinterpret_cast<const MdiCreateRequest*>(lParam);
            if (!request) return 0;
            CreateWindowArgs args;
            args.className = request->className;
            // This pointer leads into the request's own string, so the request must stay alive
            // until the creation call returns.
            args.title = request->title.c_str();
            // The child style is added whatever the request says, because the new window is placed
            // inside the client.
            args.style = request->style | kStyleChild;
            args.x = request->x;
            args.y = request->y;
            args.width = request->width;
            args.height = request->height;
            args.parent = h;
            args.idOrMenu = State(h).nextChildId;
            args.instance = request->owner;
            WindowHandle child = CreateNativeWindow(args);
            if (!child) return 0;
            // Counted up only after success, so a failed creation leaves no gap: from a first
            // identifier of 1000, the children get 1000, 1001 and so on.
            ++State(h).nextChildId;
            return static_cast<LResult>(reinterpret_cast<uintptr_t>(child));
        }
        case msg::MdiDestroy: {
            WindowHandle child = reinterpret_cast<WindowHandle>(wParam);
            // A handle whose parent is not this client is ignored, so one client does not destroy
            // another's children. The answer is 0 either way.
            if (GetNativeParent(child) == h) DestroyNativeWindow(child);
            return 0;
        }
        default: return DefaultWindowProc(h, message, wParam, lParam);
    }
}

struct SystemClass {
    const char* name;
    WindowProcedure procedure;
};
// Searched from the top by SystemClassProcedure; a new control class needs its procedure above and
// a row here.
const SystemClass kSystemClasses[] = {
    {"BUTTON", ButtonProc},
    {"STATIC", StaticProc},
    {"EDIT", EditProc},
    {"LISTBOX", ListBoxProc},
    {"COMBOBOX", ComboBoxProc},
    {"msctls_trackbar32", TrackBarProc},
    {"msctls_progress32", ProgressProc},
    {"msctls_updown32", SpinProc},
    {"msctls_statusbar32", StatusBarProc},
    {"MDICLIENT", MdiClientProc},
    {kDialogClassName, DefaultDialogProc},
};

}  // namespace

// Never answers null: a name not in the table gets DefaultWindowProc.
WindowProcedure SystemClassProcedure(const std::string& className) {
    for (const SystemClass& c : kSystemClasses)
        if (strcasecmp(c.name, className.c_str()) == 0) return c.procedure;
    return DefaultWindowProc;
}

// Erasing an unknown handle does nothing, so this may be called for any window. References
// obtained from State for this window are invalid afterwards.
void ForgetControlState(WindowHandle window) {
    States().erase(window);
    ForgetDialogWindow(window);
}

void ResetControlStates() {
    States().clear();
    ForgetDialogWindow(nullptr);
}

WindowHandle CreateMdiClient(WindowHandle frame, uint32_t style, uintptr_t windowMenu,
                             uint32_t firstChildId, InstanceHandle instance) {
    CreateWindowArgs args;
    args.className = "MDICLIENT";
    args.style = style;
    args.parent = frame;
    args.instance = instance;
    WindowHandle client = CreateNativeWindow(args);
    // The menu and the first identifier can be stored only once the handle exists. Until then the
    // record counts from 0, so children should be created after this returns. A failed creation
    // stores nothing and answers null.
    if (client) {
        State(client).windowMenu = windowMenu;
        State(client).nextChildId = firstChildId;
    }
    return client;
}

uintptr_t GetMdiWindowMenu(WindowHandle client) {
    const ControlState* s = FindState(client);
    return s ? s->windowMenu : 0;
}

// The client fills the frame's client area whenever the frame changes size.
LResult DefaultFrameProc(WindowHandle frame, WindowHandle client, uint32_t message, WParam wParam,
                         LParam lParam) {
    // With a client present the size message ends here, even when the frame's area cannot be read.
    // Without one it goes to DefaultWindowProc like any other message.
    if (message == msg::Size && client) {
        WinRect area;
        if (GetNativeClientRect(frame, area))
            SetNativeWindowPos(client, nullptr, 0, 0, area.Width(), area.Height(), kPosNoZOrder);
        return 0;
    }
    return DefaultWindowProc(frame, message, wParam, lParam);
}

// Closing a child asks its client to destroy it.
LResult DefaultMdiChildProc(WindowHandle child, uint32_t message, WParam wParam, LParam lParam) {
    if (message == msg::Close) {
        // The child's parent is its MDI client, whose MdiDestroy handler checks that relation
        // again before destroying. A child without a parent is destroyed directly.
        WindowHandle client = GetNativeParent(child);
        if (client)
            SendNativeMessage(client, msg::MdiDestroy, static_cast<WParam>(reinterpret_cast<uintptr_t>(child)), 0);
        else
            DestroyNativeWindow(child);
        return 0;
    }
    return DefaultWindowProc(child, message, wParam, lParam);
}

uintptr_t GetControlFont(WindowHandle window) {
    const ControlState* s = FindState(window);
    return s ? s->font : 0;
}

// Returns a copy, so the result does not follow later changes to the list. An unknown window gives
// an empty list, the same as a control without items.
std::vector<std::string> GetListItems(WindowHandle window) {
    const ControlState* s = FindState(window);
    return s ? s->items : std::vector<std::string>();
}

std::string GetStatusPartText(WindowHandle statusBar, int32_t part) {
    const ControlState* s = FindState(statusBar);
    if (!s) return std::string();
    auto it = s->parts.find(part);
    return it == s->parts.end() ? std::string() : it->second;
}

// An unknown window answers 0 to 0, whereas a control whose range was never set answers 0 to 100.
ControlRange GetControlRange(WindowHandle window) {
    const ControlState* s = FindState(window);
    return s ? ControlRange{s->low, s->high} : ControlRange{};
}

}  // namespace plat
