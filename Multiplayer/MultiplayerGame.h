// The one running multiplayer game, reached through a program-wide pointer that is null while
// no game runs. This first slice keeps the game's map of networked entities, the two removals
// the object framework asks for, whether this machine serves the game, the list of usable
// objects, whose indexes name them in the messages between the machines, and the table of
// playback animations by name hash through which the network names an animation. A process runs
// a server game or a client game (MultiplayerServerGame, MultiplayerClientGame), never both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "Multiplayer/ProjectileTable.h"

class Abstract;
class Animation;
class MultiplayerNetObject;

// One of a game's 32 player slots, as the HUD and the lobby read it.
struct MultiplayerPlayerSlot {
    static constexpr uint8_t kInUse = 0x01;
    std::string name;
    int32_t playerId = 0;
    int8_t team = 0;  // 0 or 1 in team deathmatch
    uint8_t flags = 0;  // 0 while the slot is free
};

class MultiplayerGame {
public:
    // The kinds of game.
    static constexpr int32_t kDeathmatch = 1;
    static constexpr int32_t kTeamDeathmatch = 2;
    static constexpr int32_t kCooperative = 3;
    static constexpr size_t kPlayerSlots = 32;

    MultiplayerGame();           // becomes the running game
    virtual ~MultiplayerGame();  // the pointer goes back to null
    MultiplayerGame(const MultiplayerGame&) = delete;
    MultiplayerGame& operator=(const MultiplayerGame&) = delete;

    // The running game, or null outside multiplayer.
    static MultiplayerGame* GetRunning();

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

    // ---- Networked spawners, by network index ----------------------------------------------
    // Appends the spawner; its index is the list's size before the append (the spawner keeps
    // it as its network index). Null: -1.
    int32_t RegisterNetEntity(Abstract* spawner);
    // The spawner at the index while it lives; none for an index outside the list (indexes
    // come from the network) or a spawner that died.
    Abstract* GetNetSpawner(int32_t index) const;
    size_t GetNetSpawnerCount() const { return m_NetSpawners.size(); }

    // The server applies what the clients ask for; a client asks.
    bool IsServer() const { return m_Server; }
    void SetServer(bool server) { m_Server = server; }

    int32_t GetGameType() const { return m_GameType; }
    void SetGameType(int32_t type) { m_GameType = type; }

    // The in-use slot of that player id, or null (ids come from the network).
    const MultiplayerPlayerSlot* FindPlayerSlot(int32_t playerId) const;
    MultiplayerPlayerSlot& GetPlayerSlot(size_t index) { return m_PlayerSlots[index % kPlayerSlots]; }

    // ---- Usable objects, by their registration index --------------------------------------
    // Appends the object, present; its index is the list's size before the append. Null: -1.
    int32_t RegisterUsable(Abstract* object);
    // The entry's object while it lives and is present; none for an index outside the list
    // (indexes come from the network), an absent entry or an object that died.
    Abstract* GetUsableById(int32_t index) const;
    // The same, present or not.
    Abstract* GetUsableEntry(int32_t index) const;
    // Nothing for an index outside the list.
    void ScheduleUsableRespawn(int32_t index, bool present);
    size_t GetUsableCount() const { return m_Usables.size(); }

    // ---- Pickup table: the level's pickup items by their pickup index ----------------------
    // Appends the item, available; its index is the table's size before the append, which the
    // item keeps. `objective` marks an item a player carries away. Null: -1.
    int32_t RegisterPickup(Abstract* item, bool objective);
    // The item at the index while it lives and its entry is available; none for an index
    // outside the table (indexes come from the network), a taken entry or a dead item.
    Abstract* GetPickupById(int32_t index) const;
    // Whether the entry was registered for an item a player carries; false outside the table.
    bool IsObjectivePickup(int32_t index) const;
    // Making an entry unavailable records the game time and marks its respawn pending; making
    // it available clears that. Nothing for an index outside the table.
    void SetPickupAvailable(int32_t index, bool available);
    bool IsPickupRespawnPending(int32_t index) const;
    double GetPickupTakenTime(int32_t index) const;
    size_t GetPickupCount() const { return m_Pickups.size(); }

    // ---- Animation table: the playback animations by their identifier (the name hash)
    // Enters the animation under the key; a later animation of the same key takes its place.
    void AddAnimation(uint32_t key, Animation* animation);
    // Removes the entry of the key only while it holds this animation.
    void RemoveAnimation(uint32_t key, const Animation* animation);
    // The animation of the key, or null.
    Animation* FindAnimation(uint32_t key) const;
    size_t GetAnimationCount() const { return m_Animations.size(); }

private:
    struct RespawnEntry {
        Abstract* object = nullptr;  // checked alive when read
        bool present = true;
    };
    const RespawnEntry* FindUsable(int32_t index) const;
    struct PickupEntry {
        Abstract* item = nullptr;  // checked alive when read
        bool objective = false;
        bool available = true;
        bool respawnPending = false;
        double takenTime = 0.0;
    };
    const PickupEntry* FindPickup(int32_t index) const;
    std::vector<PickupEntry> m_Pickups;

    std::map<uint32_t, Abstract*> m_NetEntities;  // by the entity's serial number
    std::vector<RespawnEntry> m_Usables;
    std::vector<Abstract*> m_NetSpawners;  // checked alive when read
    bool m_Server = false;
    int32_t m_GameType = kDeathmatch;
    std::array<MultiplayerPlayerSlot, kPlayerSlots> m_PlayerSlots;
    std::map<uint32_t, Animation*> m_Animations;   // not owned: each leaves when it unloads
    const Abstract* m_LocalPlayer = nullptr;
    int32_t m_LocalPlayerNumber = 1;
    ProjectileTable m_Projectiles;
};

// What this process plays: 0 a single-player game, 1 a multiplayer server game, 2 a client game.
enum eMultiplayerMode : int32_t {
    MULTIPLAYER_NONE = 0,
    MULTIPLAYER_SERVER = 1,
    MULTIPLAYER_CLIENT = 2,
};
eMultiplayerMode GetMultiplayerMode();
// Whether this process is joined to a multiplayer game: set when the server accepts its
// connection, cleared when it leaves (and when the game ends).
bool IsMultiplayerJoined();
void SetMultiplayerJoined(bool joined);
// Whether the entity is this machine's player; outside a multiplayer game the default.
bool IsLocalPlayerEntity(const Abstract* entity, bool defaultValue);

// Ends whatever multiplayer game is left over (the server game or the client game), deleting
// it, so that the menus start a fresh one; nothing when none is running. A game handed to this
// must have been made with new.
void DestroyMultiplayerGames();

// The game of the process that hosts the clients.
class MultiplayerServerGame : public MultiplayerGame {
public:
    MultiplayerServerGame() { SetServer(true); }
    // The running game when it is a server game, else null.
    static MultiplayerServerGame* Get();
};

// The game of a process that joined a server.
class MultiplayerClientGame : public MultiplayerGame {
public:
    // The running game when it is a client game, else null.
    static MultiplayerClientGame* Get();
};
