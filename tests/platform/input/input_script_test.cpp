// The headless input backend: script lines, refused codes, timing, buffering and the SDL table.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/HeadlessInput.h"
#include "platform/input/InputDevice.h"
#include "tests/platform/os_support.h"
#include "tests/support/TempFolder.h"

namespace hi = plat::headless_input;

namespace {

// Loads short scripts into the headless input backend and checks what the devices then report.
// Each device test follows one path: open a device, load a script, move the manual clock by hand,
// then read the state or the buffered records. Script times count from the clock's value at
// loading, so with the clock at 500 a line at 10 is due at 510. The script, the clock and the
// window registry are shared by the whole process, which is why the fixture resets them both
// before and after a test. Scan code mapping is checked apart, without the fixture.
class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        hi::Reset();
        hi::SetManualClock(500);
        plat::ResetWindowSystem();
        plat::RegisterWindowClass(
            {"ScriptTest", 0, plat::DefaultWindowProc, 0, nullptr, plat::StockBrush::None});
        plat::CreateWindowArgs args;
        args.className = "ScriptTest";
        window = plat::CreateNativeWindow(args);
    }
    void TearDown() override {
        hi::Reset();
        plat::ResetWindowSystem();
    }
    // Opens the first device of the type with the format, acquired.
    std::unique_ptr<plat::InputDeviceInterface> Open(plat::InputSystem& system, uint32_t type,
                                                     const plat::InputDataFormat& format,
                                                     uint32_t buffer) {
        std::unique_ptr<plat::InputDeviceInterface> device;
        system.EnumDevices([&](const plat::InputDeviceInstance& inst) {
            // The device type sits in the low byte of devType, so the rest is masked off before
            // comparing. Returning true goes on to the next device; the false after CreateDevice
            // ends the search at the first match.
            if ((inst.devType & 0xFF) != type) return true;
            system.CreateDevice(inst.instanceGuid, device);
            return false;
        });
        // Null means that no device of the type was found or that it could not be created. Callers
        // have to test the result before they use it.
        if (!device) return device;
        // Level, format and buffer size are set before Acquire because an acquired device refuses
        // a new format with kInputFail.
        device->SetCooperativeLevel(window, plat::kCoopExclusive | plat::kCoopForeground);
        EXPECT_EQ(device->SetDataFormat(format), plat::kInputOk);
        // With a buffer of 0 the device gives its state but no records: GetDeviceData then answers
        // kInputInvalidParam.
        if (buffer) {
            EXPECT_EQ(device->SetBufferSize(buffer), plat::kInputOk);
        }
        EXPECT_EQ(device->Acquire(), plat::kInputOk);
        return device;
    }
    plat::WindowHandle window = nullptr;
};

}  // namespace

TEST_F(InputScriptTest, RefusedLinesAreReportedAndSkipped) {
    // The accepted codes differ by device: 1 to 255 for the keyboard, 0 to 7 for the mouse, 0 to
    // 11 for the joystick. A number that can be read but lies outside, such as -1, is "out of
    // range", while one too long to be read is a "bad code".
    struct Case {
        const char* line;
        const char* problem;  // null: accepted
    } cases[] = {
        {"10 keyboard 0x1E press", nullptr},
        {"10 KEYBOARD 30 Release", nullptr},
        {"   # a comment", nullptr},
        {"", nullptr},
        {"10 keyboard 256 press", "code out of range"},
        {"10 keyboard 0 press", "code out of range"},
        {"10 keyboard 99999999999999999999 press", "bad code"},
        {"10 keyboard -1 press", "code out of range"},
        {"10 mouse 8 press", "code out of range"},
        {"10 mouse 7 press", nullptr},
        {"10 joystick 12 press", "code out of range"},  // the joystick has 12 buttons
        {"10 joystick 11 release", nullptr},
        {"10 joystick rz 40000", nullptr},
        {"10 joystick axis9 1", "unknown axis"},
        {"10 mouse rx 1", "unknown axis"},
        {"10 mouse x many", "bad axis value"},
        {"10 mouse x 99999999999", "bad axis value"},
        {"10 keyboard 30 wiggle", "unknown action"},
        {"10 trackball 1 press", "unknown device"},
        {"soon keyboard 30 press", "bad time"},
        {"-5 keyboard 30 press", "bad time"},
        {"10 keyboard", "too few fields"},
        {"10 keyboard 30 press now", "too many fields"},
        {"10 mouse lost", nullptr},
        {"10 mouse found", "unknown action"},
        {"10 wait screen 3", nullptr},
        {"10 wait screen 3 within 500", nullptr},
        {"10 wait", "a wait needs what it waits for"},
        {"10 wait within 500", "a wait needs what it waits for"},
        {"10 wait screen 3 within soon", "bad wait limit"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        // A good line goes in front of the tested one, so the tested line is number 2 in the
        // report. It also shows that one refused line makes the load return false without losing
        // its neighbours.
        bool ok =
            hi::LoadScriptText(std::string("0 keyboard 2 press\n") + c.line + "\n", &problems);
        EXPECT_EQ(ok, c.problem == nullptr) << c.line;
        if (c.problem) {
            // This has to be an ASSERT, since problems[0] is read next and an empty list would be
            // read out of bounds.
            ASSERT_EQ(problems.size(), 1u) << c.line;
            EXPECT_EQ(problems[0], std::string("line 2: ") + c.problem) << c.line;
            // The count is 1 in each refused case although earlier cases left events behind, so a
            // load replaces the previous script and does not add to it.
            EXPECT_EQ(hi::PendingEvents(), 1u) << c.line;  // the good line stays
        }
    }
}

TEST_F(InputScriptTest, EventsPlayWhenTheyAreDueAndBufferInOrder) {
    auto system = plat::CreateInputSystem(nullptr, plat::kInputVersion);
    ASSERT_TRUE(system);
    auto keyboard = Open(*system, plat::kDevTypeKeyboard, plat::kKeyboardFormat, 2);
    ASSERT_TRUE(keyboard);
    // The lines are out of order on purpose: the release at 20 is written before the press at 10,
    // and events must play by time, not by line.
    ASSERT_TRUE(
        hi::LoadScriptText("20 keyboard 3 release\n10 keyboard 3 press\n30 keyboard 4 press\n"));
    uint8_t keys[256];
    // The clock now stands at 509, one short of the press at 510. The next step of 1 reaches it
    // exactly, and an event is due when its time is reached, not after it.
    hi::AdvanceClock(9);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), plat::kInputOk);
    EXPECT_EQ(keys[3], 0);
    hi::AdvanceClock(1);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), plat::kInputOk);
    EXPECT_EQ(keys[3], plat::kPressedBit);
    // At 610 the release (520) and the second key's press (530) are both due. The press from 510
    // was recorded by the earlier read and still fills one of the two places, so the release takes
    // the last one and key 4 finds none.
    hi::AdvanceClock(100);
    plat::InputEventRecord records[4];
    // The count goes in as the room in the array and comes back as the number of records read, so
    // it must be set again before another call.
    uint32_t count = 4;
    // Three events into a buffer of two: the newest is dropped and the read says so.
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(plat::InputEventRecord), records, count),
              plat::kInputFalse);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(records[0].offset, 3u);
    EXPECT_EQ(records[0].data, plat::kPressedBit);
    EXPECT_EQ(records[0].timeStamp, 510u);
    EXPECT_EQ(records[1].data, 0u);
    EXPECT_EQ(records[1].timeStamp, 520u);
    EXPECT_LT(records[0].sequence, records[1].sequence);
    count = 4;
    // The overflow is reported once. The read that said kInputFalse also emptied the buffer, so
    // this one is a plain success with no records.
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(plat::InputEventRecord), records, count),
              plat::kInputOk);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), plat::kInputOk);
    // Losing a record does not lose the state: key 4 is down although its press was dropped from
    // the buffer.
    EXPECT_EQ(keys[4], plat::kPressedBit);
    EXPECT_EQ(hi::PendingEvents(), 0u);
}

namespace {
// What the waits of the next test ask for: "gate" holds once opened; "crowd" never gathers
// whole, saying how many came; "nowhere" is nothing.
bool s_GateOpen = false;
// Gets the condition without the words around it: "wait gate open within 1000" arrives as "gate
// open". The text put in why ends up in ScriptStop, after "found" when the limit ran out and after
// the colon when the condition is unknown. That is why the crowd's text starts with a space and
// the other does not.
hi::WaitAnswer GateJudge(const std::string& condition, std::string& why) {
    if (condition == "gate open") return s_GateOpen ? hi::WaitAnswer::Holds : hi::WaitAnswer::NotYet;
    if (condition == "crowd 3") {
        why = " (2 of 3 here)";
        return hi::WaitAnswer::NotYet;
    }
    why = "there is no " + condition;
    return hi::WaitAnswer::Unknown;
}
}  // namespace

TEST_F(InputScriptTest, AWaitHoldsTheLaterEventsAndEndsTheScriptWhenItCannotBeMet) {
    auto system = plat::CreateInputSystem(nullptr, plat::kInputVersion);
    auto keyboard = Open(*system, plat::kDevTypeKeyboard, plat::kKeyboardFormat, 0);
    ASSERT_TRUE(keyboard);
    uint8_t keys[256];
    // Reading the device is also what moves the script on, so a wait is judged here. The end of
    // this test shows it: ScriptStop is still empty after loading and is set once a read has run.
    const auto read = [&] {
        EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), plat::kInputOk);
    };
    hi::SetWaitJudge(&GateJudge);
    s_GateOpen = false;
    // The key 20 ms after the wait comes 20 ms after the gate opened, however late that was.
    ASSERT_TRUE(hi::LoadScriptText("10 wait gate open within 1000\n30 keyboard 5 press\n"));
    hi::AdvanceClock(500);
    read();
    EXPECT_EQ(keys[5], 0);
    // The unmet wait counts as pending along with the key press behind it.
    EXPECT_EQ(hi::PendingEvents(), 2u);
    s_GateOpen = true;
    read();  // met at 500
    // The wait is at 10 and the key at 30, a gap of 20. The gate was met 500 after loading, so the
    // key is due at 520: not yet at 519, down at 520.
    hi::AdvanceClock(19);
    read();
    EXPECT_EQ(keys[5], 0);
    hi::AdvanceClock(1);
    read();
    EXPECT_EQ(keys[5], plat::kPressedBit);
    EXPECT_TRUE(hi::ScriptStop().empty());

    // Not met within its limit, or naming nothing there is: the rest is dropped, with why.
    struct Case {
        const char* script;
        uint32_t wait;
        const char* stop;
    } cases[] = {
        {"0 wait gate open within 300\n10 keyboard 6 press\n", 301,
         "line 1 (wait gate open): not met within 300 ms"},
        {"0 wait crowd 3 within 300\n10 keyboard 6 press\n", 301,
         "line 1 (wait crowd 3): not met within 300 ms, found (2 of 3 here)"},
        {"# first\n0 wait nowhere\n10 keyboard 6 press\n", 1, "line 2 (wait nowhere): there is no nowhere"},
    };
    s_GateOpen = false;
    for (const Case& c : cases) {
        ASSERT_TRUE(hi::LoadScriptText(c.script)) << c.script;
        hi::AdvanceClock(c.wait - 1);
        read();
        hi::AdvanceClock(1);
        read();
        EXPECT_EQ(hi::PendingEvents(), 0u) << c.script;
        EXPECT_EQ(hi::ScriptStop(), c.stop);
        EXPECT_EQ(keys[6], 0) << c.script;
    }
    // Without a judge nothing answers.
    hi::SetWaitJudge(nullptr);
    ASSERT_TRUE(hi::LoadScriptText("0 wait gate open\n"));
    // The last case left a stop text behind; loading a new script clears it.
    EXPECT_TRUE(hi::ScriptStop().empty());
    read();
    EXPECT_EQ(hi::ScriptStop(), "line 1 (wait gate open): nothing answers waits");
}

TEST_F(InputScriptTest, NumbersAndNamesAreWholeWords) {
    auto system = plat::CreateInputSystem(nullptr, plat::kInputVersion);
    auto keyboard = Open(*system, plat::kDevTypeKeyboard, plat::kKeyboardFormat, 0);
    ASSERT_TRUE(keyboard);
    // A leading zero is no octal mark: the key goes down at 10 ms, not at 8.
    ASSERT_TRUE(hi::LoadScriptText("010 keyboard 0x1E press\n"));
    uint8_t keys[256];
    hi::AdvanceClock(9);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), plat::kInputOk);
    EXPECT_EQ(keys[0x1E], 0);
    hi::AdvanceClock(1);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), plat::kInputOk);
    EXPECT_EQ(keys[0x1E], plat::kPressedBit);

    // A zero byte inside a word does not end it there.
    const char zeros[] = "1 keyboard 3\0 press\n2 mouse\0 lost\n3 keyboard 4 press\0\n4 \0 keyboard 5 press\n";
    std::vector<std::string> problems;
    // The length is given because a string made from the pointer alone would end at the first zero
    // byte. The 1 taken off is the literal's own terminator.
    EXPECT_FALSE(hi::LoadScriptText(std::string(zeros, sizeof zeros - 1), &problems));
    EXPECT_EQ(problems, (std::vector<std::string>{"line 1: bad code", "line 2: unknown device",
                                                  "line 3: unknown action", "line 4: unknown device"}));
    EXPECT_EQ(hi::PendingEvents(), 0u);
}

TEST_F(InputScriptTest, MousePlaysOnlyWhatTheLinesSay) {
    auto system = plat::CreateInputSystem(nullptr, plat::kInputVersion);
    auto mouse = Open(*system, plat::kDevTypeMouse, plat::kMouseFormat, 8);
    ASSERT_TRUE(mouse);
    // Focus given back while the mouse has it is no button's release; movement past what the
    // state holds stays at its end.
    ASSERT_TRUE(hi::LoadScriptText("0 mouse restored\n1 mouse 1 press\n"
                                   "2 mouse x 2147483647\n2 mouse x 5\n2 mouse y -2147483648\n2 mouse y -1\n"));
    hi::AdvanceClock(5);
    plat::InputEventRecord records[8];
    uint32_t count = 8;
    ASSERT_EQ(mouse->GetDeviceData(sizeof(plat::InputEventRecord), records, count), plat::kInputOk);
    // Four moves and one press make five records; "restored" adds none. A move that no longer
    // changes the saturated state still leaves its record.
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(records[0].offset, plat::kMouseButtonOffset + 1);
    EXPECT_EQ(records[0].data, plat::kPressedBit);
    plat::MouseState state;
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), plat::kInputOk);
    // 2147483647 plus 5 stays at the maximum and does not wrap to a negative number; y does the
    // same at the other end.
    EXPECT_EQ(state.x, INT32_MAX);
    EXPECT_EQ(state.y, INT32_MIN);
    EXPECT_EQ(state.buttons[1], plat::kPressedBit);
}

TEST_F(InputScriptTest, DevicesRefuseWhatDoesNotFit) {
    auto system = plat::CreateInputSystem(nullptr, plat::kInputVersion);
    EXPECT_EQ(plat::CreateInputSystem(nullptr, 0x0700), nullptr);
    auto mouse = Open(*system, plat::kDevTypeMouse, plat::kMouseFormat, 0);
    ASSERT_TRUE(mouse);
    EXPECT_EQ(mouse->SetDataFormat(plat::kKeyboardFormat), plat::kInputFail);  // acquired
    mouse->Unacquire();
    EXPECT_EQ(mouse->SetDataFormat(plat::kKeyboardFormat), plat::kInputInvalidParam);
    // The mouse is not acquired here, yet the answer is kInputPointer: the null pointer is found
    // before the missing acquisition.
    EXPECT_EQ(mouse->GetDeviceState(16, nullptr), plat::kInputPointer);
    uint8_t state[16];
    EXPECT_EQ(mouse->GetDeviceState(sizeof state, state), plat::kInputNotAcquired);
    mouse->Acquire();
    EXPECT_EQ(mouse->GetDeviceState(12, state), plat::kInputInvalidParam);
    uint32_t count = 1;
    plat::InputEventRecord record;
    EXPECT_EQ(mouse->GetDeviceData(sizeof record, &record, count),
              plat::kInputInvalidParam);  // no buffer
    plat::InputDeviceCaps caps;
    EXPECT_EQ(mouse->GetCapabilities(caps), plat::kInputInvalidParam);  // size not set
    caps.size = sizeof caps;
    EXPECT_EQ(mouse->GetCapabilities(caps), plat::kInputOk);
    EXPECT_EQ(caps.buttons, 8u);
    std::unique_ptr<plat::InputDeviceInterface> none;
    EXPECT_EQ(system->CreateDevice(plat::InputGuid{}, none), plat::kInputNotFound);
}

TEST_F(InputScriptTest, ScriptFileIsNamedByTheEnvironment) {
    TempFolder folder("input_script");
    const std::string path = folder.Path() + "/keys.txt";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(path) << "# press Escape at once\n0 keyboard 1 press\n5 keyboard 1 release\n";
    // The variable must be set before CreateInputSystem, because creating the system is what loads
    // the script: two events are pending straight afterwards.
    ostest::EnvOverride script(hi::kScriptVariable, path);
    auto system = plat::CreateInputSystem(nullptr, plat::kInputVersion);
    EXPECT_EQ(hi::PendingEvents(), 2u);
    auto keyboard = Open(*system, plat::kDevTypeKeyboard, plat::kKeyboardFormat, 0);
    uint8_t keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), plat::kInputOk);
    EXPECT_EQ(keys[1], plat::kPressedBit);

    std::vector<std::string> problems;
    // The release at 5 was still pending. A file that cannot be loaded gives one problem and also
    // drops the old script, so the count falls to 0.
    EXPECT_FALSE(hi::LoadScriptFile(folder.Path() + "/missing.txt", &problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(hi::PendingEvents(), 0u);
}

TEST(ScanCodeTableTest, SdlScancodesMapOntoScanCodes) {
    // SDL numbers keys by USB usage, the devices by PC scan code. Extended keys have the high bit
    // set: Up is 0x48 + 0x80 = 0xC8 and Num Enter is 0x1C + 0x80 = 0x9C.
    struct Case {
        int sdl;
        uint8_t code;
        const char* name;
    } cases[] = {{4, 0x1E, "A"},      {29, 0x2C, "Z"},         {41, 0x01, "Esc"},
                 {39, 0x0B, "0"},     {44, 0x39, "Space"},     {82, 0xC8, "Up"},
                 {224, 0x1D, "Ctrl"}, {88, 0x9C, "Num Enter"}, {69, 0x58, "F12"}};
    for (const Case& c : cases) {
        EXPECT_EQ(plat::SdlScancodeToScanCode(c.sdl), c.code) << c.sdl;
        EXPECT_STREQ(plat::ScanCodeName(c.code), c.name);
    }
    // Zero is the answer for "no scan code". The numbers cover both sides of SDL's range (-1 and
    // 512) and 102, which lies inside it but has no entry.
    for (int unknown : {0, -1, 512, 102})
        EXPECT_EQ(plat::SdlScancodeToScanCode(unknown), 0) << unknown;
    EXPECT_EQ(plat::ScanCodeName(0), nullptr);
}
