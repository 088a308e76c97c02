/*
 * Keeps the running game's books: who holds which player slot, which links, entities, spawners and
 * animations are registered, and which addresses and departed players still wait on a timer. The
 * constructor publishes the game through s_Running; the network link installed for core and the
 * free functions at the end reach it there and cope with a null pointer. Callers name things by
 * player id, serial or registration index, and the lookups turn these into pointers, or null when
 * nothing matches. Spawners and player entities can die before their entries do, so they pass
 * through ObjectRegistry::FindLive before use.
 */
#include "Multiplayer/MultiplayerGame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Multiplayer/CMatchMaker.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/RandomR250.h"
#include "core/Abstract.h"
#include "core/NetworkLink.h"
#include "core/ObjectRegistry.h"

namespace {

// Answers core's objects on behalf of the multiplayer layer.
class MultiplayerNetworkLink : public NetworkLink {
public:
    // The kind a spawner gives the networked object of an entity it made.
    static constexpr uint8_t kSpawnedKind = 1;

    bool IsGameRunning() const override { return MultiplayerGame::GetRunning() != nullptr; }
    void RemoveNetEntity(Abstract* object) override {
        if (MultiplayerGame* game = MultiplayerGame::GetRunning()) game->RemoveNetEntity(object);
    }
    void RemovePlayerEntity(MultiplayerNetObject* netObject) override {
        if (MultiplayerGame* game = MultiplayerGame::GetRunning()) game->RemovePlayerEntity(netObject);
    }
    MultiplayerNetObject* CreateNetObject(Abstract* entity, uint8_t kind, uint32_t id,
                                          uint32_t value, uint32_t serial, uint8_t state) override {
        // Allocated here and freed in DeleteNetObject, so new and delete stay on the same side of
        // the NetworkLink interface.
        auto* netObject = new MultiplayerNetObject;
        netObject->SetEntity(entity);
        netObject->SetIdentity(kind, id, value, serial);
        netObject->SetStateByte(state);
        // An entity a spawner made names the spawner (its network index) and the template it
        // copied: a client that loaded the level before the spawn makes its copy from them.
        if (kind == kSpawnedKind) netObject->SetSpawnOrigin(int32_t(id), int32_t(value));
        return netObject;
    }
    void DeleteNetObject(MultiplayerNetObject* netObject) override { delete netObject; }
    bool IsDead(const MultiplayerNetObject* netObject) const override {
        return netObject->IsDead();
    }
};

// Installed before main: the link object is never destroyed, so objects that die during exit
// can still use it.
const bool s_LinkInstalled = [] {
    SetNetworkLink(new MultiplayerNetworkLink);
    return true;
}();

}  // namespace

MultiplayerGame::MultiplayerGame() : m_MatchMaker(std::make_unique<CMatchMaker>()) {
    s_Running = this;
    // The periodic timers run from construction; the ping stopwatch waits for StartPing.
    m_FiveSecondTimer.Start();
    m_SyncTimer.Start();
    m_PingInterval.Start();
}

MultiplayerGame::~MultiplayerGame() {
    // Its matchmaker's pump thread ends before anything of the game goes.
    if (m_MatchMaker->IsPumpThreadAlive() || m_MatchMaker->IsStarted()) m_MatchMaker->Stop();
    // A game constructed later may have taken the pointer over; the pointer and the joined flag
    // then belong to that game and stay as they are.
    if (s_Running == this) {
        s_Running = nullptr;
        // The pointer is already null, so this clears only s_Joined and does not reach back into
        // the game being destroyed.
        SetMultiplayerJoined(false);
    }
}

void MultiplayerGame::StartPing() {
    m_PingStopwatch.Start();
}

void MultiplayerGame::OnPingReply() {
    m_PingStopwatch.Stop();
}

void MultiplayerGame::SetSettings(const MultiplayerSettings& settings) {
    m_Settings = settings;
    // The limit and the game type are kept as separate copies: a later SetGameType leaves
    // m_Settings.gameType as it was.
    m_PlayerLimit = settings.maxPlayers;
    m_GameType = settings.gameType;
}

// A free slot has player id 0, so without the in-use test a lookup of 0 would return one.
PlayerSlot* MultiplayerGame::FindPlayerSlot(int32_t playerId) {
    for (PlayerSlot& slot : m_PlayerSlots)
        if ((slot.flags & PlayerSlot::kInUse) && slot.playerId == playerId) return &slot;
    return nullptr;
}

// Names need not be unique: the lowest slot wins. Stored names are cut to 255 characters, so a
// longer name finds nothing.
const PlayerSlot* MultiplayerGame::FindPlayerSlotByName(const std::string& name) const {
    for (const PlayerSlot& slot : m_PlayerSlots)
        if ((slot.flags & PlayerSlot::kInUse) && slot.name == name) return &slot;
    return nullptr;
}

void MultiplayerGame::SetPlayerSlotValue(int32_t playerId, int32_t team) {
    // Player 1 is the host, whose slot enters the round through kHostFlags in AddHostSlot.
    if (playerId < 2) return;
    PlayerSlot* slot = FindPlayerSlot(playerId);
    if (!slot) return;
    slot->team = static_cast<int8_t>(team);
    slot->flags |= PlayerSlot::kInRound;
}

void MultiplayerGame::AddHostSlot(const std::string& name) {
    PlayerSlot& slot = m_PlayerSlots[0];
    slot = PlayerSlot{};
    slot.name = name.substr(0, 255);
    slot.playerId = 1;
    slot.flags = PlayerSlot::kHostFlags;
    // The count rises on every call, so the host is to be added once per game.
    ++m_PlayerCount;
}

// Slot 0 is left out even while it is free, as it belongs to the host. Index 1 gives player id 2
// and index 31 gives 32; no player has id 0, which leaves it to mean that nothing was free.
int32_t MultiplayerGame::BindLinkToSlot(net::NetConnection* connection, const std::string& name) {
    for (size_t i = 1; i < kPlayerSlots; ++i) {
        PlayerSlot& slot = m_PlayerSlots[i];
        if (slot.flags != 0) continue;
        // Starting from defaults zeroes the scores and the told mask, so the newcomer counts as
        // told of nobody yet.
        slot = PlayerSlot{};
        slot.name = name.substr(0, 255);
        slot.playerId = static_cast<int32_t>(i + 1);
        slot.flags = PlayerSlot::kInUse;
        slot.connection = plat::Ref<net::NetConnection>(connection);
        // Whoever was told of the slot's last player is yet to hear of this one.
        for (PlayerSlot& other : m_PlayerSlots) other.told &= ~(1u << i);
        ++m_PlayerCount;
        return slot.playerId;
    }
    return 0;
}

int32_t MultiplayerGame::AddPlayer(MultiplayerLink* link) {
    if (!link) return 0;
    const int32_t id = BindLinkToSlot(link, link->GetPlayerName());
    // With every slot taken the link keeps the id it had.
    if (id != 0) link->SetPlayerId(id);
    return id;
}

void MultiplayerGame::AddLink(MultiplayerLink* link) {
    // A link is listed once however often it is added, so a walk over the list meets it a single
    // time.
    if (link && std::find(m_Links.begin(), m_Links.end(), link) == m_Links.end()) m_Links.push_back(link);
}

void MultiplayerGame::RemoveLink(MultiplayerLink* link) {
    m_Links.erase(std::remove(m_Links.begin(), m_Links.end(), link), m_Links.end());
}

void MultiplayerGame::AddScopeObject(MultiplayerScope* object) {
    if (object && std::find(m_ScopeObjects.begin(), m_ScopeObjects.end(), object) == m_ScopeObjects.end())
        m_ScopeObjects.push_back(object);
}

void MultiplayerGame::RemoveScopeObject(MultiplayerScope* object) {
    m_ScopeObjects.erase(std::remove(m_ScopeObjects.begin(), m_ScopeObjects.end(), object), m_ScopeObjects.end());
}

void MultiplayerGame::AnnounceAllPlayers() {
    // Goes by player id, so free slots drop out in the lookup; the cast drops connections that are
    // not a MultiplayerLink.
    for (int32_t id = 2; id <= static_cast<int32_t>(kPlayerSlots); ++id)
        if (PlayerSlot* slot = FindPlayerSlot(id))
            if (auto* link = dynamic_cast<MultiplayerLink*>(slot->connection.Get())) link->AnnouncePlayer();
}

void MultiplayerGame::ShowCenterMessage(const std::string& text, bool highlight) {
    if (const auto& show = GetMultiplayerHost().showCenterMessage) show(text, highlight);
}

MultiplayerNetObject* MultiplayerGame::GetPlayerNetObject(int32_t playerId) {
    if (!FindPlayerSlot(playerId)) return nullptr;
    const auto& find = GetMultiplayerHost().findPlayerEntity;
    Abstract* entity = find ? ObjectRegistry::Instance().FindLive(find(playerId)) : nullptr;
    if (!entity) return nullptr;
    // The server holds the networked object itself, while a client knows the entity through its
    // ghost.
    return IsServer() ? entity->GetNetObject() : entity->GetNetGhost();
}

// An insertion sort over the slots. Frags of 5, 9 and 5 in slots 0, 1 and 2 come out as slots 1,
// 0, 2: the 9 moves ahead of the first 5, and the second 5 stops behind its equal.
int32_t MultiplayerGame::SortTeamPlayersByFrags(PlayerSlot* out[kPlayerSlots], int32_t team) {
    for (size_t i = 0; i < kPlayerSlots; ++i) out[i] = nullptr;
    int32_t inUse = 0;
    size_t filled = 0;
    for (PlayerSlot& slot : m_PlayerSlots) {
        if (!(slot.flags & PlayerSlot::kInUse)) continue;
        // Counted before the team test, so the result covers players of other teams too.
        ++inUse;
        if (team < 0 || slot.team != team) continue;
        size_t at = 0;
        while (at < filled && out[at]->frags >= slot.frags) ++at;
        // At most 31 entries are filled when another is placed, so the shift stays inside the
        // array.
        for (size_t i = filled; i > at; --i) out[i] = out[i - 1];
        out[at] = &slot;
        ++filled;
    }
    return inUse;
}

void MultiplayerGame::FreePlayerSlot(int32_t playerId) {
    // Only an in-use slot is found, so freeing the same id twice lowers the count once. The reset
    // brings flags back to 0, which is what BindLinkToSlot looks for.
    PlayerSlot* slot = FindPlayerSlot(playerId);
    if (!slot || playerId == 1) return;
    *slot = PlayerSlot{};
    if (m_PlayerCount > 0) --m_PlayerCount;
}

void MultiplayerGame::AddPendingAddress(const net::Address& address) {
    PendingAddress entry;
    entry.address = address;
    entry.timer.Start();
    // An address added twice has two entries with their own timers; RemovePendingAddress takes out
    // the older one only.
    m_Pending.push_back(entry);
}

void MultiplayerGame::RemovePendingAddress(const net::Address& address) {
    for (auto it = m_Pending.begin(); it != m_Pending.end(); ++it) {
        if (it->address == address) {
            m_Pending.erase(it);
            return;
        }
    }
}

void MultiplayerGame::ServePendingAddresses() {
    for (auto it = m_Pending.begin(); it != m_Pending.end();) {
        if (it->timer.HasElapsed()) {
            it = m_Pending.erase(it);
            continue;
        }
        // Without a network interface nothing is sent, but the entries still run out.
        if (m_NetInterface) m_NetInterface->SendPunch(it->address);
        ++it;
    }
}

void MultiplayerGame::AddDelayedRemoval(int32_t playerId) {
    DelayedRemoval entry;
    entry.playerId = playerId;
    entry.timer.Start();
    m_DelayedRemovals.push_back(entry);
}

void MultiplayerGame::ServeDelayedRemovals() {
    for (auto it = m_DelayedRemovals.begin(); it != m_DelayedRemovals.end();) {
        if (!it->timer.HasElapsed()) {
            ++it;
            continue;
        }
        const int32_t id = it->playerId;
        // The entry goes before the entity is looked up, so a player whose entity is already dead
        // is not tried again. The id is copied first because erasing ends the entry.
        it = m_DelayedRemovals.erase(it);
        const auto& find = GetMultiplayerHost().findPlayerEntity;
        Abstract* entity = find ? ObjectRegistry::Instance().FindLive(find(id)) : nullptr;
        if (!entity) continue;
        entity->DeleteNetGhost();
        entity->DeleteNetObject();
    }
}

void MultiplayerGame::AddNetEntity(Abstract* object) {
    // A later object with the same serial replaces the earlier one.
    if (object) m_NetEntities[object->GetSerialNumber()] = object;
}

bool MultiplayerGame::HasNetEntity(const Abstract* object) const {
    if (!object) return false;
    auto found = m_NetEntities.find(object->GetSerialNumber());
    return found != m_NetEntities.end() && found->second == object;
}

void MultiplayerGame::RemoveNetEntity(Abstract* object) {
    if (!object) return;
    auto found = m_NetEntities.find(object->GetSerialNumber());
    // The pointer is compared as well as the serial, so an object that was replaced cannot take
    // its successor out of the map.
    if (found != m_NetEntities.end() && found->second == object) m_NetEntities.erase(found);
}

// The object passed in may itself be one of the two deleted here, so a caller must not use it
// afterwards.
void MultiplayerGame::RemovePlayerEntity(MultiplayerNetObject* netObject) {
    if (!netObject) return;
    Abstract* entity = ObjectRegistry::Instance().FindLive(netObject->GetEntity());
    if (!entity) return;
    entity->DeleteNetGhost();
    entity->DeleteNetObject();
}

int32_t MultiplayerGame::RegisterSpawner(Abstract* spawner) {
    if (!spawner) return -1;
    // A dead spawner keeps its place, since closing the gap would shift the indexes after it. The
    // third spawner registered has index 2 until ClearSpawners.
    m_Spawners.push_back(spawner);
    return static_cast<int32_t>(m_Spawners.size() - 1);
}

Abstract* MultiplayerGame::GetSpawnerById(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_Spawners.size()) return nullptr;
    return ObjectRegistry::Instance().FindLive(m_Spawners[static_cast<size_t>(index)]);
}

void MultiplayerGame::AddAnimation(uint32_t key, Animation* animation) {
    if (animation) m_Animations[key] = animation;
}

void MultiplayerGame::RemoveAnimation(uint32_t key, const Animation* animation) {
    auto found = m_Animations.find(key);
    // An animation that unloads after another took its key leaves the newer entry in place.
    if (found != m_Animations.end() && found->second == animation) m_Animations.erase(found);
}

Animation* MultiplayerGame::FindAnimation(uint32_t key) const {
    auto found = m_Animations.find(key);
    return found == m_Animations.end() ? nullptr : found->second;
}


const PlayerSlot* MultiplayerGame::FindPlayerSlot(int32_t playerId) const {
    for (const PlayerSlot& slot : m_PlayerSlots)
        if ((slot.flags & PlayerSlot::kInUse) && slot.playerId == playerId) return &slot;
    return nullptr;
}

namespace {

bool s_Joined = false;
// Lives outside the game object, so the menus can still read it once the game is deleted.
bool s_ConnectionLost = false;

}  // namespace

bool GetConnectionLost() {
    return s_ConnectionLost;
}

void SetConnectionLost(bool lost) {
    s_ConnectionLost = lost;
}

bool IsMultiplayerJoined() {
    const MultiplayerGame* game = MultiplayerGame::GetRunning();
    // Either flag is enough, but without a running game the answer is false whatever s_Joined
    // holds.
    return game && (s_Joined || game->IsJoined());
}

// Sets both flags; clearing the game's own with SetJoined alone would leave IsMultiplayerJoined
// true while s_Joined is set.
void SetMultiplayerJoined(bool joined) {
    s_Joined = joined;
    if (MultiplayerGame* game = MultiplayerGame::GetRunning()) game->SetJoined(joined);
}

bool IsLocalPlayerEntity(const Abstract* entity, bool strict) {
    const MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game) return true;
    if (!entity) return false;
    const MultiplayerNetObject* object = game->IsServer() ? entity->GetNetObject() : entity->GetNetGhost();
    // A player's object names its player; until the object has been given one, the entity the
    // game knows as its own player stands in. Any other entity without a player's object is
    // not local, strict or not: taking it as local would make every remote copy that has no
    // ghost yet sound, show and report as this machine's player.
    (void)strict;
    if (object && object->GetPlayerId() != 0) return object->GetPlayerId() == game->GetLocalPlayerNumber();
    // The entity is not null here, so a local player that has not been set yet matches nothing.
    return entity == game->GetLocalPlayerEntity();
}

// Swaps 1 and the local number and leaves other ids alone. With local number 3, player 3 gets
// record 1, player 1 gets record 3 and player 2 keeps 2. Applying it twice gives the id back.
int32_t PlayerRecordOf(int32_t playerId, int32_t localNumber) {
    if (localNumber <= 1 || playerId < 1) return playerId;
    if (playerId == localNumber) return 1;
    return playerId == 1 ? localNumber : playerId;
}

bool PlayerGhostMayTake(int32_t ghostPlayerId, int32_t localNumber, bool entityIsOwnPlayer) {
    // With local number 3, ghost 3 may take this machine's own player and ghost 1 may not. While
    // the number is 0, no ghost may.
    return !entityIsOwnPlayer || (localNumber >= 1 && ghostPlayerId == localNumber);
}

int32_t GetLocalPlayerId() {
    const MultiplayerGame* game = MultiplayerGame::GetRunning();
    // Player numbers start at 1, so 0 cannot be mistaken for a player.
    return game ? game->GetLocalPlayerNumber() : 0;
}

void DestroyMultiplayerGames() {
    // Matchmaking stops first, while the whole game still stands.
    if (MultiplayerGame* game = MultiplayerGame::GetRunning()) {
        CMatchMaker& matchMaker = game->GetMatchMaker();
        // The base destructor makes the same check, but it runs only after the server or client
        // part of the game has been destroyed.
        if (matchMaker.IsPumpThreadAlive() || matchMaker.IsStarted()) matchMaker.Stop();
    }
    // The destructor clears the running game's pointer.
    delete MultiplayerGame::GetRunning();
}
