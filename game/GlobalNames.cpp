/*
 * Maps a difficulty number to a constant word.
 */
#include "game/GlobalNames.h"

namespace gnames {

const char* DifficultyName(int difficulty) {
    switch (difficulty) {
        case 0:
            return kEasyDifficulty;
        case 2:
            return kHardDifficulty;
        // Also takes 1 and negatives, so null is never returned.
        default:
            return kMediumDifficulty;
    }
}

}  // namespace gnames
