// Kill tallies: each counts the deaths of entities of one kind, optionally only those of one
// group or only those one killer caused. The objective actions that ask the player to kill a
// number of enemies, or to keep friends alive, each own one. Every live tally is in the one
// kill-tally list, in the order of construction; a death reaches each through the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "ai/CombatEntity.h"
#include "world/AITypeID.h"

class AIGroup;
class KillTally;

// What a tally counts and its count. The list keeps these, not the tallies: a death reads every
// tally's, and reads them in a row instead of in as many objects spread over the heap.
struct KillTallyRecord {
    int32_t count = 0;
    bool counting = false;
    eAITypeID type = AITYPEID_NULL;
    const AIGroup* group = nullptr;
    const CombatEntity* killer = nullptr;
};

class KillTallyList {
public:
    // Every tally in list order. Inline: a death of a battle of few tallies spent as long
    // reaching the walk, a call into this library, as walking it.
    static void RegisterDeath(const CombatEntity* victim, const CombatEntity* killer);
    static size_t GetCount();

private:
    friend class KillTally;
    struct Tallies {
        std::vector<KillTallyRecord> records;
        std::vector<KillTally*> owners;  // the tally of each record, at the same place
    };
    // Made by the first tally, kept to the end; none before. A pointer set before any code runs,
    // not a function's static: a death reads it without a call or a guard, where a battle of few
    // tallies spent as much on reaching the list as on walking it.
    static Tallies& List();
    inline static Tallies* s_Tallies = nullptr;
};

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
    eAITypeID GetType() const { return Own().type; }
    void SetGroup(const AIGroup* group) { Own().group = group; }
    void SetKiller(const CombatEntity* killer) { Own().killer = killer; }
    void SetCounting(bool counting) { Own().counting = counting; }
    bool IsCounting() const { return Own().counting; }
    int32_t GetCount() const { return Own().count; }
    // A count restored from a saved state, or started over at 0.
    void SetCount(int32_t count) { Own().count = count; }

    // Counts the death when the tally is counting, the victim is of its type, of its group
    // (when one is set) and was killed by its killer (when one is set). The filters are
    // compared by identity only; neither is followed.
    void RegisterDeath(const CombatEntity* victim, const CombatEntity* killer);

private:
    friend class KillTallyList;
    // The tally's record in the list, which made the list before this tally could be asked.
    KillTallyRecord& Own() const { return KillTallyList::s_Tallies->records[m_Place]; }

    size_t m_Place = 0;  // the place of its record; moves down when an earlier tally leaves
};

inline void KillTallyList::RegisterDeath(const CombatEntity* victim, const CombatEntity* killer) {
    if (!victim || !s_Tallies) return;
    // A tally may not be destroyed by counting, so the walk needs no copy. The tallies of a
    // level mostly count one or two kinds: the victim's answer for the last kind asked holds for
    // the next tally of that kind (counting changes no entity), one virtual call per kind
    // instead of one per tally.
    // The kind last asked is held wider than any kind, so that before the first ask it is none.
    int64_t askedType = std::numeric_limits<int64_t>::min();
    bool isAskedType = false;
    for (KillTallyRecord& tally : s_Tallies->records) {
        if (!tally.counting) continue;
        if (tally.type != askedType) {
            askedType = tally.type;
            isAskedType = victim->IsA(tally.type);
        }
        if (!isAskedType) continue;
        if (tally.group && victim->GetGroup() != tally.group) continue;
        if (tally.killer && killer != tally.killer) continue;
        ++tally.count;
    }
}
