// The SDL window and input backends on SDL's offscreen video driver: SDL events pushed as a
// display would send them reach the devices as scan codes, buttons and axes in the old ranges,
// and the game window's own events arrive as the window layer's messages.
#include <gtest/gtest.h>

#include <SDL.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/HeadlessInput.h"
#include "platform/input/InputDevice.h"
#include "platform/os/Backends.h"
#include "platform/window/ScreenWindow.h"

namespace {

// Pushes hand-made SDL events through SDL's own queue and checks both ends they can reach: the
// state and records of the input devices, and the messages that the window procedure stores in one
// static list. The fixture builds in a fixed order, first SDL video, then the backend choice, the
// window and the input system, and takes it down again afterwards. Send pushes events and pumps
// once, so a test can read the results as soon as it returns. The environment, the backend choice
// and the headless input state belong to the whole process and are put back after a test.
std::vector<plat::WindowMessage>& Received() {
    static std::vector<plat::WindowMessage> received;
    return received;
}

// Answers 0 without passing anything on to a default procedure, so a Close is merely recorded and
// the window stays for the checks that follow.
plat::LResult Record(plat::WindowHandle window, uint32_t message, plat::WParam w, plat::LParam l) {
    Received().push_back({window, message, w, l});
    return 0;
}

class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads the driver's name when video starts, so this must come before
        // StartScreenWindows. The last argument replaces a value that is already set.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        if (!plat::StartScreenWindows(error)) {
            const char* ci = std::getenv("CI");
            // A missing driver is a failure where CI is "true" and a skip elsewhere. Both leave
            // SetUp at once and the test body does not run, but TearDown still does, so it has to
            // cope with an empty device list and a null system.
            if (ci && std::string(ci) == "true") FAIL() << "SDL's offscreen driver is needed under CI: " << error;
            GTEST_SKIP() << "SDL's offscreen video does not start here (" << error << ")";
        }
        plat::ResetWindowSystem();
        plat::headless_input::Reset();
        plat::BackendChoice choice;
        choice.gfx = plat::GfxBackend::Gl;
        choice.window = plat::WindowBackend::Sdl;
        // The choice is made before the window and the input system are created, so that both are
        // created under it.
        plat::SetProgramBackends(choice);
        plat::WindowClassInfo info;
        info.name = "SdlTestWindow";
        info.procedure = Record;
        plat::RegisterWindowClass(info);
        plat::CreateWindowArgs args;
        args.className = "SdlTestWindow";
        args.title = "Vessarin";
        args.width = 320;
        args.height = 200;
        window = plat::CreateNativeWindow(args);
        ASSERT_TRUE(plat::ShowOnScreen(window));
        ASSERT_NE(plat::ScreenWindowOf(window), nullptr);
        // SDL events name their window by number, not by pointer, so the id is kept for the events
        // built below.
        windowId = SDL_GetWindowID(static_cast<SDL_Window*>(plat::ScreenWindowOf(window)));
        system = plat::CreateInputSystem(nullptr, plat::kInputVersion);
        ASSERT_TRUE(system);
        // Creating and showing the window may already have sent messages. Clearing the list here
        // leaves a test with what its own events caused.
        Received().clear();
    }

    void TearDown() override {
        // The reverse of SetUp: devices go before the system that made them, and both go before
        // SDL's video is stopped.
        devices.clear();
        system.reset();
        plat::StopScreenWindows();
        plat::ResetWindowSystem();
        plat::headless_input::Reset();
        plat::SetProgramBackends({});
        unsetenv("SDL_VIDEODRIVER");
    }

    // Opens and acquires the device of the type with a buffer of records.
    plat::InputDeviceInterface* Open(uint32_t devType, const plat::InputDataFormat& format) {
        plat::InputGuid guid;
        bool found = false;
        system->EnumDevices([&](const plat::InputDeviceInstance& instance) {
            if ((instance.devType & 0xFF) == devType) {
                guid = instance.instanceGuid;
                found = true;
            }
            // Going on after a match means that the last device of the type is the one opened.
            return true;
        });
        if (!found) return nullptr;
        std::unique_ptr<plat::InputDeviceInterface> device;
        if (system->CreateDevice(guid, device) != plat::kInputOk) return nullptr;
        device->SetDataFormat(format);
        device->SetCooperativeLevel(window, plat::kCoopNonExclusive | plat::kCoopForeground);
        device->SetBufferSize(32);
        device->Acquire();
        // The fixture keeps ownership and the caller gets a plain pointer. When the vector grows
        // it moves the owners, not the devices, so earlier pointers stay valid until devices is
        // cleared.
        devices.push_back(std::move(device));
        return devices.back().get();
    }

    // Pushes the events and lets the pump take them.
    void Send(std::vector<SDL_Event> events) {
        // SDL copies the event into its queue, so the vector may go when Send returns.
        for (SDL_Event& e : events) SDL_PushEvent(&e);
        // The callback answers false for every message, and the queued ones still reach the window
        // procedure.
        plat::PumpQueuedMessages([](const plat::WindowMessage&) { return false; });
    }

    SDL_Event Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        // The physical key is filled in and the layout's key symbol is not, so the mapping to scan
        // codes has to work from the scancode alone.
        e.key.keysym.scancode = code;
        e.key.windowID = windowId;
        return e;
    }

    // The two numbers travel as data1 and data2; for a size change SDL defines them as the new
    // width and height.
    SDL_Event WindowEvent(uint8_t what, int a = 0, int b = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = windowId;
        e.window.data1 = a;
        e.window.data2 = b;
        return e;
    }

    plat::WindowHandle window = nullptr;
    uint32_t windowId = 0;
    std::unique_ptr<plat::InputSystem> system;
    std::vector<std::unique_ptr<plat::InputDeviceInterface>> devices;
};

}  // namespace

TEST_F(SdlBackendTest, KeysArriveAsScanCodesAndKeysWithoutOneAreIgnored) {
    plat::InputDeviceInterface* keyboard = Open(plat::kDevTypeKeyboard, plat::kKeyboardFormat);
    ASSERT_NE(keyboard, nullptr);
    Send({Key(SDL_SCANCODE_A, true), Key(SDL_SCANCODE_ESCAPE, true), Key(SDL_SCANCODE_ESCAPE, false),
          Key(SDL_SCANCODE_F24, true)});
    uint8_t keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), plat::kInputOk);
    EXPECT_EQ(keys[0x1E], plat::kPressedBit) << "A";
    EXPECT_EQ(keys[0x01], 0) << "Escape pressed and released";
    plat::InputEventRecord records[8];
    // The state shows where the keys ended up, while the buffer keeps the steps. Four events leave
    // three records: A down, Escape down, Escape up. F24 leaves none.
    uint32_t count = 8;
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(plat::InputEventRecord), records, count), plat::kInputOk);
    ASSERT_EQ(count, 3u) << "the key without a scan code left no record";
    EXPECT_EQ(records[0].offset, 0x1Eu);
    EXPECT_EQ(records[0].data, plat::kPressedBit);
    EXPECT_EQ(records[2].offset, 0x01u);
    EXPECT_EQ(records[2].data, 0u);
}

TEST_F(SdlBackendTest, TheMouseMovesRelativelySaturatesAndNumbersItsButtonsAndWheel) {
    plat::InputDeviceInterface* mouse = Open(plat::kDevTypeMouse, plat::kMouseFormat2);
    ASSERT_NE(mouse, nullptr);
    std::vector<SDL_Event> events;
    for (int i = 0; i < 3; ++i) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        // One move is 1073741823 + 7 = 1073741830. Two of them make 2147483660, already 13 past
        // INT_MAX, so a plain sum would overflow at the second move. The y moves stay small and
        // add up to -15.
        motion.motion.xrel = INT_MAX / 2 + 7;
        motion.motion.yrel = -5;
        events.push_back(motion);
    }
    // SDL counts left, middle, right, while the devices count left, right, middle, so the last two
    // change places. X1 is not pressed, which is why button 3 must stay up while button 4 is down.
    struct ButtonCase {
        uint8_t sdl;
        uint32_t old;
    };
    for (const ButtonCase& b : {ButtonCase{SDL_BUTTON_LEFT, 0}, ButtonCase{SDL_BUTTON_RIGHT, 1},
                                ButtonCase{SDL_BUTTON_MIDDLE, 2}, ButtonCase{SDL_BUTTON_X2, 4}}) {
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = b.sdl;
        events.push_back(press);
    }
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // A negative y is a turn towards the user. One notch counts 120, so -2 becomes -240.
    wheel.wheel.y = -2;
    events.push_back(wheel);
    Send(events);
    uint8_t state[20];
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, state), plat::kInputOk);
    int32_t axes[3];
    // The state is a plain byte array: three 32-bit axes come first, then the button bytes.
    // Copying the axes out avoids reading the bytes through a pointer of another type.
    std::memcpy(axes, state, sizeof axes);
    EXPECT_EQ(axes[0], INT32_MAX) << "three large moves saturate";
    EXPECT_EQ(axes[1], -15);
    EXPECT_EQ(axes[2], -240) << "two notches towards the player";
    const uint8_t* buttons = state + plat::kMouseButtonOffset;
    EXPECT_EQ(buttons[0], plat::kPressedBit);
    EXPECT_EQ(buttons[1], plat::kPressedBit);
    EXPECT_EQ(buttons[2], plat::kPressedBit);
    EXPECT_EQ(buttons[3], 0);
    EXPECT_EQ(buttons[4], plat::kPressedBit);
}

TEST_F(SdlBackendTest, JoystickAxesButtonsAndHatsLandInTheOldRangesAndObjectsPastTheCountsAreIgnored) {
    // Must come before Open, which finds the joystick by going through the attached devices. The
    // 12 is the button count that the events below are measured against.
    plat::headless_input::SetAttached(true, true, true, 12);
    plat::InputDeviceInterface* joystick = Open(plat::kDevTypeJoystick, plat::kJoystickFormat);
    ASSERT_NE(joystick, nullptr);
    std::vector<SDL_Event> events;
    // This helper and the two after it merely append to the list. Nothing reaches the joystick
    // until Send pushes the whole list and pumps once.
    auto axis = [&](uint8_t which, int16_t value) {
        SDL_Event e{};
        e.type = SDL_JOYAXISMOTION;
        e.jaxis.axis = which;
        e.jaxis.value = value;
        events.push_back(e);
    };
    auto button = [&](uint8_t which) {
        SDL_Event e{};
        e.type = SDL_JOYBUTTONDOWN;
        e.jbutton.button = which;
        events.push_back(e);
    };
    auto hat = [&](uint8_t which, uint8_t value) {
        SDL_Event e{};
        e.type = SDL_JOYHATMOTION;
        e.jhat.hat = which;
        e.jhat.value = value;
        events.push_back(e);
    };
    axis(0, -32768);
    axis(1, 32767);
    axis(5, 0);
    axis(9, 100);  // past the eight axes
    button(3);
    button(11);
    button(12);  // past the joystick's twelve buttons
    button(31);
    hat(0, SDL_HAT_RIGHT);
    hat(1, SDL_HAT_LEFTDOWN);
    hat(4, SDL_HAT_UP);  // past the four hats
    Send(events);
    plat::JoystickState s;
    ASSERT_EQ(joystick->GetDeviceState(sizeof s, &s), plat::kInputOk);
    // SDL's signed range is moved up by 32768: -32768 becomes 0, 0 becomes 32768 and 32767 becomes
    // 65535.
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 65535);
    EXPECT_EQ(s.rz, 32768);
    // Axis 9 must not spill over into a slider.
    EXPECT_EQ(s.sliders[0], 0);
    EXPECT_EQ(s.buttons[3], plat::kPressedBit);
    EXPECT_EQ(s.buttons[11], plat::kPressedBit);
    EXPECT_EQ(s.buttons[12], 0);
    // The state has room for button 31, so it is the joystick's own count of 12 that keeps it out,
    // not the size of the array.
    EXPECT_EQ(s.buttons[31], 0);
    // Hats are given in hundredths of a degree, clockwise from up: right is 90 degrees, 9000, and
    // down-left is 225 degrees, 22500. A hat that is centred reads 0xFFFFFFFF.
    EXPECT_EQ(s.pov[0], 9000u);
    EXPECT_EQ(s.pov[1], 22500u);
    EXPECT_EQ(s.pov[2], 0xFFFFFFFFu);
    EXPECT_EQ(s.pov[3], 0xFFFFFFFFu);
}

TEST_F(SdlBackendTest, TheWindowsEventsArriveAsMessagesAndFocusTakesTheDevicesAway) {
    plat::InputDeviceInterface* keyboard = Open(plat::kDevTypeKeyboard, plat::kKeyboardFormat);
    ASSERT_NE(keyboard, nullptr);
    Send({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    uint8_t keys[256];
    // The device was opened with kCoopForeground, so it is lost together with the window's focus.
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), plat::kInputLost) << "focus taken away";
    Send({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300),
          WindowEvent(SDL_WINDOWEVENT_CLOSE)});
    // A lost device has to be acquired again before it can be read; here that works because the
    // focus came back first.
    EXPECT_EQ(keyboard->Acquire(), plat::kInputOk) << "focus given back";
    std::vector<std::pair<uint32_t, plat::WParam>> seen;
    // The list holds the messages of both Sends, since it is not cleared in between. Other
    // messages, and sizes other than 400 by 300, are passed over because the window layer may send
    // some of its own.
    for (const plat::WindowMessage& m : Received())
        if (m.message == plat::msg::Activate || m.message == plat::msg::Close ||
            (m.message == plat::msg::Size && m.lParam == static_cast<plat::LParam>(plat::MakeWParam(400, 300))))
            seen.push_back({m.message, m.wParam});
    // The new size is sent as the window takes it; the others wait in the queue.
    const std::vector<std::pair<uint32_t, plat::WParam>> expected = {{plat::msg::Activate, plat::kActivateInactive},
                                                                     {plat::msg::Size, plat::kSizeRestored},
                                                                     {plat::msg::Activate, plat::kActivateActive},
                                                                     {plat::msg::Close, 0}};
    // The order is not the one pushed: focus gained went in before the size change, but its
    // Activate waits in the queue and the Size overtakes it.
    EXPECT_EQ(seen, expected);
    plat::WinRect rect;
    plat::GetNativeClientRect(window, rect);
    EXPECT_EQ(rect.Width(), 400);
    EXPECT_EQ(rect.Height(), 300);
    // The window layer's own calls reach the SDL window.
    plat::SetNativeWindowText(window, "Orrelhaft");
    EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(plat::ScreenWindowOf(window))), "Orrelhaft");
    plat::DestroyNativeWindow(window);
    // Destroying the native window also ends its link to the SDL window, so the lookup gives null.
    EXPECT_EQ(plat::ScreenWindowOf(window), nullptr);
}

// Given a script, the SDL backend's devices play it on the input clock, with SDL's own events
// beside it: a scripted window run reads both through the same keyboard.
TEST_F(SdlBackendTest, AScriptNamedByTheEnvironmentPlaysThroughTheSdlDevicesBesideSdlsEvents) {
    const std::string path = ::testing::TempDir() + "sdl_input_script.txt";
    std::ofstream(path) << "0 keyboard 30 press\n100 keyboard 30 release\n";
    // The fixture's system was created without the variable, and a script is loaded when a system
    // is created. So the old one is dropped, its devices first, and a new one is made further
    // down.
    devices.clear();
    system.reset();
    // Set before the system is created because script times count from the clock at loading: the
    // release at 100 falls due at 1100.
    plat::headless_input::SetManualClock(1000);
    setenv(plat::headless_input::kScriptVariable, path.c_str(), 1);
    system = plat::CreateInputSystem(nullptr, plat::kInputVersion);
    // The variable has done its work once the system exists; removing it keeps the script out of
    // systems created later.
    unsetenv(plat::headless_input::kScriptVariable);
    ASSERT_TRUE(system);
    plat::InputDeviceInterface* keyboard = Open(plat::kDevTypeKeyboard, plat::kKeyboardFormat);
    ASSERT_NE(keyboard, nullptr);
    Send({Key(SDL_SCANCODE_B, true)});
    uint8_t keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), plat::kInputOk);
    // The script's 30 is decimal and equals 0x1E, the scan code of A. The line at 0 is due at
    // once, so both keys are down without moving the clock.
    EXPECT_EQ(keys[0x1E], plat::kPressedBit) << "the script's A";
    EXPECT_EQ(keys[0x30], plat::kPressedBit) << "SDL's B";
    // The clock goes to 1150, past the release at 1100.
    plat::headless_input::AdvanceClock(150);
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), plat::kInputOk);
    EXPECT_EQ(keys[0x1E], 0) << "released by the script";
    EXPECT_EQ(plat::headless_input::PendingEvents(), 0u);
    std::remove(path.c_str());
}
