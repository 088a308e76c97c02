/*
 * Resolves a player id and entry index to a projectile without owning it. Operations that store,
 * free, count or hand out a projectile first compare the registry's death count with the one noted
 * at the last prune, and walk the records only if it moved. Store and Free work as a pair that
 * keeps each record's count equal to its occupied entries. GetCursor, GetValue and GetKind read
 * the record as it stands, without that check.
 */
#include "Multiplayer/ProjectileTable.h"

#include <cstdio>

#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "platform/net/NetLog.h"

void ProjectileTable::Clear() {
    for (int32_t id = 1; id <= kPlayers; ++id) ClearPlayer(id);
    // With no entry left, earlier deaths cannot concern the table, so the next Prune need not walk
    // it.
    m_PrunedAt = ObjectRegistry::DeathCount();
}

void ProjectileTable::ClearPlayer(int32_t playerId) {
    if (!IsValidPlayer(playerId)) return;
    RecordOf(playerId) = Record{};
}

void ProjectileTable::PruneDead() {
    // Noted before the walk, so a death counted after this point makes the next Prune look again.
    m_PrunedAt = ObjectRegistry::DeathCount();
    for (Record& record : m_Records) {
        if (record.count == 0) continue;
        for (int32_t i = 0; i < kEntries; ++i) {
            const Entry& entry = record.entries[size_t(i)];
            if (!entry.projectile) continue;
            // An object made later at a dead one's address is not the one stored.
            const Abstract* live = ObjectRegistry::Instance().FindLive(entry.projectile);
            if (live && live->GetSerialNumber() == entry.serial) continue;
            Free(record, i);
        }
    }
}

void ProjectileTable::Report(LineKind kind, const char* format, int32_t playerId, int32_t index) {
    const auto now = std::chrono::steady_clock::now();
    // m_LastLine starts at the clock's epoch, so m_Reported is what lets a kind's first line
    // through. The second runs from the last line logged, not the last one held back: of calls at
    // 0, 0.4 and 1.1 s, the first and third are logged.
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

bool ProjectileTable::AddAt(int32_t playerId, int32_t value, int32_t index, Abstract* projectile, int32_t kind) {
    if (!IsValidPlayer(playerId) || !IsValidIndex(index)) {
        Report(kAddLine, "ADD PROJECTILE PID %d WID %d", playerId, index);
        return false;
    }
    if (!projectile) return false;
    Prune();
    Record& record = RecordOf(playerId);
    // Store always adds one to the count, so an occupied entry is freed first: a count of 3 goes
    // to 2 and back to 3.
    if (record.entries[size_t(index)].projectile) Free(record, index);
    Store(record, index, value, projectile, kind);
    return true;
}

Abstract* ProjectileTable::Get(int32_t playerId, int32_t index, int32_t kind) {
    // This call checks the id and index, so a non-null answer is what makes the indexing on the
    // next line valid.
    Abstract* projectile = Get(playerId, index);
    return projectile && RecordOf(playerId).entries[size_t(index)].kind == kind ? projectile : nullptr;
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
    return RecordOf(playerId).entries[size_t(index)].projectile != nullptr;
}

int32_t ProjectileTable::GetValue(int32_t playerId, int32_t index) const {
    return IsValidPlayer(playerId) && IsValidIndex(index) ? RecordOf(playerId).entries[size_t(index)].value : 0;
}

int32_t ProjectileTable::GetKind(int32_t playerId, int32_t index) const {
    return IsValidPlayer(playerId) && IsValidIndex(index) ? RecordOf(playerId).entries[size_t(index)].kind : kAnyKind;
}
