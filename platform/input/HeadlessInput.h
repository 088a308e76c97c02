// The headless input backend's controls: which devices are attached, the clock, and the script
// of timed events the devices play.
//
// A script is plain text, one event per line, blank lines and lines starting with '#' ignored:
//   <milliseconds> keyboard <scan code> press|release      scan code 1 to 255 (decimal or 0x..)
//   <milliseconds> mouse <button> press|release            button 0 to 7
//   <milliseconds> mouse x|y|z <movement>                  relative, z is the wheel
//   <milliseconds> joystick <button> press|release         below the joystick's button count
//   <milliseconds> joystick <axis> <value>                 x y z rx ry rz slider0 slider1 pov0-pov3
//   <milliseconds> keyboard|mouse|joystick lost|restored   focus taken away and given back
//   <milliseconds> wait <what ...> [within <milliseconds>] the events after it wait until the
//                                                          program says that it holds
// Every number is decimal, or hexadecimal after "0x". Times count from the moment the script is
// loaded, on the input clock (real, or manual: a scripted game run moves it frame by frame).
// Lines that do not parse are skipped and reported. CreateInputSystem plays the file named by
// TOLVENAR_INPUT_SCRIPT when it is set, on the SDL backend's devices as on the headless ones.
// A wait due holds every later event until its condition holds; they then keep their distances
// from it, counted from that moment. What a condition means is the program's (SetWaitJudge):
// one that names nothing there is, or that is not met within its limit (two minutes unless the
// line says), ends the script there, dropping the rest, and ScriptStop says why.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class InputSystem;
}

namespace plat::headless_input {

constexpr const char* kScriptVariable = "TOLVENAR_INPUT_SCRIPT";

// Back to a keyboard, a mouse and a 12-button joystick, the real clock, no script.
void Reset();
// Which devices enumeration finds; the joystick reports `joystickButtons` buttons (at most 32).
void SetAttached(bool keyboard, bool mouse, bool joystick, uint32_t joystickButtons = 12);

// Stops the clock at the given time; from then on it moves only when told.
void SetManualClock(uint32_t milliseconds);
void AdvanceClock(uint32_t milliseconds);

// Replaces the script; false when a line was refused (the others are kept) and each refusal
// is appended to problems.
bool LoadScriptText(const std::string& text, std::vector<std::string>* problems = nullptr);
// False also when the file cannot be read.
bool LoadScriptFile(const std::string& path, std::vector<std::string>* problems = nullptr);
// Events of the script not yet played.
size_t PendingEvents();

// The program's answer to a wait's condition (the words after "wait", one blank apart): not
// yet, holds, or names nothing there is (`why` then says what). Not yet, `why` may say what the
// program found so far: a wait that runs out of time ends the script with it.
enum class WaitAnswer { NotYet, Holds, Unknown };
using WaitJudge = WaitAnswer (*)(const std::string& condition, std::string& why);
constexpr uint32_t kDefaultWaitLimitMs = 120000;
// Without a judge every wait names nothing there is.
void SetWaitJudge(WaitJudge judge);
WaitJudge GetWaitJudge();
// Why the script ended before its last event ("line <n> (wait <condition>): <why>"), or empty.
const std::string& ScriptStop();

// A lost device answers reads and acquisitions with "input lost" until restored.
void SetLost(uint32_t devType, bool lost);
// The next `count` acquisitions of the device type answer "input lost", then it acquires.
void FailNextAcquisitions(uint32_t devType, uint32_t count);
// How many acquisitions the devices of the type were asked for in all.
uint32_t AcquireCalls(uint32_t devType);

// One event from a live source (the SDL backend), played at once through the same devices as
// the script's events: a key, button or hat pressed or released, an axis moved (relative for the
// mouse, absolute for the joystick, `code` the axis's offset in the data format), or focus taken
// away and given back. Codes the device does not have are ignored.
enum class LiveAction { Press, Release, Axis, Lost, Restored };
void PlayLiveEvent(uint32_t devType, LiveAction action, uint32_t code, int32_t value);
// The system of the devices these events reach, without the script (the live source's).
std::unique_ptr<InputSystem> MakeDeviceSystem();
// The joystick's button count as the live source found it (at most 32).
void SetJoystickButtons(uint32_t buttons);

}  // namespace plat::headless_input
