#include "ai/KillTally.h"

#include "ai/CombatEntity.h"

std::list<KillTally*>& KillTallyList::Tallies() {
    static auto* tallies = new std::list<KillTally*>();
    return *tallies;
}

void KillTallyList::RegisterDeath(const CombatEntity* victim, const CombatEntity* killer) {
    // A tally may not be destroyed by counting, so the walk needs no copy.
    for (KillTally* tally : Tallies()) tally->RegisterDeath(victim, killer);
}

size_t KillTallyList::GetCount() {
    return Tallies().size();
}

KillTally::KillTally() {
    auto& tallies = KillTallyList::Tallies();
    m_ListEntry = tallies.insert(tallies.end(), this);
}

KillTally::KillTally(eAITypeID type, const AIGroup* group, const CombatEntity* killer)
    : KillTally() {
    m_Group = group;
    m_Killer = killer;
    SetType(type);
    if (group) m_Counting = true;
}

KillTally::~KillTally() {
    KillTallyList::Tallies().erase(m_ListEntry);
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
