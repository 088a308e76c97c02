// The view-zoom record: what an entity answers when asked how the view through its eyes is
// magnified (a zooming sight), and what the zoom effect draws with. Six 32-bit values: the zoom
// factor, four parameters of the lens (the effect's pixel constant c1) and a flag word whose
// first byte says that the view zooms. An entity that does not zoom answers factor 1 and no flag.
#pragma once

#include <cstdint>

struct ViewZoomRecord {
    float factor = 1.0f;
    float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t active = 0;
};
