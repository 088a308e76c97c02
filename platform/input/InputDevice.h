// Keyboard, mouse and joystick as the game reads them: devices found by enumeration, opened for
// a window with a cooperative level and a data format, read as one immediate state or as a
// buffer of timed event records. Key codes are the keyboard's scan codes (Escape 1, A 0x1E, ...),
// result codes and record layouts keep the values older data and code expect.
//
// The headless backend plays a script of timed events (see HeadlessInput.h); the desktop
// backend feeds SDL's events (SDL scancodes mapped through SdlScancodeToScanCode) into the same
// devices, and plays the script too when one is given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/window/NativeWindow.h"

namespace plat {

using InputResult = int32_t;
constexpr InputResult kInputOk = 0;
constexpr InputResult kInputFalse = 1;  // success with a note: already acquired, buffer overflowed
constexpr InputResult kInputNotAcquired = static_cast<int32_t>(0x8007000C);
constexpr InputResult kInputLost = static_cast<int32_t>(0x8007001E);
constexpr InputResult kInputInvalidParam = static_cast<int32_t>(0x80070057);
constexpr InputResult kInputPointer = static_cast<int32_t>(0x80004003);
constexpr InputResult kInputFail = static_cast<int32_t>(0x80004005);
constexpr InputResult kInputNotFound = static_cast<int32_t>(0x80070002);
inline bool InputSucceeded(InputResult r) {
    return r >= 0;
}

// Device types (the low byte of an instance's type).
constexpr uint32_t kDevTypeDevice = 17;
constexpr uint32_t kDevTypeMouse = 18;
constexpr uint32_t kDevTypeKeyboard = 19;
constexpr uint32_t kDevTypeJoystick = 20;
constexpr uint32_t kDevTypeGamepad = 21;
constexpr uint32_t kDevTypeDriving = 22;
constexpr uint32_t kDevTypeFlight = 23;

// Cooperative levels.
constexpr uint32_t kCoopExclusive = 0x1;
constexpr uint32_t kCoopNonExclusive = 0x2;
constexpr uint32_t kCoopForeground = 0x4;
constexpr uint32_t kCoopBackground = 0x8;

constexpr uint32_t kInputVersion = 0x0800;
constexpr uint8_t kPressedBit = 0x80;  // in state bytes and event data

struct InputGuid {
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    uint8_t data4[8] = {};
};
bool operator==(const InputGuid& a, const InputGuid& b);

struct InputDeviceInstance {
    uint32_t size = 0;
    InputGuid instanceGuid;
    InputGuid productGuid;
    uint32_t devType = 0;  // type in the low byte, subtype in the next
    std::string instanceName;
    std::string productName;
};

struct InputDeviceCaps {
    uint32_t size = 0;  // 44, set by the caller
    uint32_t flags = 0;
    uint32_t devType = 0;
    uint32_t axes = 0;
    uint32_t buttons = 0;
    uint32_t povs = 0;
    uint32_t ffSamplePeriod = 0, ffMinTimeResolution = 0, firmwareRevision = 0,
             hardwareRevision = 0, ffDriverVersion = 0;
};
static_assert(sizeof(InputDeviceCaps) == 44);

// One buffered event: which object (its offset in the data format), its value, when.
struct InputEventRecord {
    uint32_t offset = 0;
    uint32_t data = 0;
    uint32_t timeStamp = 0;
    uint32_t sequence = 0;
    uint32_t appData = 0;
};
static_assert(sizeof(InputEventRecord) == 20);

// The standard data formats: which device they describe and the size of one state.
enum class InputFormatKind { Keyboard, Mouse, Joystick };
struct InputDataFormat {
    InputFormatKind kind;
    uint32_t dataSize;
};
inline constexpr InputDataFormat kKeyboardFormat{InputFormatKind::Keyboard, 256};
inline constexpr InputDataFormat kMouseFormat{InputFormatKind::Mouse, 16};   // 3 axes, 4 buttons
inline constexpr InputDataFormat kMouseFormat2{InputFormatKind::Mouse, 20};  // 3 axes, 8 buttons
inline constexpr InputDataFormat kJoystickFormat{InputFormatKind::Joystick, 80};

// The standard mouse state and joystick state, as the formats lay them out.
struct MouseState {
    int32_t x = 0, y = 0, z = 0;
    uint8_t buttons[4] = {};
};
static_assert(sizeof(MouseState) == 16);
struct JoystickState {
    int32_t x = 0, y = 0, z = 0;
    int32_t rx = 0, ry = 0, rz = 0;
    int32_t sliders[2] = {};
    uint32_t pov[4] = {};
    uint8_t buttons[32] = {};
};
static_assert(sizeof(JoystickState) == 80);
constexpr uint32_t kMouseButtonOffset = 12;     // byte offset of button 0 in a mouse state
constexpr uint32_t kJoystickButtonOffset = 48;  // byte offset of button 0 in a joystick state

// One opened device.
class InputDeviceInterface {
public:
    virtual ~InputDeviceInterface() = default;
    virtual InputResult SetCooperativeLevel(WindowHandle window, uint32_t flags) = 0;
    virtual InputResult SetDataFormat(const InputDataFormat& format) = 0;
    // The number of event records kept between reads; 0 turns buffering off.
    virtual InputResult SetBufferSize(uint32_t records) = 0;
    virtual InputResult Acquire() = 0;
    virtual InputResult Unacquire() = 0;
    virtual InputResult GetCapabilities(InputDeviceCaps& caps) = 0;
    // Fills size bytes with the state in the data format's layout.
    virtual InputResult GetDeviceState(uint32_t size, void* data) = 0;
    // Takes up to count buffered records, oldest first; count becomes the number taken.
    virtual InputResult GetDeviceData(uint32_t recordSize, InputEventRecord* records,
                                      uint32_t& count) = 0;
    // The name of the key or button at the offset of the data format.
    virtual InputResult GetKeyName(uint32_t offset, std::wstring& name) = 0;
};

class InputSystem {
public:
    virtual ~InputSystem() = default;
    // Calls the step once per attached device; a false answer stops the enumeration.
    virtual InputResult EnumDevices(
        const std::function<bool(const InputDeviceInstance&)>& step) = 0;
    virtual InputResult CreateDevice(const InputGuid& instance,
                                     std::unique_ptr<InputDeviceInterface>& out) = 0;
};

// The input system for the program; null when the version is not one this layer offers.
std::unique_ptr<InputSystem> CreateInputSystem(InstanceHandle instance, uint32_t version);

// Whether the game holds the system's pointer (in its window, hidden, moving by counts): true in
// play, false while the menus show or the game is paused, so that the pointer of a game in a
// window can leave it. A full-screen window keeps it held. Only a backend with a system
// pointer acts on it.
void HoldPointer(bool held);

// Where the system's pointer came to stand over a game window since the last ask, while the game
// does not hold it: its place in the window in pixels from the top left, and the window's size.
// The counts alone cannot place it: the pointer leaves the window and comes back elsewhere.
// False when it has not moved over a window since, while it is held, while an input script
// plays (its counts move the pointer), and without a system pointer (headless).
bool TakeFreePointerPlace(float& x, float& y, float& width, float& height);

// Milliseconds of the input clock, the time base of event records and of double clicks.
uint32_t InputMilliseconds();

// The keyboard scan code for an SDL scancode, 0 for keys the game has no code for.
uint8_t SdlScancodeToScanCode(int sdlScancode);
// The key's display name, null for codes without a key.
const char* ScanCodeName(uint8_t code);

}  // namespace plat
