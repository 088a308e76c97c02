// The headless input backend's script of timed events, the file TOLVENAR_INPUT_SCRIPT names.
// The input is the script; its last bytes also choose the joystick's button count, the buffer
// sizes and the mouse's data format.
//
// Promises: exactly the lines that break the script rules (worked out here on their own) are
// refused, each reported as "line N: ..." with its own number, and the others are kept. Played
// on a keyboard, a mouse and a joystick that are open, acquired and buffered, every line does
// what it says and nothing else: the device states, the buffered records (object, value, time,
// order), the reads' answers and the losses of focus all match a model of the devices. Codes out
// of range never reach the state arrays (the sanitizers watch the indexing).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/input/HeadlessInput.h"
#include "platform/input/InputDevice.h"

namespace hi = plat::headless_input;

namespace {

constexpr uint32_t kOrigin = 1000;  // the clock when the script is loaded

enum class Kind { Press, Release, Axis, Lost, Restored };

struct Event {
    uint32_t time = 0;
    int device = 0;  // 0 keyboard, 1 mouse, 2 joystick
    Kind kind = Kind::Press;
    uint32_t code = 0;  // key, button, or the axis's byte offset in the state
    int32_t value = 0;
};

bool NoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A sign, then decimal digits or "0x" and hex digits: the whole word. Huge values are kept
// huge (every use has a range far below).
bool Number(std::string_view w, int64_t& out) {
    bool negative = false;
    if (!w.empty() && (w[0] == '+' || w[0] == '-')) {
        negative = w[0] == '-';
        w.remove_prefix(1);
    }
    int base = 10;
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
        base = 16;
        w.remove_prefix(2);
    }
    if (w.empty()) return false;
    int64_t v = 0;
    for (char c : w) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
        if (d >= base) return false;
        v = std::min<int64_t>(v * base + d, int64_t(1) << 40);
    }
    out = negative ? -v : v;
    return true;
}

struct Script {
    std::vector<Event> events;  // in line order
    std::vector<int> refused;   // line numbers
    size_t waits = 0;           // wait lines taken
};

Script Model(std::string_view text, uint32_t joystickButtons) {
    Script s;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.empty()) return s;
    int number = 0;
    size_t start = 0;
    for (bool more = true; more;) {
        size_t end = text.find('\n', start);
        more = end != std::string_view::npos;
        if (!more) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        const std::vector<std::string_view> w = fuzz::Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        Event e;
        int64_t time = 0, n = 0;
        if (w.size() >= 2 && NoCase(w[1], "wait")) {
            // "<ms> wait <what ...> [within <ms>]": something to wait for, a limit in range.
            size_t end = w.size();
            bool ok = Number(w[0], time) && time >= 0 && time <= 0x7FFFFFFF;
            if (ok && end >= 4 && NoCase(w[end - 2], "within")) {
                ok = Number(w[end - 1], n) && n >= 0 && n <= 0x7FFFFFFF;
                end -= 2;
            }
            ok = ok && end >= 3;
            if (ok)
                ++s.waits;
            else
                s.refused.push_back(number);
            continue;
        }
        bool ok = w.size() >= 3 && w.size() <= 4 && Number(w[0], time) && time >= 0 && time <= 0x7FFFFFFF;
        e.time = uint32_t(time);
        const char* devices[] = {"keyboard", "mouse", "joystick"};
        e.device = -1;
        for (int d = 0; d < 3; ++d)
            if (ok && NoCase(w[1], devices[d])) e.device = d;
        ok = ok && e.device >= 0;
        if (ok && w.size() == 3) {
            ok = NoCase(w[2], "lost") || NoCase(w[2], "restored");
            e.kind = NoCase(w[2], "lost") ? Kind::Lost : Kind::Restored;
        } else if (ok && (NoCase(w[3], "press") || NoCase(w[3], "release"))) {
            e.kind = NoCase(w[3], "press") ? Kind::Press : Kind::Release;
            const int64_t low = e.device == 0 ? 1 : 0;
            const int64_t high = e.device == 0 ? 255 : e.device == 1 ? 7 : int64_t(std::min(joystickButtons, 32u)) - 1;
            ok = Number(w[2], n) && n >= low && n <= high;
            e.code = uint32_t(n);
        } else if (ok) {
            const char* axes[] = {"x", "y", "z", "rx", "ry", "rz", "slider0", "slider1", "pov0", "pov1", "pov2", "pov3"};
            const int count = e.device == 1 ? 3 : e.device == 2 ? 12 : 0;
            int axis = -1;
            for (int a = 0; a < count; ++a)
                if (NoCase(w[2], axes[a])) axis = a;
            ok = axis >= 0 && Number(w[3], n) && n >= INT32_MIN && n <= int64_t(UINT32_MAX);
            e.kind = Kind::Axis;
            e.code = uint32_t(axis) * 4;
            e.value = int32_t(uint32_t(n));
        }
        if (ok)
            s.events.push_back(e);
        else
            s.refused.push_back(number);
    }
    return s;
}

struct Record {
    uint32_t offset, data, time, sequence;
};

// The devices as the script should leave them.
struct Devices {
    uint8_t keys[256] = {};
    uint8_t mouseButtons[8] = {};
    plat::JoystickState joy;
    bool lost[3] = {};
    bool acquired[3] = {true, true, true};
    bool overflowed[3] = {};
    std::deque<Record> buffer[3];
    uint32_t bufferSize[3] = {};
    uint32_t mouseFormatSize = 16;
    int64_t delta[3] = {};  // the mouse's movement since its last state read
    uint32_t sequence = 0;

    Devices() {
        joy.x = joy.y = joy.z = joy.rx = joy.ry = joy.rz = 32767;
        for (uint32_t& p : joy.pov) p = 0xFFFFFFFFu;
    }

    void Play(const Event& e) {
        const int d = e.device;
        if (e.kind == Kind::Lost) {
            lost[d] = true;
            acquired[d] = false;
            buffer[d].clear();
            return;
        }
        if (e.kind == Kind::Restored) {
            lost[d] = false;
            return;
        }
        const bool down = e.kind == Kind::Press;
        uint32_t offset = e.code, value = down ? 0x80 : 0;
        if (e.kind == Kind::Axis) {
            value = uint32_t(e.value);
            if (d == 2) std::memcpy(reinterpret_cast<uint8_t*>(&joy) + e.code, &e.value, 4);
        } else if (d == 0) {
            keys[e.code] = uint8_t(value);
        } else if (d == 1) {
            mouseButtons[e.code] = uint8_t(value);
            offset = 12 + e.code;
        } else {
            joy.buttons[e.code] = uint8_t(value);
            offset = 48 + e.code;
        }
        if (!acquired[d]) return;
        if (d == 1 && e.kind == Kind::Axis)
            delta[e.code / 4] = std::clamp<int64_t>(delta[e.code / 4] + e.value, INT32_MIN, INT32_MAX);
        if (d == 1 && offset >= mouseFormatSize) return;
        if (bufferSize[d] == 0) return;
        if (buffer[d].size() >= bufferSize[d]) {
            overflowed[d] = true;
            return;
        }
        buffer[d].push_back({offset, value, kOrigin + e.time, ++sequence});
    }
};

std::unique_ptr<plat::InputDeviceInterface> Open(plat::InputSystem& system, uint32_t type) {
    std::unique_ptr<plat::InputDeviceInterface> device;
    system.EnumDevices([&](const plat::InputDeviceInstance& inst) {
        if ((inst.devType & 0xFF) != type) return true;
        system.CreateDevice(inst.instanceGuid, device);
        return false;
    });
    FUZZ_CHECK(device != nullptr);
    return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const uint32_t joystickButtons = input.ConsumeIntegralInRange<uint32_t>(0, 40);
    Devices model;
    for (uint32_t& b : model.bufferSize) b = input.ConsumeIntegralInRange<uint32_t>(0, 12);
    const bool wideMouse = input.ConsumeBool();
    model.mouseFormatSize = wideMouse ? 20 : 16;
    const std::string text = input.ConsumeRemainingBytesAsString();

    hi::Reset();
    hi::SetManualClock(kOrigin);
    hi::SetAttached(true, true, true, joystickButtons);
    std::unique_ptr<plat::InputSystem> system = plat::CreateInputSystem(nullptr, plat::kInputVersion);
    FUZZ_CHECK(system != nullptr);
    const uint32_t types[3] = {plat::kDevTypeKeyboard, plat::kDevTypeMouse, plat::kDevTypeJoystick};
    const plat::InputDataFormat formats[3] = {plat::kKeyboardFormat, wideMouse ? plat::kMouseFormat2 : plat::kMouseFormat,
                                              plat::kJoystickFormat};
    std::unique_ptr<plat::InputDeviceInterface> devices[3];
    for (int d = 0; d < 3; ++d) {
        devices[d] = Open(*system, types[d]);
        FUZZ_CHECK(devices[d]->SetCooperativeLevel(nullptr, plat::kCoopNonExclusive | plat::kCoopBackground) == plat::kInputOk);
        FUZZ_CHECK(devices[d]->SetDataFormat(formats[d]) == plat::kInputOk);
        FUZZ_CHECK(devices[d]->SetBufferSize(model.bufferSize[d]) == plat::kInputOk);
        FUZZ_CHECK(devices[d]->Acquire() == plat::kInputOk);
    }

    const std::string path = fuzz::WriteScratchFile("input.script", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::vector<std::string> problems;
    const bool taken = hi::LoadScriptFile(path, &problems);
    const Script expected = Model(text, joystickButtons);
    FUZZ_CHECK(taken == expected.refused.empty());
    FUZZ_CHECK(problems.size() == expected.refused.size());
    for (size_t i = 0; i < problems.size(); ++i) {
        const std::string prefix = "line " + std::to_string(expected.refused[i]) + ": ";
        FUZZ_CHECK(problems[i].size() > prefix.size() && problems[i].rfind(prefix, 0) == 0);
    }
    FUZZ_CHECK(hi::PendingEvents() == expected.events.size() + expected.waits);
    // A due wait that nothing answers stops the script there: what the devices then hold is the
    // waits' tests' matter, not this model's.
    if (expected.waits > 0) return 0;

    std::vector<Event> order = expected.events;
    std::stable_sort(order.begin(), order.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    std::vector<plat::InputEventRecord> records(16);
    for (size_t next = 0; next < order.size();) {
        const uint32_t now = order[next].time;
        for (; next < order.size() && order[next].time == now; ++next) model.Play(order[next]);
        hi::SetManualClock(kOrigin + now);
        for (int d = 0; d < 3; ++d) {
            const plat::InputResult readable =
                model.lost[d] ? plat::kInputLost : !model.acquired[d] ? plat::kInputNotAcquired : plat::kInputOk;
            // Buffered records, oldest first.
            uint32_t count = uint32_t(records.size());
            const plat::InputResult got = devices[d]->GetDeviceData(sizeof(plat::InputEventRecord), records.data(), count);
            if (readable != plat::kInputOk) {
                FUZZ_CHECK(got == readable);
            } else if (model.bufferSize[d] == 0) {
                FUZZ_CHECK(got == plat::kInputInvalidParam);
            } else {
                FUZZ_CHECK(got == (model.overflowed[d] ? plat::kInputFalse : plat::kInputOk));
                model.overflowed[d] = false;
                FUZZ_CHECK(count == model.buffer[d].size());
                for (uint32_t i = 0; i < count; ++i) {
                    const Record& want = model.buffer[d][i];
                    FUZZ_CHECK(records[i].offset == want.offset && records[i].data == want.data);
                    FUZZ_CHECK(records[i].timeStamp == want.time && records[i].sequence == want.sequence);
                }
                model.buffer[d].clear();
            }
            // The state as the format lays it out.
            uint8_t state[256];
            const plat::InputResult read = devices[d]->GetDeviceState(formats[d].dataSize, state);
            FUZZ_CHECK(read == readable);
            if (read == plat::kInputOk) {
                if (d == 0) {
                    FUZZ_CHECK(std::memcmp(state, model.keys, 256) == 0);
                } else if (d == 1) {
                    int32_t axes[3];
                    std::memcpy(axes, state, sizeof axes);
                    for (int a = 0; a < 3; ++a) FUZZ_CHECK(axes[a] == model.delta[a]);
                    for (uint32_t b = 0; 12 + b < formats[1].dataSize; ++b) FUZZ_CHECK(state[12 + b] == model.mouseButtons[b]);
                    model.delta[0] = model.delta[1] = model.delta[2] = 0;
                } else {
                    FUZZ_CHECK(std::memcmp(state, &model.joy, sizeof model.joy) == 0);
                }
            }
            // Taken again where focus allows.
            const plat::InputResult acquired = devices[d]->Acquire();
            if (model.lost[d]) {
                FUZZ_CHECK(acquired == plat::kInputLost);
            } else if (model.acquired[d]) {
                FUZZ_CHECK(acquired == plat::kInputFalse);
            } else {
                FUZZ_CHECK(acquired == plat::kInputOk);
                model.acquired[d] = true;
                if (d == 1) model.delta[0] = model.delta[1] = model.delta[2] = 0;
            }
        }
    }
    FUZZ_CHECK(hi::PendingEvents() == 0);
    for (auto& device : devices) device.reset();
    hi::Reset();
    return 0;
}
