// The start-up choice of the sound backend, and the program's device: OpenAL Soft when chosen
// and it opens, the headless mixer with one line when it does not.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/audio/HeadlessAudio.h"
#include "platform/audio/OpenAlAudio.h"
#include "platform/os/Backends.h"
#include "tests/platform/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace sndtest;

// The chooser reads the environment through a function it is given, so these rows never touch the
// variables of the test process. In the last two rows the sound variable has a value the chooser
// does not know: it reports a problem and falls back to what the display alone gives, OpenAl with
// DISPLAY set and Headless without. "OpenAL" failing where "openal" works shows that the match
// depends on case.
TEST(BackendChoiceTest, TheDisplayTheOptionAndTheVariableChooseTheSoundBackend) {
    using plat::AudioBackend;
    struct Case {
        std::map<std::string, std::string> environment;
        bool headlessOption;
        AudioBackend audio;
        bool problem;
    };
    const Case cases[] = {
        {{}, false, AudioBackend::Headless, false},
        {{{"DISPLAY", ":0"}}, false, AudioBackend::OpenAl, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, false, AudioBackend::OpenAl, false},
        {{{"DISPLAY", ""}}, false, AudioBackend::Headless, false},
        {{{"DISPLAY", ":0"}}, true, AudioBackend::Headless, false},
        {{{"DISPLAY", ":0"}, {"TOLVENAR_AUDIO", "headless"}}, false, AudioBackend::Headless, false},
        {{{"TOLVENAR_AUDIO", "openal"}}, false, AudioBackend::OpenAl, false},
        {{{"TOLVENAR_AUDIO", "openal"}}, true, AudioBackend::OpenAl, false},  // the variable wins
        {{{"DISPLAY", ":0"}, {"TOLVENAR_AUDIO", "speakers"}}, false, AudioBackend::OpenAl, true},
        {{{"TOLVENAR_AUDIO", "OpenAL"}}, false, AudioBackend::Headless, true},
    };
    for (const Case& c : cases) {
        std::string trace = c.headlessOption ? "--headless" : "";
        for (const auto& [name, value] : c.environment) trace += " " + name + "=" + value;
        SCOPED_TRACE(trace);
        std::string problems;
        const plat::BackendChoice choice = plat::ChooseBackends(
            c.headlessOption,
            [&](const char* name) {
                // A variable the row does not list reads as an empty string, with no separate sign
                // for "not set".
                const auto it = c.environment.find(name);
                return it == c.environment.end() ? std::string() : it->second;
            },
            &problems);
        EXPECT_EQ(choice.audio, c.audio);
        // Checked both ways: a good row must leave the text empty, and a bad one must fill it.
        EXPECT_EQ(!problems.empty(), c.problem) << problems;
    }
    const char* withOption[] = {"tolvenar", "-l", "Level_Cinderholt", "--headless"};
    // The second entry has a single dash and must not match either, so one false result covers two
    // cases.
    const char* without[] = {"--headless", "-headless"};  // the program's own name does not count
    EXPECT_TRUE(plat::HasHeadlessOption(4, withOption));
    EXPECT_FALSE(plat::HasHeadlessOption(2, without));
}

namespace {

// Runs the program's device creation in a fresh process with OpenAL Soft's drivers set, since
// the library reads them once per process.
class ProgramDeviceTest : public ::testing::Test {
protected:
    // In this style gtest starts the test binary anew for the child instead of carrying on from a
    // fork, so nothing an earlier test loaded is present. It has to be set before EXPECT_EXIT
    // runs.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Each way out is an exit code that names the step: 2 no device, 3 the wrong kind of device, 4 a
// cursor that stood still, 0 success.
[[noreturn]] void OpenProgramDevice(const char* drivers, bool expectOpenAl) {
    // Has to come before CreateDevice, which is where OpenAL may first be used.
    setenv("ALSOFT_DRIVERS", drivers, 1);
    plat::SetProgramBackends({plat::AudioBackend::OpenAl});
    Ref<Device> device;
    if (CreateDevice(device) != kOk || !device) std::exit(2);
    const bool openAl = dynamic_cast<OpenAlDevice*>(device.Get()) != nullptr;
    const bool headless = dynamic_cast<HeadlessDevice*>(device.Get()) != nullptr;
    // Both halves are needed: together they demand exactly the expected kind, so a device that is
    // neither kind fails as well.
    if (openAl != expectOpenAl || headless == expectOpenAl) std::exit(3);
    // The device plays in real time: a looping buffer's cursor moves on by itself.
    Ref<Buffer> buffer = MakeBuffer(*device, 0, 1, 44100, 44100);
    buffer->Play(0, 0, kPlayLooping);
    uint32_t start = 0, later = 0;
    buffer->GetCurrentPosition(&start, nullptr);
    // Waits at most 100 x 20 ms, about two seconds, and leaves as soon as the cursor moves. Only
    // the OpenAL case goes on to require that it moved.
    for (int i = 0; i < 100 && later == start; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        buffer->GetCurrentPosition(&later, nullptr);
    }
    if (expectOpenAl && later == start) std::exit(4);
    std::exit(0);
}

}  // namespace

TEST_F(ProgramDeviceTest, AnOpenAlDeviceThatCannotOpenGivesOneLineAndTheHeadlessMixer) {
    // The text is matched against what the child wrote to stderr.
    EXPECT_EXIT(OpenProgramDevice("nosuch", false), ::testing::ExitedWithCode(0),
                "Sound: OpenAL Soft could not open a sound device; the game goes on with the headless mixer");
}

TEST_F(ProgramDeviceTest, OpenAlSoftsNullDriverPlaysInRealTime) {
    EXPECT_EXIT(OpenProgramDevice("null", true), ::testing::ExitedWithCode(0), "");
}

TEST(BackendChoiceTest, AHeadlessRunRecordsToTheFileItsVariableNames) {
    TempFolder folder("runcapture");
    const std::string file = folder.Path() + "/run.wav";
    // Set only around the call that reads it, so later tests in this process do not record to the
    // file.
    setenv(kCaptureFileVariable, file.c_str(), 1);
    HeadlessConfig config = HeadlessRunConfig();
    unsetenv(kCaptureFileVariable);
    EXPECT_EQ(config.captureFile, file);
    EXPECT_EQ(config.captureLimitFrames, 0u);
    EXPECT_TRUE(config.clock);
    EXPECT_FALSE(config.callLog);
    {
        Ref<HeadlessDevice> device = HeadlessDevice::Create(config);
        // Nothing calls Advance here, so the recorded length comes from the config's clock. 50 ms
        // is 44100 / 20 = 2205 frames of 4 bytes, 8820 bytes after the 44-byte header. The block
        // ends first, so the device is released before the size is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // At least the time the device lived, a whole file.
    EXPECT_GE(std::filesystem::file_size(file), 44u + 4u * 44100 / 20);
}
