// An input script for a headless run of the game (TOLVENAR_INPUT_SCRIPT), written line by line
// on the script's clock: keys pressed and released, the pointer moved onto a point of the
// interface and clicked there.
#pragma once

#include <cmath>
#include <string>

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
