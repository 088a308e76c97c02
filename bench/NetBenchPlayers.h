// The players of the network benchmarks: each fires at the game's pace, reports its health and
// never dies, so a run measures the fight's traffic and work rather than kills and respawns.
#pragma once

#include <time.h>

#include <cstdint>

#include "Multiplayer/MultiplayerNetInterface.h"
#include "core/Abstract.h"

namespace netbench {

constexpr int kUpdatesPerSecond = 30;
constexpr int kShotsPerSecond = 11;

inline double ThreadCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The shots due in this update for one player: kShotsPerSecond spread over the updates.
inline int ShotsDue(int64_t update) {
    return int(update * kShotsPerSecond / kUpdatesPerSecond - (update - 1) * kShotsPerSecond / kUpdatesPerSecond);
}

class Gunner : public Abstract, public MultiplayerNetEntity {
    PQ_DECLARE_CLASS(Gunner)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void OnNetApplyDamage(float) override {}
    bool OnNetSelectWeapon(uint8_t) override { return true; }
    void OnNetPlayerFire(uint8_t, uint8_t, bool) override { ++shots; }
    bool OnNetGetPlayerState(float& h, float& s, int32_t& m) const override {
        h = health;
        s = 0.0f;
        m = 1;
        return true;
    }
    // Nobody dies: a loss that would kill leaves the player whole again.
    void OnNetLoseHealth(float amount, int how) override {
        health = how == 1 ? amount : health - amount;
        if (health < 0.5f) health = 1.0f;
    }
    float health = 1.0f;
    float at[3] = {0, 0, 0};
    int64_t shots = 0;
};

}  // namespace netbench
