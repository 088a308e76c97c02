// The level loop's frame profile, for measuring a level as it plays: with TOLVENAR_FRAME_PROFILE
// naming a file, every frame of play (a level's session running, no menu shown) writes one line
// there: the level, the input clock of the frame (in a scripted run the script's clock, which
// its waits' lines say when met), the frame's own time, and the milliseconds of it spent in each
// part of the frame profile (core/FrameProfile.h), the objects' calls sorted into the AI's
// entities, the player, the weapons with their projectiles, and the particle systems as drawing.
// TOLVENAR_ENTITIES_ASLEEP=1 keeps every AI entity but the player asleep (not processed) while a
// level plays: the same level's frame without its entities' work, the floor a profile of the
// level is measured against.
#pragma once

#include <string>

class GameSession;

namespace appprofile {

inline constexpr char kProfileVariable[] = "TOLVENAR_FRAME_PROFILE";
inline constexpr char kAsleepVariable[] = "TOLVENAR_ENTITIES_ASLEEP";

// Reads the variables once; true when frames are profiled. A file that cannot be written is
// said in one line on standard error and nothing is profiled.
bool StartFromEnvironment();
// Before a frame: the parts back to nothing.
void FrameStart();
// After it: its line, when it was a frame of play.
void FrameEnd(const std::string& level, double seconds, bool playing);
// Puts the session's entities to sleep when asked to, every frame of play before the frame's
// time starts (the level's scripts wake and spawn entities as it plays).
void KeepEntitiesAsleep(GameSession* session, bool playing);

}  // namespace appprofile
