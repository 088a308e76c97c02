// Input devices over the headless backend: the flags a sequence of events leaves, in immediate
// and buffered mode, lost devices, buffer sizes and refused codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/input/DirectInput.h"
#include "platform/input/HeadlessInput.h"
#include "platform/window/NativeWindow.h"

namespace hi = plat::headless_input;

namespace {

constexpr uint32_t kStart = 1000;  // the clock when a test begins
// 0x1E is 30 in decimal, and the scripts below write the key both ways.
constexpr int kKeyA = 0x1E;
constexpr uint32_t kCoop = plat::kCoopExclusive | plat::kCoopForeground;

// Drives devices on a clock that moves only when a test advances it. A test creates a device,
// acquires it, loads a script of timed events, then alternates between advancing the clock and
// calling Update, which refreshes the flags it reads. The interface and the headless backend are
// shared by the process, so both are rebuilt for each test and, through Restart, for each case of
// a table.
class DirectInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetWindowSystem();
        // The class has to be registered before a window can be created from it, and the devices
        // need a window: creation with a null one is refused.
        plat::RegisterWindowClass(
            {"InputTest", 0, plat::DefaultWindowProc, 0, nullptr, plat::StockBrush::None});
        plat::CreateWindowArgs args;
        args.className = "InputTest";
        window = plat::CreateNativeWindow(args);
        Restart();
    }
    void TearDown() override {
        // The interface and its devices go first, while the backend and the window they were made
        // with still exist.
        DirectInput::DestroyInstance();
        hi::Reset();
        plat::ResetWindowSystem();
    }
    // A fresh start for one case of a table: no device has seen anything yet.
    static void Restart() {
        // The old interface goes before the backend is reset, and the last call builds a new one,
        // without which no device can be created. Device pointers from before a Restart are dead,
        // so callers create theirs again.
        DirectInput::DestroyInstance();
        hi::Reset();
        hi::SetManualClock(kStart);
        DirectInput::Instance();
    }
    // Loads the script (times from now) and reads the device at each time, collecting flags.
    template <class Read>
    std::vector<int> Play(DIDevice* device, const std::string& script,
                          const std::vector<uint32_t>& times, Read read) {
        // Acquired first: events only reach the buffer of an acquired device.
        EXPECT_TRUE(plat::InputSucceeded(device->Acquire()));
        EXPECT_TRUE(hi::LoadScriptText(script));
        std::vector<int> flags;
        uint32_t now = 0;
        for (uint32_t t : times) {
            // The times count from the loading of the script, while the clock moves by steps: 0,
            // 10, 20 advances it by 0, 10 and 10. They must not decrease, since the unsigned
            // difference would wrap round to a huge step.
            hi::AdvanceClock(t - now);
            now = t;
            device->Update();
            flags.push_back(read(device));
        }
        return flags;
    }
    plat::WindowHandle window = nullptr;
};

}  // namespace

// The flags are 1 for down, 2 for held and 4 for released. Immediate mode compares the state at
// one update with the one before, so a tap that begins and ends in between leaves 0. Buffered mode
// goes through the events: the tap leaves 4, and a tap followed by a new press leaves 4 + 1 = 5,
// without held because the press is new.
TEST_F(DirectInputTest, KeyboardFlagsFollowTheEventSequence) {
    struct Case {
        const char* what;
        const char* script;
        std::vector<uint32_t> times;
        std::vector<int> immediate, buffered;
    } cases[] = {
        {"held over several updates",
         "0 keyboard 0x1E press\n25 keyboard 0x1E release\n",
         {0, 10, 20, 30, 40},
         {1, 3, 3, 4, 0},
         {1, 3, 3, 4, 0}},
        {"tapped between two updates",
         "5 keyboard 30 press\n6 keyboard 30 release\n",
         {0, 10, 20},
         {0, 0, 0},
         {0, 4, 0}},
        {"pressed twice between updates",
         "5 keyboard 30 press\n6 keyboard 30 release\n7 keyboard 30 press\n",
         {0, 10, 20},
         {0, 1, 3},
         {0, 5, 3}},
        {"another key leaves it alone", "0 keyboard 0x1F press\n", {0, 10}, {0, 0}, {0, 0}},
    };
    for (bool buffered : {false, true}) {
        for (const Case& c : cases) {
            Restart();
            // The buffer size chooses the mode: 0 reads the state at the moment of the update,
            // while 32 reads the events queued since the last one.
            DIDevice* keyboard =
                DirectInputCreateKeyboard(window, kCoop, buffered ? 32 : 0, plat::kKeyboardFormat);
            ASSERT_NE(keyboard, nullptr);
            std::vector<int> flags = Play(keyboard, c.script, c.times,
                                          [](DIDevice* d) { return d->GetKeyState(kKeyA); });
            EXPECT_EQ(flags, buffered ? c.buffered : c.immediate)
                << c.what << (buffered ? " (buffered)" : "");
        }
    }
}

TEST_F(DirectInputTest, PressedMeansDownAndNotHeld) {
    DIDevice* keyboard = DirectInputCreateKeyboard(window, kCoop, 32, plat::kKeyboardFormat);
    std::vector<int> pressed = Play(keyboard, "0 keyboard 0x1E press\n", {0, 10}, [](DIDevice* d) {
        // Packs both answers into one number, so 10 means pressed and not held, and 1 means held
        // and no longer pressed.
        return int(d->KeyPressed(kKeyA)) * 10 + d->KeyHeld(kKeyA);
    });
    EXPECT_EQ(pressed, (std::vector<int>{10, 1}));
}

// A key tapped faster than a frame (a key tool, a quick finger) reaches every reader of presses:
// the flags of that update say only "released", but the press was read and counts.
TEST_F(DirectInputTest, APressReleasedInTheSameUpdateIsStillAPress) {
    // A press counts when it finds the key up at that point of the event sequence, not at the last
    // update. So a release at 12 and a press at 14 give a new press at 20 though the key was down
    // at 10, while a second press at 12 with no release gives none. Two taps in one update still
    // answer a single yes.
    struct Case {
        const char* what;
        const char* script;
        std::vector<uint32_t> times;
        std::vector<int> pressed;
    } cases[] = {
        {"tapped between two updates", "5 keyboard 30 press\n6 keyboard 30 release\n", {0, 10, 20}, {0, 1, 0}},
        {"tapped twice between two updates",
         "5 keyboard 30 press\n6 keyboard 30 release\n7 keyboard 30 press\n8 keyboard 30 release\n",
         {0, 10, 20},
         {0, 1, 0}},
        {"held, released and pressed again in one update",
         "0 keyboard 30 press\n12 keyboard 30 release\n14 keyboard 30 press\n",
         {0, 10, 20, 30},
         {1, 0, 1, 0}},
        {"the device repeating a held key", "0 keyboard 30 press\n12 keyboard 30 press\n", {0, 10, 20}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Restart();
        // These cases need the buffer, as the state alone cannot show a tap that is over by the
        // time of the update.
        DIDevice* keyboard = DirectInputCreateKeyboard(window, kCoop, 32, plat::kKeyboardFormat);
        ASSERT_NE(keyboard, nullptr);
        EXPECT_EQ(Play(keyboard, c.script, c.times, [](DIDevice* d) { return int(d->KeyPressed(kKeyA)); }),
                  c.pressed)
            << c.what;
    }
    Restart();
    DIDevice* mouse = DirectInputCreateMouse(window, kCoop, 32, plat::kMouseFormat);
    ASSERT_NE(mouse, nullptr);
    // At 10 the button is both pressed and released within one update, hence 1 * 10 + 1 = 11.
    EXPECT_EQ(Play(mouse, "5 mouse 0 press\n6 mouse 0 release\n", {0, 10, 20},
                   [](DIDevice* d) { return int(d->ButtonPressed(0)) * 10 + d->ButtonReleased(0); }),
              (std::vector<int>{0, 11, 0}));
}

// A double click adds 8 to the flags. The time runs from the last press of any button, so button 1
// pressed 150 ms after button 0 reads 1 + 8 = 9, and after 250 ms only 1. The 8 lasts for one
// update: at 160 the button reads 3. In the last case press and release both fall between 15 and
// 35, so immediate mode sees nothing and buffered mode reads 8 + 4 = 12.
TEST_F(DirectInputTest, MouseDoubleClickIsASecondPressWithin200Milliseconds) {
    struct Case {
        const char* what;
        const char* script;
        std::vector<uint32_t> times;
        int button;
        std::vector<int> immediate, buffered;
    } cases[] = {
        {"other button 150 ms later",
         "0 mouse 0 press\n50 mouse 0 release\n150 mouse 1 press\n",
         {0, 60, 150, 160},
         1,
         {0, 0, 9, 3},
         {0, 0, 9, 3}},
        {"other button 250 ms later",
         "0 mouse 0 press\n50 mouse 0 release\n250 mouse 1 press\n",
         {0, 60, 250},
         1,
         {0, 0, 1},
         {0, 0, 1}},
        {"first press ever is single", "0 mouse 0 press\n", {0}, 0, {1}, {1}},
        {"released after a double click keeps it in buffered reads",
         "0 mouse 0 press\n10 mouse 0 release\n20 mouse 0 press\n30 mouse 0 release\n",
         {0, 15, 35},
         0,
         {1, 4, 0},
         {1, 4, 12}},
    };
    for (bool buffered : {false, true}) {
        for (const Case& c : cases) {
            Restart();  // a new mouse has seen no press
            DIDevice* mouse =
                DirectInputCreateMouse(window, kCoop, buffered ? 32 : 0, plat::kMouseFormat);
            ASSERT_NE(mouse, nullptr);
            int button = c.button;
            std::vector<int> flags = Play(mouse, c.script, c.times, [button](DIDevice* d) {
                return d->GetButtonState(button);
            });
            EXPECT_EQ(flags, buffered ? c.buffered : c.immediate)
                << c.what << (buffered ? " (buffered)" : "");
        }
    }
}

TEST_F(DirectInputTest, MouseMovementIsPerUpdate) {
    for (uint32_t bufferSize : {0u, 32u}) {
        Restart();
        DIDevice* mouse = DirectInputCreateMouse(window, kCoop, bufferSize, plat::kMouseFormat);
        // Packs two axes into one number: x is 5 - 2 = 3 and z is 120, so 3 * 1000 + 120 = 3120.
        // The last update reads 0 because movement does not carry over.
        std::vector<int> x = Play(mouse, "1 mouse x 5\n2 mouse x -2\n3 mouse z 120\n", {0, 10, 20},
                                  [](DIDevice* d) { return d->GetX() * 1000 + d->GetZ(); });
        EXPECT_EQ(x, (std::vector<int>{0, 3120, 0})) << bufferSize;
        // Movement summed past what an axis holds stays at the axis's end.
        for (const char* sign : {"", "-"}) {
            Restart();
            mouse = DirectInputCreateMouse(window, kCoop, bufferSize, plat::kMouseFormat);
            // Two such steps exceed 32 bits, so x has to stop at the end of its range instead of
            // wrapping round. Y gets a single step, which fits, so its negative case is -INT32_MAX
            // and not INT32_MIN.
            const std::string far = std::string(sign) + "2147483647";
            x = Play(mouse, "1 mouse x " + far + "\n2 mouse x " + far + "\n3 mouse y " + far + "\n", {10},
                     [](DIDevice* d) { return d->GetX(); });
            EXPECT_EQ(x, (std::vector<int>{*sign ? INT32_MIN : INT32_MAX})) << bufferSize << sign;
            EXPECT_EQ(mouse->GetY(), *sign ? -INT32_MAX : INT32_MAX) << bufferSize << sign;
        }
    }
}

// A program that stops reading a lost device still sees the script give it back: the script
// plays on its clock, not on reads.
TEST_F(DirectInputTest, AScriptGivesALostDeviceBackWhileNothingReadsIt) {
    for (uint32_t bufferSize : {0u, 32u}) {
        Restart();
        DIDevice* keyboard = DirectInputCreateKeyboard(window, kCoop, bufferSize, plat::kKeyboardFormat);
        ASSERT_EQ(keyboard->Acquire(), plat::kInputOk);
        ASSERT_TRUE(hi::LoadScriptText("0 keyboard lost\n500 keyboard restored\n600 keyboard 0x1E press\n"));
        EXPECT_EQ(keyboard->Update(), nullptr);
        EXPECT_FALSE(keyboard->IsAcquired());
        // Ten steps of 100 ms pass both the return at 500 and the press at 600, with no read of
        // the device on the way.
        for (int frame = 0; frame < 10; ++frame) {
            hi::AdvanceClock(100);
            keyboard->Update();  // not acquired: the device is not read
        }
        EXPECT_EQ(hi::PendingEvents(), 0u) << bufferSize;
        EXPECT_EQ(keyboard->Acquire(), plat::kInputOk) << bufferSize;
        EXPECT_NE(keyboard->Update(), nullptr);
        // The key is still down, so immediate mode finds it in the state. The press came while the
        // device was not acquired and never entered the buffer, so buffered mode reads 0.
        EXPECT_EQ(keyboard->GetKeyState(kKeyA), bufferSize ? 0 : kInputDown) << bufferSize;
    }
}

TEST_F(DirectInputTest, LostDeviceClearsItsStateAndReacquiringIsBounded) {
    for (uint32_t bufferSize : {0u, 32u}) {
        Restart();
        DIDevice* keyboard =
            DirectInputCreateKeyboard(window, kCoop, bufferSize, plat::kKeyboardFormat);
        ASSERT_EQ(keyboard->Acquire(), plat::kInputOk);
        ASSERT_TRUE(hi::LoadScriptText("0 keyboard 0x1E press\n"));
        ASSERT_NE(keyboard->Update(), nullptr);
        ASSERT_EQ(keyboard->GetKeyState(kKeyA), kInputDown);

        hi::SetLost(plat::kDevTypeKeyboard, true);
        // Taken just before the update, so the difference below counts only the attempts that
        // update makes. It gives up after kMaxReacquireAttempts instead of trying for as long as
        // the device is lost.
        uint32_t before = hi::AcquireCalls(plat::kDevTypeKeyboard);
        EXPECT_EQ(keyboard->Update(), nullptr);
        // The key was down when the device was lost. Clearing the flags keeps it from looking held
        // for as long as nothing can be read.
        EXPECT_EQ(keyboard->GetKeyState(kKeyA), 0);
        EXPECT_FALSE(keyboard->IsAcquired());
        EXPECT_EQ(hi::AcquireCalls(plat::kDevTypeKeyboard) - before,
                  uint32_t(kMaxReacquireAttempts));
        EXPECT_EQ(keyboard->Update(), nullptr);  // not acquired: not read at all
        EXPECT_EQ(keyboard->Acquire(), plat::kInputLost);

        // Focus back: a key still held reads as a fresh press from the state; the buffer only
        // reports what happens from now on.
        hi::SetLost(plat::kDevTypeKeyboard, false);
        EXPECT_EQ(keyboard->Acquire(), plat::kInputOk);
        EXPECT_NE(keyboard->Update(), nullptr);
        EXPECT_EQ(keyboard->GetKeyState(kKeyA), bufferSize ? 0 : kInputDown) << bufferSize;
    }
}

TEST_F(DirectInputTest, ReadFailureReacquiresWithinTheBound) {
    for (uint32_t bufferSize : {0u, 32u}) {
        Restart();
        DIDevice* keyboard =
            DirectInputCreateKeyboard(window, kCoop, bufferSize, plat::kKeyboardFormat);
        ASSERT_EQ(keyboard->Acquire(), plat::kInputOk);
        // Lost and restored share the time 10: the device has dropped its acquisition but can be
        // had again at once, so the next update fails its read and then has to reacquire.
        ASSERT_TRUE(
            hi::LoadScriptText("0 keyboard 0x1E press\n10 keyboard lost\n10 keyboard restored\n"));
        keyboard->Update();
        hi::AdvanceClock(10);
        // All but the last permitted attempt fail, so the update succeeds on the very edge of the
        // bound.
        hi::FailNextAcquisitions(plat::kDevTypeKeyboard, kMaxReacquireAttempts - 1);
        const uint8_t* state = keyboard->Update();
        // Immediate mode gives this frame up; buffered mode reads the state it found again.
        EXPECT_EQ(state != nullptr, bufferSize != 0);
        EXPECT_TRUE(keyboard->IsAcquired());
        EXPECT_EQ(keyboard->GetKeyState(kKeyA), bufferSize ? kInputDown : 0);
        // The next update reads normally in both modes, and the key still held shows again.
        EXPECT_NE(keyboard->Update(), nullptr);
        EXPECT_NE(keyboard->GetKeyState(kKeyA), 0);
    }
}

TEST_F(DirectInputTest, BufferSizesAndReuse) {
    DIDevice* keyboard = DirectInputCreateKeyboard(window, kCoop, 32, plat::kKeyboardFormat);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetBufferedCount(), 32u);
    // One buffered event takes 20 bytes, so 32 of them take 640, more than the 256 bytes of a
    // whole keyboard state.
    EXPECT_EQ(keyboard->GetStateBufferBytes(), 32u * 20u);
    EXPECT_EQ(keyboard->GetStateSize(), 256u);
    // Asking again reuses the device; a buffer too small for one state grows to hold it.
    EXPECT_EQ(DirectInputCreateKeyboard(window, kCoop, 2, plat::kKeyboardFormat), keyboard);
    // Two events would be 40 bytes, too few for the 256 of a state. 256 / 20 is 12, which makes
    // 240 bytes, so one more is added: 13 events, 260 bytes.
    EXPECT_EQ(keyboard->GetBufferedCount(), 256u / 20u + 1u);
    EXPECT_EQ(DirectInputCreateKeyboard(window, kCoop, 0, plat::kKeyboardFormat), keyboard);
    EXPECT_EQ(keyboard->GetBufferedCount(), 0u);
    // With no events to buffer, the memory still has to hold one whole state for immediate reads.
    EXPECT_GE(keyboard->GetStateBufferBytes(), 256u);

    DIDevice* mouse = DirectInputCreateMouse(window, kCoop, 32, plat::kMouseFormat);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->GetBufferedCount(), 32u);
    EXPECT_EQ(mouse->GetType(), plat::kDevTypeMouse);
    EXPECT_EQ(mouse->GetCaps().size, 44u);

    EXPECT_EQ(DirectInputCreateKeyboard(nullptr, kCoop, 32, plat::kKeyboardFormat), nullptr);
}

TEST_F(DirectInputTest, MissingDevicesAndInterface) {
    DirectInput::DestroyInstance();
    // The third argument is the joystick, left unattached here. It is set while no interface
    // exists, so the one created next finds two devices.
    hi::SetAttached(true, true, false);
    DirectInput::Instance();
    EXPECT_EQ(DirectInput::Devices().size(), 2u);
    EXPECT_EQ(DirectInputCreateJoystick(window, kCoop, plat::kJoystickFormat), nullptr);
    DirectInput::Shutdown();
    // The keyboard is still attached, but after Shutdown there is no interface to create it from.
    EXPECT_EQ(DirectInputCreateKeyboard(window, kCoop, 32, plat::kKeyboardFormat), nullptr);
    EXPECT_TRUE(DirectInput::Devices().empty());
}

TEST_F(DirectInputTest, OutOfRangeCodesReadAsNothing) {
    DIDevice* keyboard = DirectInputCreateKeyboard(window, kCoop, 32, plat::kKeyboardFormat);
    DIDevice* mouse = DirectInputCreateMouse(window, kCoop, 32, plat::kMouseFormat);
    DIDevice* joystick = DirectInputCreateJoystick(window, kCoop, plat::kJoystickFormat);
    ASSERT_TRUE(keyboard && mouse && joystick);
    EXPECT_EQ(joystick->GetBufferedCount(), 0u);
    for (DIDevice* d : {keyboard, mouse, joystick}) ASSERT_EQ(d->Acquire(), plat::kInputOk);
    // 255 and 11 are the highest key and joystick button that can be read, so the codes refused
    // below begin right after them.
    ASSERT_TRUE(
        hi::LoadScriptText("0 keyboard 255 press\n0 mouse 3 press\n0 joystick 11 press\n"
                           "0 joystick x 100\n0 joystick slider1 -5\n0 joystick pov0 9000\n"));
    for (DIDevice* d : {keyboard, mouse, joystick}) ASSERT_NE(d->Update(), nullptr);
    EXPECT_EQ(keyboard->GetKeyState(255), kInputDown);
    for (int key : {256, -1, 1000, 1 << 30}) EXPECT_EQ(keyboard->GetKeyState(key), 0) << key;
    EXPECT_EQ(mouse->GetButtonState(3), kInputDown);
    for (int button : {8, -1, 255}) EXPECT_EQ(mouse->GetButtonState(button), 0) << button;
    // A joystick button gives the raw pressed bit from the state, not the down, held and released
    // flags that keys and mouse buttons give.
    EXPECT_EQ(joystick->GetButtonState(11), plat::kPressedBit);
    for (int button : {12, 31, 32, -1}) EXPECT_EQ(joystick->GetButtonState(button), 0) << button;
    EXPECT_EQ(joystick->GetX(), 100);
    // The script never moves y, so this is the axis at rest: the middle of its range and not 0.
    EXPECT_EQ(joystick->GetY(), 32767);
    EXPECT_EQ(joystick->GetSlider(1), -5);
    // Sliders are numbered 0 and 1 and hats 0 to 3, so 2 and 4 are the first indices past the end
    // and read as 0.
    EXPECT_EQ(joystick->GetSlider(2), 0);
    EXPECT_EQ(joystick->GetPOV(0), 9000u);
    EXPECT_EQ(joystick->GetPOV(4), 0u);
    // A plain device answers nothing.
    EXPECT_EQ(joystick->GetKeyState(1), 0);
    EXPECT_EQ(keyboard->GetButtonState(0), 0);
}

TEST_F(DirectInputTest, KeyNamesComeFromTheDevice) {
    DIDevice* keyboard = DirectInputCreateKeyboard(window, kCoop, 32, plat::kKeyboardFormat);
    std::string name = "unchanged";
    EXPECT_TRUE(keyboard->GetKeyName(kKeyA, name));
    EXPECT_EQ(name, "A");
    // Set again so that the failed lookup can be seen to leave the caller's string alone.
    name = "unchanged";
    EXPECT_FALSE(keyboard->GetKeyName(0x300, name));
    EXPECT_EQ(name, "unchanged");
}
