/*
 * Compares the running network game with a remembered record of it on each call and reports the
 * differences, so an unchanged state says nothing. The record is one static, started afresh when
 * the running game's pointer differs from the remembered one. A second static holds the recent
 * message lines that script waits search; resetting the record leaves those lines alone.
 */
#include "app/AppNetworkReport.h"

#include <array>
#include <deque>
#include <string>

#include "Multiplayer/CMatchMaker.h"
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "app/AppGame.h"
#include "game/Player.h"
#include "player/AIPlayer.h"
#include "player/PlayerBodyAnimator.h"
#include "player/weapons/ProjectileNetCalls.h"
#include "ui/screens/UIScreenLobby.h"

namespace appnet {
namespace {

// The defaults stand for a game where nothing has happened yet, so whatever a newly met game has
// already reached is reported as a change.
struct Seen {
    const MultiplayerGame* game = nullptr;
    bool hosting = false;
    bool accepted = false;
    bool round = false;
    int32_t matchmaking = 0;
    uint32_t readied = 0;
    std::array<bool, MultiplayerGame::kPlayerSlots> slots{};
    std::array<bool, MultiplayerGame::kPlayerSlots> bodies{};
};
Seen& Last() {
    static Seen seen;
    return seen;
}

}  // namespace

// This clears the game pointer too, so the next call with a game running takes a fresh record and
// says its hosting and players again.
void ResetNetworkReport() { Last() = Seen(); }

namespace {
std::deque<std::string>& ShownLines() {
    static std::deque<std::string> lines;
    return lines;
}
}  // namespace

void NoteShownLine(const std::string& text) {
    std::deque<std::string>& lines = ShownLines();
    // Text past the first 256 bytes is dropped, so a wait for words beyond them does not match.
    lines.push_back(text.substr(0, 256));
    while (lines.size() > kLineCount) lines.pop_front();
}

bool WasLineShown(const std::string& text) {
    for (const std::string& line : ShownLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void ReportNetworkChanges(AppGame& app) {
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    Seen& seen = Last();
    if (game != seen.game) {
        seen = Seen();
        seen.game = game;
        // The count is the lobby's, not the game's, so it starts from its present value: found at
        // 3, it is reported once it reaches 4.
        seen.readied = lobby::LastReadied().count;
    }
    if (!game) return;
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    MultiplayerClientGame* client = MultiplayerClientGame::Get();
    const MultiplayerNetInterface* in = game->GetNetInterface();
    if (server && in && !seen.hosting) {
        seen.hosting = true;
        app.Report("Network: hosting on %s", in->getBoundAddress().toString().c_str());
    }
    // Losing acceptance is recorded without a line, which lets a later acceptance be reported
    // again.
    if (client && client->IsConnectionAccepted() != seen.accepted) {
        seen.accepted = client->IsConnectionAccepted();
        if (seen.accepted) app.Report("Network: joined as player %d", client->GetLocalPlayerNumber());
    }
    // Each level the lobby readied for network play, with what it registered.
    if (const lobby::Readied& readied = lobby::LastReadied(); readied.count != seen.readied) {
        seen.readied = readied.count;
        const lobby::Registered& r = readied.registered;
        app.Report("Network: level readied: %d networked objects, %d spawners, %d weapons, %d pickups, %d usables, "
                   "spawn points %d and %d",
                   r.netObjects, r.spawners, r.weapons, r.pickups, r.usables, r.spawnPoints[0], r.spawnPoints[1]);
    }
    // Counted before the loop, so lines from one call share the final total: two joining a lone
    // player both say 3.
    int32_t players = 0;
    for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i) players += game->GetPlayerSlot(i).flags != 0;
    for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i) {
        const PlayerSlot& slot = game->GetPlayerSlot(i);
        const bool used = slot.flags != 0;
        if (used == seen.slots[i]) continue;
        seen.slots[i] = used;
        if (used)
            app.Report("Network: player %d is %s, players %d", slot.playerId, slot.name.c_str(), players);
        else
            app.Report("Network: player %zu left, players %d", i + 1, players);
    }
    // Each other machine's player once it is seen from outside: the sets its body blends.
    for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i) {
        const PlayerSlot& slot = game->GetPlayerSlot(i);
        // An empty slot yields no record, so its body flag falls back to false and a later player
        // there is reported anew.
        const Player* record = slot.flags != 0 ? app.FindPlayer(PlayerRecordOf(slot.playerId, game->GetLocalPlayerNumber())) : nullptr;
        const AIPlayer* entity = record ? record->GetEntity() : nullptr;
        const bool body = entity && entity->GetBodyAnimator();
        if (body == seen.bodies[i]) continue;
        seen.bodies[i] = body;
        if (!body) continue;
        int32_t sets = 0;
        // The table is asked by column alone, not through this entity's animator.
        for (int c = 0; c < PlayerBodyAnimator::kColumns; ++c) sets += PlayerBodyAnimator::GetTableSet(c) != nullptr;
        app.Report("Network: player %d is seen from outside, its body of %d sets", slot.playerId, sets);
    }
    // Online: each status the matchmaker reaches (logged in 2, registered 6, ...).
    if (game->IsMatchmaking()) {
        const int32_t status = game->GetMatchMaker().GetStatus();
        if (status != seen.matchmaking) {
            seen.matchmaking = status;
            app.Report("Network: matchmaking status %d", status);
        }
    }
    // Each projectile announced, made from another machine's call or ended by one, as it came.
    for (const std::string& line : projectile_calls::TakeNotes()) app.Report("%s", line.c_str());
    // The server knows its round state; a client takes a running round timer as the sign. A
    // round's end is stored silently, so the next start is reported.
    const bool round = server ? server->IsRoundStarted() : (client && client->GetRoundTimer().IsRunning());
    if (round != seen.round) {
        seen.round = round;
        if (round) app.Report("Network: the round started");
    }
}

}  // namespace appnet
