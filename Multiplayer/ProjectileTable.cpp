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
        record.projectiles[size_t(i)] = nullptr;
        record.serials[size_t(i)] = 0;
        record.values[size_t(i)] = 0;
        record.kinds[size_t(i)] = kAnyKind;
    }
    record.count = 0;
    record.cursor = 0;
}

uint64_t ProjectileTable::DeathCount() {
    return ObjectRegistry::DeathCount();
}

void ProjectileTable::Store(Record& record, int32_t index, int32_t value, Abstract* projectile, int32_t kind) {
    record.projectiles[size_t(index)] = projectile;
    record.serials[size_t(index)] = projectile->GetSerialNumber();
    record.values[size_t(index)] = value;
    record.kinds[size_t(index)] = kind;
    ++record.count;
}

void ProjectileTable::Free(Record& record, int32_t index) {
    record.projectiles[size_t(index)] = nullptr;
    record.serials[size_t(index)] = 0;
    record.values[size_t(index)] = 0;
    record.kinds[size_t(index)] = kAnyKind;
    --record.count;
}

void ProjectileTable::PruneDead() {
    m_PrunedAt = DeathCount();
    for (Record& record : m_Records) {
        if (record.count == 0) continue;
        for (int32_t i = 0; i < kEntries; ++i) {
            Abstract* kept = record.projectiles[size_t(i)];
            if (!kept) continue;
            // An object made later at a dead one's address is not the one stored.
            const Abstract* live = ObjectRegistry::Instance().FindLive(kept);
            if (live && live->GetSerialNumber() == record.serials[size_t(i)]) continue;
            Free(record, i);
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
        if (record.projectiles[size_t(at)]) continue;
        Store(record, at, value, projectile, kind);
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
    Record& record = RecordOf(playerId);
    if (record.projectiles[size_t(index)]) Free(record, index);
    Store(record, index, value, projectile, kind);
    return true;
}

void ProjectileTable::Remove(int32_t playerId, int32_t index) {
    if (!IsValidPlayer(playerId) || !IsValidIndex(index)) {
        Report(kRemoveLine, "REMOVE PROJECTILE PID %d WID %d", playerId, index);
        return;
    }
    Prune();
    Record& record = RecordOf(playerId);
    if (record.projectiles[size_t(index)]) Free(record, index);
}

Abstract* ProjectileTable::Get(int32_t playerId, int32_t index) {
    if (!IsValidPlayer(playerId) || !IsValidIndex(index)) {
        Report(kGetLine, "GETPROJECTILE PID %d WID %d", playerId, index);
        return nullptr;
    }
    Prune();
    const Record& record = RecordOf(playerId);
    if (record.values[size_t(index)] == 0) return nullptr;
    return record.projectiles[size_t(index)];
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
    return RecordOf(playerId).projectiles[size_t(index)] != nullptr;
}

int32_t ProjectileTable::GetValue(int32_t playerId, int32_t index) const {
    return IsValidPlayer(playerId) && IsValidIndex(index) ? RecordOf(playerId).values[size_t(index)] : 0;
}

int32_t ProjectileTable::GetKind(int32_t playerId, int32_t index) const {
    return IsValidPlayer(playerId) && IsValidIndex(index) ? RecordOf(playerId).kinds[size_t(index)] : kAnyKind;
}
