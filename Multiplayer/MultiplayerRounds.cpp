// Rounds, scores and chat lines: the server decides when a round ends and relays every line.
#include <algorithm>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"

namespace {

// Decides when a round is over, starts and ends it, clears scores and passes chat between players.
// CheckRoundEnd only reports; StartRound clears m_RoundOver, and EndRound and EndRoundWithLevel
// set it. Round-wide calls go out on the net object of player 1's entity, each player's respawn on
// that player's own. A chat line from SendChatLine reaches DeliverLine on the server, which posts
// it or parks it in m_WaitingLines. Parked lines leave only through PostWaitingLines, so that has
// to be run again and again while clients are connected.
constexpr int kLobbyScreen = 12;
constexpr size_t kMaxChatLine = 255;

// May return null, when the hook is unset or no live entity has the id, so callers test the
// result.
Abstract* MultiplayerRoundsPlayerEntity(int32_t id) {
    const auto& find = GetMultiplayerHost().findPlayerEntity;
    return find ? ObjectRegistry::Instance().FindLive(find(id)) : nullptr;
}

MultiplayerNetObject* HostObject() {
    Abstract* host = MultiplayerRoundsPlayerEntity(1);
    return host ? host->GetNetObject() : nullptr;
}

// FindNetCall gives -1 for an unknown name; the cast turns that into the largest size_t, which
// GetNetCallInfo then refuses as out of range.
size_t Call(const char* name) {
    return size_t(FindNetCall(name));
}

}  // namespace

std::string ChatLineText(const std::string& line) {
    // Shown as text only: cut to its field, control characters as blanks.
    std::string out = line.substr(0, kMaxChatLine);
    // The unsigned cast matters where char is signed: byte 0xE9 would be negative there, count as
    // below 0x20 and be blanked.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return out;
}

// Changes nothing, so it keeps returning true until the caller ends the round and m_RoundOver is
// set.
bool MultiplayerGame::CheckRoundEnd() {
    if (m_RoundOver) return false;
    const int32_t limit = m_Settings.fragLimit;
    // A limit of 0 switches the frag test off; such rounds, like cooperative ones, end by the
    // timer alone.
    if (limit != 0 && m_Settings.gameType != kCooperative) {
        int64_t sums[2] = {0, 0};
        for (const PlayerSlot& slot : m_PlayerSlots) {
            if (!(slot.flags & PlayerSlot::kInRound)) continue;
            if (m_Settings.gameType == kDeathmatch && slot.frags == limit) return true;
            // The team test also guards the index: sums has room for teams 0 and 1 only.
            if (m_Settings.gameType == kTeamDeathmatch && (slot.team == 0 || slot.team == 1)) {
                sums[slot.team] += slot.frags;
                // Tested after each addition: with a limit of 10 and team 0 slots holding 6 and 5
                // frags, the second brings the sum to 11 and ends the round.
                if (sums[slot.team] >= limit) return true;
            }
        }
    }
    return m_RoundTimer.HasElapsed();
}

void MultiplayerGame::StartRound() {
    if (auto* server = MultiplayerServerGame::Get(); server == this) server->SetRoundStarted(true);
    m_RoundTimer.Stop();
    // The time limit is read here, so a changed setting takes effect with the next round.
    m_RoundTimer.SetPeriod(m_Settings.timeLimit);
    m_RoundTimer.Start();
    m_RoundOver = false;
    // A new round names no projectile of the last one.
    m_Projectiles.Clear();
    for (PlayerSlot& slot : m_PlayerSlots)
        if (slot.flags) slot.counter = slot.frags = slot.deaths = slot.score = 0;
    // Both values must be uint32_t to match the two U32 entries of this call. Going through
    // uint8_t first sends a team of -1 as 255.
    if (MultiplayerNetObject* host = HostObject())
        host->Call(Call("rpcPlayerEntered_S2C"), {1u, uint32_t(uint8_t(m_PlayerSlots[0].team))});
}

void MultiplayerGame::EndRound() {
    const MultiplayerHost& hooks = GetMultiplayerHost();
    if (IsServer()) {
        // Sent before the loop below, because killing player 1's entity may change what HostObject
        // finds.
        if (MultiplayerNetObject* host = HostObject()) host->Call(Call("rpcGameOver"), {uint8_t(0)});
        auto* server = MultiplayerServerGame::Get();
        for (PlayerSlot& slot : m_PlayerSlots) {
            // Tests kInUse, not kInRound, so players who were sitting the round out are respawned
            // as well.
            if (!(slot.flags & PlayerSlot::kInUse)) continue;
            if (Abstract* entity = MultiplayerRoundsPlayerEntity(slot.playerId)) {
                if (hooks.killPlayerEntity) hooks.killPlayerEntity(entity);
                // Dying runs the entity's own code: look it up again.
                entity = MultiplayerRoundsPlayerEntity(slot.playerId);
                const SpawnPointTable::Point* at = server ? server->GetSpawnPoints().PickRandom(slot.team) : nullptr;
                if (entity && at && hooks.setEntityPosition) {
                    const float p[3] = {at->x, at->y, at->z};
                    hooks.setEntityPosition(entity, p);
                }
                // Read back after the move, so clients get the entity's actual position even when
                // no spawn point was found and it stayed where it was.
                float where[3] = {0, 0, 0};
                if (entity && hooks.entityPosition) hooks.entityPosition(entity, where);
                if (MultiplayerNetObject* object = entity ? entity->GetNetObject() : nullptr)
                    object->Call(Call("rpcAIPlayerReincarnateOnClient"), {where[0], where[1], where[2]});
            }
            // Drops only the kInRound bit; kInUse survives, so the player keeps the slot for the
            // next round.
            slot.flags &= uint8_t(~PlayerSlot::kInRound);
        }
    } else if (Abstract* host = MultiplayerRoundsPlayerEntity(1); host && hooks.killPlayerEntity) {
        hooks.killPlayerEntity(host);
    }
    if (auto* client = MultiplayerClientGame::Get(); client == this) client->SetInRound(false);
    // From here CheckRoundEnd returns false, which keeps a still elapsed timer from ending the
    // same round twice.
    m_RoundOver = true;
    if (hooks.showScreen) hooks.showScreen(kLobbyScreen);
    if (hooks.updateHudEffects) hooks.updateHudEffects();
}

// The quiet counterpart of EndRound: it kills nobody, sends no call and opens no screen, but it
// does stop the timer and clear the server's started flag.
void MultiplayerGame::EndRoundWithLevel() {
    if (auto* server = MultiplayerServerGame::Get(); server == this) server->SetRoundStarted(false);
    if (auto* client = MultiplayerClientGame::Get(); client == this) client->SetInRound(false);
    m_RoundTimer.Stop();
    m_RoundOver = true;
    for (PlayerSlot& slot : m_PlayerSlots) slot.flags &= uint8_t(~PlayerSlot::kInRound);
}

// A client clears just its own slot and sends nothing; the server clears each used slot and then
// tells the clients.
void MultiplayerGame::ResetScores() {
    if (!IsServer()) {
        if (PlayerSlot* slot = FindPlayerSlot(GetLocalPlayerNumber()))
            slot->counter = slot->frags = slot->deaths = slot->score = 0;
        return;
    }
    for (PlayerSlot& slot : m_PlayerSlots)
        if (slot.flags) slot.counter = slot.frags = slot.deaths = slot.score = 0;
    if (MultiplayerNetObject* host = HostObject())
        host->Call(Call("rpcAIPlayerUpdateScores2Client"), {-1, 0, 0, 0, 0, 0, 0, 0});
}

void MultiplayerGame::SendChatLine(const std::string& name, const std::string& text, bool team) {
    // Name and text share one limit: "(Ann) " takes 6 of the 255 characters, leaving 249 for the
    // text.
    const std::string line = ChatLineText("(" + name + ") " + text);
    Abstract* player = MultiplayerRoundsPlayerEntity(GetLocalPlayerNumber());
    if (!player) return;
    if (auto* server = MultiplayerServerGame::Get(); server == this) {
        MultiplayerNetObject* object = player->GetNetObject();
        if (team) {
            server->DeliverTeamLine(object, line, m_PlayerSlots[0].team);
            return;
        }
        // The -1 means no team filter. DeliverLine skips slot 0, the host's own, so the host sees
        // the line through ShowCenterMessage.
        if (object) server->DeliverLine(object, Call("rpcPlayerChat_S2C"), line, -1);
        ShowCenterMessage(line, false);
        return;
    }
    // The server hears a call on any of its objects' ghosts and knows the sender by its
    // connection: until this client's own player has a ghost, the host's player's carries it.
    MultiplayerNetObject* ghost = player->GetNetGhost();
    if (!ghost) ghost = MultiplayerNetObject::ServerPlayerGhost();
    if (!ghost) return;
    if (team) {
        const PlayerSlot* slot = FindPlayerSlot(GetLocalPlayerNumber());
        ghost->Call(Call("rpcPlayerChatTEAM_C2S"), {uint32_t(slot ? slot->team : 0), net::StringPtr(line)});
    } else {
        ghost->Call(Call("rpcPlayerChat_C2S"), {net::StringPtr(line)});
    }
}

// Shows the line to the host first, if the team matches, since that needs no net object; a null
// one stops only the sending.
void MultiplayerServerGame::DeliverTeamLine(MultiplayerNetObject* on, const std::string& line, int32_t team) {
    if (const PlayerSlot* host = FindPlayerSlot(1); host && host->team == team) ShowCenterMessage(line, true);
    if (on) DeliverLine(on, Call("rpcPlayerChatTEAM_S2C"), line, team);
}

void MultiplayerServerGame::DeliverLine(MultiplayerNetObject* on, size_t call, const std::string& line, int32_t team) {
    if (!on) return;
    for (size_t i = 1; i < kPlayerSlots; ++i) {
        const PlayerSlot& slot = GetPlayerSlot(i);
        if (!(slot.flags & PlayerSlot::kInUse) || !slot.connection || (team >= 0 && slot.team != team)) continue;
        plat::Ref<NetCallEvent> event(on->ConstructCall(call, {net::StringPtr(line)}));
        // The call and the line are the same for each client, so a failure here ends the whole
        // delivery.
        if (!event) return;
        size_t waiting = 0;
        auto oldest = m_WaitingLines.end();
        // Counts this client's parked lines and remembers the first, which is the oldest because
        // lines are added at the back.
        for (auto it = m_WaitingLines.begin(); it != m_WaitingLines.end(); ++it) {
            if (it->to.Get() != slot.connection.Get()) continue;
            if (waiting++ == 0) oldest = it;
        }
        const auto* link = dynamic_cast<const net::GhostConnection*>(slot.connection.Get());
        // With a line already waiting, a new one must queue too, even if its ghost is available,
        // or it would overtake the older one.
        if (waiting == 0 && link && link->isGhostAvailable(on)) {
            slot.connection->postNetEvent(event.Get());
            continue;
        }
        // At the cap this client loses its oldest line; other clients' lines are untouched.
        if (waiting >= kMaxWaitingLines) m_WaitingLines.erase(oldest);
        m_WaitingLines.push_back({slot.connection, on, event});
    }
}

void MultiplayerServerGame::PostWaitingLines() {
    // A client whose first waiting line cannot go yet holds back its later ones.
    std::vector<const net::NetConnection*> held;
    for (auto it = m_WaitingLines.begin(); it != m_WaitingLines.end();) {
        const auto* link = dynamic_cast<const MultiplayerLink*>(it->to.Get());
        const PlayerSlot* slot = link ? FindPlayerSlot(link->GetPlayerId()) : nullptr;
        MultiplayerNetObject* on = it->on.get();
        // Comparing the connections catches a player id that now belongs to a newer link; the old
        // link's lines must not go to it.
        if (!on || !slot || slot->connection.Get() != link || !link->isEstablished()) {
            it = m_WaitingLines.erase(it);  // the client left, or the object went
            continue;
        }
        const bool isHeld = std::find(held.begin(), held.end(), link) != held.end();
        // If a client's line A waits for its ghost, its later line B stays behind A even when B
        // could go, while a line for another client is still posted.
        if (isHeld || !link->isGhostAvailable(on)) {
            if (!isHeld) held.push_back(link);
            ++it;
            continue;
        }
        it->to->postNetEvent(it->event.Get());
        it = m_WaitingLines.erase(it);
    }
}
