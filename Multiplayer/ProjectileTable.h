// ProjectileTable: the projectiles of a multiplayer game that the machines name to each other,
// by the id (1 to 32) of the player who fired them and an entry index (0 to 149) in that
// player's record. The firing machine takes a free entry (Add) and sends its index with its
// fired call; every receiver stores its copy at the same index (AddAt); an end call names the
// same pair.
//
// Each entry also holds a value given by the firing code (a missile gives 5, a launcher grenade
// 0: Get never answers an entry of value 0, so that entry only reserves its index) and the kind
// of projectile, so that an end call of one kind never takes another kind's entry for its own.
// The table owns nothing; an entry whose projectile died is freed when the table next looks,
// so no call ever reaches a deleted projectile.
//
// Ids and indexes come from the network: an id outside 1 to 32 or an index outside 0 to 149
// touches nothing (an index is never cut to 8 bits, so 300 is no other entry) and is reported in
// the kit's log, at most one line a second for each of the three kinds of line, so that a peer
// cannot flood the log.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "core/LivePointer.h"

class Abstract;

class ProjectileTable {
public:
    static constexpr int32_t kPlayers = 32;   // player ids 1 to 32
    static constexpr int32_t kEntries = 150;  // entry indexes 0 to 149
    // The kind of an entry stored without one.
    static constexpr int32_t kAnyKind = -1;

    // One player's record.
    struct Record {
        std::array<SerialPointer<Abstract>, kEntries> projectiles{};
        std::array<int32_t, kEntries> values{};
        std::array<int32_t, kEntries> kinds{};
        int32_t count = 0;
        int32_t cursor = 0;
    };

    ProjectileTable() { Clear(); }

    // Every entry of every player free, values 0, counts and cursors 0.
    void Clear();
    // The same for one player's record; nothing for an id outside 1 to 32.
    void ClearPlayer(int32_t playerId);

    // The firing side: takes the next free entry from the player's cursor on (the cursor wraps
    // after 149) and answers its index; -1, nothing changed, for a bad id, no projectile, or a
    // record with 150 entries in use.
    int32_t Add(int32_t playerId, int32_t value, Abstract* projectile, int32_t kind = kAnyKind);
    // A receiver: stores another machine's projectile at the index it gave, replacing what was
    // there (counted once); the cursor stays. False for a bad id or index, or no projectile.
    bool AddAt(int32_t playerId, int32_t value, int32_t index, Abstract* projectile, int32_t kind = kAnyKind);
    // Frees the entry (the projectile is not deleted); a free entry is left alone.
    void Remove(int32_t playerId, int32_t index);
    // The entry's projectile while it lives and the entry's value is not 0; null otherwise. The
    // second form also wants the entry to be of that kind.
    Abstract* Get(int32_t playerId, int32_t index);
    Abstract* Get(int32_t playerId, int32_t index, int32_t kind);

    // Readers of the state (none of them logs): for a bad id or index, 0, false or kAnyKind.
    int32_t GetCount(int32_t playerId);
    int32_t GetCursor(int32_t playerId) const;
    bool IsInUse(int32_t playerId, int32_t index);
    int32_t GetValue(int32_t playerId, int32_t index) const;
    int32_t GetKind(int32_t playerId, int32_t index) const;

    static bool IsValidPlayer(int32_t playerId) { return playerId >= 1 && playerId <= kPlayers; }
    static bool IsValidIndex(int32_t index) { return index >= 0 && index < kEntries; }

    // How many report lines were kept back by the one-a-second limit.
    uint32_t GetSuppressedLines() const { return m_Suppressed; }

private:
    enum LineKind { kAddLine, kRemoveLine, kGetLine, kLineKinds };

    Record& RecordOf(int32_t playerId) { return m_Records[size_t(playerId - 1)]; }
    const Record& RecordOf(int32_t playerId) const { return m_Records[size_t(playerId - 1)]; }
    // Frees every entry whose projectile died since the last look.
    void Prune();
    void Report(LineKind kind, const char* format, int32_t playerId, int32_t index);

    std::array<Record, kPlayers> m_Records{};
    uint64_t m_PrunedAt = 0;
    std::array<std::chrono::steady_clock::time_point, kLineKinds> m_LastLine{};
    std::array<bool, kLineKinds> m_Reported{};
    uint32_t m_Suppressed = 0;
};
