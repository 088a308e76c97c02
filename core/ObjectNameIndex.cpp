#include "core/ObjectNameIndex.h"

#include <chrono>
#include <cstring>

#include "core/Abstract.h"

ObjectNameIndex& ObjectNameIndex::Instance() {
    static ObjectNameIndex* index = new ObjectNameIndex;
    return *index;
}

uint64_t ObjectNameIndex::HashOf(std::string_view name) {
    // Eight bytes a step (a level's names are mostly longer than eight letters), each step and
    // the end mixed by multiplies, so that the top bits (which pick the slot) see every byte.
    const char* at = name.data();
    size_t left = name.size();
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ (uint64_t(left) * 0xFF51AFD7ED558CCDull);
    for (; left >= 8; at += 8, left -= 8) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
    }
    if (left > 0) {
        // The last bytes in whole loads (overlapping ones already mixed, when the name is long
        // enough): the length is in the hash already, so the overlap loses nothing.
        uint64_t word;
        if (name.size() >= 8) {
            std::memcpy(&word, at + left - 8, 8);
        } else if (left >= 4) {
            uint32_t head, tail;
            std::memcpy(&head, at, 4);
            std::memcpy(&tail, at + left - 4, 4);
            word = (uint64_t(head) << 32) | tail;
        } else {
            word = uint64_t(uint8_t(at[0])) | uint64_t(uint8_t(at[left / 2])) << 8 | uint64_t(uint8_t(at[left - 1])) << 16;
        }
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
    }
    hash *= 0x94D049BB133111EBull;
    return hash ^ (hash >> 29);
}

size_t ObjectNameIndex::Probe(std::string_view name, uint64_t hash) const {
    for (size_t i = Home(hash);; i = (i + 1) & m_Mask) {
        const Entry& entry = m_Entries[i];
        if (!entry.object || (entry.hash == hash && entry.name == name)) return i;
    }
}

bool ObjectNameIndex::Add(const std::string& name, Abstract* object) {
    if (!object) return false;
    if ((m_Count + 1) * 2 > m_Entries.size()) Grow();
    const uint64_t hash = HashOf(name);
    Entry& entry = m_Entries[Probe(name, hash)];
    if (entry.object) return false;
    entry.hash = hash;
    entry.object = object;
    entry.name = name;
    ++m_Count;
    ++m_Changes;
    return true;
}

void ObjectNameIndex::Remove(Abstract* object) {
    if (!object || !object->HasName() || m_Count == 0) return;
    const std::string& name = object->GetName();
    const size_t slot = Probe(name, HashOf(name));
    if (m_Entries[slot].object != object) return;
    EraseAt(slot);
    object->m_NameIndexed = false;  // it keeps its name, which another object may now take
}

void ObjectNameIndex::Erase(std::string_view name) {
    if (m_Count == 0) return;
    const size_t slot = Probe(name, HashOf(name));
    if (m_Entries[slot].object) EraseAt(slot);
}

void ObjectNameIndex::EraseAt(size_t slot) {
    // Backward shift: each later entry of the run that may live in the hole moves into it, so
    // that no probe ever stops early at an emptied slot.
    size_t hole = slot;
    for (size_t j = (hole + 1) & m_Mask; m_Entries[j].object; j = (j + 1) & m_Mask) {
        const size_t home = Home(m_Entries[j].hash);
        const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!between) {
            std::swap(m_Entries[hole], m_Entries[j]);
            hole = j;
        }
    }
    Entry& freed = m_Entries[hole];
    freed.object = nullptr;
    freed.hash = 0;
    freed.name.clear();
    --m_Count;
    ++m_Changes;
    ++m_Erasures;
}

void ObjectNameIndex::Grow() {
    const size_t size = m_Entries.empty() ? 1024 : m_Entries.size() * 2;
    std::vector<Entry> old;
    old.swap(m_Entries);
    m_Entries.resize(size);
    m_Mask = size - 1;
    m_Shift = 64;
    for (size_t s = size; s > 1; s >>= 1) --m_Shift;
    for (Entry& entry : old) {
        if (!entry.object) continue;
        size_t i = Home(entry.hash);
        while (m_Entries[i].object) i = (i + 1) & m_Mask;
        m_Entries[i] = std::move(entry);
    }
}

void ObjectNameIndex::Prefetch(std::string_view name) const {
    if (m_Entries.empty()) return;
    const Entry* entry = &m_Entries[Home(HashOf(name))];
    __builtin_prefetch(entry);
    __builtin_prefetch(reinterpret_cast<const char*>(entry + 1) - 1);
}

Abstract* ObjectNameIndex::Find(std::string_view name) const {
    if (m_Count == 0) return nullptr;
    return m_Entries[Probe(name, HashOf(name))].object;
}

void ObjectNameIndex::AssignEmptyName(Abstract* object, std::string& name) {
    for (unsigned long long attempt = 1;; ++attempt) {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
        name =
            std::to_string(millis / 1000) + std::to_string(millis % 1000) + std::to_string(attempt);
        if (Add(name, object)) return;
    }
}
