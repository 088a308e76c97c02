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

#include "core/Abstract.h"
#include "core/ObjectRegistry.h"

class ProjectileTable {
public:
    static constexpr int32_t kPlayers = 32;   // player ids 1 to 32
    static constexpr int32_t kEntries = 150;  // entry indexes 0 to 149
    // The kind of an entry stored without one.
    static constexpr int32_t kAnyKind = -1;

    // One entry: everything an operation reads or writes of it lies side by side, so that each
    // touches one cache line, not one for each field.
    struct Entry {
        Abstract* projectile = nullptr;  // null: free
        uint32_t serial = 0;             // the projectile's, to know it again
        int32_t value = 0;
        int32_t kind = kAnyKind;
    };
    // One player's record.
    struct Record {
        std::array<Entry, kEntries> entries{};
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
    // (Add, Remove and Get are defined here: every projectile call and position message asks the
    // table, and a call into another unit would cost more than the work itself.)
    int32_t Add(int32_t playerId, int32_t value, Abstract* projectile, int32_t kind = kAnyKind) {
        if (!IsValidPlayer(playerId) || !projectile) return -1;
        Prune();
        Record& record = RecordOf(playerId);
        if (record.count >= kEntries) return -1;
        // Fewer than 150 are in use, so the search ends within one turn.
        for (;;) {
            if (record.cursor >= kEntries || record.cursor < 0) record.cursor = 0;
            const int32_t at = record.cursor++;
            if (record.entries[size_t(at)].projectile) continue;
            Store(record, at, value, projectile, kind);
            return at;
        }
    }
    // A receiver: stores another machine's projectile at the index it gave, replacing what was
    // there (counted once); the cursor stays. False for a bad id or index, or no projectile.
    bool AddAt(int32_t playerId, int32_t value, int32_t index, Abstract* projectile, int32_t kind = kAnyKind);
    // Frees the entry (the projectile is not deleted); a free entry is left alone.
    void Remove(int32_t playerId, int32_t index) {
        if (!IsValidPlayer(playerId) || !IsValidIndex(index)) [[unlikely]] {
            Report(kRemoveLine, "REMOVE PROJECTILE PID %d WID %d", playerId, index);
            return;
        }
        Prune();
        Record& record = RecordOf(playerId);
        if (record.entries[size_t(index)].projectile) Free(record, index);
    }
    // The entry's projectile while it lives and the entry's value is not 0; null otherwise. The
    // second form also wants the entry to be of that kind.
    Abstract* Get(int32_t playerId, int32_t index) {
        if (!IsValidPlayer(playerId) || !IsValidIndex(index)) [[unlikely]] {
            Report(kGetLine, "GETPROJECTILE PID %d WID %d", playerId, index);
            return nullptr;
        }
        Prune();
        const Entry& entry = RecordOf(playerId).entries[size_t(index)];
        return entry.value != 0 ? entry.projectile : nullptr;
    }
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
    // Frees every entry whose projectile died since the last look (only then are the entries
    // looked at: while nothing died, every stored projectile still lives).
    void Prune() {
        if (ObjectRegistry::DeathCount() != m_PrunedAt) [[unlikely]]
            PruneDead();
    }
    void PruneDead();
    static void Store(Record& record, int32_t index, int32_t value, Abstract* projectile, int32_t kind) {
        record.entries[size_t(index)] = {projectile, projectile->GetSerialNumber(), value, kind};
        ++record.count;
    }
    static void Free(Record& record, int32_t index) {
        record.entries[size_t(index)] = Entry{};
        --record.count;
    }
    void Report(LineKind kind, const char* format, int32_t playerId, int32_t index);

    std::array<Record, kPlayers> m_Records{};
    uint64_t m_PrunedAt = 0;
    std::array<std::chrono::steady_clock::time_point, kLineKinds> m_LastLine{};
    std::array<bool, kLineKinds> m_Reported{};
    uint32_t m_Suppressed = 0;
};
