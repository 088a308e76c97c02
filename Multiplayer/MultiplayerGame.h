// The running multiplayer game, reached through a program-wide pointer that is null while no game
// runs: the 32 player slots, the settings, the network interface, the scope objects, the
// networked entities, the spawner registry and the three respawn lists (whose registration
// indexes name the level's weapons, pickups and usable objects in the messages between the
// machines), the projectile table, the timers and the table of playback animations by name hash.
// A process runs a server game or a client game (MultiplayerServerGame, MultiplayerClientGame),
// never both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <functional>
#include <memory>

#include "Multiplayer/NetCalls.h"
#include "Multiplayer/PerfTimer.h"
#include "Multiplayer/ProjectileTable.h"
#include "Multiplayer/RespawnList.h"
#include "Multiplayer/ServerRecord.h"
#include "platform/net/Address.h"
#include "platform/net/NetConnection.h"
#include "platform/net/NetObject.h"
#include "platform/os/RefCounted.h"

class Abstract;
class Animation;
class CMatchMaker;
class MultiplayerScope;
class MultiplayerLink;
class MultiplayerNetInterface;
class MultiplayerNetObject;

// One of a game's 32 player slots. The host holds slot 0 as player 1; a client takes the first
// slot whose flags byte is 0 and the player id slot index + 1.
struct PlayerSlot {
    static constexpr uint8_t kInUse = 0x01;
    static constexpr uint8_t kInRound = 0x04;  // entered the current round with a team
    static constexpr uint8_t kHost = 0x10;
    static constexpr uint8_t kHostFlags = kInUse | kInRound | kHost;
    std::string name;
    int32_t ping = 0;      // round trip, milliseconds
    int32_t counter = 0;   // zeroed with the scores
    int32_t frags = 0;
    int32_t deaths = 0;
    int32_t score = 0;
    uint8_t flags = 0;     // 0 while the slot is free
    int32_t playerId = 0;
    int8_t team = 0;       // 0 or 1 in team deathmatch
    plat::Ref<net::NetConnection> connection;  // the player's connection on the server
    // On the server: bit i is set once this player's client was told of slot i's player.
    uint32_t told = 0;
};

// The game's rules, copied whole from the create-server screen.
struct MultiplayerSettings {
    float friendlyFire = 1.0f;
    int32_t gameType = 1;
    uint8_t hitOption = 0;
    uint8_t regenerate = 0;
    uint8_t secondOption = 1;
    int32_t fragLimit = 0;
    float timeLimit = 0.0f;
    float weaponRespawn = 10.0f;
    int32_t maxPlayers = 8;
    int32_t difficulty = 0;
};

// Where each team's players enter the level: up to 20 points per team.
class SpawnPointTable {
public:
    static constexpr int32_t kPerTeam = 20;
    struct Point {
        float x = 0, y = 0, z = 0;
    };
    struct Entry {
        int32_t index = 0;
        int32_t team = 0;
        bool present = false;
        Point position;
        float heading = 0, width = 0, depth = 0;
    };

    void Clear();
    // The box's centre raised by 0.1; ignored for a team other than 0 or 1 or a full team.
    void Add(const float boxMin[3], const float boxMax[3], float heading, int32_t team);
    // Entry i of the team, or null.
    const Point* Get(int32_t team, int32_t i) const;
    // A random point of the team (never its last unless it is the only one), else of the other
    // team, else null.
    const Point* PickRandom(int32_t team) const;
    int32_t GetCount(int32_t team) const { return team == 0 || team == 1 ? m_Count[team] : 0; }

private:
    Entry m_Entries[2][kPerTeam] = {};
    int32_t m_Count[2] = {0, 0};
};

// The raw-message kinds the session handles.
enum eRawMessageKind : uint8_t {
    RAW_PLAYER_INPUT = 21,
    RAW_ROUND_SYNC = 26,
    RAW_ROUND_ENTER = 27,
    RAW_PROJECTILE_A = 28,
    RAW_PROJECTILE_B = 29,
    RAW_CONTINUE = 30,
};
using MultiplayerPlayerSlot = PlayerSlot;

class MultiplayerGame {
public:
    // The kinds of game.
    static constexpr int32_t kDeathmatch = 1;
    static constexpr int32_t kTeamDeathmatch = 2;
    static constexpr int32_t kCooperative = 3;
    static constexpr size_t kPlayerSlots = 32;

    MultiplayerGame();           // becomes the running game
    virtual ~MultiplayerGame();  // the pointer goes back to null

    // ---- Ping ---------------------------------------------------------------------------
    // The base only runs the stopwatch; the client measures its round trip to the server.
    virtual void StartPing();
    virtual void OnPingReply();
    // Before a level change: the networked objects of the session's objects let go of their
    // entities (the server's objects of their owners, a client's ghosts of the entities they
    // drive). The base lets go of nothing.
    virtual void DetachNetObjects() {}
    // The server's answer to a ping query; false when this game serves none.
    virtual bool FillServerRecord(ServerRecord&) { return false; }

    MultiplayerNetInterface* GetNetInterface() const { return m_NetInterface.get(); }
    // The round clock: the server's runs from the round's start; a client's is set to the
    // server's time when it enters the round.
    PerfTimer& GetRoundTimer() { return m_RoundTimer; }
    const MultiplayerSettings& GetSettings() const { return m_Settings; }
    // Copies the settings; the player limit becomes their max players.
    void SetSettings(const MultiplayerSettings& settings);
    int32_t GetPlayerLimit() const { return m_PlayerLimit; }
    int32_t GetPlayerCount() const { return m_PlayerCount; }

    PlayerSlot* FindPlayerSlot(int32_t playerId);
    const PlayerSlot* FindPlayerSlotByName(const std::string& name) const;
    // Whether the player's entity is strictly nearer than the maximum (squared distances); true
    // without writing when the maximum is 0; false when the slot or the entity is missing.
    bool IsPlayerInRange(int32_t playerId, const float point[3], float maxSquared, float* outSquared) const;
    // The host's copy of a client's player trails the client's own by the time a request takes
    // to arrive: a pick-up request is judged with this much slack beyond the item's reach.
    static constexpr float kPickupReachSlack = 4.0f;
    // For ids 2 and above: an in-use slot takes the team and enters the round.
    void SetPlayerSlotValue(int32_t playerId, int32_t team);
    // The host's slot 0 (player 1, flags 0x15).
    void AddHostSlot(const std::string& name);
    // The first slot whose flags byte is 0 becomes the connection's; its player id (slot index
    // + 1), or 0 when every slot is taken.
    int32_t BindLinkToSlot(net::NetConnection* connection, const std::string& name);
    // The networked object of the player's entity (on a client, the ghost that drives it), or
    // null when the slot, the entity or the object is missing.
    MultiplayerNetObject* GetPlayerNetObject(int32_t playerId);
    // Fills out with the in-use slots of the team, most frags first (equal frags keep slot
    // order), and gives the number of in-use slots of every team; team -1 fills nothing.
    int32_t SortTeamPlayersByFrags(PlayerSlot* out[kPlayerSlots], int32_t team);
    // Frees the slot of the player id.
    void FreePlayerSlot(int32_t playerId);
    // The link's player takes the first free slot (BindLinkToSlot with the link's name) and its
    // id; nothing when every slot is taken.
    int32_t AddPlayer(MultiplayerLink* link);
    // The connection list (the server's links to its clients).
    void AddLink(MultiplayerLink* link);
    void RemoveLink(MultiplayerLink* link);
    const std::vector<MultiplayerLink*>& GetLinks() const { return m_Links; }
    // The scope objects known to this process (not owned): through them the calls reach every
    // connection.
    void AddScopeObject(MultiplayerScope* object);
    void RemoveScopeObject(MultiplayerScope* object);
    const std::vector<MultiplayerScope*>& GetScopeObjects() const { return m_ScopeObjects; }
    // Runs the announcement (MultiplayerLink::AnnouncePlayer) for the link of each player 2 to 32.
    void AnnounceAllPlayers();
    // The message line, for 5 seconds.
    void ShowCenterMessage(const std::string& text, bool highlight);
    // The game's networked entities, in serial order.
    void InsertNetEntity(Abstract* entity) { AddNetEntity(entity); }
    template <class F>
    void ForEachNetEntity(F&& visit) const {
        for (const auto& [serial, entity] : m_NetEntities) visit(entity);
    }

    // ---- Pending addresses: each gets an empty datagram every frame for 10 s ---------------
    void AddPendingAddress(const net::Address& address);
    void RemovePendingAddress(const net::Address& address);
    size_t GetPendingAddressCount() const { return m_Pending.size(); }

    // ---- Delayed removals: a departed player's networked objects live one more second ----
    void AddDelayedRemoval(int32_t playerId);
    void ClearDelayedRemovals() { m_DelayedRemovals.clear(); }
    size_t GetDelayedRemovalCount() const { return m_DelayedRemovals.size(); }

    bool IsJoined() const { return m_Joined; }
    void SetJoined(bool joined) { m_Joined = joined; }
    // The level is ready for network play (its objects registered): set when the host starts
    // hosting and by the lobby on a client; cleared when the host stops hosting or the client
    // quits. The lobby prepares a level only while it is clear.
    bool IsLive() const { return m_Live; }
    void SetLive(bool live) { m_Live = live; }
    void SetSessionChangeGuard(bool set) { m_SessionChangeGuard = set; }
    bool GetSessionChangeGuard() const { return m_SessionChangeGuard; }
    bool GetContinueRequest() const { return m_ContinueRequest; }
    void SetContinueRequest(bool set) { m_ContinueRequest = set; }
    bool IsLinkEstablished() const { return m_LinkEstablished; }
    void SetLinkEstablished(bool set) { m_LinkEstablished = set; }
    bool IsMatchmaking() const { return m_Matchmaking != 0; }
    void SetMatchmaking(int32_t value) { m_Matchmaking = value; }
    // The game's online matchmaker (started only by the create-server and join screens).
    CMatchMaker& GetMatchMaker() { return *m_MatchMaker; }
    MultiplayerGame(const MultiplayerGame&) = delete;
    MultiplayerGame& operator=(const MultiplayerGame&) = delete;

    // The running game, or null outside multiplayer. Inline: a player's hit, its sounds and
    // every networked entity's frame ask it several times over.
    static MultiplayerGame* GetRunning() { return s_Running; }

    void AddNetEntity(Abstract* object);
    bool HasNetEntity(const Abstract* object) const;
    // Erases the object from the map of networked entities; nothing when it is not there.
    void RemoveNetEntity(Abstract* object);
    // The entity that the network object belongs to loses its net ghost and net object.
    void RemovePlayerEntity(MultiplayerNetObject* netObject);

    size_t GetNetEntityCount() const { return m_NetEntities.size(); }
    // The projectiles the machines name to each other.
    ProjectileTable& GetProjectileTable() { return m_Projectiles; }
    const ProjectileTable& GetProjectileTable() const { return m_Projectiles; }

    // The entity of this machine's player (compared only, never followed).
    void SetLocalPlayerEntity(const Abstract* entity) { m_LocalPlayer = entity; }
    const Abstract* GetLocalPlayerEntity() const { return m_LocalPlayer; }
    // The number (1 to 32) of this machine's player record; the host's is 1. The projectile
    // calls name their firer by it.
    void SetLocalPlayerNumber(int32_t number) { m_LocalPlayerNumber = number; }
    int32_t GetLocalPlayerNumber() const { return m_LocalPlayerNumber; }

    // The server applies what the clients ask for; a client asks.
    bool IsServer() const { return m_Server; }
    void SetServer(bool server) { m_Server = server; }

    int32_t GetGameType() const { return m_GameType; }
    void SetGameType(int32_t type) { m_GameType = type; }

    // The in-use slot of that player id, or null (ids come from the network).
    const PlayerSlot* FindPlayerSlot(int32_t playerId) const;
    PlayerSlot& GetPlayerSlot(size_t index) { return m_PlayerSlots[index % kPlayerSlots]; }

    // ---- Spawners, by registration index -------------------------------------------------
    // Appends the spawner; its index is the registry's size before the append (the spawner keeps
    // it as its network index). Null: -1.
    int32_t RegisterSpawner(Abstract* spawner);
    // The spawner at the index while it lives; none for an index outside the registry (indexes
    // come from the network) or a spawner that died.
    Abstract* GetSpawnerById(int32_t index) const;
    void ClearSpawners() { m_Spawners.clear(); }
    size_t GetSpawnerCount() const { return m_Spawners.size(); }

    // ---- The respawn lists: weapons, pickups and usable objects by registration index -----
    // Each returns the entity's index (the entity keeps it), -1 for null. A pickup a player
    // carries away (an objective) never comes back by the respawn pass.
    int32_t RegisterWeapon(Abstract* weapon) { return m_WeaponList.Add(weapon, false); }
    int32_t RegisterPickup(Abstract* item, bool objective) { return m_PickupList.Add(item, objective); }
    int32_t RegisterUsable(Abstract* object) { return m_UsableList.Add(object, false); }
    // Taken (false) or back (true); nothing for an index outside the list.
    void ScheduleWeaponRespawn(int32_t index, bool present) { m_WeaponList.SetPresent(index, present); }
    void SchedulePickupRespawn(int32_t index, bool present) { m_PickupList.SetPresent(index, present); }
    void ScheduleUsableRespawn(int32_t index, bool present) { m_UsableList.SetPresent(index, present); }
    // The entry's object while it lives and is present (the *ById forms) or whether present or
    // not (the *Entry forms); null for an index outside the list or a dead object.
    Abstract* GetWeaponById(int32_t index) const { return m_WeaponList.GetPresent(index); }
    Abstract* GetWeaponEntry(int32_t index) const { return m_WeaponList.GetEntry(index); }
    Abstract* GetPickupById(int32_t index) const { return m_PickupList.GetPresent(index); }
    Abstract* GetPickupEntry(int32_t index) const { return m_PickupList.GetEntry(index); }
    Abstract* GetUsableById(int32_t index) const { return m_UsableList.GetPresent(index); }
    Abstract* GetUsableEntry(int32_t index) const { return m_UsableList.GetEntry(index); }
    bool IsObjectivePickup(int32_t index) const { return m_PickupList.IsObjective(index); }
    RespawnList& GetWeaponList() { return m_WeaponList; }
    RespawnList& GetPickupList() { return m_PickupList; }
    RespawnList& GetUsableList() { return m_UsableList; }
    size_t GetPickupCount() const { return m_PickupList.Size(); }
    size_t GetUsableCount() const { return m_UsableList.Size(); }
    // Server, every frame: the weapons and then the pickups whose time away is over come back;
    // each is shown again and every client hears of it on the host player's object. Nothing
    // while the host's player has no entity.
    void RunRespawnPass();

    // ---- Rounds and scores -----------------------------------------------------------------
    // Whether the running round must end now: a player in the round on exactly the frag limit
    // (deathmatch), a team's running sum of frags reaching it (team deathmatch), else the round
    // timer (never with a time limit of 0). Never while the round is over.
    bool CheckRoundEnd();
    // Server: the round starts (clock, scores zeroed) and every client hears the host enter.
    void StartRound();
    // The round is over: on the server every client hears of it, every player dies and comes back
    // at a spawn point of its team and leaves the round; on a client the host's player dies.
    // Both then show the lobby.
    void EndRound();
    // A level change ends the round with the level it was played in: nobody is in a round, and
    // the host sends no round clock, until the next level's lobby starts one.
    void EndRoundWithLevel();
    // Server: every player's scores are zeroed and the clients told; a client zeroes only its own.
    void ResetScores();
    bool IsRoundOver() const { return m_RoundOver; }

    // ---- Chat -------------------------------------------------------------------------------
    // Sends the line "(name) text" to everyone or, with team, to the sender's team: the host
    // shows and relays it, a client sends it up through its player's ghost and sees it when the
    // host's echo arrives. Lines are cut to 255 characters.
    void SendChatLine(const std::string& name, const std::string& text, bool team);

    // ---- The match's calls -----------------------------------------------------------------
    // A call about the whole match (respawns, ...) that reached a networked object: the game's
    // part of it (the entity is handed every call after this).
    void HandleMatchCall(size_t call, const NetCallArgs& args, MultiplayerNetObject* through,
                         net::NetConnection* connection);
    // Server: a carried objective is dropped: its pickup is present and shown again, and every
    // client is told on the object given (none: nobody is told). Nothing for an index outside the
    // pickup list.
    void DropObjective(int32_t index, MultiplayerNetObject* on);
    // This machine's player died: the objective it carried (if any) is no longer carried. A
    // client tells the host on the player's ghost; the host drops it and tells every client on
    // the player's networked object.
    void DropObjectiveOnDeath(Abstract* entity);

    // ---- Kills and respawns -----------------------------------------------------------------
    // Server: the attacker killed the victim (the same id: a suicide). The victim's deaths +1;
    // a suicide or a team kill costs the attacker a frag, any other kill earns one (none in the
    // co-operative game); the line is shown here, the score record goes to every client on the
    // host player's object, and a round whose end this reaches ends. Nothing for an id without
    // a slot.
    void ScoreKill(int32_t attackerId, int32_t victimId);
    // Server: the player killed a warrior: its bug kills +1, told to every client on the object
    // (a score record without a victim). Nothing for an id without a slot.
    void CreditBugKill(int32_t playerId, MultiplayerNetObject* on);
    // The kill line ("killer UI_MP_KILLS victim") and the suicide line, as every machine shows them.
    static std::string KillLine(const std::string& killer, const std::string& victim);
    static std::string SuicideLine(const std::string& name);
    // Set by every score change; the scoreboard reads and clears it.
    bool GetScoresChanged() const { return m_ScoresChanged; }
    void SetScoresChanged(bool set) { m_ScoresChanged = set; }
    // This machine's dead player asks to come back, that many seconds after its death: a client
    // asks the host at once; the host's own player comes back only once more than
    // kHostRespawnWait seconds have passed, at a spawn point of its team, and every client hears
    // where. True when the request went out or the player came back (the caller then clears its
    // inputs).
    bool RequestRespawn(Abstract* entity, double secondsSinceDeath);
    static constexpr double kHostRespawnWait = 3.0;

    // ---- Animation table: the playback animations by their identifier (the name hash)
    // Enters the animation under the key; a later animation of the same key takes its place.
    void AddAnimation(uint32_t key, Animation* animation);
    // Removes the entry of the key only while it holds this animation.
    void RemoveAnimation(uint32_t key, const Animation* animation);
    // The animation of the key, or null.
    Animation* FindAnimation(uint32_t key) const;
    size_t GetAnimationCount() const { return m_Animations.size(); }

protected:
    // Sends each pending address its empty datagram, dropping those whose 10 s are over.
    void ServePendingAddresses();
    // Deletes the networked objects of departed players whose second is over.
    void ServeDelayedRemovals();

    std::unique_ptr<MultiplayerNetInterface> m_NetInterface;
    MultiplayerSettings m_Settings;
    PerfTimer m_FiveSecondTimer{5.0};
    PerfTimer m_SyncTimer{1.0};
    PerfTimer m_PingStopwatch;
    PerfTimer m_PingInterval{10.0};
    PerfTimer m_RoundTimer;
    int32_t m_PlayerLimit = 32;
    int32_t m_PlayerCount = 0;
    bool m_Joined = false;
    bool m_Live = false;
    bool m_SessionChangeGuard = false;
    bool m_ContinueRequest = false;
    // Set from the matchmaker's pump thread too (a joined session's host reported).
    std::atomic<bool> m_LinkEstablished{false};
    bool m_ServerFull = false;
    bool m_RoundOver = false;
    bool m_ScoresChanged = false;
    int32_t m_Matchmaking = 0;
    std::unique_ptr<CMatchMaker> m_MatchMaker;

private:
    // Set and cleared by the game's own construction and destruction; constant-initialised, so
    // null before any static constructor runs.
    inline static MultiplayerGame* s_Running = nullptr;

    struct PendingAddress {
        PerfTimer timer{10.0};
        net::Address address;
    };
    std::vector<PendingAddress> m_Pending;
    struct DelayedRemoval {
        PerfTimer timer{1.0};
        int32_t playerId = 0;
    };
    std::vector<DelayedRemoval> m_DelayedRemovals;

    RespawnList m_WeaponList;
    RespawnList m_PickupList;
    RespawnList m_UsableList;

    std::map<uint32_t, Abstract*> m_NetEntities;  // by the entity's serial number
    std::vector<MultiplayerLink*> m_Links;        // each removes itself when it ends
    std::vector<MultiplayerScope*> m_ScopeObjects;
    std::vector<Abstract*> m_Spawners;  // checked alive when read
    bool m_Server = false;
    int32_t m_GameType = kDeathmatch;
    std::array<PlayerSlot, kPlayerSlots> m_PlayerSlots;
    std::map<uint32_t, Animation*> m_Animations;   // not owned: each leaves when it unloads
    const Abstract* m_LocalPlayer = nullptr;
    int32_t m_LocalPlayerNumber = 1;
    ProjectileTable m_Projectiles;
};

// A chat line as it is shown: at most 255 characters, control characters as blanks.
std::string ChatLineText(const std::string& line);

// What this process plays: 0 a single-player game, 1 a multiplayer server game, 2 a client game.
enum eMultiplayerMode : int32_t {
    MULTIPLAYER_NONE = 0,
    MULTIPLAYER_SERVER = 1,
    MULTIPLAYER_CLIENT = 2,
};
inline eMultiplayerMode GetMultiplayerMode() {
    const MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (!game) return MULTIPLAYER_NONE;
    return game->IsServer() ? MULTIPLAYER_SERVER : MULTIPLAYER_CLIENT;
}
// The game's local player id; 0 without a game.
int32_t GetLocalPlayerId();
// The entity of the local player's entry in the player table; null without a game or entry.
Abstract* GetLocalPlayerEntity();
// Whether this process is joined to a multiplayer game: set when the server accepts its
// connection, cleared when it leaves (and when the game ends).
bool IsMultiplayerJoined();
void SetMultiplayerJoined(bool joined);
// Whether the entity is this machine's player: always outside a multiplayer game; otherwise its
// networked object (the server's) or ghost (a client's) decides by its player id, and an entity
// whose object names no player is local only when it is the game's own player entity.
bool IsLocalPlayerEntity(const Abstract* entity, bool strict);
// Every machine's own player is the level's player, on the first player record; on a client the
// record of its own number is taken by the host's player in exchange. The record number of a
// player id on a machine whose own player has `localNumber` (0: not known yet, ids as records).
int32_t PlayerRecordOf(int32_t playerId, int32_t localNumber);
// Whether a player's ghost naming `ghostPlayerId` may take the entity found under its name: any
// entity but this machine's own player, which only the ghost of its own number takes (another
// player's ghost that took it would make this machine's player a remote one).
bool PlayerGhostMayTake(int32_t ghostPlayerId, int32_t localNumber, bool entityIsOwnPlayer);

// Set when a client's connection ends while it is in a game; the menu screens read and clear it.
bool GetConnectionLost();
void SetConnectionLost(bool lost);

// Ends whatever multiplayer game is left over (the server game or the client game), deleting
// it, so that the menus start a fresh one; nothing when none is running. A game handed to this
// must have been made with new.
void DestroyMultiplayerGames();

// The game of the process that hosts the clients.
class MultiplayerServerGame : public MultiplayerGame {
public:
    MultiplayerServerGame();
    ~MultiplayerServerGame() override;
    // The running game when it is a server game, else null (without a game, no cast).
    static MultiplayerServerGame* Get() {
        MultiplayerGame* game = GetRunning();
        return game ? dynamic_cast<MultiplayerServerGame*>(game) : nullptr;
    }

    // Creates the network interface (the server role on the bind address, or over the given
    // transport), the host's slot, and joins.
    void StartHosting(const net::Address& bind);
    void StartHosting(std::unique_ptr<MultiplayerNetInterface> netInterface);
    // Ends hosting unless the session-change guard was set (then only the guard and the joined
    // flag clear).
    void StopHosting();
    // A client's connection ended: the player's object departs, the leave line is shown, the slot
    // is freed and the link leaves the connection list.
    void RemovePlayer(MultiplayerLink* link);
    // The host's scope object's name; empty before hosting.
    std::string GetHostPlayerName() const;
    // Once per frame.
    void Update();

    bool FillServerRecord(ServerRecord& record) override;
    void DetachNetObjects() override;
    void SetLevelDisplayName(const std::string& text) { m_LevelDisplayName = text.substr(0, 255); }
    const std::string& GetLevelDisplayName() const { return m_LevelDisplayName; }
    void SetLevelKey(const std::string& text) { m_LevelKey = text.substr(0, 128); }
    const std::string& GetLevelKey() const { return m_LevelKey; }
    void SetLevelIndex(int32_t index) { m_LevelIndex = index; }
    const std::string& GetServerName() const { return m_ServerName; }

    // The continue acknowledgement before a co-operative level change.
    void BeginAckWait();
    void EndAckWait();
    bool IsAckWaitDone() const { return m_AckDone; }
    void SetAck(int32_t playerId);

    // The round clock the joiners are kept in step with.
    void SetRoundStarted(bool started);
    // The team rule of a team line: each player of the team hears it, the host shows it itself.
    void DeliverTeamLine(MultiplayerNetObject* on, const std::string& line, int32_t team);
    // A chat line on the object `on` to every client, or to the clients of one team (team >= 0).
    // A call on an object reaches only clients that hold its ghost, so a line to a client whose
    // ghost of it is not known to be there yet (a player who has only just joined) waits until
    // it is; each client gets its lines in the order they were said.
    void DeliverLine(MultiplayerNetObject* on, size_t call, const std::string& line, int32_t team);
    size_t WaitingLineCount() const { return m_WaitingLines.size(); }
    bool IsRoundStarted() const { return m_RoundStarted; }
    int32_t GetAveragePing() const { return m_AveragePing; }
    SpawnPointTable& GetSpawnPoints() { return m_SpawnPoints; }

private:
    void SyncJoiners();
    // Each client hears, once, of every player in a slot (itself among them) on the host
    // player's object, when that object's ghost has reached it.
    void TellPlayerSlots();
    // Posts the waiting lines whose client now holds their ghost; drops those whose client left.
    void PostWaitingLines();
    void PollAcks();

    struct WaitingLine {
        plat::Ref<net::NetConnection> to;
        net::SafePtr<MultiplayerNetObject> on;
        plat::Ref<NetCallEvent> event;
    };
    // At most kMaxWaitingLines for each client: one that never gets the ghost loses its oldest.
    static constexpr size_t kMaxWaitingLines = 16;
    std::deque<WaitingLine> m_WaitingLines;
    PerfTimer m_AckTimer{2.0};
    SpawnPointTable m_SpawnPoints;
    int32_t m_AveragePing = 70;
    bool m_RoundStarted = false;
    uint8_t m_Acks[33] = {};
    bool m_AckWait = false;
    bool m_AckDone = false;
    std::string m_ServerName;
    std::unique_ptr<MultiplayerScope> m_HostScope;
    std::string m_LevelDisplayName;
    std::string m_LevelKey;
    int32_t m_LevelIndex = 0;
};

// The game of a process that joined a server.
class MultiplayerClientGame : public MultiplayerGame {
public:
    MultiplayerClientGame();
    ~MultiplayerClientGame() override;
    // The running game when it is a client game, else null.
    static MultiplayerClientGame* Get();

    // Creates the network interface in the client role (bound to the address, or the given one).
    void Connect(const net::Address& bind);
    void Connect(std::unique_ptr<MultiplayerNetInterface> netInterface);
    // Leaves the game unless the session-change guard was set (then only the guard and the
    // joined flag clear).
    void quitGame();
    // Once per frame.
    void Update();

    void StartPing() override;
    void OnPingReply() override;
    void DetachNetObjects() override;

    // The server the player picked: it is sent a ping query and has 5 s to answer.
    void SetJoinTarget(const ServerRecord& record);
    // 0 while there is no target or its time runs; then 1 when it answered, 2 when not.
    int32_t GetJoinTargetState();
    bool HasJoinTarget() const { return m_HasJoinTarget; }
    const ServerRecord& GetJoinTarget() const { return m_JoinTarget; }
    // The host moved on to another level: the joined server's record names it from now on.
    void SetJoinTargetLevel(const std::string& key, const std::string& displayName, uint32_t index) {
        m_JoinTarget.levelKey = key.substr(0, 128);
        m_JoinTarget.levelDisplayName = displayName.substr(0, 255);
        m_JoinTarget.levelIndex = index;
    }
    void SetJoinReply() { m_JoinReply = true; }
    void SetJoinedServerName(const std::string& name) { m_JoinedServerName = name; }

    // The connection towards the server, once the update opened one.
    net::NetConnection* GetConnection() const { return m_Connection.Get(); }
    // Makes the connection the update opens (the game's link class); without one the update
    // opens none.
    void SetConnectionFactory(std::function<net::NetConnection*(const std::string& name)> make) {
        m_MakeConnection = std::move(make);
    }
    bool GetRoundSync() const { return m_RoundSync; }
    void SetRoundSync(bool set) { m_RoundSync = set; }
    // While set (in a level), a lost connection opens the connection-error screen.
    void SetInGame(bool set) { m_InGame = set; }
    bool IsInGame() const { return m_InGame; }
    bool IsConnectionAccepted() const { return m_ConnectionAccepted; }
    void SetConnectionAccepted(bool set) { m_ConnectionAccepted = set; }
    // The serial of this machine's player entity on the server, from the accept.
    void SetLocalEntitySerial(uint32_t serial) { m_LocalEntitySerial = serial; }
    uint32_t GetLocalEntitySerial() const { return m_LocalEntitySerial; }
    bool IsServerFull() const { return m_ServerFull; }
    void SetServerFull(bool set) { m_ServerFull = set; }
    bool GetEnterRoundRequest() const { return m_EnterRound; }
    void SetEnterRoundRequest(bool set) { m_EnterRound = set; }
    // Set from the lobby's start into the round until the round (or the level) ends: while set,
    // the server's clock is answered again, since the first answer may have been lost. The
    // player's own slot is no record of it: the server's records write over the slot, and one
    // the server sent before it heard the answer says the player is not in.
    bool IsInRound() const { return m_InRound; }
    void SetInRound(bool set) { m_InRound = set; }

private:
    bool m_RoundSync = false;
    bool m_JoinReply = false;
    PerfTimer m_JoinTimer{5.0};
    bool m_HasJoinTarget = false;
    ServerRecord m_JoinTarget;
    bool m_EnterRound = false;
    bool m_InRound = false;
    bool m_InGame = false;
    bool m_ConnectionAccepted = false;
    uint32_t m_LocalEntitySerial = 0;
    std::string m_JoinedServerName;
    plat::Ref<net::NetConnection> m_Connection;
    std::function<net::NetConnection*(const std::string& name)> m_MakeConnection;
};
