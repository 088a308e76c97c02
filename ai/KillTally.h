// Kill tallies: each counts the deaths of entities of one kind, optionally only those of one
// group or only those one killer caused. The objective actions that ask the player to kill a
// number of enemies, or to keep friends alive, each own one. Every live tally is in the one
// kill-tally list, in the order of construction; a death reaches each through the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/AITypeID.h"

class AIGroup;
class CombatEntity;

class KillTally {
public:
    KillTally();  // type 0, no filters, not counting; joins the end of the list
    // Stores the filters and the type; counting starts at once when a group filter is given.
    KillTally(eAITypeID type, const AIGroup* group, const CombatEntity* killer);
    virtual ~KillTally();  // leaves the list
    KillTally(const KillTally&) = delete;
    KillTally& operator=(const KillTally&) = delete;

    // A different type restarts the count from 0; the same type keeps it.
    void SetType(eAITypeID type);
    eAITypeID GetType() const { return m_Type; }
    void SetGroup(const AIGroup* group) { m_Group = group; }
    void SetKiller(const CombatEntity* killer) { m_Killer = killer; }
    void SetCounting(bool counting) { m_Counting = counting; }
    bool IsCounting() const { return m_Counting; }
    int32_t GetCount() const { return m_Count; }
    // A count restored from a saved state, or started over at 0.
    void SetCount(int32_t count) { m_Count = count; }

    // Counts the death when the tally is counting, the victim is of its type, of its group
    // (when one is set) and was killed by its killer (when one is set). The filters are
    // compared by identity only; neither is followed.
    void RegisterDeath(const CombatEntity* victim, const CombatEntity* killer);

private:
    friend class KillTallyList;

    int32_t m_Count = 0;
    bool m_Counting = false;
    eAITypeID m_Type = AITYPEID_NULL;
    const AIGroup* m_Group = nullptr;
    const CombatEntity* m_Killer = nullptr;
};

class KillTallyList {
public:
    // Every tally in list order.
    static void RegisterDeath(const CombatEntity* victim, const CombatEntity* killer);
    static size_t GetCount();

private:
    friend class KillTally;
    // Made by the first tally, kept to the end; none before. An array of the tallies, not a
    // linked list: a death walks every tally, and the walk reads them in a row. A pointer set
    // before any code runs, not a function's static: a death reads it without a call or a
    // guard, where a battle of few tallies spent as much on reaching the list as on walking it.
    static std::vector<KillTally*>& Tallies();
    inline static std::vector<KillTally*>* s_Tallies = nullptr;
};
