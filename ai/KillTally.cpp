#include "ai/KillTally.h"

#include <cstdint>
#include <limits>

#include "ai/CombatEntity.h"

std::vector<KillTally*>& KillTallyList::Tallies() {
    if (!s_Tallies) s_Tallies = new std::vector<KillTally*>();
    return *s_Tallies;
}

void KillTallyList::RegisterDeath(const CombatEntity* victim, const CombatEntity* killer) {
    if (!victim || !s_Tallies) return;
    // A tally may not be destroyed by counting, so the walk needs no copy. The tallies of a
    // level mostly count one or two kinds: the victim's answer for the last kind asked holds for
    // the next tally of that kind (counting changes no entity), one virtual call per kind
    // instead of one per tally.
    // The kind last asked is held wider than any kind, so that before the first ask it is none.
    int64_t askedType = std::numeric_limits<int64_t>::min();
    bool isAskedType = false;
    for (KillTally* tally : *s_Tallies) {
        if (!tally->m_Counting) continue;
        if (tally->m_Type != askedType) {
            askedType = tally->m_Type;
            isAskedType = victim->IsA(tally->m_Type);
        }
        if (!isAskedType) continue;
        if (tally->m_Group && victim->GetGroup() != tally->m_Group) continue;
        if (tally->m_Killer && killer != tally->m_Killer) continue;
        ++tally->m_Count;
    }
}

size_t KillTallyList::GetCount() {
    return s_Tallies ? s_Tallies->size() : 0;
}

KillTally::KillTally() {
    KillTallyList::Tallies().push_back(this);
}

KillTally::KillTally(eAITypeID type, const AIGroup* group, const CombatEntity* killer)
    : KillTally() {
    m_Group = group;
    m_Killer = killer;
    SetType(type);
    if (group) m_Counting = true;
}

KillTally::~KillTally() {
    // The list keeps its order: the latest tallies are the likeliest to go first.
    auto& tallies = KillTallyList::Tallies();
    for (auto it = tallies.end(); it != tallies.begin();) {
        if (*--it == this) {
            tallies.erase(it);
            break;
        }
    }
}

void KillTally::SetType(eAITypeID type) {
    if (type == m_Type) return;
    m_Type = type;
    m_Count = 0;
}

void KillTally::RegisterDeath(const CombatEntity* victim, const CombatEntity* killer) {
    if (!m_Counting || !victim) return;
    if (!victim->IsA(m_Type)) return;
    if (m_Group && victim->GetGroup() != m_Group) return;
    if (m_Killer && killer != m_Killer) return;
    ++m_Count;
}
