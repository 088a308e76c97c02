// The four program-wide lists of dynamic model details (the models that move, animate or break
// during play). The models register themselves in them as they are built; the session empties
// them when play starts, and a saved state carries them.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

class Abstract;

class ModelDetailDynamicLists {
public:
    static constexpr int kListCount = 4;
    using List = std::vector<Abstract*>;

    // The list at that index (0 to 3); out-of-range indexes give none.
    static List* Get(int index);
    // Empties all four.
    static void ClearAll();
    // The number of entries in all four.
    static size_t GetTotalCount();

private:
    static std::array<List, kListCount>& Lists();
};
