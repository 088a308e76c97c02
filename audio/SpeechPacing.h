// SpeechPacing: a count of the changes that can end a speech line's wait. A line waits for the
// line before it or for its delay; whatever that answer reads (a line's state, due time, delay,
// priority, script or previous line, a script's state, a speaker's mode, the audio host's hooks)
// adds one here when it changes, and deaths are counted by the object registry. A speech queue
// whose line waits keeps its answer until one of the counts moves or the line's due time passes,
// so that a waiting queue costs one comparison a frame.
#pragma once

#include <cstdint>

class SpeechPacing {
public:
    static uint64_t ChangeCount() { return s_Changes; }
    static void NoteChange() { ++s_Changes; }

private:
    inline static uint64_t s_Changes = 0;
};
