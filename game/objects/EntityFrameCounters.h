// Per-frame counters kept by entity code: for each of six kinds, how many instances were
// animated and how many processed this frame. The performance report prints them and then
// sets them back to zero; nothing else clears them.
#pragma once

#include <cstdint>

struct EntityFrameCounters {
    enum eKind {
        WARRIOR_BUGS,
        HUMANS,
        CHARIOT_BUGS,
        BLASTER_BUGS,
        CLIFF_MITE_BUGS,
        ANIMATED_MODELS,
        KIND_COUNT
    };
    uint16_t animated[KIND_COUNT] = {};
    uint16_t processed[KIND_COUNT] = {};

    void Clear() { *this = EntityFrameCounters{}; }

    // The program's counters.
    static EntityFrameCounters& Get() {
        static EntityFrameCounters counters;
        return counters;
    }
};
