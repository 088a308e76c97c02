/*
 * Finds the attached input devices once, opens them for a window on request and turns each frame's
 * reading into positions and flags. Constructing the DirectInput singleton fills one shared holder
 * with a closed device object per usable device. OpenDevice then picks one by type and sets its
 * format and buffer, after which the caller has to Acquire it and call Update once per frame.
 * Update reads either buffered event records or one immediate state into the same storage and
 * passes it to the subclass through ProcessEvents or ProcessState. The holder owns the devices, so
 * pointers handed out by the create functions die with ClearDevices.
 */
#include "app/input/DirectInput.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/os/Os.h"

namespace {

// The static functions of DirectInput work on this shared state and not on the instance. Before
// Instance has run there is no system and no device, so OpenDevice returns null.
struct Holder {
    std::unique_ptr<plat::InputSystem> system;
    std::vector<DIDevice*> devices;  // owned
};

// Never destroyed: a program that ends without DestroyInstance keeps its devices listed to the
// last (the platform's own statics they close against may already be gone at exit).
Holder& Held() {
    static Holder* h = new Holder;
    return *h;
}

// Set by Instance and cleared by DestroyInstance; it marks whether enumeration has been done,
// while the devices themselves live in the holder.
DirectInput* g_Instance = nullptr;

// Expects the bare type byte, so the caller masks devType with 0xFF first. An unknown type still
// gets a plain DIDevice, whose getters answer zero or false, so it stays in the list.
DIDevice* MakeDevice(uint32_t type) {
    switch (type) {
        case plat::kDevTypeMouse:
            return new DIMouse;
        case plat::kDevTypeKeyboard:
            return new DIKeyboard;
        case plat::kDevTypeJoystick:
        case plat::kDevTypeGamepad:
        case plat::kDevTypeDriving:
        case plat::kDevTypeFlight:
            return new DIJoystick;
        default:
            return new DIDevice;
    }
}

// A frame's movement piled up from its records: a pile past what the axis holds stays at the
// axis's end instead of wrapping round to the other side.
int32_t SaturatedSum(int32_t sum, int32_t value) {
    // The addition runs in 64 bits because it could overflow in 32 before the clamp sees it:
    // 2147483000 + 1000 gives 2147484000, which is stored as 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{sum} + value, INT32_MIN, INT32_MAX));
}

}  // namespace

// ---- DIDevice ------------------------------------------------------------------------------

DIDevice::~DIDevice() {
    Close();
}

// Unacquires before the interface is released. Instance data and capabilities stay, and the object
// itself is not deleted.
void DIDevice::Close() {
    if (m_Device) m_Device->Unacquire();
    m_Device.reset();
    m_State.clear();
    m_Acquired = false;
}

plat::InputResult DIDevice::Acquire() {
    if (!m_Device) return plat::kInputPointer;
    plat::InputResult r = m_Device->Acquire();
    if (!plat::InputSucceeded(r)) {
        m_Acquired = false;
        // Without input no release would be seen, so flags left standing would keep a key down for
        // as long as the device is away.
        ClearState();
    } else {
        m_Acquired = true;
    }
    return r;
}

// Needs an open device, which Update has checked. Starting from "lost" lets the loop run at least
// once, and any other answer, good or bad, ends it early.
bool DIDevice::Reacquire() {
    plat::InputResult r = plat::kInputLost;
    for (int attempt = 0; attempt < kMaxReacquireAttempts && r == plat::kInputLost; ++attempt)
        r = m_Device->Acquire();
    if (r != plat::kInputOk) {
        m_Acquired = false;
        return false;
    }
    return true;
}

// A null result means there is no fresh reading this frame. The returned bytes are event records
// after a buffered read but an immediate state after a recovery or in immediate mode, so callers
// should prefer the getters.
const uint8_t* DIDevice::Update() {
    // OpenDevice leaves the device unacquired, so a newly opened or reopened one yields null here
    // until Acquire succeeds.
    if (!m_Device || m_State.empty() || !m_Acquired) return nullptr;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(m_State.data());
    if (m_BufferedCount) {
        // Passed in as the room available and read back as the number of records delivered; it is
        // capped below so that ProcessEvents cannot index past the buffer.
        uint32_t count = m_BufferedCount;
        plat::InputResult r = m_Device->GetDeviceData(kInputRecordSize, m_State.data(), count);
        if (plat::InputSucceeded(r)) {
            ProcessEvents(count < m_BufferedCount ? count : m_BufferedCount);
            return bytes;
        }
        // The events of the gap are gone, so the flags start from zero and the immediate state
        // rebuilds them in the same frame. A key held through the loss therefore comes back as a
        // new press: flag 1 with its went-down mark set.
        ClearState();
        if (!Reacquire()) return nullptr;
        if (!plat::InputSucceeded(m_Device->GetDeviceState(m_StateSize, bytes))) return nullptr;
        ProcessState();
        return bytes;
    }
    if (plat::InputSucceeded(m_Device->GetDeviceState(m_StateSize, bytes))) {
        ProcessState();
        return bytes;
    }
    // Immediate mode gives up this frame even when the device comes back; a successful reacquire
    // is used by the next Update.
    ClearState();
    Reacquire();
    return nullptr;
}

bool DIDevice::GetKeyName(uint32_t offset, std::string& name) const {
    if (!m_Device) return false;
    std::wstring wide;
    if (!plat::InputSucceeded(m_Device->GetKeyName(offset, wide))) return false;
    name = plat::WideToNarrow1252(wide);
    return true;
}

// ---- DIMouse -------------------------------------------------------------------------------

DIMouse::DIMouse() : m_LastPressTime(plat::InputMilliseconds()) {}

uint8_t DIMouse::GetButtonState(int button) const {
    return button >= 0 && button < kButtons ? m_Buttons[button] : 0;
}

bool DIMouse::ButtonPressed(int button) const {
    return button >= 0 && button < kButtons && m_WentDown[button];
}

void DIMouse::ClearState() {
    m_X = m_Y = m_Z = 0;
    std::memset(m_Buttons, 0, sizeof m_Buttons);
    std::memset(m_WentDown, 0, sizeof m_WentDown);
}

// Adds the double-click flag if the previous press, of whichever button, was recent enough. The
// time is taken when the press is processed, so two presses in one batch of records count as close
// together.
void DIMouse::Press(int button) {
    uint32_t now = plat::InputMilliseconds();
    // Unsigned subtraction stays right when the millisecond counter wraps: a last press at
    // 0xFFFFFFF0 and a new one at 0x10 are 32 ms apart.
    if (m_PressedBefore && now - m_LastPressTime < kDoubleClickMilliseconds)
        m_Buttons[button] |= kInputDoubleClick;
    m_LastPressTime = now;
    m_PressedBefore = true;
}

// Derives the flags by comparing the new state with the old flags. A button held for two updates
// and then let go reads 1, 3, 4 and then 0.
void DIMouse::ProcessState() {
    const uint8_t* state = StateBytes();
    int32_t axes[3];
    // The state must begin with three 32-bit axes, matching the offsets 0, 4 and 8 used by
    // ProcessEvents. They replace the old values and are not added to them.
    std::memcpy(axes, state, sizeof axes);
    m_X = axes[0];
    m_Y = axes[1];
    m_Z = axes[2];
    // The size test covers data formats with fewer than eight buttons; buttons past the end of the
    // state are left alone.
    for (uint32_t b = 0; b < kButtons && plat::kMouseButtonOffset + b < GetStateSize(); ++b) {
        uint8_t& f = m_Buttons[b];
        f &= ~(kInputReleased | kInputDoubleClick);
        m_WentDown[b] = false;
        if (state[plat::kMouseButtonOffset + b] & plat::kPressedBit) {
            if (f & kInputDown) {
                f |= kInputHeld;
            } else {
                f |= kInputDown;
                m_WentDown[b] = true;
                Press(static_cast<int>(b));
            }
        } else if (f & (kInputDown | kInputHeld)) {
            f = kInputReleased;
        }
    }
}

// Works from changes alone, so the state left by the previous update is first aged and the records
// are then applied in order.
void DIMouse::ProcessEvents(uint32_t count) {
    m_X = m_Y = m_Z = 0;
    for (uint8_t& f : m_Buttons) {
        // A button kept down sends no further record, so its held flag has to be set here. A
        // double click from the last update goes from 9 to 3.
        if (f & kInputDown) f |= kInputHeld;
        f &= ~(kInputReleased | kInputDoubleClick);
    }
    std::memset(m_WentDown, 0, sizeof m_WentDown);
    for (uint32_t i = 0; i < count; ++i) {
        const plat::InputEventRecord& e = Record(i);
        int32_t value = static_cast<int32_t>(e.data);
        if (e.offset == 0) {
            m_X = SaturatedSum(m_X, value);
        } else if (e.offset == 4) {
            m_Y = SaturatedSum(m_Y, value);
        } else if (e.offset == 8) {
            m_Z = SaturatedSum(m_Z, value);
        } else if (e.offset >= plat::kMouseButtonOffset &&
                   e.offset < plat::kMouseButtonOffset + kButtons) {
            int b = static_cast<int>(e.offset - plat::kMouseButtonOffset);
            uint8_t& f = m_Buttons[b];
            if (e.data & plat::kPressedBit) {
                if (!(f & kInputDown)) m_WentDown[b] = true;
                f |= kInputDown;
                Press(b);
            } else if (f & (kInputDown | kInputHeld)) {
                // Keeps a double click whose press and release arrive together: the flags go 0, 1,
                // 9 and end at 12. A release for a button not known to be down is ignored.
                f = static_cast<uint8_t>((f & kInputDoubleClick) | kInputReleased);
            }
        }
    }
}

// ---- DIKeyboard ----------------------------------------------------------------------------

uint8_t DIKeyboard::GetKeyState(int key) const {
    return key >= 0 && key < kKeys ? m_Keys[key] : 0;
}

bool DIKeyboard::KeyPressed(int key) const {
    return key >= 0 && key < kKeys && m_WentDown[key];
}

void DIKeyboard::ClearState() {
    std::memset(m_Keys, 0, sizeof m_Keys);
    std::memset(m_WentDown, 0, sizeof m_WentDown);
}

void DIKeyboard::ProcessState() {
    const uint8_t* state = StateBytes();
    for (uint32_t k = 0; k < GetStateSize() && k < kKeys; ++k) {
        uint8_t& f = m_Keys[k];
        f &= ~(kInputHeld | kInputReleased);
        // Has to be worked out before the down flag is set below, since afterwards a new press
        // could not be told from a held key.
        m_WentDown[k] = (state[k] & plat::kPressedBit) && !(f & kInputDown);
        if (state[k] & plat::kPressedBit) {
            f |= (f & kInputDown) ? kInputHeld : kInputDown;
        } else if (f & kInputDown) {
            f = kInputReleased;
        }
    }
}

// Ages the flags as the mouse does, then replays the records. A key tapped within one update goes
// 0, 1, 4, and only its went-down mark still shows the press.
void DIKeyboard::ProcessEvents(uint32_t count) {
    for (uint8_t& f : m_Keys) {
        if (f & kInputDown) f |= kInputHeld;
        f &= ~kInputReleased;
    }
    std::memset(m_WentDown, 0, sizeof m_WentDown);
    for (uint32_t i = 0; i < count; ++i) {
        const plat::InputEventRecord& e = Record(i);
        // Codes are scan codes 1 to 255; anything else is no key of ours.
        if (e.offset == 0 || e.offset >= kKeys) continue;
        uint8_t& f = m_Keys[e.offset];
        if (e.data & plat::kPressedBit) {
            // A down event for a key already down is the device repeating it, no new press.
            if (!(f & kInputDown)) m_WentDown[e.offset] = true;
            f |= (f & kInputDown) ? kInputHeld : kInputDown;
        } else if (f & (kInputDown | kInputHeld)) {
            f = kInputReleased;
        }
    }
}

// ---- DIJoystick ----------------------------------------------------------------------------

plat::JoystickState DIJoystick::State() const {
    // Returned as constructed when the device has not been opened or its data format is smaller
    // than the full joystick state, so the copy cannot read past the buffer.
    plat::JoystickState s;
    if (GetStateSize() >= sizeof s && GetStateBufferBytes() >= sizeof s)
        std::memcpy(&s, StateBytes(), sizeof s);
    return s;
}

// The button count comes from the capabilities read at enumeration and is capped at 32, which also
// bounds the array index.
uint8_t DIJoystick::GetButtonState(int button) const {
    uint32_t count = GetCaps().buttons < 32 ? GetCaps().buttons : 32;
    if (button < 0 || static_cast<uint32_t>(button) >= count) return 0;
    return State().buttons[button];
}

int32_t DIJoystick::GetSlider(int index) const {
    return index >= 0 && index < 2 ? State().sliders[index] : 0;
}

uint32_t DIJoystick::GetPOV(int index) const {
    return index >= 0 && index < 4 ? State().pov[index] : 0;
}

// ---- DirectInput ---------------------------------------------------------------------------

DirectInput& DirectInput::Instance() {
    if (!g_Instance) g_Instance = new DirectInput;
    return *g_Instance;
}

DirectInput* DirectInput::FindInstance() {
    return g_Instance;
}

void DirectInput::DestroyInstance() {
    DirectInput* instance = g_Instance;
    // Cleared before the delete, so FindInstance already answers null while the destructor runs.
    // With no instance the delete does nothing.
    g_Instance = nullptr;
    delete instance;
}

DirectInput::DirectInput() {
    Holder& h = Held();
    h.system.reset();
    h.devices.reserve(16);
    h.system = plat::CreateInputSystem(nullptr, plat::kInputVersion);
    if (!h.system) return;
    ClearDevices();
    // Reserved again because ClearDevices swaps the vector with an empty one, which takes the
    // earlier capacity away.
    h.devices.reserve(16);
    h.system->EnumDevices([&h](const plat::InputDeviceInstance& inst) {
        DIDevice* device = MakeDevice(inst.devType & 0xFF);
        h.devices.push_back(device);
        // Each device is created briefly just to learn its capabilities. One that cannot be
        // created is dropped from the list, and the callback returns true so that the others are
        // still visited.
        if (!plat::InputSucceeded(h.system->CreateDevice(inst.instanceGuid, device->m_Device)) ||
            !device->m_Device) {
            h.devices.pop_back();
            delete device;
            return true;
        }
        device->m_Instance = inst;
        device->m_Caps = plat::InputDeviceCaps();
        device->m_Caps.size = sizeof(plat::InputDeviceCaps);
        device->m_Device->GetCapabilities(device->m_Caps);
        device->m_Device.reset();  // opened later, on request
        return true;
    });
}

DirectInput::~DirectInput() {
    Shutdown();
}

void DirectInput::ClearDevices() {
    // The list is emptied before the deletes, so Devices never shows a half-destroyed object while
    // the destructors run.
    std::vector<DIDevice*> devices;
    devices.swap(Held().devices);
    for (DIDevice* d : devices) delete d;
}

void DirectInput::Shutdown() {
    // Devices go first, so their interfaces are unacquired and released while the input system
    // still exists.
    ClearDevices();
    Held().system.reset();
}

plat::InputSystem* DirectInput::System() {
    return Held().system.get();
}

const std::vector<DIDevice*>& DirectInput::Devices() {
    return Held().devices;
}

// ---- Opening -------------------------------------------------------------------------------

DIDevice* OpenDevice(uint32_t typeA, uint32_t typeB, plat::WindowHandle window, uint32_t flags,
                     uint32_t bufferSize, const plat::InputDataFormat& format) {
    plat::InputSystem* system = DirectInput::System();
    if (!window || !system) return nullptr;
    auto isType = [typeA, typeB](const DIDevice* d) {
        return d->GetType() == typeA || d->GetType() == typeB;
    };
    DIDevice* device = nullptr;
    for (DIDevice* d : DirectInput::Devices()) {
        if (isType(d) && d->m_Device) {
            // DirectInput refuses a new data format or cooperative level while a device is
            // acquired, so a reused one is let go first.
            d->m_Device->Unacquire();
            d->m_Acquired = false;
            d->m_State.clear();
            device = d;
            break;
        }
    }
    if (!device) {
        for (DIDevice* d : DirectInput::Devices()) {
            if (isType(d) &&
                plat::InputSucceeded(
                    system->CreateDevice(d->m_Instance.instanceGuid, d->m_Device)) &&
                d->m_Device) {
                device = d;
                break;
            }
        }
    }
    if (!device) return nullptr;
    device->m_Device->SetCooperativeLevel(window, flags);
    device->m_Device->SetDataFormat(format);
    device->m_BufferedCount = 0;
    device->m_StateSize = format.dataSize;
    // If the buffer size is refused, m_BufferedCount stays 0 and the device falls back to
    // immediate mode.
    if (bufferSize != 0 && plat::InputSucceeded(device->m_Device->SetBufferSize(bufferSize))) {
        // If records were 16 bytes, a buffer of 10 would hold 160 bytes, too few for a 256-byte
        // keyboard state, so count would become 256 / 16 + 1 = 17.
        uint32_t count = bufferSize;
        // The buffer also holds one immediate state, read after the device was lost.
        if (static_cast<uint64_t>(count) * kInputRecordSize < format.dataSize)
            count = format.dataSize / kInputRecordSize + 1;
        device->m_BufferedCount = count;
        device->m_State.assign(count, plat::InputEventRecord());
    }
    // Rounds up to whole records, so a state whose size is no multiple of the record size still
    // fits.
    if (device->m_BufferedCount == 0)
        device->m_State.assign((format.dataSize + kInputRecordSize - 1) / kInputRecordSize,
                               plat::InputEventRecord());
    return device;
}

DIDevice* DirectInputCreateKeyboard(plat::WindowHandle window, uint32_t cooperativeFlags,
                                    uint32_t bufferSize, const plat::InputDataFormat& format) {
    return OpenDevice(plat::kDevTypeKeyboard, plat::kDevTypeKeyboard, window, cooperativeFlags,
                      bufferSize, format);
}

DIDevice* DirectInputCreateMouse(plat::WindowHandle window, uint32_t cooperativeFlags,
                                 uint32_t bufferSize, const plat::InputDataFormat& format) {
    return OpenDevice(plat::kDevTypeMouse, plat::kDevTypeMouse, window, cooperativeFlags,
                      bufferSize, format);
}

// Wheels and flight sticks also become DIJoystick objects, but they are not opened here because
// just these two types are asked for. Buffer size 0 selects immediate mode.
DIDevice* DirectInputCreateJoystick(plat::WindowHandle window, uint32_t cooperativeFlags,
                                    const plat::InputDataFormat& format) {
    return OpenDevice(plat::kDevTypeJoystick, plat::kDevTypeGamepad, window, cooperativeFlags, 0,
                      format);
}
