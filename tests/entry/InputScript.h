// An input script for a headless run of the game (TOLVENAR_INPUT_SCRIPT), written line by line
// on the script's clock: keys pressed and released, the pointer moved onto a point of the
// interface and clicked there; and the run that plays it.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/entry/GameProcess.h"

class InputScript {
public:
    // A key pressed and released 50 ms later.
    InputScript& Key(int at, int code) {
        return Line(at, "keyboard " + std::to_string(code) + " press").Line(at + 50, "keyboard " + std::to_string(code) + " release");
    }
    // The pointer moved onto (x, y) of the interface (from where the last move left it), then a
    // left click 200 ms later. On the 640 x 480 display at the default sensitivity a mouse count
    // moves the pointer 0.625 interface units (UIInput::PointerSteps).
    InputScript& ClickAt(int at, float x, float y) {
        const int dx = static_cast<int>(std::lround((x - m_X) / kUnitsPerCount));
        const int dy = static_cast<int>(std::lround((y - m_Y) / kUnitsPerCount));
        m_X += dx * kUnitsPerCount;
        m_Y += dy * kUnitsPerCount;
        Line(at, "mouse x " + std::to_string(dx)).Line(at, "mouse y " + std::to_string(dy));
        return Line(at + 200, "mouse 0 press").Line(at + 250, "mouse 0 release");
    }
    InputScript& Line(int at, const std::string& event) {
        m_Text += std::to_string(at) + " " + event + "\n";
        return *this;
    }
    const std::string& Text() const { return m_Text; }

private:
    static constexpr float kUnitsPerCount = 640.0f / 1024.0f;
    float m_X = 512.0f, m_Y = 384.0f;
    std::string m_Text;
};

// What a scripted run is started with: the program's arguments and the variables set for it.
struct PreparedRun {
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> variables;
};

// The files of a scripted run below `home` (its display's settings, its script) and how the
// program is started on them: the installation copy `data`, its home, documents and run-time
// folders below `home`, on the recording device's 640 x 480 display with headless sound,
// playing the script's text, with the arguments and any further variables given (a variable
// given again, such as another TOLVENAR_GFX, wins).
inline PreparedRun PrepareScriptedGame(const std::string& data, const std::string& home, const std::string& script,
                                       std::vector<std::string> arguments,
                                       std::vector<std::pair<std::string, std::string>> variables = {}) {
    std::filesystem::create_directories(home + "/home");
    std::ofstream(home + "/gfx.cfg") << "adapter 4318 65 2.0 Test Adapter\n"
                                        "desktop 640 480 70 X8R8G8B8\n"
                                        "mode 640 480 70 X8R8G8B8\n";
    std::ofstream(home + "/input.txt") << script;
    arguments.insert(arguments.begin(), {"-m", "lowres"});
    variables.insert(variables.begin(), {{"HOME", home + "/home"},
                                         {"TOLVENAR_DATA_ROOT", data},
                                         {"TOLVENAR_DOCUMENTS", home + "/Documents"},
                                         {"TOLVENAR_RUNTIME_DIR", home},
                                         {"TOLVENAR_GFX", "recording"},
                                         {"TOLVENAR_AUDIO", "headless"},
                                         {"TOLVENAR_GFX_CONFIG", home + "/gfx.cfg"},
                                         {"TOLVENAR_INPUT_SCRIPT", home + "/input.txt"}});
    return {std::move(arguments), std::move(variables)};
}

// The game run as PrepareScriptedGame says, to its end.
inline GameRun RunScriptedGame(const std::string& data, const std::string& home, const std::string& script,
                               std::vector<std::string> arguments,
                               std::vector<std::pair<std::string, std::string>> variables = {},
                               unsigned limitSeconds = 0) {
    PreparedRun run = PrepareScriptedGame(data, home, script, std::move(arguments), std::move(variables));
    return RunGameProcess(data, run.arguments, run.variables, false, limitSeconds);
}
