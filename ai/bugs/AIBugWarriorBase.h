// AIBugWarriorBase: the warrior bugs. This first slice holds the two class-wide distances of
// their rumble: how far away a charging warrior is heard at most, and where it falls silent.
// Both are -1 until the first warrior sets them from its tuning; the audio tweakers read and
// write them.
#pragma once

class AIBugWarriorBase {
public:
    static inline float ms_fRumbleMaxDist = -1.0f;
    static inline float ms_fRumbleCutoffDist = -1.0f;
};
