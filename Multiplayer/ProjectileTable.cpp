#include "Multiplayer/ProjectileTable.h"

#include "core/Abstract.h"
#include "core/ObjectRegistry.h"

int32_t ProjectileTable::Add(int32_t playerId, int32_t kind, Abstract* object) {
    if (playerId < 0 || playerId >= kPlayerIds || !object) return -1;
    std::vector<Entry>& list = m_Players[size_t(playerId)];
    for (size_t i = 0; i < list.size(); ++i) {
        // An entry whose projectile died without its delete call is free again.
        if (list[i].object && ObjectRegistry::Instance().FindLive(list[i].object)) continue;
        list[i] = Entry{object, kind};
        return int32_t(i);
    }
    if (int32_t(list.size()) >= kEntriesPerPlayer) return -1;
    list.push_back(Entry{object, kind});
    return int32_t(list.size()) - 1;
}

bool ProjectileTable::Put(int32_t playerId, int32_t index, int32_t kind, Abstract* object) {
    if (playerId < 0 || playerId >= kPlayerIds || index < 0 || index >= kEntriesPerPlayer || !object) return false;
    std::vector<Entry>& list = m_Players[size_t(playerId)];
    if (index >= int32_t(list.size())) list.resize(size_t(index) + 1);
    list[size_t(index)] = Entry{object, kind};
    return true;
}

const ProjectileTable::Entry* ProjectileTable::Find(int32_t playerId, int32_t index) const {
    if (playerId < 0 || playerId >= kPlayerIds) return nullptr;
    const std::vector<Entry>& list = m_Players[size_t(playerId)];
    if (index < 0 || index >= int32_t(list.size())) return nullptr;
    return &list[size_t(index)];
}

Abstract* ProjectileTable::Get(int32_t playerId, int32_t index) const {
    const Entry* entry = Find(playerId, index);
    return entry ? ObjectRegistry::Instance().FindLive(entry->object) : nullptr;
}

int32_t ProjectileTable::GetKind(int32_t playerId, int32_t index) const {
    const Entry* entry = Find(playerId, index);
    return entry && entry->object ? entry->kind : -1;
}

void ProjectileTable::Remove(int32_t playerId, int32_t index) {
    if (!Find(playerId, index)) return;
    m_Players[size_t(playerId)][size_t(index)] = Entry{};
}

int32_t ProjectileTable::Count(int32_t playerId) const {
    if (playerId < 0 || playerId >= kPlayerIds) return 0;
    int32_t count = 0;
    for (const Entry& entry : m_Players[size_t(playerId)])
        if (entry.object) ++count;
    return count;
}

void ProjectileTable::Clear() {
    for (auto& list : m_Players) list.clear();
}
