/*
 * Tracks which registered items are there to be taken. SetPresent takes an item away and starts
 * its timer, or brings it back at once; TakeDue has to be polled and brings back the items whose
 * wait is over. Both returns go through ComeBack, which keeps the return count and time away.
 * Entries are only appended until Reset empties the list, so an index keeps its meaning until
 * then. The objects are not owned, and a lookup asks the registry whether one still lives before
 * handing it out.
 */
#include "Multiplayer/RespawnList.h"

#include "core/ObjectRegistry.h"

void RespawnList::Reset(uint8_t kind, double period) {
    m_Kind = kind;
    m_Period = period;
    m_Entries.clear();
}

int32_t RespawnList::Add(Abstract* entity, bool objective) {
    if (!entity) return -1;
    Entry entry;
    entry.object = entity;
    entry.objective = objective;
    m_Entries.push_back(entry);
    return static_cast<int32_t>(m_Entries.size() - 1);
}

const RespawnList::Entry* RespawnList::Find(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_Entries.size()) return nullptr;
    return &m_Entries[static_cast<size_t>(index)];
}

void RespawnList::SetPresent(int32_t index, bool present) {
    const Entry* found = Find(index);
    if (!found || !found->object) return;
    Entry& entry = m_Entries[static_cast<size_t>(index)];
    if (present) {
        // A repeated return is ignored, so it neither adds to the count nor overwrites the time
        // away.
        if (!entry.present) ComeBack(entry);
        return;
    }
    entry.present = false;
    // Taking an entry that is already away restarts its wait: with a 30 s period, taken at 0 s and
    // again at 10 s, it is due at 40 s.
    entry.takenAt = PerfCounterNow();
    entry.timer.SetPeriod(m_Period);
    entry.timer.Start();
}

void RespawnList::ComeBack(Entry& entry) {
    entry.present = true;
    ++entry.returns;
    const uint64_t now = PerfCounterNow();
    // The subtraction is unsigned and would wrap to a huge time if the counter had stepped back,
    // hence the test.
    entry.lastAway = now >= entry.takenAt ? double(now - entry.takenAt) / double(PerfCounterFrequency()) : 0.0;
}

Abstract* RespawnList::GetPresent(int32_t index) const {
    const Entry* entry = Find(index);
    return entry && entry->present ? ObjectRegistry::Instance().FindLive(entry->object) : nullptr;
}

Abstract* RespawnList::GetEntry(int32_t index) const {
    const Entry* entry = Find(index);
    return entry ? ObjectRegistry::Instance().FindLive(entry->object) : nullptr;
}

bool RespawnList::IsPresent(int32_t index) const {
    const Entry* entry = Find(index);
    return entry && entry->present;
}

bool RespawnList::IsObjective(int32_t index) const {
    const Entry* entry = Find(index);
    return entry && entry->object && entry->objective;
}

void RespawnList::NoteUse(int32_t index) {
    if (Find(index)) ++m_Entries[static_cast<size_t>(index)].uses;
}

uint32_t RespawnList::GetUses(int32_t index) const {
    const Entry* entry = Find(index);
    return entry ? entry->uses : 0;
}

uint32_t RespawnList::GetReturns(int32_t index) const {
    const Entry* entry = Find(index);
    return entry ? entry->returns : 0;
}

double RespawnList::GetLastAway(int32_t index) const {
    const Entry* entry = Find(index);
    return entry ? entry->lastAway : 0.0;
}

void RespawnList::TakeDue(std::vector<int32_t>& out) {
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        Entry& entry = m_Entries[i];
        // HasElapsed comes last because a true answer restarts the timer. It is never true for a
        // period of 0, so such a list's items stay away until SetPresent returns them.
        if (entry.present || entry.objective || !entry.timer.HasElapsed()) continue;
        ComeBack(entry);
        // Indexes are added after whatever the caller's vector already holds.
        out.push_back(static_cast<int32_t>(i));
    }
}
