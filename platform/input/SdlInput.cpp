// The SDL input backend: SDL's events, taken by the window layer's pump, played through the same
// devices as the headless script's events. Keys go through the scan-code table; the mouse moves
// relatively; joystick axes, buttons and hats land in the old ranges.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/input/HeadlessInput.h"
#include "platform/input/InputDevice.h"
#include "platform/window/ScreenWindow.h"

namespace plat {

namespace {

using headless_input::LiveAction;
using headless_input::PlayLiveEvent;

// The joystick axes in the order of the joystick state: x, y, z, rx, ry, rz, two sliders.
constexpr uint32_t kJoystickAxes = 8;
constexpr uint32_t kJoystickHats = 4;
constexpr uint32_t kPovOffset = 32;
constexpr int32_t kWheelStep = 120;

// What the game asks of the pointer (HoldPointer; free until its first frame of play), and
// whether an SDL input system lives to apply it.
bool g_PointerWanted = false;
bool g_Live = false;
// The free pointer's last place over a window (TakeFreePointerPlace), and whether it is new.
struct FreePlace {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool fresh = false;
} g_FreePlace;

// The pointer held (SDL's relative mode: hidden, kept in the window, moving by counts) in play or
// full screen; otherwise free to leave the window, still hidden over it, where the game draws
// its own. Both modes report the counts the devices take.
void ApplyPointerHold() {
    const bool held = g_PointerWanted || AnyScreenWindowFullScreen();
    if (held != (SDL_GetRelativeMouseMode() == SDL_TRUE)) SDL_SetRelativeMouseMode(held ? SDL_TRUE : SDL_FALSE);
    if (!held && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) SDL_ShowCursor(SDL_DISABLE);
}

// A mouse button of SDL as the old button number; 8 or more for a button it has no number for.
uint32_t MouseButton(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return sdlButton >= 1 ? sdlButton - 1u : 8u;
    }
}

// A hat position as hundredths of degrees clockwise from up; centred reads all ones.
int32_t HatAngle(uint8_t hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return -1;
    }
}

class SdlInputSystem : public InputSystem {
public:
    SdlInputSystem() : m_Devices(headless_input::MakeDeviceSystem()) {
        headless_input::SetAttached(true, true, false);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenJoystick(i);
        SetScreenEventSink([this](const void* event) { Take(*static_cast<const SDL_Event*>(event)); });
        g_Live = true;
        ApplyPointerHold();
    }
    ~SdlInputSystem() override {
        g_Live = false;
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
        SetScreenEventSink(nullptr);
        for (SDL_Joystick* j : m_Joysticks) SDL_JoystickClose(j);
    }
    InputResult EnumDevices(const std::function<bool(const InputDeviceInstance&)>& step) override {
        return m_Devices->EnumDevices(step);
    }
    InputResult CreateDevice(const InputGuid& instance, std::unique_ptr<InputDeviceInterface>& out) override {
        return m_Devices->CreateDevice(instance, out);
    }

    // One SDL event into the devices.
    void Take(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) return;
                // Keys the table has no scan code for are no key of the game's.
                const uint8_t code = SdlScancodeToScanCode(e.key.keysym.scancode);
                if (code)
                    PlayLiveEvent(kDevTypeKeyboard, e.type == SDL_KEYDOWN ? LiveAction::Press : LiveAction::Release, code, 0);
                return;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.xrel) PlayLiveEvent(kDevTypeMouse, LiveAction::Axis, 0, e.motion.xrel);
                if (e.motion.yrel) PlayLiveEvent(kDevTypeMouse, LiveAction::Axis, 4, e.motion.yrel);
                // A scripted run moves its pointer by the script's counts alone: the system
                // pointer, which nobody moves, is not followed then.
                if (SDL_GetRelativeMouseMode() != SDL_TRUE && headless_input::PendingEvents() == 0)
                    if (SDL_Window* window = SDL_GetWindowFromID(e.motion.windowID)) {
                        int width = 0, height = 0;
                        SDL_GetWindowSize(window, &width, &height);
                        g_FreePlace = {float(e.motion.x), float(e.motion.y), float(width), float(height), width > 0 && height > 0};
                    }
                return;
            case SDL_MOUSEWHEEL: {
                const int64_t step = int64_t{e.wheel.y} * kWheelStep * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
                if (step) PlayLiveEvent(kDevTypeMouse, LiveAction::Axis, 8, static_cast<int32_t>(std::clamp<int64_t>(step, INT32_MIN, INT32_MAX)));
                return;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                PlayLiveEvent(kDevTypeMouse, e.type == SDL_MOUSEBUTTONDOWN ? LiveAction::Press : LiveAction::Release,
                              MouseButton(e.button.button), 0);
                return;
            case SDL_JOYAXISMOTION:
                // The old axes run from 0 to 65535 with the middle at 32767.
                if (e.jaxis.axis < kJoystickAxes)
                    PlayLiveEvent(kDevTypeJoystick, LiveAction::Axis, e.jaxis.axis * 4u, int32_t{e.jaxis.value} + 32768);
                return;
            case SDL_JOYBUTTONDOWN:
            case SDL_JOYBUTTONUP:
                PlayLiveEvent(kDevTypeJoystick, e.type == SDL_JOYBUTTONDOWN ? LiveAction::Press : LiveAction::Release,
                              e.jbutton.button, 0);
                return;
            case SDL_JOYHATMOTION:
                if (e.jhat.hat < kJoystickHats)
                    PlayLiveEvent(kDevTypeJoystick, LiveAction::Axis, kPovOffset + e.jhat.hat * 4u, HatAngle(e.jhat.value));
                return;
            case SDL_JOYDEVICEADDED: OpenJoystick(e.jdevice.which); return;
            case SDL_WINDOWEVENT:
                // Focus taken away loses the keyboard and the mouse until it comes back; the
                // window's activation then acquires them again.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    const LiveAction action = e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ? LiveAction::Lost : LiveAction::Restored;
                    PlayLiveEvent(kDevTypeKeyboard, action, 0, 0);
                    PlayLiveEvent(kDevTypeMouse, action, 0, 0);
                }
                return;
            default: return;
        }
    }

private:
    void OpenJoystick(int index) {
        if (!m_Joysticks.empty()) return;  // the game reads one joystick
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        if (!joystick) return;
        m_Joysticks.push_back(joystick);
        headless_input::SetAttached(true, true, true, static_cast<uint32_t>(std::max(SDL_JoystickNumButtons(joystick), 0)));
    }

    std::unique_ptr<InputSystem> m_Devices;
    std::vector<SDL_Joystick*> m_Joysticks;
};

}  // namespace

void HoldPointer(bool held) {
    g_PointerWanted = held;
    if (g_Live) ApplyPointerHold();
}

bool TakeFreePointerPlace(float& x, float& y, float& width, float& height) {
    const bool fresh = g_Live && g_FreePlace.fresh && SDL_GetRelativeMouseMode() != SDL_TRUE;
    g_FreePlace.fresh = false;
    if (!fresh) return false;
    x = g_FreePlace.x;
    y = g_FreePlace.y;
    width = g_FreePlace.width;
    height = g_FreePlace.height;
    return true;
}

std::unique_ptr<InputSystem> CreateSdlInputSystem() {
    if (!ScreenWindowsStarted()) return nullptr;
    return std::make_unique<SdlInputSystem>();
}

}  // namespace plat
