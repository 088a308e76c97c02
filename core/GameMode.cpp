#include "core/GameMode.h"

#include <atomic>

namespace {

// Written by the main thread only; atomic so that a loader or job thread reading it is no race.
std::atomic<int32_t> s_GameMode{GAMEMODE_CAMPAIGN};

}  // namespace

eGameMode GetGameMode() {
    return static_cast<eGameMode>(s_GameMode.load(std::memory_order_relaxed));
}

void SetGameMode(eGameMode mode) {
    s_GameMode.store(mode, std::memory_order_relaxed);
}
