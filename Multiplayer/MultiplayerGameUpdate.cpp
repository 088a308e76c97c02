// The two games' per-frame updates, hosting and joining, the spawn points and the host record.
#include <cmath>
#include <cstring>

#include "Multiplayer/CMatchMaker.h"
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/NetCalls.h"
#include "Multiplayer/ScopedNetObjects.h"
#include "core/Abstract.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"

namespace {

// The table is a function-local static, built on the first call, so the hook declaration below can
// name this function during static initialisation without depending on construction order.
MultiplayerHost& Host() {
    static MultiplayerHost host;
    return host;
}

// Each entry is a hook of its own, so that one left empty is named.
const HookTableDeclaration<MultiplayerHost> kMultiplayerHooks(
    "Multiplayer/MultiplayerHost.h:SetMultiplayerHost", &Host,
    {
        {"findPlayerEntity", &MultiplayerHost::findPlayerEntity},
        {"entityPosition", &MultiplayerHost::entityPosition},
        {"lastUsedProfile", &MultiplayerHost::lastUsedProfile},
        {"writeCoopObjectives", &MultiplayerHost::writeCoopObjectives},
        {"readCoopObjectives", &MultiplayerHost::readCoopObjectives},
        {"forEachSessionObject", &MultiplayerHost::forEachSessionObject},
        {"setEntityPosition", &MultiplayerHost::setEntityPosition},
        {"uiText", &MultiplayerHost::uiText},
        {"showCenterMessage", &MultiplayerHost::showCenterMessage},
        {"showScreen", &MultiplayerHost::showScreen},
        {"updateHudEffects", &MultiplayerHost::updateHudEffects},
        {"classifyNetEntity", &MultiplayerHost::classifyNetEntity},
        {"showRespawnedItem", &MultiplayerHost::showRespawnedItem},
        {"killPlayerEntity", &MultiplayerHost::killPlayerEntity},
        {"cloneFromSpawner", &MultiplayerHost::cloneFromSpawner},
        {"fadeOutAndDelete", &MultiplayerHost::fadeOutAndDelete},
        {"dropCarriedObjective", &MultiplayerHost::dropCarriedObjective},
        {"bindLocalController", &MultiplayerHost::bindLocalController},
        {"itemReach", &MultiplayerHost::itemReach},
    });

// Writes the lowest byte first whatever the machine's own byte order: 0x01020304 becomes 04 03 02
// 01. The caller provides four writable bytes.
void PutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

// memcpy takes the float's bit pattern without an aliasing violation. 1.0f has the bits 0x3F800000
// and goes out as 00 00 80 3F.
void PutFloat(uint8_t* at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(at, v);
}

// An empty hook gives an empty name instead of a call through an empty function, so a game can be
// constructed before the hooks are filled.
std::string ProfileName() {
    const auto& name = Host().lastUsedProfile;
    return name ? name() : std::string();
}

// Without the text hook the key itself is returned, so a message still has something to show.
std::string UiLine(const char* key) {
    const auto& text = Host().uiText;
    return text ? text(key) : std::string(key);
}

}  // namespace

const MultiplayerHost& GetMultiplayerHost() { return Host(); }
// Replaces the whole table at once: a hook left out of the argument becomes empty, even if it was
// set before. That is why callers test a hook before using it.
void SetMultiplayerHost(MultiplayerHost host) { Host() = std::move(host); }

// Works on squared distances, so no root is needed: for a range of 5 the caller passes 25. A
// player without a slot, without a live entity or without a readable position is out of range.
// outSquared is written only once a distance has been measured, and then also when the player
// turns out to be too far away.
bool MultiplayerGame::IsPlayerInRange(int32_t playerId, const float point[3], float maxSquared,
                                      float* outSquared) const {
    if (!FindPlayerSlot(playerId) || !Host().findPlayerEntity || !Host().entityPosition) return false;
    const Abstract* entity = ObjectRegistry::Instance().FindLive(Host().findPlayerEntity(playerId));
    if (!entity) return false;
    // A limit of zero means no limit: the player only has to exist. The position is not read on
    // this path and outSquared keeps its old value.
    if (maxSquared == 0.0f) return true;
    float at[3];
    if (!Host().entityPosition(entity, at)) return false;
    const float dx = at[0] - point[0], dy = at[1] - point[1], dz = at[2] - point[2];
    const float squared = dx * dx + dy * dy + dz * dz;
    if (outSquared) *outSquared = squared;
    // The limit itself is outside: offsets of 3 and 4 give 25, which fails against a maxSquared of
    // 25.
    return squared < maxSquared;
}

// Null when there is no local player id yet, when the lookup hook is empty, or when the registry
// does not know the entity as live. Callers must test the result.
Abstract* GetLocalPlayerEntity() {
    const int32_t id = GetLocalPlayerId();
    if (id == 0 || !Host().findPlayerEntity) return nullptr;
    return ObjectRegistry::Instance().FindLive(Host().findPlayerEntity(id));
}

// ---- Spawn points -----------------------------------------------------------------------

void SpawnPointTable::Clear() {
    *this = SpawnPointTable{};
}

// Turns a spawn box into a point: the centre of the box, raised by 0.1 on the second axis. A box
// from (0, 0, 0) to (4, 2, 6) gives the point (2, 1.1, 3), width 4 and depth 6. A team other than
// 0 or 1, or a team that is already full, is ignored without a report.
void SpawnPointTable::Add(const float boxMin[3], const float boxMax[3], float heading, int32_t team) {
    if ((team != 0 && team != 1) || m_Count[team] >= kPerTeam) return;
    Entry& entry = m_Entries[team][m_Count[team]];
    // The index is the count before it grows, so a team's entries fill 0 to count - 1 without
    // gaps. Get and PickRandom rely on that when they check only against the count.
    entry.index = m_Count[team];
    entry.team = team;
    entry.present = true;
    entry.position = {(boxMin[0] + boxMax[0]) * 0.5f, (boxMin[1] + boxMax[1]) * 0.5f + 0.1f,
                      (boxMin[2] + boxMax[2]) * 0.5f};
    entry.heading = heading;
    entry.width = boxMax[0] - boxMin[0];
    entry.depth = boxMax[2] - boxMin[2];
    ++m_Count[team];
}

// The pointer leads into the table itself, so it must not be kept across Clear.
const SpawnPointTable::Point* SpawnPointTable::Get(int32_t team, int32_t i) const {
    if ((team != 0 && team != 1) || i < 0 || i >= m_Count[team]) return nullptr;
    return &m_Entries[team][i].position;
}

// An unknown team is treated as team 0, and a team with no points borrows from the other one. The
// result is null only when both teams are empty.
const SpawnPointTable::Point* SpawnPointTable::PickRandom(int32_t team) const {
    if (team != 0 && team != 1) team = 0;
    if (m_Count[team] == 0) team = 1 - team;
    if (m_Count[team] == 0) return nullptr;
    const double u = static_cast<double>(GlobalRandomR250().Next()) / 4294967296.0;
    int32_t index = static_cast<int32_t>(u * (m_Count[team] - 1));
    if (index < 0 || index >= m_Count[team]) index = 0;
    return &m_Entries[team][index].position;
}

// ---- The server game --------------------------------------------------------------------

MultiplayerServerGame::MultiplayerServerGame() {
    SetServer(true);
    m_RoundOver = true;  // no round runs until the first StartRound
    m_PlayerLimit = 32;
    // The name is cut to the length the server record allows. It is taken from the profile once,
    // here.
    m_ServerName = ProfileName().substr(0, ServerRecord::kNameMax);
}

MultiplayerServerGame::~MultiplayerServerGame() {
    // With the guard still set, StopHosting would return early and leave the interface and the
    // host scope standing, so it is cleared first.
    m_SessionChangeGuard = false;
    StopHosting();
}

// The address matters only when there is no interface yet. With one in place, the null argument
// runs the setup again on the existing interface.
void MultiplayerServerGame::StartHosting(const net::Address& bind) {
    if (!m_NetInterface)
        StartHosting(std::make_unique<MultiplayerNetInterface>(MultiplayerNetInterface::kServer, bind));
    else
        StartHosting(nullptr);
}

// Can be called again after a StopHosting that the guard cut short: the interface and host scope
// kept from before are reused. An interface passed in while one exists is dropped at the end of
// the call.
void MultiplayerServerGame::StartHosting(std::unique_ptr<MultiplayerNetInterface> netInterface) {
    if (!m_NetInterface && netInterface) m_NetInterface = std::move(netInterface);
    if (m_NetInterface) m_NetInterface->SetGame(this);
    SetLive(true);
    // Made once per hosting, so a restart over a kept session does not register the host twice.
    // The host is player 1, the id that the entity lookups below use.
    if (!m_HostScope) {
        m_HostScope = std::make_unique<MultiplayerScope>();
        m_HostScope->SetName(ProfileName());
        m_HostScope->SetPlayerId(1);
        AddScopeObject(m_HostScope.get());
        if (!(GetPlayerSlot(0).flags & PlayerSlot::kHost)) AddHostSlot(m_HostScope->GetName());
    }
    // Slots other than the host's keep only their in-use flag. Losing kInRound makes SyncJoiners
    // send those players the round state again. Slot 0 is left out so that it keeps kHost.
    for (size_t i = 1; i < kPlayerSlots; ++i) GetPlayerSlot(i).flags &= PlayerSlot::kInUse;
    ClearDelayedRemovals();
    SetLocalPlayerNumber(1);
    SetJoined(true);
}

namespace {

void ForEachSessionObject(const std::function<void(Abstract*)>& visit) {
    if (const auto& walk = GetMultiplayerHost().forEachSessionObject) walk(visit);
}

}  // namespace

// Cuts the link from each server-side network object to its entity, while the entities themselves
// stay. The client version does the same through GetNetGhost.
void MultiplayerServerGame::DetachNetObjects() {
    ForEachSessionObject([](Abstract* object) {
        if (MultiplayerNetObject* netObject = object->GetNetObject()) netObject->SetEntity(nullptr);
    });
}

void MultiplayerClientGame::DetachNetObjects() {
    ForEachSessionObject([](Abstract* object) {
        if (MultiplayerNetObject* ghost = object->GetNetGhost()) ghost->SetEntity(nullptr);
    });
}

// The guard works once: when set, the call clears it and only leaves the joined state, so
// connections, interface and host scope survive for the next StartHosting. Otherwise everything is
// taken down, in an order that matters.
void MultiplayerServerGame::StopHosting() {
    if (m_SessionChangeGuard) {
        m_SessionChangeGuard = false;
        SetJoined(false);
        return;
    }
    // The slots' connections go before the interface they belong to.
    for (size_t i = 0; i < kPlayerSlots; ++i) GetPlayerSlot(i).connection = nullptr;
    SetLive(false);
    // The matchmaker's pump thread routes through this interface's queues: it stops first.
    if (m_MatchMaker->IsPumpThreadAlive() || m_MatchMaker->IsStarted()) m_MatchMaker->Stop();
    m_NetInterface.reset();
    // The scope list was given a raw pointer to this object, so it is taken off the list before it
    // is freed.
    if (m_HostScope) {
        RemoveScopeObject(m_HostScope.get());
        m_HostScope.reset();
    }
    SetJoined(false);
}

std::string MultiplayerServerGame::GetHostPlayerName() const {
    return m_HostScope ? m_HostScope->GetName() : std::string();
}

// The slot is given up only if it still belongs to this very link; a link whose id is now held by
// another connection, or is the host's, leaves the slots alone. The link itself is removed in
// either case.
void MultiplayerServerGame::RemovePlayer(MultiplayerLink* link) {
    if (!link) return;
    const int32_t id = link->GetPlayerId();
    PlayerSlot* slot = id > 1 ? FindPlayerSlot(id) : nullptr;
    if (slot && slot->connection.Get() == link) {
        const auto& find = GetMultiplayerHost().findPlayerEntity;
        // Every client hears of it on the host player's object.
        Abstract* hostEntity = find ? ObjectRegistry::Instance().FindLive(find(1)) : nullptr;
        if (MultiplayerNetObject* host = hostEntity ? hostEntity->GetNetObject() : nullptr)
            host->postNetEvent(new NetCallEvent(size_t(FindNetCall("rpcPlayerLeftGame")), host, {int32_t(id)}));
        Abstract* entity = find ? ObjectRegistry::Instance().FindLive(find(id)) : nullptr;
        if (MultiplayerNetObject* object = entity ? entity->GetNetObject() : nullptr) {
            // The entity is not deleted here. Marking the object dead makes the gathered walk skip
            // it, and the queued removal is left to ServeDelayedRemovals.
            object->SetDead(true);
            AddDelayedRemoval(id);
        }
        // The name is read and shown while the slot is still this player's; freeing the slot comes
        // afterwards.
        const std::string name = slot->name;
        ShowCenterMessage(JoinLine(name, UiLine("UI_MP_LEFT_GAME")), true);
        FreePlayerSlot(id);
    }
    RemoveLink(link);
}

// Shows the items that are due on the server and tells clients through an event on the host
// player's object. Without a live host entity it returns before TakeDue, so the lists are not
// touched in that frame.
void MultiplayerGame::RunRespawnPass() {
    if (!IsServer()) return;
    const auto& find = Host().findPlayerEntity;
    Abstract* hostEntity = find ? ObjectRegistry::Instance().FindLive(find(1)) : nullptr;
    if (!hostEntity) return;
    std::vector<int32_t> due;
    const struct {
        RespawnList* list;
        const char* call;
    } passes[] = {{&m_WeaponList, "rpcWeaponRespawn"}, {&m_PickupList, "rpcPickupRespawn"}};
    for (const auto& pass : passes) {
        // One vector serves both lists, so it is emptied before each; otherwise weapon indexes
        // could be sent again as pickups.
        due.clear();
        pass.list->TakeDue(due);
        for (int32_t index : due) {
            // An index whose entry is null shows nothing here, but its event is still posted.
            if (Abstract* item = pass.list->GetEntry(index))
                if (Host().showRespawnedItem) Host().showRespawnedItem(item);
            // Looked up again each time: showing an item runs the entity's own code.
            hostEntity = find ? ObjectRegistry::Instance().FindLive(find(1)) : nullptr;
            if (MultiplayerNetObject* host = hostEntity ? hostEntity->GetNetObject() : nullptr)
                host->postNetEvent(new NetCallEvent(size_t(FindNetCall(pass.call)), host, {index}));
        }
    }
}

// Starts from a default record, so values from an earlier use of the caller's record do not
// remain.
bool MultiplayerServerGame::FillServerRecord(ServerRecord& record) {
    record = ServerRecord{};
    record.serverName = m_ServerName;
    record.levelDisplayName = m_LevelDisplayName;
    record.levelKey = m_LevelKey;
    record.levelIndex = static_cast<uint32_t>(m_LevelIndex);
    record.maxPlayers = static_cast<uint32_t>(m_PlayerLimit);
    record.playerCount = static_cast<uint32_t>(m_PlayerCount);
    record.gameType = static_cast<uint32_t>(m_Settings.gameType);
    record.difficulty = static_cast<uint8_t>(m_Settings.difficulty);
    record.optionFlags = (m_Settings.hitOption ? ServerRecord::kOptionHit : 0) |
                         (m_Settings.secondOption ? ServerRecord::kOptionSecond : 0);
    return true;
}

// Clearing the flag leaves the timer alone. SyncJoiners reads the timer only while the flag is
// set.
void MultiplayerServerGame::SetRoundStarted(bool started) {
    m_RoundStarted = started;
    if (started) m_RoundTimer.Start();
}

// Without an interface nothing here runs, respawns and delayed removals included. Messages to
// players are queued before Tick, and round end, respawns and removals follow once the gathered
// list is out of use.
void MultiplayerServerGame::Update() {
    if (!m_NetInterface) return;
    ServePendingAddresses();
    SyncJoiners();
    TellPlayerSlots();
    PostWaitingLines();
    PollAcks();
    // A moved entity's ghosts get its new position with this tick's updates, a player's its new
    // motion.
    if (!GetLinks().empty()) GatherScopedNetObjects(*this);
    m_NetInterface->Tick();
    // The gathered list is valid for this one Tick. Later walks must look at the entities afresh,
    // since the steps below can change them.
    EndScopedNetObjects();
    if (CheckRoundEnd()) EndRound();
    RunRespawnPass();
    ServeDelayedRemovals();
}

namespace {

// The safe pointers read as null once their object is gone, so an object may be deleted during the
// tick without leaving a dangling entry.
std::vector<net::SafePtr<MultiplayerNetObject>> s_Scoped;
// Separates an empty gathering from none at all: when set, an empty list visits nothing; when
// clear, the entities are walked directly.
bool s_ScopedGathered = false;

// The networked object of a live entity, or null.
MultiplayerNetObject* NetObjectOf(Abstract* entity) {
    Abstract* live = ObjectRegistry::Instance().FindLive(entity);
    return live ? live->GetNetObject() : nullptr;
}

}  // namespace

// Walks the entities once, so that repeated calls of ForEachScopedNetObject within the tick need
// not do so again.
void GatherScopedNetObjects(const MultiplayerServerGame& game) {
    s_Scoped.clear();
    game.ForEachNetEntity([](Abstract* entity) {
        MultiplayerNetObject* object = NetObjectOf(entity);
        if (!object) return;
        // Called before the kind is tested, so objects of NETKIND_NONE also get it although they
        // are not listed.
        object->NoteChanges();
        if (object->GetNetKind() != NETKIND_NONE) s_Scoped.emplace_back(object);
    });
    s_ScopedGathered = true;
}

void EndScopedNetObjects() {
    s_ScopedGathered = false;
}

// The visitor must not gather again: that would clear the vector while it is being iterated.
void ForEachScopedNetObject(const MultiplayerServerGame& game, const std::function<void(MultiplayerNetObject*)>& visit) {
    if (s_ScopedGathered) {
        for (const net::SafePtr<MultiplayerNetObject>& watch : s_Scoped) {
            // Gone, or departing since it was gathered: no longer scoped.
            MultiplayerNetObject* object = watch.get();
            if (object && !object->IsDead()) visit(object);
        }
        return;
    }
    game.ForEachNetEntity([&](Abstract* entity) {
        MultiplayerNetObject* object = NetObjectOf(entity);
        if (object && object->GetNetKind() != NETKIND_NONE) visit(object);
    });
}

// Tells each joined client once about every slot in use, its own included. The told mask of a
// receiver has one bit per slot: with slots 1 and 2 taken, it ends as binary 110. It runs every
// update, so a client that is not ready yet is served later and a newcomer is announced to those
// already there.
void MultiplayerServerGame::TellPlayerSlots() {
    const auto& find = Host().findPlayerEntity;
    Abstract* hostEntity = find ? ObjectRegistry::Instance().FindLive(find(1)) : nullptr;
    MultiplayerNetObject* host = hostEntity ? hostEntity->GetNetObject() : nullptr;
    if (!host) return;
    static const size_t joined = size_t(FindNetCall("rpcPlayerJoinedGame"));
    for (size_t i = 1; i < kPlayerSlots; ++i) {
        PlayerSlot& to = GetPlayerSlot(i);
        auto* link = dynamic_cast<net::GhostConnection*>(to.connection.Get());
        // The event is addressed to the host's object, so it has to wait until this client has a
        // ghost of it. Skipping leaves the told bits unset, and the next update tries again.
        if (!(to.flags & PlayerSlot::kInUse) || !link || !link->isGhostAvailable(host)) continue;
        // The host's own slot travels with its player's object.
        for (size_t j = 1; j < kPlayerSlots; ++j) {
            const PlayerSlot& about = GetPlayerSlot(j);
            if (!(about.flags & PlayerSlot::kInUse) || (to.told & (1u << j))) continue;
            to.told |= 1u << j;
            plat::Ref<NetCallEvent> event(
                host->ConstructCall(joined, {about.playerId, net::StringPtr(about.name), uint8_t(about.flags)}));
            // Posted on this one link rather than on the host object, because each receiver has
            // its own set of slots still to hear about.
            if (event) link->postNetEvent(event.Get());
        }
    }
}

// Sends the round state to players who are in a slot but not yet in the round, and repeats it
// until kInRound is set. The 32 bytes start with the elapsed seconds as a double, followed by the
// spawn position as three floats at 8, 12 and 16. The same pass refreshes the average ping.
void MultiplayerServerGame::SyncJoiners() {
    if (!m_SyncTimer.HasElapsed() || !m_RoundStarted) return;
    uint8_t message[32] = {};
    const double elapsed = m_RoundTimer.ElapsedSeconds();
    std::memcpy(message, &elapsed, 8);  // little-endian hosts only, as every target here
    // The hook gets the whole buffer and runs before the position is stored, so anything it puts
    // in bytes 8 to 19 is overwritten before sending.
    if (m_Settings.gameType == kCooperative && Host().writeCoopObjectives)
        Host().writeCoopObjectives(message, sizeof message);
    int64_t sum = 0;
    int32_t count = 0;
    for (size_t i = 1; i < kPlayerSlots; ++i) {
        PlayerSlot& slot = GetPlayerSlot(i);
        if (slot.flags & PlayerSlot::kInUse) {
            // A ping of zero or of 1000 and more is left out, so unmeasured and extreme values do
            // not shift the average.
            if (slot.ping > 0 && slot.ping < 1000) {
                sum += slot.ping;
                ++count;
            }
            if (!(slot.flags & PlayerSlot::kInRound) && slot.connection) {
                // The slot number picks the spawn point, which keeps joiners apart. With four
                // points, slot 5 finds none and gets a random one. If there are no points at all,
                // nothing is sent and a later pass tries again.
                const SpawnPointTable::Point* point = m_SpawnPoints.Get(0, static_cast<int32_t>(i));
                if (!point) point = m_SpawnPoints.PickRandom(0);
                if (point) {
                    PutFloat(message + 8, point->x);
                    PutFloat(message + 12, point->y);
                    PutFloat(message + 16, point->z);
                    m_NetInterface->SendRawTo(RAW_ROUND_SYNC, sizeof message, message,
                                              slot.connection->getNetAddress());
                }
            }
        }
        // Integer division: pings of 50 and 101 give 75. With no usable ping the previous average
        // stays, and 70 stands in while it is still zero.
        if (count) m_AveragePing = static_cast<int32_t>(sum / count);
        if (m_AveragePing == 0) m_AveragePing = 70;
    }
}

// Opens a wait of at most two seconds for the players' answers. Old answers are wiped first, so
// none from an earlier wait counts.
void MultiplayerServerGame::BeginAckWait() {
    std::memset(m_Acks, 0, sizeof m_Acks);
    m_AckTimer.SetPeriod(2.0);
    m_AckTimer.Start();
    m_AckWait = true;
    m_AckDone = false;
}

void MultiplayerServerGame::EndAckWait() {
    std::memset(m_Acks, 0, sizeof m_Acks);
    m_AckWait = false;
    m_AckDone = false;
    m_AckTimer.Stop();
}

// Answers are indexed by player id, not by slot. Ids outside 1 to 32 are ignored, which keeps the
// write inside the range PollAcks reads.
void MultiplayerServerGame::SetAck(int32_t playerId) {
    if (playerId >= 1 && playerId <= 32) m_Acks[playerId] = 1;
}

// Asks again on every update for as long as the wait is open, so a lost request is simply
// repeated. The count starts at 2 because the host is player 1 and needs no asking. The wait is
// done when nobody is left to ask, at once if the host is alone, or when the timer runs out.
void MultiplayerServerGame::PollAcks() {
    if (!m_AckWait) return;
    bool sent = false;
    const uint8_t request = 1;
    for (int32_t id = 2; id <= 32; ++id) {
        const PlayerSlot* slot = FindPlayerSlot(id);
        if (!slot || m_Acks[id]) continue;
        if (slot->connection)
            m_NetInterface->SendRawTo(RAW_CONTINUE, 1, &request, slot->connection->getNetAddress());
        // Also set for a slot without a connection: such a player cannot be asked but still holds
        // the wait open until the timer ends it.
        sent = true;
    }
    if (!sent) m_AckDone = true;
    if (m_AckTimer.HasElapsed()) m_AckDone = true;
}

// ---- The client game --------------------------------------------------------------------

MultiplayerClientGame::MultiplayerClientGame() {
    SetServer(false);
    SetLocalPlayerNumber(2);
}

MultiplayerClientGame::~MultiplayerClientGame() {
    // As on the server, a set guard would make quitGame keep the connection and the interface.
    m_SessionChangeGuard = false;
    quitGame();
}

// Null when no game is running and also when the running game is a server, since the cast then
// fails.
MultiplayerClientGame* MultiplayerClientGame::Get() {
    return dynamic_cast<MultiplayerClientGame*>(MultiplayerGame::GetRunning());
}

void MultiplayerClientGame::Connect(const net::Address& bind) {
    if (!m_NetInterface)
        Connect(std::make_unique<MultiplayerNetInterface>(MultiplayerNetInterface::kClient, bind));
    else
        Connect(nullptr);
}

// Only prepares the interface. The connection itself is made in Update, once the interface has an
// address to join.
void MultiplayerClientGame::Connect(std::unique_ptr<MultiplayerNetInterface> netInterface) {
    if (!m_NetInterface && netInterface) m_NetInterface = std::move(netInterface);
    if (m_NetInterface) m_NetInterface->SetGame(this);
    m_RoundSync = false;
}

// With the guard set, only the joined state is dropped and the guard is used up; the connection
// and interface stay for the next session. Otherwise the connection is closed and released before
// the interface it runs on.
void MultiplayerClientGame::quitGame() {
    if (m_SessionChangeGuard) {
        m_SessionChangeGuard = false;
        SetJoined(false);
        return;
    }
    SetLive(false);
    if (m_NetInterface) {
        if (m_Connection && m_Connection->isEstablished())
            m_Connection->disconnect("MultiplayerClientGame::quitGame()");
        m_Connection = nullptr;
        // The matchmaker's pump thread routes through this interface's queues: it stops first.
        if (m_MatchMaker->IsPumpThreadAlive() || m_MatchMaker->IsStarted()) m_MatchMaker->Stop();
        m_NetInterface.reset();
    }
    m_LinkEstablished = false;
    SetJoined(false);
}

void MultiplayerClientGame::Update() {
    if (m_NetInterface) {
        m_NetInterface->Tick();
        ServePendingAddresses();
        net::Address join;
        // Holding a connection blocks a second attempt, so this runs once per join. If the factory
        // returns null, m_Connection stays empty and the next update tries again.
        if (!m_Connection && m_NetInterface->GetJoinAddress(join)) {
            m_NetInterface->StopLanBrowsing();
            net::NetConnection* connection = nullptr;
            if (m_MakeConnection) {
                connection = m_MakeConnection(ProfileName());
            } else {
                auto* link = new MultiplayerLink;
                link->SetPlayerName(ProfileName());
                connection = link;
            }
            if (connection) {
                m_Connection = plat::Ref<net::NetConnection>(connection);
                m_Connection->connect(m_NetInterface.get(), join);
            }
        }
    }
    // Unlike on the server, this runs even without an interface.
    ServeDelayedRemovals();
    if (IsJoined() && m_PingInterval.HasElapsed()) StartPing();
}

void MultiplayerClientGame::StartPing() {
    net::Address join;
    if (m_NetInterface && m_NetInterface->GetJoinAddress(join)) m_NetInterface->SendEchoRequest(join);
    m_PingStopwatch.Start();
}

// The time since StartPing is the round trip in whole milliseconds, rounded down: 0.0456 s is
// stored as 45. The stopwatch is stopped even when the local player has no slot; the value is then
// dropped.
void MultiplayerClientGame::OnPingReply() {
    const double elapsed = m_PingStopwatch.ElapsedSeconds();
    m_PingStopwatch.Stop();
    PlayerSlot* slot = FindPlayerSlot(GetLocalPlayerNumber());
    if (!slot) return;
    const double ms = elapsed * 1000.0;
    // Limited before the cast, because converting a double beyond the range of int32_t is
    // undefined.
    slot->ping = ms >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(ms);
    net::Address join;
    if (m_NetInterface && m_NetInterface->GetJoinAddress(join))
        m_NetInterface->SendPlayerValue(static_cast<uint32_t>(slot->ping),
                                        static_cast<uint8_t>(GetLocalPlayerNumber()), join);
}

// Keeps a copy of the record and pings its address. The reply flag is cleared before the ping goes
// out, so an answer from an earlier target does not count. Without an interface the previous
// target stays as it was.
void MultiplayerClientGame::SetJoinTarget(const ServerRecord& record) {
    if (!m_NetInterface) return;
    m_JoinTarget = record;
    m_HasJoinTarget = true;
    m_JoinReply = false;
    m_NetInterface->SendPing(record.address);
    m_JoinTimer.Start();
}

// Returns 0 while there is no target or the period is still running, then 1 if a reply came and 2
// if not. An early reply is not reported before the period is over.
int32_t MultiplayerClientGame::GetJoinTargetState() {
    if (!m_HasJoinTarget || !m_JoinTimer.IsRunning()) return 0;
    // Once elapsed the answer stays: the timer is not restarted by a second look.
    if (m_JoinTimer.ElapsedSeconds() < m_JoinTimer.GetPeriod()) return 0;
    return m_JoinReply ? 1 : 2;
}
