// The level's weapons, pickups and usable objects by their registration index, which names them
// in every message between the machines (both sides register the same level in the same order).
// A taken item stays away for the list's period and is brought back by the server's respawn
// pass; an objective pickup comes back only when it is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Multiplayer/PerfTimer.h"

class Abstract;

class RespawnList {
public:
    // The list kinds.
    static constexpr uint8_t kUsables = 0;  // and every list on a client
    static constexpr uint8_t kPickups = 1;
    static constexpr uint8_t kWeapons = 2;

    struct Entry {
        Abstract* object = nullptr;  // checked alive when read
        bool present = true;
        bool objective = false;
        PerfTimer timer;
        uint32_t uses = 0;  // a usable object's uses reported on this machine
        // The times a taken entry came back here, and how long (seconds) it was last away.
        uint32_t returns = 0;
        double lastAway = 0.0;
        uint64_t takenAt = 0;  // the counter's value when it was last taken
    };

    // Stores the kind and the period (seconds) and forgets every entry.
    void Reset(uint8_t kind, double period);
    // Appends the entity, present; its index is the list's size before the append (the entity
    // keeps it). Null: -1, nothing appended.
    int32_t Add(Abstract* entity, bool objective);
    // Taking an item (present false) starts its timer with the list's period. Nothing for an index
    // outside the list (indexes come from the network).
    void SetPresent(int32_t index, bool present);

    // The entry's object while it lives and is present; else null.
    Abstract* GetPresent(int32_t index) const;
    // The entry's object while it lives, present or not.
    Abstract* GetEntry(int32_t index) const;
    bool IsPresent(int32_t index) const;
    // False outside the list.
    bool IsObjective(int32_t index) const;
    // A use of the entry's object was reported here (a usable object); nothing outside the list.
    void NoteUse(int32_t index);
    uint32_t GetUses(int32_t index) const;
    // What a run's checks read of an item's comebacks on this machine: how many, and the last
    // one's time away by the list's own clock. 0 outside the list.
    uint32_t GetReturns(int32_t index) const;
    double GetLastAway(int32_t index) const;

    // The indexes of the entries away long enough to come back now (taken, not an objective,
    // their period over), in index order; each is marked present.
    void TakeDue(std::vector<int32_t>& out);

    uint8_t GetKind() const { return m_Kind; }
    double GetPeriod() const { return m_Period; }
    size_t Size() const { return m_Entries.size(); }

private:
    const Entry* Find(int32_t index) const;
    static void ComeBack(Entry& entry);

    std::vector<Entry> m_Entries;
    uint8_t m_Kind = kUsables;
    double m_Period = 0.0;
};
