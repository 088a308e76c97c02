// The players of the network benchmarks: each fires at the game's pace, reports its health and
// never dies, so a run measures the fight's traffic and work rather than kills and respawns.
#pragma once

#include <time.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Abstract.h"
#include "platform/os/RefCounted.h"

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

using Gunners = std::vector<std::unique_ptr<Gunner>>;

// Fills the round's players, named "<name> 1".. and standing a unit apart, and installs the
// host record that finds them by number (1 up) and reads where they stand. The record holds on to
// the list, so the caller keeps it alive while the host is installed.
inline void SetUpPlayers(Gunners& gunners, int players, const std::string& name, MultiplayerHost& host) {
    gunners.clear();
    for (int i = 0; i < players; ++i) {
        gunners.push_back(std::make_unique<Gunner>());
        gunners.back()->SetName(name + " " + std::to_string(i + 1));
        gunners.back()->at[0] = float(i);
    }
    host.classifyNetEntity = [](const Abstract*) { return uint8_t(NETKIND_GENERIC); };
    host.findPlayerEntity = [list = &gunners](int32_t id) -> Abstract* {
        return id >= 1 && id <= int32_t(list->size()) ? (*list)[size_t(id - 1)].get() : nullptr;
    };
    host.entityPosition = [](const Abstract* e, float out[3]) {
        for (int i = 0; i < 3; ++i) out[i] = static_cast<const Gunner*>(e)->at[i];
        return true;
    };
    SetMultiplayerHost(host);
}

// Whether every joiner is in: each link established with its number, ghosting every player and
// the host's own object, and each joiner's own player's ghost found (filled into ownGhosts, in
// the links' order), through which it reports.
inline bool AllJoined(const MultiplayerServerGame& game, const std::vector<plat::Ref<MultiplayerLink>>& links,
                      const Gunners& gunners, std::vector<MultiplayerNetObject*>& ownGhosts) {
    const size_t clients = links.size(), players = gunners.size();
    if (game.GetLinks().size() != clients) return false;
    ownGhosts.assign(clients, nullptr);
    for (size_t i = 0; i < clients; ++i) {
        MultiplayerLink& l = *links[i];
        const int32_t id = l.GetPlayerId();
        if (!l.isEstablished() || id < 2 || size_t(id) > players || l.ghostCount() != players + 1) return false;
        MultiplayerNetObject* object = gunners[size_t(id - 1)]->GetNetObject();
        MultiplayerLink* serverSide = nullptr;
        for (MultiplayerLink* s : game.GetLinks())
            if (s->GetPlayerId() == id) serverSide = s;
        if (!object || !serverSide || !serverSide->isGhostAvailable(object)) return false;
        ownGhosts[i] = dynamic_cast<MultiplayerNetObject*>(l.resolveGhost(uint32_t(serverSide->getGhostIndex(object))));
        if (!ownGhosts[i]) return false;
    }
    return true;
}

}  // namespace netbench
