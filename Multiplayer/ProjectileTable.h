// ProjectileTable: the projectiles of a multiplayer game that the machines name to each other,
// by the id of the player who fired them and an index in that player's list. The firing machine
// enters its projectile (Add) and sends the index with its fired call; a delete call names the
// same pair. Player ids and indexes come from the network: an id outside the players' range or
// an index that is not entered answers none; a player's list is bounded.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class Abstract;

class ProjectileTable {
public:
    static constexpr int32_t kPlayerIds = 64;          // ids 0 to 63
    static constexpr int32_t kEntriesPerPlayer = 1024;  // a player's list never grows beyond

    // Enters the projectile of that kind under the player's id and answers its index (a free
    // entry is reused first); -1 for a bad id, no object, or a full list.
    int32_t Add(int32_t playerId, int32_t kind, Abstract* object);
    // Enters another machine's projectile at the index that machine gave it (its delete call
    // names the same pair); false for a bad id or index, or no object.
    bool Put(int32_t playerId, int32_t index, int32_t kind, Abstract* object);
    // The entry's object while it lives; none for a bad id or index, a free entry or a dead
    // object.
    Abstract* Get(int32_t playerId, int32_t index) const;
    // The entry's kind; -1 when there is none.
    int32_t GetKind(int32_t playerId, int32_t index) const;
    // Frees the entry; nothing for a bad id or index.
    void Remove(int32_t playerId, int32_t index);
    // Entries in use under the id.
    int32_t Count(int32_t playerId) const;
    void Clear();

private:
    struct Entry {
        Abstract* object = nullptr;  // checked alive when read
        int32_t kind = -1;
    };
    const Entry* Find(int32_t playerId, int32_t index) const;
    std::array<std::vector<Entry>, kPlayerIds> m_Players;
};
