// The four program-wide lists of the fire and smoke systems that burn on dynamic models, oldest
// first: flames of attachment group 0 and 1, then smoke of group 0 and 1 (ModelDetailDynamic.h
// says what the groups are). The session empties them when play starts; a saved state carries
// them. Entries are the systems as objects, checked alive before use.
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
    // The flames and the smoke of an attachment group (0 or 1); none for another group.
    static List* Flames(int group);
    static List* Smoke(int group);
    // Empties all four.
    static void ClearAll();
    // The number of entries in all four.
    static size_t GetTotalCount();

private:
    static std::array<List, kListCount>& Lists();
};
