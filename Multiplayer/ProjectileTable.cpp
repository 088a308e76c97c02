#include "Multiplayer/ProjectileTable.h"

#include <cstdio>

#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "platform/net/NetLog.h"

void ProjectileTable::Clear() {
    for (int32_t id = 1; id <= kPlayers; ++id) ClearPlayer(id);
    m_PrunedAt = ObjectRegistry::DeathCount();
}

void ProjectileTable::ClearPlayer(int32_t playerId) {
    if (!IsValidPlayer(playerId)) return;
    Record& record = RecordOf(playerId);
    for (int32_t i = 0; i < kEntries; ++i) {
        record.projectiles[size_t(i)].Set(nullptr);
        record.values[size_t(i)] = 0;
        record.kinds[size_t(i)] = kAnyKind;
    }
    record.count = 0;
    record.cursor = 0;
}

void ProjectileTable::Prune() {
    // Entries are given living projectiles: while nothing died, every entry in use still lives.
    const uint64_t deaths = ObjectRegistry::DeathCount();
    if (deaths == m_PrunedAt) return;
    m_PrunedAt = deaths;
    for (Record& record : m_Records) {
        if (record.count == 0) continue;
        for (int32_t i = 0; i < kEntries; ++i) {
            SerialPointer<Abstract>& entry = record.projectiles[size_t(i)];
            if (!entry.IsSet() || entry.Get()) continue;
            entry.Set(nullptr);
            record.values[size_t(i)] = 0;
            record.kinds[size_t(i)] = kAnyKind;
            --record.count;
        }
    }
}

void ProjectileTable::Report(LineKind kind, const char* format, int32_t playerId, int32_t index) {
    const auto now = std::chrono::steady_clock::now();
    if (m_Reported[kind] && now - m_LastLine[kind] < std::chrono::seconds(1)) {
        ++m_Suppressed;
        return;
    }
    m_Reported[kind] = true;
    m_LastLine[kind] = now;
    char line[96];
    std::snprintf(line, sizeof line, format, int(playerId), int(index));
    net::Log(line);
}

int32_t ProjectileTable::Add(int32_t playerId, int32_t value, Abstract* projectile, int32_t kind) {
    if (!IsValidPlayer(playerId) || !projectile) return -1;
    Prune();
    Record& record = RecordOf(playerId);
    if (record.count >= kEntries) return -1;
    // Fewer than 150 are in use, so the search ends within one turn.
    for (;;) {
        if (record.cursor >= kEntries || record.cursor < 0) record.cursor = 0;
        const int32_t at = record.cursor++;
        if (record.projectiles[size_t(at)].IsSet()) continue;
        record.projectiles[size_t(at)].Set(projectile);
        record.values[size_t(at)] = value;
        record.kinds[size_t(at)] = kind;
        ++record.count;
        return at;
    }
}

bool ProjectileTable::AddAt(int32_t playerId, int32_t value, int32_t index, Abstract* projectile, int32_t kind) {
    if (!IsValidPlayer(playerId) || !IsValidIndex(index)) {
        Report(kAddLine, "ADD PROJECTILE PID %d WID %d", playerId, index);
        return false;
    }
    if (!projectile) return false;
    Prune();
    Remove(playerId, index);
    Record& record = RecordOf(playerId);
    record.projectiles[size_t(index)].Set(projectile);
    record.values[size_t(index)] = value;
    record.kinds[size_t(index)] = kind;
    ++record.count;
    return true;
}

void ProjectileTable::Remove(int32_t playerId, int32_t index) {
    if (!IsValidPlayer(playerId) || !IsValidIndex(index)) {
        Report(kRemoveLine, "REMOVE PROJECTILE PID %d WID %d", playerId, index);
        return;
    }
    Prune();
    Record& record = RecordOf(playerId);
    SerialPointer<Abstract>& entry = record.projectiles[size_t(index)];
    if (!entry.IsSet()) return;
    entry.Set(nullptr);
    record.values[size_t(index)] = 0;
    record.kinds[size_t(index)] = kAnyKind;
    --record.count;
}

Abstract* ProjectileTable::Get(int32_t playerId, int32_t index) {
    if (!IsValidPlayer(playerId) || !IsValidIndex(index)) {
        Report(kGetLine, "GETPROJECTILE PID %d WID %d", playerId, index);
        return nullptr;
    }
    Prune();
    const Record& record = RecordOf(playerId);
    if (record.values[size_t(index)] == 0) return nullptr;
    return record.projectiles[size_t(index)].Get();
}

Abstract* ProjectileTable::Get(int32_t playerId, int32_t index, int32_t kind) {
    Abstract* projectile = Get(playerId, index);
    return projectile && RecordOf(playerId).kinds[size_t(index)] == kind ? projectile : nullptr;
}

int32_t ProjectileTable::GetCount(int32_t playerId) {
    if (!IsValidPlayer(playerId)) return 0;
    Prune();
    return RecordOf(playerId).count;
}

int32_t ProjectileTable::GetCursor(int32_t playerId) const {
    return IsValidPlayer(playerId) ? RecordOf(playerId).cursor : 0;
}

bool ProjectileTable::IsInUse(int32_t playerId, int32_t index) {
    if (!IsValidPlayer(playerId) || !IsValidIndex(index)) return false;
    Prune();
    return RecordOf(playerId).projectiles[size_t(index)].IsSet();
}

int32_t ProjectileTable::GetValue(int32_t playerId, int32_t index) const {
    return IsValidPlayer(playerId) && IsValidIndex(index) ? RecordOf(playerId).values[size_t(index)] : 0;
}

int32_t ProjectileTable::GetKind(int32_t playerId, int32_t index) const {
    return IsValidPlayer(playerId) && IsValidIndex(index) ? RecordOf(playerId).kinds[size_t(index)] : kAnyKind;
}
