// The reach report, for a test that asks which classes and hooks a run of the game touches:
// with TOLVENAR_REACH_REPORT naming a file, every frame looks over the living objects for their
// classes and has every installed hook count its calls, and at the end of each level's loop and
// of the run the file is written anew: one line per builder, how many objects it made and
// whether an object of its class was seen alive at a frame's end, and one line per declared
// hook, its calls.
//
//     class <class key> <made by its builder> <seen 0|1>
//     alias <old key> <made by its builder>
//     hook <hook name> <calls, or -1 when its calls cannot be counted>
#pragma once

namespace appreach {

inline constexpr char kReportVariable[] = "TOLVENAR_REACH_REPORT";

// Reads the variable once; true when the run reports.
bool StartFromEnvironment();
// After a frame: the classes of the objects alive, and hooks installed since asked to count.
void FrameEnd();
// Writes the file as it stands.
void Write();

}  // namespace appreach
