// The frame profile: where a frame's time goes, by the parts of the game a player would name
// (the AI's entities, the player, the weapons and their projectiles, the drawing, the sound),
// counted while it is switched on and read once a frame by the loop that plays the frames.
// Off, a part's stopwatch costs one test of a flag.
#pragma once

#include <chrono>

namespace frameprofile {

enum Part : int { kAI, kPlayer, kWeapons, kRendering, kAudio, kPartCount };

// The parts' names as a profile's columns say them ("ai", "player", ...).
const char* PartName(Part part);

void SetOn(bool on);
bool IsOn();

// Adds the time to the part of the current frame.
void Add(Part part, double seconds);
// The part's seconds since the frame's start.
double Seconds(Part part);
// A new frame: every part back to nothing.
void StartFrame();

// The time from its making to its end, added to the part while the profile is on.
class Scope {
public:
    explicit Scope(Part part) : m_Part(part), m_On(IsOn()) {
        if (m_On) m_Start = std::chrono::steady_clock::now();
    }
    ~Scope() {
        if (m_On) Add(m_Part, std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count());
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Part m_Part;
    bool m_On;
    std::chrono::steady_clock::time_point m_Start{};
};

}  // namespace frameprofile
