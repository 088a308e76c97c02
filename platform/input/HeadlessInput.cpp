// The headless input backend: devices in memory, driven by a script of timed events.
#include "platform/input/HeadlessInput.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "platform/input/InputDevice.h"
#include "platform/os/Backends.h"

namespace plat {

// Keeps a keyboard, a mouse and a joystick in memory and drives them from a timed script or from
// direct calls. State() holds what they share: slots, clock, script and the list of open
// HeadlessDevice objects. LoadScriptText turns lines into sorted events; PlayDueEvents, run by
// Acquire, by reads and by AdvanceClock, gives the due ones to Play, which updates the shared
// state and then calls Deliver on open devices of that type. A device needs a data format before
// Acquire, and must be acquired and not lost to be read. Nothing locks the state, so calls must
// not overlap between threads.
bool operator==(const InputGuid& a, const InputGuid& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

namespace {

// Wait exists only in scripts: PlayDueEvents deals with it itself and never passes it to Play.
enum class Action { Press, Release, Axis, Lost, Restored, Wait };

// In the script, time counts from the script's origin; the events handed to Play by PlayDueEvents
// and PlayLiveEvent carry clock time instead.
struct ScriptEvent {
    uint32_t time = 0;
    uint32_t devType = 0;
    Action action = Action::Press;
    uint32_t code = 0;  // scan code, button, or axis offset in the data format
    int32_t value = 0;  // axis value or movement
    // A wait: what it waits for, how long at most (script milliseconds), and its line.
    std::string condition;
    uint32_t limit = 0;
    int line = 0;
};

class HeadlessDevice;

// One slot stands for each kind of device and outlives the HeadlessDevice objects opened on it,
// which all share its lost mark and counters.
struct DeviceSlot {
    uint32_t devType = 0;
    bool attached = true;
    bool lost = false;
    // How many coming Acquire calls are still to answer kInputLost although the device is not
    // lost.
    uint32_t failAcquisitions = 0;
    uint32_t acquireCalls = 0;
    uint32_t buttons = 0;
};

struct HeadlessState {
    DeviceSlot keyboard{kDevTypeKeyboard, true, false, 0, 0, 0};
    // The last number is the button count that GetCapabilities reports; the keyboard's stays 0
    // because its count is given there directly.
    DeviceSlot mouse{kDevTypeMouse, true, false, 0, 0, 8};
    DeviceSlot joystick{kDevTypeJoystick, true, false, 0, 0, 12};
    // Once set, time moves only through SetManualClock and AdvanceClock; Reset goes back to the
    // real clock.
    bool manualClock = false;
    uint32_t manualTime = 0;
    std::vector<ScriptEvent> script;
    // Index of the first event not yet played; it equals the script's size when nothing is left.
    size_t next = 0;
    // The clock's reading when the script was loaded, moved later by each wait that held an event
    // up.
    uint32_t scriptOrigin = 0;
    // The devices' own state, whatever has been opened.
    uint8_t keys[256] = {};
    uint8_t mouseButtons[8] = {};
    JoystickState joy;
    // Not owned: a device's constructor adds it and its destructor takes it out.
    std::vector<HeadlessDevice*> open;
    // Shared by all devices, so records from different ones can be put in order.
    uint32_t sequence = 0;
    headless_input::WaitJudge judge = nullptr;
    std::string stop;
};

// Axes at the middle of their default range, the hats centred.
HeadlessState FreshState() {
    HeadlessState s;
    s.joy.x = s.joy.y = s.joy.z = s.joy.rx = s.joy.ry = s.joy.rz = 32767;
    for (uint32_t& p : s.joy.pov) p = 0xFFFFFFFFu;
    return s;
}

HeadlessState& State() {
    // Made at the first call, so it exists before any device registers itself in it.
    static HeadlessState s = FreshState();
    return s;
}

DeviceSlot* Slot(uint32_t devType) {
    HeadlessState& s = State();
    // Only the low byte names the kind; higher bits are ignored. An unknown kind gives null, which
    // the public functions taking a type check for.
    switch (devType & 0xFF) {
        case kDevTypeKeyboard:
            return &s.keyboard;
        case kDevTypeMouse:
            return &s.mouse;
        case kDevTypeJoystick:
            return &s.joystick;
        default:
            return nullptr;
    }
}

uint32_t RealMilliseconds() {
    using namespace std::chrono;
    // Time counts from the first call, and a steady clock keeps changes of the system's time from
    // moving events.
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// The same type gives the same identifier every time, so CreateDevice finds a slot by computing it
// again and nothing has to be stored.
InputGuid GuidFor(uint32_t devType) {
    InputGuid g;
    g.data1 = 0x70C0A000u + (devType & 0xFF);
    g.data2 = 0x1D;
    return g;
}

void PlayDueEvents();

class HeadlessDevice : public InputDeviceInterface {
public:
    // The type must belong to one of the three slots, because the methods use Slot(m_Type) without
    // a null check; CreateDevice passes only a slot's own type.
    explicit HeadlessDevice(uint32_t devType) : m_Type(devType) { State().open.push_back(this); }
    ~HeadlessDevice() override {
        auto& open = State().open;
        // Without this, Play would call Deliver on a destroyed object.
        open.erase(std::remove(open.begin(), open.end(), this), open.end());
    }

    InputResult SetCooperativeLevel(WindowHandle window, uint32_t flags) override {
        if (!window && (flags & kCoopExclusive)) return kInputInvalidParam;
        return kInputOk;
    }
    InputResult SetDataFormat(const InputDataFormat& format) override {
        // Reads check their size against the format, so it may not change while the device is
        // acquired.
        if (m_Acquired) return kInputFail;
        bool fits = (format.kind == InputFormatKind::Keyboard && m_Type == kDevTypeKeyboard) ||
                    (format.kind == InputFormatKind::Mouse && m_Type == kDevTypeMouse) ||
                    (format.kind == InputFormatKind::Joystick && m_Type == kDevTypeJoystick);
        if (!fits) return kInputInvalidParam;
        m_Format = format;
        m_HasFormat = true;
        return kInputOk;
    }
    // The size is in records, and 0 turns buffered reading off. Setting it drops whatever was
    // waiting.
    InputResult SetBufferSize(uint32_t records) override {
        if (m_Acquired) return kInputFail;
        m_BufferSize = records;
        m_Buffer.clear();
        return kInputOk;
    }
    InputResult Acquire() override {
        DeviceSlot* slot = Slot(m_Type);
        // Counted before any check, so AcquireCalls includes the refused attempts.
        ++slot->acquireCalls;
        if (!m_HasFormat) return kInputInvalidParam;
        // The script's clock runs whatever the device's state: a device lost now may be given
        // back by an event already due, which must play before the answer.
        PlayDueEvents();
        if (slot->lost) return kInputLost;
        // Reached only when the device is not lost, so a real loss does not use up the failures
        // asked for.
        if (slot->failAcquisitions) {
            --slot->failAcquisitions;
            return kInputLost;
        }
        if (m_Acquired) return kInputFalse;
        m_Acquired = true;
        // Movement from before the acquisition is not reported.
        m_Dx = m_Dy = m_Dz = 0;
        return kInputOk;
    }
    InputResult Unacquire() override {
        if (!m_Acquired) return kInputFalse;
        m_Acquired = false;
        m_Buffer.clear();
        return kInputOk;
    }
    InputResult GetCapabilities(InputDeviceCaps& caps) override {
        if (caps.size != sizeof(InputDeviceCaps)) return kInputInvalidParam;
        caps.flags = 0x5;  // attached, polled
        caps.devType = m_Type;
        if (m_Type == kDevTypeKeyboard) caps.buttons = 128;
        if (m_Type == kDevTypeMouse) {
            caps.axes = 3;
            caps.buttons = Slot(m_Type)->buttons;
        }
        if (m_Type == kDevTypeJoystick) {
            caps.axes = 8;
            caps.buttons = Slot(m_Type)->buttons;
            caps.povs = 1;
        }
        return kInputOk;
    }
    InputResult GetDeviceState(uint32_t size, void* data) override {
        if (!data) return kInputPointer;
        // Played before the checks, since a due event may take the device away or change what is
        // read.
        PlayDueEvents();
        if (InputResult r = CheckReadable(); r != kInputOk) return r;
        if (size != m_Format.dataSize) return kInputInvalidParam;
        HeadlessState& s = State();
        auto* out = static_cast<uint8_t*>(data);
        std::memset(out, 0, size);
        if (m_Type == kDevTypeKeyboard) {
            std::memcpy(out, s.keys, 256);
        } else if (m_Type == kDevTypeMouse) {
            const int32_t axes[3] = {m_Dx, m_Dy, m_Dz};
            std::memcpy(out, axes, sizeof axes);
            // Stops at the format's end or after 8 buttons, whichever comes first.
            for (uint32_t b = 0; kMouseButtonOffset + b < size && b < 8; ++b)
                out[kMouseButtonOffset + b] = s.mouseButtons[b];
            // Movement is relative, so a read uses it up: a second read straight after gives 0,
            // while a held button still reads as pressed.
            m_Dx = m_Dy = m_Dz = 0;
        } else {
            std::memcpy(out, &s.joy, sizeof s.joy);
        }
        return kInputOk;
    }
    InputResult GetDeviceData(uint32_t recordSize, InputEventRecord* records,
                              uint32_t& count) override {
        PlayDueEvents();
        if (InputResult r = CheckReadable(); r != kInputOk) return r;
        if (recordSize != sizeof(InputEventRecord) || m_BufferSize == 0) return kInputInvalidParam;
        // Null records with a count of 0 pass; such a call takes nothing and only reports and
        // clears the overflow mark.
        if (!records && count) return kInputPointer;
        uint32_t taken = 0;
        while (taken < count && !m_Buffer.empty()) {
            records[taken++] = m_Buffer.front();
            m_Buffer.pop_front();
        }
        count = taken;
        // kInputFalse still delivers records; it tells the caller that later ones were dropped
        // because the buffer was full.
        InputResult r = m_Overflowed ? kInputFalse : kInputOk;
        m_Overflowed = false;
        return r;
    }
    InputResult GetKeyName(uint32_t offset, std::wstring& name) override;

    // A script event reaches every open device of its type.
    void Deliver(const ScriptEvent& e) {
        if (e.action == Action::Lost) {
            // A device given back is not acquired again by itself; the program has to call
            // Acquire.
            m_Acquired = false;
            m_Buffer.clear();
            return;
        }
        // Focus given back is no object's change: nothing to record.
        if (!m_Acquired || e.action == Action::Restored) return;
        uint32_t offset = e.code;
        uint32_t value = 0;
        if (m_Type == kDevTypeMouse && e.action == Action::Axis) {
            // Movement piles up between reads; a pile past what the state holds stays at its end.
            int32_t& moved = offset == 0 ? m_Dx : offset == 4 ? m_Dy : m_Dz;
            // Added in 64 bits so the sum cannot overflow before it is clamped: 2147483000 + 1000
            // stays at 2147483647.
            moved = static_cast<int32_t>(std::clamp<int64_t>(int64_t{moved} + e.value, INT32_MIN, INT32_MAX));
            // The record holds this event's movement alone, not the pile.
            value = static_cast<uint32_t>(e.value);
        } else if (m_Type == kDevTypeMouse) {
            offset = kMouseButtonOffset + e.code;
            value = e.action == Action::Press ? kPressedBit : 0;
        } else if (m_Type == kDevTypeJoystick && e.action != Action::Axis) {
            offset = kJoystickButtonOffset + e.code;
            value = e.action == Action::Press ? kPressedBit : 0;
        } else if (e.action == Action::Axis) {
            value = static_cast<uint32_t>(e.value);
        } else {
            value = e.action == Action::Press ? kPressedBit : 0;
        }
        // Objects outside the chosen format are not reported.
        if (m_Type != kDevTypeKeyboard && offset >= m_Format.dataSize) return;
        if (m_BufferSize == 0) return;
        // The newest record is the one dropped. With room for 2, a third event is lost from the
        // buffer, yet its movement was added above and GetDeviceState still shows it.
        if (m_Buffer.size() >= m_BufferSize) {
            m_Overflowed = true;
            return;
        }
        // Only records that are kept take a sequence number.
        m_Buffer.push_back({offset, value, e.time, ++State().sequence, 0});
    }

    uint32_t Type() const { return m_Type; }

private:
    InputResult CheckReadable() const {
        // Tested first because a loss also clears m_Acquired; the other order would hide the loss
        // behind kInputNotAcquired.
        if (Slot(m_Type)->lost) return kInputLost;
        if (!m_Acquired) return kInputNotAcquired;
        return kInputOk;
    }

    uint32_t m_Type;
    InputDataFormat m_Format{InputFormatKind::Keyboard, 0};
    bool m_HasFormat = false;
    bool m_Acquired = false;
    uint32_t m_BufferSize = 0;
    std::deque<InputEventRecord> m_Buffer;
    bool m_Overflowed = false;
    int32_t m_Dx = 0, m_Dy = 0, m_Dz = 0;
};

// Applies one event to the devices' own state and hands it to the open devices.
void Play(const ScriptEvent& e) {
    HeadlessState& s = State();
    DeviceSlot* slot = Slot(e.devType);
    // The slot changes before any device is told, and stays marked for devices opened later.
    if (e.action == Action::Lost) slot->lost = true;
    if (e.action == Action::Restored) slot->lost = false;
    bool down = e.action == Action::Press;
    // Kept even when no device is open or acquired, so one opened later reads a key that is
    // already held.
    if (e.action == Action::Press || e.action == Action::Release) {
        // Codes were checked when the script was read; checked again so nothing indexes wide.
        if (e.devType == kDevTypeKeyboard && e.code < 256) s.keys[e.code] = down ? kPressedBit : 0;
        if (e.devType == kDevTypeMouse && e.code < 8)
            s.mouseButtons[e.code] = down ? kPressedBit : 0;
        if (e.devType == kDevTypeJoystick && e.code < 32)
            s.joy.buttons[e.code] = down ? kPressedBit : 0;
    }
    // The offset must be a whole 4-byte field ahead of the buttons. Mouse movement is not kept
    // here, as each open device piles up its own in Deliver.
    if (e.action == Action::Axis && e.devType == kDevTypeJoystick && e.code + 4 <= sizeof s.joy &&
        e.code % 4 == 0 && e.code < kJoystickButtonOffset) {
        std::memcpy(reinterpret_cast<uint8_t*>(&s.joy) + e.code, &e.value, 4);
    }
    for (HeadlessDevice* d : std::vector<HeadlessDevice*>(s.open))
        if (d->Type() == e.devType) d->Deliver(e);
}

// The script ends here: what is left is dropped (so that a run that lasts until its script has
// played ends), and why is kept for the program to say.
void StopScript(const ScriptEvent& wait, const std::string& why) {
    HeadlessState& s = State();
    s.stop = "line " + std::to_string(wait.line) + " (wait " + wait.condition + "): " + why;
    // PendingEvents then gives 0.
    s.next = s.script.size();
}

// A wait that is due holds the events after it until its condition holds; they keep their
// distances from it, counted from the moment it held.
bool PassWait(const ScriptEvent& wait, uint32_t due, uint32_t now) {
    HeadlessState& s = State();
    std::string why;
    const headless_input::WaitAnswer answer =
        s.judge ? s.judge(wait.condition, why) : headless_input::WaitAnswer::Unknown;
    // No judge, or a condition the judge does not know, ends the script at once, whatever the
    // limit.
    if (answer == headless_input::WaitAnswer::Unknown) {
        StopScript(wait, why.empty() ? "nothing answers waits" : why);
        return false;
    }
    if (answer == headless_input::WaitAnswer::Holds) {
        // For a wait at 100 with origin 0 that holds at 350, the origin becomes 250 and an event
        // at 120 plays at 370, still 20 after the wait.
        s.scriptOrigin += now - due;
        return true;
    }
    // What the program last found, when it says, tells a wait that was nearly met from one that
    // never began to be.
    if (now - due > wait.limit)
        StopScript(wait, "not met within " + std::to_string(wait.limit) + " ms" + (why.empty() ? "" : ", found" + why));
    // Within its limit the wait stays at next, and the next PlayDueEvents asks the judge again.
    return false;
}

void PlayDueEvents() {
    HeadlessState& s = State();
    // Read once, so one pass plays against a single moment.
    uint32_t now = InputMilliseconds();
    while (s.next < s.script.size() && s.script[s.next].time + s.scriptOrigin <= now) {
        const ScriptEvent& next = s.script[s.next];
        if (next.action == Action::Wait) {
            // Returning without moving next holds back everything behind the wait.
            if (!PassWait(next, next.time + s.scriptOrigin, now)) return;
            ++s.next;
            // The loop's test runs again with the moved origin, so events with the wait's own time
            // play in this same pass.
            continue;
        }
        ScriptEvent e = s.script[s.next++];
        // Records carry the time the event was due, not the later time at which a read caused it
        // to play.
        e.time += s.scriptOrigin;
        Play(e);
    }
}

// The whole word: a sign, then decimal digits, or "0x" and hexadecimal ones. A leading zero is
// no octal mark: "010" is ten milliseconds.
bool ParseNumber(const std::string& text, int64_t& out) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    // Needs a digit after the prefix; a bare "0x" stays decimal and fails at the x.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    // Refuses a second sign, as in "+-5" or "0x-5".
    if (digits.empty() || digits[0] == '+' || digits[0] == '-') return false;
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    // Rejects trailing text such as "12ms", and values above INT64_MAX, so the negation below
    // cannot overflow.
    if (ec != std::errc() || end != digits.data() + digits.size() || v > uint64_t{INT64_MAX}) return false;
    out = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

// Letter case aside, the whole word (a zero byte inside it does not end it).
bool Same(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && strcasecmp(a.c_str(), b) == 0;
}

// One script line into an event; an empty answer on success, else why it was refused.
std::string ParseLine(const std::string& line, ScriptEvent& e, bool& skip) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string word; in >> word;) f.push_back(word);
    // A skipped line returns the same empty answer as a good one, so the caller must look at skip
    // first.
    skip = f.empty() || f[0][0] == '#';
    if (skip) return {};
    int64_t time = 0;
    if (!ParseNumber(f[0], time) || time < 0 || time > 0x7FFFFFFF) return "bad time";
    e.time = static_cast<uint32_t>(time);
    // Tested before the device names, because a wait names no device and may have any number of
    // words.
    if (f.size() >= 2 && Same(f[1], "wait")) {
        // "<ms> wait <what ...> [within <ms>]"
        e.action = Action::Wait;
        e.limit = headless_input::kDefaultWaitLimitMs;
        size_t end = f.size();
        // "100 wait ready within 50" gives the condition "ready" and a limit of 50. "100 wait
        // within 50" loses its last two words here and is refused below for having no condition.
        if (end >= 4 && Same(f[end - 2], "within")) {
            int64_t limit = 0;
            if (!ParseNumber(f[end - 1], limit) || limit < 0 || limit > 0x7FFFFFFF) return "bad wait limit";
            e.limit = static_cast<uint32_t>(limit);
            end -= 2;
        }
        if (end < 3) return "a wait needs what it waits for";
        // Words are joined by single spaces, however they were spaced in the line.
        for (size_t i = 2; i < end; ++i) e.condition += (i > 2 ? " " : "") + f[i];
        return {};
    }
    if (f.size() < 3) return "too few fields";
    if (Same(f[1], "keyboard"))
        e.devType = kDevTypeKeyboard;
    else if (Same(f[1], "mouse"))
        e.devType = kDevTypeMouse;
    else if (Same(f[1], "joystick"))
        e.devType = kDevTypeJoystick;
    else
        return "unknown device";
    if (f.size() == 3) {
        if (Same(f[2], "lost"))
            e.action = Action::Lost;
        else if (Same(f[2], "restored"))
            e.action = Action::Restored;
        else
            return "unknown action";
        return {};
    }
    if (f.size() != 4) return "too many fields";
    bool press = Same(f[3], "press"), release = Same(f[3], "release");
    if (press || release) {
        e.action = press ? Action::Press : Action::Release;
        int64_t code = 0;
        if (!ParseNumber(f[2], code)) return "bad code";
        // The joystick's limit is the button count at the time of loading, so SetAttached or
        // SetJoystickButtons has to come before the script.
        uint32_t limit = e.devType == kDevTypeKeyboard ? 256
                         : e.devType == kDevTypeMouse
                             ? 8
                             : std::min<uint32_t>(Slot(e.devType)->buttons, 32);
        // Scan code 0 stands for no key, so a keyboard's codes start at 1.
        if (code < (e.devType == kDevTypeKeyboard ? 1 : 0) || code >= limit)
            return "code out of range";
        e.code = static_cast<uint32_t>(code);
        return {};
    }
    if (e.devType == kDevTypeKeyboard) return "unknown action";
    static const struct {
        const char* name;
        uint32_t offset;
        bool mouse;
    } kAxes[] = {{"x", 0, true},         {"y", 4, true},         {"z", 8, true},
                 {"rx", 12, false},      {"ry", 16, false},      {"rz", 20, false},
                 {"slider0", 24, false}, {"slider1", 28, false}, {"pov0", 32, false},
                 {"pov1", 36, false},    {"pov2", 40, false},    {"pov3", 44, false}};
    bool found = false;
    for (const auto& a : kAxes) {
        // The mouse has only x, y and z; the joystick takes every name in the table.
        if (Same(f[2], a.name) && (a.mouse || e.devType == kDevTypeJoystick)) {
            e.code = a.offset;
            found = true;
        }
    }
    if (!found) return "unknown axis";
    int64_t value = 0;
    // Goes up to UINT32_MAX so that a centred hat can be written as 0xFFFFFFFF; the cast below
    // keeps its bits, stored as -1.
    if (!ParseNumber(f[3], value) || value < INT32_MIN || value > static_cast<int64_t>(UINT32_MAX))
        return "bad axis value";
    e.action = Action::Axis;
    e.value = static_cast<int32_t>(static_cast<uint32_t>(value));
    return {};
}

}  // namespace

InputResult HeadlessDevice::GetKeyName(uint32_t offset, std::wstring& name) {
    if (m_Type != kDevTypeKeyboard) {
        if (offset >= m_Format.dataSize) return kInputNotFound;
        // Axes are numbered by their 4-byte place: the mouse's offset 8 is "Axis 2".
        name = m_Type == kDevTypeMouse && offset >= kMouseButtonOffset
                   ? L"Button " + std::to_wstring(offset - kMouseButtonOffset)
                   : L"Axis " + std::to_wstring(offset / 4);
        return kInputOk;
    }
    if (offset == 0 || offset >= 256) return kInputNotFound;
    const char* n = ScanCodeName(static_cast<uint8_t>(offset));
    if (!n) return kInputNotFound;
    name.assign(n, n + std::strlen(n));
    return kInputOk;
}

// The one clock for script times, waits and record times, so they can be compared.
uint32_t InputMilliseconds() {
    HeadlessState& s = State();
    return s.manualClock ? s.manualTime : RealMilliseconds();
}

namespace {
class HeadlessSystem : public InputSystem {
public:
    // The order is keyboard, mouse, joystick, without the detached ones. The step stops the
    // listing by returning false, and the result is still kInputOk.
    InputResult EnumDevices(const std::function<bool(const InputDeviceInstance&)>& step) override {
        for (DeviceSlot* slot : {&State().keyboard, &State().mouse, &State().joystick}) {
            if (!slot->attached) continue;
            InputDeviceInstance inst;
            inst.size = sizeof inst;
            inst.instanceGuid = GuidFor(slot->devType);
            inst.productGuid = GuidFor(slot->devType);
            inst.devType = slot->devType;
            inst.instanceName = slot->devType == kDevTypeKeyboard ? "Keyboard"
                                : slot->devType == kDevTypeMouse  ? "Mouse"
                                                                  : "Joystick";
            inst.productName = inst.instanceName;
            if (!step(inst)) break;
        }
        return kInputOk;
    }
    // The same device may be opened more than once; each object has its own format, buffer and
    // acquisition. A detached device is not found even when the caller knows its identifier.
    InputResult CreateDevice(const InputGuid& guid,
                             std::unique_ptr<InputDeviceInterface>& out) override {
        for (DeviceSlot* slot : {&State().keyboard, &State().mouse, &State().joystick}) {
            if (slot->attached && GuidFor(slot->devType) == guid) {
                out = std::make_unique<HeadlessDevice>(slot->devType);
                return kInputOk;
            }
        }
        out.reset();
        return kInputNotFound;
    }
};
}  // namespace

std::unique_ptr<InputSystem> CreateSdlInputSystem();

std::unique_ptr<InputSystem> CreateInputSystem(InstanceHandle, uint32_t version) {
    if (version != kInputVersion) return nullptr;
    // The script plays through the devices whichever source feeds them besides: a window run
    // given one is driven by it as a headless run is, with SDL's own events on top.
    if (const char* path = std::getenv(headless_input::kScriptVariable); path && *path) {
        std::vector<std::string> problems;
        if (!headless_input::LoadScriptFile(path, &problems))
            for (const std::string& p : problems) std::cerr << "input script: " << p << '\n';
    }
    // When no SDL system can be made, the devices in memory are used instead.
    if (ProgramBackends().window == WindowBackend::Sdl)
        if (auto live = CreateSdlInputSystem()) return live;
    return std::make_unique<HeadlessSystem>();
}

namespace headless_input {

// Also drops the script, the wait judge and the manual clock. Open devices keep their own format
// and acquisition, which live in the objects.
void Reset() {
    HeadlessState& s = State();
    std::vector<HeadlessDevice*> open = s.open;  // devices still open stay known
    s = FreshState();
    s.open = open;
}

// Affects only listing and opening; a device already open goes on working.
void SetAttached(bool keyboard, bool mouse, bool joystick, uint32_t joystickButtons) {
    HeadlessState& s = State();
    s.keyboard.attached = keyboard;
    s.mouse.attached = mouse;
    s.joystick.attached = joystick;
    s.joystick.buttons = std::min<uint32_t>(joystickButtons, 32);
}

// Sets the time without playing anything; events now due wait for the next read, Acquire or
// AdvanceClock.
void SetManualClock(uint32_t milliseconds) {
    State().manualClock = true;
    State().manualTime = milliseconds;
}

void AdvanceClock(uint32_t milliseconds) {
    // Starts from the real clock's reading, so the switch to manual time makes no jump.
    if (!State().manualClock) SetManualClock(RealMilliseconds());
    State().manualTime += milliseconds;
    // The script plays on its clock, not on the devices' reads: a program that stops reading
    // a device it has lost must still see the event that gives it back.
    PlayDueEvents();
}

// Replaces the script that was there. A bad line is reported and left out while the others are
// kept, so false does not mean that nothing will play.
bool LoadScriptText(const std::string& text, std::vector<std::string>* problems) {
    HeadlessState& s = State();
    s.script.clear();
    s.next = 0;
    s.stop.clear();
    // Script times count from this moment: a line at 500 is due 500 ms after loading.
    s.scriptOrigin = InputMilliseconds();
    std::istringstream in(text);
    std::string line;
    bool ok = true;
    // Blank and comment lines are counted too, so the numbers match the text.
    for (int number = 1; std::getline(in, line); ++number) {
        ScriptEvent e;
        bool skip = false;
        std::string why = ParseLine(line, e, skip);
        if (skip) continue;
        if (!why.empty()) {
            ok = false;
            if (problems) problems->push_back("line " + std::to_string(number) + ": " + why);
            continue;
        }
        e.line = number;
        s.script.push_back(e);
    }
    // Stable, so lines with the same time play in the order they were written, which matters for a
    // press and its release or a wait among them.
    std::stable_sort(s.script.begin(), s.script.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return ok;
}

bool LoadScriptFile(const std::string& path, std::vector<std::string>* problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (problems) problems->push_back("cannot read " + path);
        // Clears the earlier script, which would otherwise go on playing.
        LoadScriptText("");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadScriptText(text.str(), problems);
}

// Waits count as events too.
size_t PendingEvents() {
    return State().script.size() - State().next;
}

void SetWaitJudge(WaitJudge judge) {
    State().judge = judge;
}

WaitJudge GetWaitJudge() {
    return State().judge;
}

// Empty unless a wait ended the script; loading a script or Reset clears it.
const std::string& ScriptStop() {
    return State().stop;
}

// Takes effect at once through Play, so open devices lose their acquisition as with a script
// event. An unknown type is ignored.
void SetLost(uint32_t devType, bool lost) {
    if (DeviceSlot* slot = Slot(devType)) {
        ScriptEvent e;
        e.devType = slot->devType;
        e.action = lost ? Action::Lost : Action::Restored;
        Play(e);
    }
}

// Replaces the number still left rather than adding to it, for all open devices of that kind
// together.
void FailNextAcquisitions(uint32_t devType, uint32_t count) {
    if (DeviceSlot* slot = Slot(devType)) slot->failAcquisitions = count;
}

uint32_t AcquireCalls(uint32_t devType) {
    DeviceSlot* slot = Slot(devType);
    return slot ? slot->acquireCalls : 0;
}

// Applied immediately, without queueing or first playing script events already due. Unknown
// devices and codes out of range are dropped silently.
void PlayLiveEvent(uint32_t devType, LiveAction action, uint32_t code, int32_t value) {
    DeviceSlot* slot = Slot(devType);
    if (!slot) return;
    ScriptEvent e;
    e.time = InputMilliseconds();
    e.devType = slot->devType;
    e.code = code;
    e.value = value;
    switch (action) {
        case LiveAction::Press: e.action = Action::Press; break;
        case LiveAction::Release: e.action = Action::Release; break;
        case LiveAction::Axis: e.action = Action::Axis; break;
        case LiveAction::Lost: e.action = Action::Lost; break;
        case LiveAction::Restored: e.action = Action::Restored; break;
    }
    // The same limits as a script line's: keys 1-255, mouse buttons 0-7, the joystick's own
    // buttons, and axes at their offsets.
    if (action == LiveAction::Press || action == LiveAction::Release) {
        const uint32_t limit = slot->devType == kDevTypeKeyboard ? 256
                               : slot->devType == kDevTypeMouse ? 8
                                                                : std::min<uint32_t>(slot->buttons, 32);
        if (code >= limit || (slot->devType == kDevTypeKeyboard && code == 0)) return;
    }
    if (action == LiveAction::Axis) {
        // Three 4-byte axes end at 12, and the joystick's last hat at 44 + 4 = 48. The keyboard's
        // 0 refuses every axis.
        const uint32_t axisLimit = slot->devType == kDevTypeMouse ? 12 : slot->devType == kDevTypeJoystick ? 48 : 0;
        if (code % 4 != 0 || code >= axisLimit) return;
    }
    Play(e);
}

// Gives the devices in memory directly, without loading a script or trying SDL.
std::unique_ptr<InputSystem> MakeDeviceSystem() { return std::make_unique<HeadlessSystem>(); }

void SetJoystickButtons(uint32_t buttons) { State().joystick.buttons = std::min<uint32_t>(buttons, 32); }

}  // namespace headless_input
}  // namespace plat
