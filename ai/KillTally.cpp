/*
 * Stores each tally's data in a shared array, with a second array naming the owner at the same
 * index. Tallies find their record by index, so construction and destruction must change both
 * arrays together.
 */
#include "ai/KillTally.h"

#include <cstddef>

KillTallyList::Tallies& KillTallyList::List() {
    if (!s_Tallies) s_Tallies = new Tallies();
    return *s_Tallies;
}

size_t KillTallyList::GetCount() {
    return s_Tallies ? s_Tallies->records.size() : 0;
}

KillTally::KillTally() {
    KillTallyList::Tallies& list = KillTallyList::List();
    // Read before the append, the size is the index the new record will get.
    m_Place = list.records.size();
    list.records.emplace_back();
    list.owners.push_back(this);
}

KillTally::KillTally(eAITypeID type, const AIGroup* group, const CombatEntity* killer)
    : KillTally() {
    // This reference points into the shared vector and holds only until a tally joins or leaves.
    KillTallyRecord& own = Own();
    own.group = group;
    own.killer = killer;
    SetType(type);
    if (group) own.counting = true;
}

KillTally::~KillTally() {
    // The list keeps its order: the later tallies each move down one place.
    KillTallyList::Tallies& list = *KillTallyList::s_Tallies;
    list.records.erase(list.records.begin() + static_cast<std::ptrdiff_t>(m_Place));
    list.owners.erase(list.owners.begin() + static_cast<std::ptrdiff_t>(m_Place));
    // With tallies at 0, 1 and 2, destroying the middle one gives the last place 1.
    for (size_t place = m_Place; place < list.owners.size(); ++place) list.owners[place]->m_Place = place;
}

void KillTally::SetType(eAITypeID type) {
    KillTallyRecord& own = Own();
    if (type == own.type) return;
    own.type = type;
    own.count = 0;
}

void KillTally::RegisterDeath(const CombatEntity* victim, const CombatEntity* killer) {
    KillTallyRecord& own = Own();
    if (!own.counting || !victim) return;
    if (!victim->IsA(own.type)) return;
    if (own.group && victim->GetGroup() != own.group) return;
    if (own.killer && killer != own.killer) return;
    ++own.count;
}
