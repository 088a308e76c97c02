// The network object of a networked entity: carries the game's remote procedure calls for one
// Abstract. This first slice holds what the object framework touches (the dead flag, the linked
// entity and the identification fields) and the first remote procedure call: each call sent is
// recorded, in order, for the connection layer to carry; the receiving machine hands each record
// to its own network object of the entity, which runs the call's handler.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Multiplayer/FourStateNetRecord.h"
#include "Multiplayer/NetCalls.h"
#include "Multiplayer/PlayerRemoteBody.h"
#include "platform/net/NetObject.h"

class Abstract;
class MultiplayerNetObject;

// The remote procedure calls of an entity's network object.
enum eNetCall : uint8_t {
    NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C = 0,  // rpcAIEntityGeneric_ApplyDamage_S2C (health)
    NETCALL_4STATEMATRIX_SETSTATES = 1,           // rpc4StateMatrix_SetStates (flags, ages, poses)
    NETCALL_PLAYERFIRE_TO_SERVER = 2,             // rpcPlayerFireToServer (flags, weapon type)
    NETCALL_PLAYERFIRE_TO_CLIENT = 3,             // rpcPlayerFireToClient (flags, weapon type)
    NETCALL_PLAYERPICKEDUP_C2S = 4,               // rpcPlayerPickedup_C2S (index, kind)
    NETCALL_PLAYERPICKEDUP_S2C = 5,               // rpcPlayerPickedup_S2C (index, kind, apply)
    // The projectiles' calls: position, velocity, fuse, index and player id as each names them.
    NETCALL_CLIENT_FIRED_HANDGRENADE = 6,      // rpcClientFiredHandGrenade (pos, vel, fuse, 0, player)
    NETCALL_SERVER_FIRED_HANDGRENADE = 7,      // rpcServerFiredHandGrenade (pos, vel, fuse, 0, player)
    NETCALL_CLIENT_FIRED_GRENADELAUNCHER = 8,  // rpcClientFiredGrenadeLauncher (pos, vel, index, player)
    NETCALL_SERVER_FIRED_GRENADELAUNCHER = 9,  // rpcServerFiredGrenadeLauncher (pos, vel, index, player)
    NETCALL_CLIENT_DELETE_GRENADELAUNCHER = 10,  // rpcClientDeleteGrenadeLauncher (pos, index, player, explode)
    NETCALL_SERVER_DELETE_GRENADELAUNCHER = 11,  // rpcServerDeleteGrenadeLauncher (pos, index, player, explode)
    NETCALL_CLIENT_FIRED_MISSILE = 12,   // rpcClientFiredMissile (pos, dir, index, player)
    NETCALL_SERVER_FIRED_MISSILE = 13,   // rpcServerFiredMissile (pos, dir, index, player)
    NETCALL_CLIENT_DELETE_MISSILE = 14,  // rpcClientDeleteMissile (pos, index, player, explode)
    NETCALL_SERVER_DELETE_MISSILE = 15,  // rpcServerDeleteMissile (pos, index, player, explode)
    NETCALL_CLIENT_FIRED_ROCKET = 16,    // rpcClientFiredRocket (pos, dir, 0, player)
    NETCALL_SERVER_FIRED_ROCKET = 17,    // rpcServerFiredRocket (pos, dir, 0, player)
    NETCALL_CLIENT_DELETE_ROCKET = 18,   // rpcClientDeleteRocket (pos, index, player, explode)
    NETCALL_SERVER_DELETE_ROCKET = 19,   // rpcServerDeleteRocket (pos, index, player, explode)
};
// The first and last of the projectile calls.
inline constexpr uint8_t kFirstProjectileCall = NETCALL_CLIENT_FIRED_HANDGRENADE;
inline constexpr uint8_t kLastProjectileCall = NETCALL_SERVER_DELETE_ROCKET;

// One call as it travels: which call, its arguments, and the player connections it is posted to
// (bit n: connection n; every connection for the calls sent to all clients).
struct NetCallRecord {
    NetCallRecord() = default;
    NetCallRecord(eNetCall kind, float argument) : call(kind), value(argument) {}

    eNetCall call = NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C;
    float value = 0.0f;
    uint8_t flags = 0;
    std::vector<int16_t> ages;
    std::vector<int16_t> poses;
    // The fire calls' 8-bit arguments, in order.
    uint8_t bytes[3] = {0, 0, 0};
    // The pickup calls': the pickup's index and its kind (0: a weapon, found in the game's
    // usable list; 1: a pickup item); the apply flag travels in flags.
    int32_t index = -1;
    int32_t kind = 0;
    // The projectile calls': where and how fast (the fuse travels in value, the explode flag in
    // flags) and the firer's player id.
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    int32_t playerId = 0;
    uint32_t connections = 0xFFFFFFFFu;
};

// The landed record of a call and the catalogue's form of the same call: the call's catalogue
// index and its values. False for a record (or call) of no landed kind, or values that do not
// fit (a position that is not three values).
bool NetCallRecordToArgs(const NetCallRecord& record, size_t& call, NetCallArgs& args);
bool NetCallRecordFromArgs(size_t call, const NetCallArgs& args, NetCallRecord& out);

// A warrior's animation channels as "rpcAIBugWarriorBase_SetAnims" carries them, at most
// kMostChannels: for each channel the ages of its start and end (seconds before the sender's
// game time), the animation's own time at its start and end, its weight at its start and end;
// whether it is a transition (small) and its animation's id in the game's table (value).
struct WarriorAnimRecord {
    static constexpr size_t kMostChannels = 10;
    static constexpr size_t kValuesPerChannel = 6;
    struct Entry {
        float values[6] = {0, 0, 0, 0, 0, 0};
        uint8_t small = 0;
        uint32_t value = 0;
    };
    std::vector<Entry> entries;
};

// A hit as the warrior's damage calls carry it, 21 values: where it struck, the surface's
// normal there, where it came from, the 11 damage types' intensities and the amount. The
// direction follows from origin and position; the aggressor is not sent.
struct NetDamageRecord {
    static constexpr size_t kIntensities = 11;
    static constexpr size_t kValueCount = 21;
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    float origin[3] = {0, 0, 0};
    float intensity[kIntensities] = {};
    float damage = 0.0f;

    std::vector<float> ToValues() const;
    // False (nothing written) for fewer than 21 values or one that is not finite; values past
    // the 21st are not read.
    static bool FromValues(const std::vector<float>& values, NetDamageRecord& out);
};

// What a warrior tells the damage calls about itself.
struct WarriorNetState {
    float health = 0.0f;
    int32_t mode = 0;           // eAIMode: below 4 alive
    int32_t detailLevel = 0;    // the level of detail its hit material is read at
    int32_t detailLevels = 1;   // a received level must be below
    int32_t materialCount = 0;  // a received hit material must be -1 or below
};

// What the projectile calls reach: the projectile classes live above the network layer and
// install the handler; without it the calls are dropped. The object is the one the call came
// through (the sender's player ghost or net object).
using ProjectileCallHandler = void (*)(const NetCallRecord& call, MultiplayerNetObject* through);
void SetProjectileCallHandler(ProjectileCallHandler handler);
ProjectileCallHandler GetProjectileCallHandler();

// What a networked entity answers to the calls that reach it. The entity classes, which live
// above the network layer, implement it.
class MultiplayerNetEntity {
public:
    virtual ~MultiplayerNetEntity() = default;
    // rpcAIEntityGeneric_ApplyDamage_S2C on a client: the server's new health for the entity.
    virtual void OnNetApplyDamage(float health) = 0;
    // rpc4StateMatrix_SetStates: the sender's key poses, rebuilt. Only the kinds that move by
    // four keys answer; the others ignore it.
    virtual void OnNetSetStates(const FourStateNetRecord& /*record*/) {}
    // rpcPlayerFireToServer (on the server) and rpcPlayerFireToClient (on a client): a player's
    // fire flags for its weapon of that type. The players answer; the others ignore it.
    virtual void OnNetPlayerFire(uint8_t /*flags*/, uint8_t /*weaponType*/, bool /*toServer*/) {}
    // rpcPlayerPickedup_C2S on the server (a client's player asks for the pickup) and
    // rpcPlayerPickedup_S2C on every machine (the server gave it); only players answer, each
    // kind by its own list (a weapon by the holder, a pickup item by the entity).
    virtual void OnNetPickedUp(int32_t /*index*/, int32_t /*kind*/, bool /*apply*/, bool /*request*/) {}
    // ---- A warrior's side of the warrior calls (only warriors answer)
    virtual bool OnNetGetWarriorState(WarriorNetState& /*out*/) const { return false; }
    virtual void OnNetSetDetailLevel(int32_t /*level*/) {}
    // The hit applied kind by kind, read at the hit material (-1: none) of the current level.
    virtual void OnNetApplyDamageTypes(const NetDamageRecord& /*damage*/, int32_t /*material*/) {}
    // The host's health for the copy.
    virtual void OnNetSetHealth(float /*health*/) {}
    // The host's animation channels, ages already checked.
    virtual void OnNetApplyAnims(const WarriorAnimRecord& /*record*/) {}
    // Another machine's player threw a hand grenade: its body here plays the throw (only a
    // remote player's body answers).
    virtual void OnNetStartThrow() {}
    // ---- A player's side of the player calls (only players answer; the others keep these)
    // Makes the carried weapon of the type (0 to 8) the one in hand, creating it on first use;
    // false when there is none to take up.
    virtual bool OnNetSelectWeapon(uint8_t /*weaponType*/) { return false; }
    // Health, shield and mode (eAIMode: 4 dying, 6 dead and waiting; 4 and above count as
    // dead); false for an entity that is no player.
    virtual bool OnNetGetPlayerState(float& /*health*/, float& /*shield*/, int32_t& /*mode*/) const {
        return false;
    }
    // Modes: 0 a loss decided on this machine, 1 a value the host set, 2 a loss the host applies
    // on a client's report.
    virtual void OnNetLoseHealth(float /*amount*/, int /*mode*/) {}
    virtual void OnNetLoseShield(float /*amount*/, int /*mode*/) {}
    // The position of the hit being applied, for the player's own effects.
    virtual void OnNetSetHitPosition(const float /*at*/[3]) {}
    // Who hurts whom (the networked objects of the attacker and of the victim, either none).
    virtual void OnNetSetDamageLinks(MultiplayerNetObject* /*attacker*/, MultiplayerNetObject* /*victim*/) {}
    // Blood (or, on the shield, sparks) at the hit: the unit direction towards the attacker and
    // what was lost.
    virtual void OnNetShowHit(bool /*shield*/, const float /*at*/[3], const float /*towardAttacker*/[3],
                              float /*lost*/, Abstract* /*attacker*/) {}
    // The on-screen hint of where the hit came from (only a locally driven player shows it).
    virtual void OnNetShowHitFeedback(const float /*towardAttacker*/[3]) {}
    // The hit effect over the screen (nothing unless bit 0x02 is set and post-processing is on).
    virtual void OnNetShowHitScreenEffect(uint8_t /*flags*/, uint8_t /*kind*/, float /*amount*/) {}
    // Alive again: full health and shield, moving.
    virtual void OnNetReincarnate() {}
    // Placed at the point, standing still; and where it stands.
    virtual void OnNetPlaceAt(const float /*at*/[3]) {}
    virtual bool OnNetGetPosition(float /*out*/[3]) const { return false; }

    // ---- A player's body as the network moves it
    // The body through which another machine's player is shown here; none for this machine's
    // player and for every entity that is no player.
    virtual PlayerRemoteBody* GetNetRemoteBody() { return nullptr; }
    // The host's motion record of the player: flags (bit 1: ducking), heading, view pitch and
    // velocity; false for an entity that is no player.
    virtual bool OnNetGetMotion(uint8_t& /*flags*/, float& /*heading*/, float& /*pitch*/,
                                float /*velocity*/[3]) const {
        return false;
    }
    // The player's record arrived (or its connection was accepted): this machine's player keeps
    // its first-person set-up, any other player becomes a body seen from outside.
    virtual void OnNetSetUpPlayerBody() {}

    // A remote procedure call of the catalogue (NetCalls.h) that reached this entity's object
    // (the server's object or a client's ghost), with the connection it came on.
    virtual void OnNetCall(size_t /*call*/, const NetCallArgs& /*args*/, MultiplayerNetObject* /*through*/,
                           net::NetConnection* /*connection*/) {}
};

// The kinds of networked entity, decided from the owner's class the first time the object is
// packed; each kind sends its own records.
enum eNetEntityKind : uint8_t {
    NETKIND_UNCLASSIFIED = 0,
    NETKIND_WARRIOR = 1,  // initial record with its spawner and template; position
    NETKIND_HUMAN = 2,    // initial record with the player record; position and motion
    NETKIND_SPAWNER = 3,  // position
    NETKIND_WEAPON = 4,   // the initial record only
    NETKIND_GENERIC = 5,  // position
    NETKIND_NONE = 6,     // sends nothing, and is never put in scope
};

// The server's object of a networked entity, ghosted to every client; on a client the ghost
// finds the client's own copy of the entity by name and moves it.
class MultiplayerNetObject : public net::NetObject {
    NET_DECLARE_CLASS(MultiplayerNetObject)
public:
    // On a client, the ghost of the host's player while it lives (null otherwise).
    static MultiplayerNetObject* ServerPlayerGhost();
    // Update mask bits: the initial record, the position, the motion.
    static constexpr uint32_t kInitialBit = 1;
    static constexpr uint32_t kPositionBit = 2;
    static constexpr uint32_t kMotionBit = 8;

    MultiplayerNetObject();
    // Clears the entity's net-ghost link when this object ghosts a still living entity.
    virtual ~MultiplayerNetObject();
    MultiplayerNetObject(const MultiplayerNetObject&) = delete;
    MultiplayerNetObject& operator=(const MultiplayerNetObject&) = delete;

    void SetEntity(Abstract* entity) { m_Entity = entity; }
    Abstract* GetEntity() const { return m_Entity; }
    void SetStateByte(uint8_t state) { m_StateByte = state; }
    uint8_t GetStateByte() const { return m_StateByte; }

    // Set by the multiplayer code once the object is gone from the network; a dead object is
    // answered as none by Abstract::GetNetObject and Abstract::GetNetGhost.
    void SetDead(bool dead) { m_Dead = dead ? 1 : 0; }
    bool IsDead() const { return m_Dead != 0; }

    void SetIdentity(uint8_t kind, uint32_t id, uint32_t value, uint32_t serial) {
        m_Kind = kind;
        m_Id = id;
        m_Value = value;
        m_Serial = serial;
    }
    uint8_t GetKind() const { return m_Kind; }
    uint32_t GetId() const { return m_Id; }
    uint32_t GetValue() const { return m_Value; }
    uint32_t GetSerial() const { return m_Serial; }
    // The id (1 to 32) of the player whose entity owns the object; 0 for every other object.
    void SetPlayerId(int32_t id) { m_PlayerId = id; }
    int32_t GetPlayerId() const { return m_PlayerId; }

    // State bits waiting to be sent to the clients (bit 2: the transform). The network code
    // sends and clears them.
    void SetMaskBits(uint32_t bits) { m_MaskBits |= bits; }
    void ClearMaskBits(uint32_t bits) { m_MaskBits &= ~bits; }
    uint32_t GetMaskBits() const { return m_MaskBits; }

    // ---- Ghosting
    uint32_t packUpdate(net::GhostConnection* connection, uint32_t mask, net::BitStream* stream) override;
    void unpackUpdate(net::GhostConnection* connection, net::BitStream* stream) override;
    // Never a scope object: the connections' scope objects put these objects in scope.
    void performScopeQuery(net::GhostConnection*) override {}
    // The kind, classified on first need (the server's owner decides; a ghost takes the sent one).
    uint8_t GetNetKind();
    const std::string& GetReceivedName() const { return m_ReceivedName; }
    void SetSpawnOrigin(int32_t spawnerIndex, int32_t templateIndex) {
        m_SpawnerIndex = spawnerIndex;
        m_TemplateIndex = templateIndex;
    }
    // Server: flags for the ghosts what changed since it was last packed: the position, and a
    // player's motion record. A stand-up, a turn or a look up or down on the spot moves nothing,
    // yet every copy must show it; a player's update carries its motion only when one is sent.
    void NoteChanges();
    // A new ghost of a player: its first update carries no motion, so one follows.
    void onGhostAvailable(net::GhostConnection* connection) override;

    // A call the kit delivered to this object: its entity's handler, when the entity still
    // lives and answers calls.
    void ReceiveCall(size_t call, const NetCallArgs& args, net::NetConnection* connection);

    // ---- Remote procedure calls
    // Every call X of the catalogue: ConstructCall is X_construct (the event on this object, not
    // yet posted; null when the values do not fit the call), Call is X (posted: from the server's
    // object to every connection that holds a complete ghost of it, from a ghost to the server;
    // an object nobody holds sends nothing), ReceiveCall is X_remote.
    NetCallEvent* ConstructCall(size_t call, NetCallArgs args);
    bool Call(size_t call, NetCallArgs args);
    // Server: posts the event to the connections of the chosen players (bit i: player id i).
    void PostToChosenPlayers(NetCallEvent* event, uint32_t targets);
    // Server: "rpcAIBugWarriorBase_SetAnims" to the chosen players; nothing for no entries.
    void SendWarriorAnims(const WarriorAnimRecord& record, uint32_t targets);
    // The warrior's damage: a client reports its own player's hit on its ghost of the warrior;
    // the host sends the result to every client.
    void rpcAIBugWarriorBase_ApplyDamage2Server(const NetDamageRecord& damage, int32_t material, int32_t detail,
                                                int32_t aggressorId);
    void rpcAIBugWarriorBase_ApplyDamage2Client(const NetDamageRecord& damage, float health, int32_t material,
                                                int32_t detail, int32_t aggressorId);
    // The handlers of the warrior calls and "rpc4StateMatrix_SetStates"'s catalogue form; false
    // for any other call. A call that arrives on the wrong side, on an object whose entity is no
    // warrior, or with values that do not fit is dropped (and logged). The host takes a report's
    // aggressor from the connection it came on.
    bool ReceiveEntityCall(size_t call, const NetCallArgs& args, net::NetConnection* connection);
    void rpcAIBugWarriorBase_SetAnims_remote(const std::vector<float>& values, const std::vector<uint32_t>& ids);
    void rpcAIBugWarriorBase_ApplyDamage2Server_remote(const std::vector<float>& damage, int32_t material,
                                                       int32_t detail, int32_t aggressorId);
    void rpcAIBugWarriorBase_ApplyDamage2Client_remote(const std::vector<float>& damage, float health,
                                                       int32_t material, int32_t detail, int32_t aggressorId);
    // On the server: sends the entity's new health to every client.
    void rpcAIEntityGeneric_ApplyDamage_S2C(float health);
    // Posts "rpc4StateMatrix_SetStates" to each of the 32 player connections the mask selects:
    // the moving flags (bit i: key i), the four ages and the 28 pose values, in 1/64 units.
    // The values are taken, not copied: they become the sent call's record.
    void SendStateMatrix(uint8_t flags, std::vector<int16_t> ages, std::vector<int16_t> poses,
                         uint32_t connections);
    // A client's player asks the server for the pickup of that index (kind 0: a weapon, 1: a
    // pickup item).
    void rpcPlayerPickedup_C2S(int32_t index, int32_t kind);
    // The server tells every client that the pickup was taken; apply on the taker's machine.
    void rpcPlayerPickedup_S2C(int32_t index, int32_t kind, bool apply);
    // The receiving side's record of "rpc4StateMatrix_SetStates": every value over 64, moving
    // from bits 0 to 3, right = (a, 0, b), up = (0, 1, 0), forward = (c, 0, d). False, the
    // record untouched, unless there are four ages and 28 values.
    static bool RebuildStateRecord(uint8_t flags, const std::vector<int16_t>& ages,
                                   const std::vector<int16_t>& poses, FourStateNetRecord& out);
    // A player's weapon fire, from its ghost to the server and from its object to the clients.
    void rpcPlayerFireToServer(uint8_t flags, uint8_t weaponType);
    void rpcPlayerFireToClient(uint8_t flags, uint8_t weaponType);
    // The projectiles' calls: a client sends the first of each pair through its player's ghost,
    // the server the second through its player's net object.
    void rpcClientFiredHandGrenade(const float position[3], const float velocity[3], float fuse, int32_t zero,
                                   int32_t playerId);
    void rpcServerFiredHandGrenade(const float position[3], const float velocity[3], float fuse, int32_t zero,
                                   int32_t playerId);
    void rpcClientFiredGrenadeLauncher(const float position[3], const float velocity[3], int32_t index,
                                       int32_t playerId);
    void rpcServerFiredGrenadeLauncher(const float position[3], const float velocity[3], int32_t index,
                                       int32_t playerId);
    void rpcClientDeleteGrenadeLauncher(const float position[3], int32_t index, int32_t playerId, bool explode);
    void rpcServerDeleteGrenadeLauncher(const float position[3], int32_t index, int32_t playerId, bool explode);
    // The guided missile's and the rocket's: where and along which direction they left (the
    // direction travels in the velocity's place), and where they ended.
    void rpcClientFiredMissile(const float position[3], const float direction[3], int32_t index, int32_t playerId);
    void rpcServerFiredMissile(const float position[3], const float direction[3], int32_t index, int32_t playerId);
    void rpcClientDeleteMissile(const float position[3], int32_t index, int32_t playerId, bool explode);
    void rpcServerDeleteMissile(const float position[3], int32_t index, int32_t playerId, bool explode);
    void rpcClientFiredRocket(const float position[3], const float direction[3], int32_t zero, int32_t playerId);
    void rpcServerFiredRocket(const float position[3], const float direction[3], int32_t zero, int32_t playerId);
    void rpcClientDeleteRocket(const float position[3], int32_t index, int32_t playerId, bool explode);
    void rpcServerDeleteRocket(const float position[3], int32_t index, int32_t playerId, bool explode);
    // ---- The player calls: weapon switches, teams, the hit effect, damage, scores, respawns
    void rpcPlayerSwitchWeapon_C2S(uint8_t weaponType);
    void rpcPlayerSwitchWeapon_S2C(uint8_t weaponType);
    void rpcPlayerSwitchedTeam_C2S(uint8_t team);
    void rpcPlayerSwitchedTeam_S2C(uint8_t team);
    void rpcPlayerHUDEffect_C2S(uint8_t flags, uint8_t kind, float amount);
    // The hit effect for this object's player: a client sends it up; the host posts it to that
    // player's connection alone.
    void SendHUDEffect(uint8_t flags, uint8_t kind, float amount);
    void rpcAIPlayer_ApplyDamage2Server(float damage, const std::vector<int16_t>& at, int32_t victimId);
    void rpcAIPlayer_ApplyDamage2Client(float health, const std::vector<int16_t>& at, int32_t attackerId);
    void rpcAIPlayer_ApplyShieldDamage2Server(float damage, const std::vector<int16_t>& at, int32_t attackerId);
    void rpcAIPlayer_ApplyShieldDamage2Client(float shield, const std::vector<int16_t>& at, int32_t attackerId);
    // A's id, frags, deaths, bug kills; B's id, frags, deaths; 0. A's id -1 resets every score.
    void rpcAIPlayerUpdateScores2Client(const int32_t record[8]);
    void rpcAIPlayerReincarnateOnServer(int32_t playerId);
    void rpcAIPlayerReincarnateOnClient(float x, float y, float z);

    // The handlers of the player calls, on the machine they reach.
    void rpcPlayerFireToServer_remote(uint8_t flags, uint8_t weaponType);
    void rpcPlayerFireToClient_remote(uint8_t flags, uint8_t weaponType);
    void rpcPlayerSwitchWeapon_C2S_remote(uint8_t weaponType);
    void rpcPlayerSwitchWeapon_S2C_remote(uint8_t weaponType);
    void rpcPlayerSwitchedTeam_C2S_remote(uint8_t team);
    void rpcPlayerSwitchedTeam_S2C_remote(uint8_t team);
    void rpcPlayerHUDEffect_C2S_remote(uint8_t flags, uint8_t kind, float amount);
    void rpcPlayerHUDEffect_S2C_remote(uint8_t flags, uint8_t kind, float amount);
    void rpcAIPlayer_ApplyDamage2Server_remote(float damage, const std::vector<int16_t>& at, int32_t victimId);
    void rpcAIPlayer_ApplyDamage2Client_remote(float health, const std::vector<int16_t>& at, int32_t attackerId);
    void rpcAIPlayer_ApplyShieldDamage2Server_remote(float damage, const std::vector<int16_t>& at, int32_t attackerId);
    void rpcAIPlayer_ApplyShieldDamage2Client_remote(float shield, const std::vector<int16_t>& at, int32_t attackerId);
    void rpcAIPlayerUpdateScores2Client_remote(const int32_t record[8]);
    void rpcAIPlayerReincarnateOnServer_remote(int32_t playerId);
    void rpcAIPlayerReincarnateOnClient_remote(float x, float y, float z);
    // Runs the handler of a player call (the ones above, the fire calls excepted: they come as
    // records); false for any other call. A call that arrives on the wrong side is dropped.
    bool ReceivePlayerCall(size_t call, const NetCallArgs& args);

    // A hit position as it travels: each coordinate times 64, truncated, saturated in 16 bits.
    static std::vector<int16_t> PackHitPosition(const float at[3]);
    // Back: false (nothing written) for fewer than three values; only the first three count.
    static bool UnpackHitPosition(const std::vector<int16_t>& packed, float out[3]);

    // The catalogue calls sent through this object, oldest first (the latest kSentCallsKept):
    // which call, its values, and the player whose connection alone it was posted to (0: every
    // connection that holds the object; -1: none, no such connection).
    struct SentCatalogueCall {
        size_t call = 0;
        NetCallArgs args;
        int32_t toPlayer = 0;
    };
    const std::deque<SentCatalogueCall>& GetCallLog() const { return m_CallLog; }
    void ClearCallLog() { m_CallLog.clear(); }

    // Whether the call is one of the projectiles'.
    static bool IsProjectileCall(uint8_t call) { return call >= kFirstProjectileCall && call <= kLastProjectileCall; }
    // The calls sent and not yet carried, oldest first.
    const std::deque<NetCallRecord>& GetSentCalls() const { return m_SentCalls; }
    std::vector<NetCallRecord> TakeSentCalls();
    // On the receiving machine: the call's handler on this object's entity, when it still lives
    // and answers calls. A value that is not finite, and a state call of the wrong size, are
    // ignored. The projectile calls go to the installed projectile handler, which checks them.
    void Receive(const NetCallRecord& call);

    // The most calls kept for GetSentCalls; older ones are forgotten.
    static constexpr size_t kSentCallsKept = 4096;

private:
    // Carries the call through the kit and keeps its record.
    void Record(NetCallRecord call);
    void PackInitial(net::BitStream* stream);
    void PackPosition(net::BitStream* stream);
    void UnpackInitial(net::BitStream* stream);
    void UnpackPosition(net::BitStream* stream, bool apply);
    void PackMotion(net::BitStream* stream);
    void UnpackMotion(net::BitStream* stream, bool apply);
    // A player's motion as its update writes it: the ducking bit of the flags, heading, view
    // pitch, velocity.
    struct Motion {
        uint8_t flags = 0;
        float heading = 0.0f;
        float pitch = 0.0f;
        float velocity[3] = {0.0f, 0.0f, 0.0f};
    };
    Motion CurrentMotion() const;

    void LogCall(size_t call, const NetCallArgs& args, int32_t toPlayer);
    // The entity's player side, when it lives and answers calls.
    MultiplayerNetEntity* LiveNetEntity() const;

    // Kept as queues: the oldest goes in constant time once the most are kept.
    std::deque<NetCallRecord> m_SentCalls;
    std::deque<SentCatalogueCall> m_CallLog;
    std::string m_ReceivedName;
    uint8_t m_NetKind = NETKIND_UNCLASSIFIED;
    int32_t m_SpawnerIndex = -1;
    int32_t m_TemplateIndex = -1;
    float m_LastPosition[3] = {0, 0, 0};
    bool m_HasPosition = false;
    // The motion last packed for any connection: every connection's mask is flagged at a change,
    // and each packs the motion current at its own send.
    Motion m_LastMotion;
    bool m_Received = false;  // a ghost: its records came from the server
    uint8_t m_Dead = 0;
    Abstract* m_Entity = nullptr;
    uint8_t m_Kind = 0;
    uint32_t m_Id = 0;
    uint32_t m_Value = 0xFFFFFFFFu;  // -1
    uint32_t m_Serial = 0;
    int32_t m_PlayerId = 0;
    uint8_t m_StateByte = 1;
    uint32_t m_MaskBits = 0;
};
