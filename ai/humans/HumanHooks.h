// HumanHooks: what the soldiers need of the layers above them (the session's level, the
// application, the player), installed once by the application. Without a hook the soldier
// acts as in a plain level of the full game: no level id, not in demonstration mode, no
// pickup sound.
#pragma once

#include <cstdint>

class AIHuman;

struct HumanHooks {
    // The "ID" of the running level's game info; -1 without one.
    int32_t (*levelId)() = nullptr;
    // Whether the application runs in demonstration mode.
    bool (*isDemonstration)() = nullptr;
};

void SetHumanHooks(const HumanHooks& hooks);
const HumanHooks& GetHumanHooks();
