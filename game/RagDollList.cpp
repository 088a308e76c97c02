/*
 * Keeps raw pointers to rag-dolls and steps them, asking the object registry about a pointer
 * before using it, because a body can die while its entry stays.
 */
#include "game/RagDollList.h"

#include <algorithm>

#include "core/ObjectRegistry.h"
#include "world/RagDoll.h"

RagDollList* RagDollList::Instance() {
    static auto* list = new RagDollList();
    return list;
}

size_t RagDollList::AddRagDoll(GameObject* model, bool full) {
    m_RagDolls.push_back(new RagDoll(model, full));
    return m_RagDolls.size();
}

void RagDollList::Add(RagDoll* ragDoll) {
    m_RagDolls.push_back(ragDoll);
}

void RagDollList::RemoveRagDoll(RagDoll* ragDoll) {
    // A body added twice keeps its second entry; an unknown body changes nothing.
    auto found = std::find(m_RagDolls.begin(), m_RagDolls.end(), ragDoll);
    if (found != m_RagDolls.end()) m_RagDolls.erase(found);
}

void RagDollList::UpdateAll(float step) {
    // Walk a copy: an update may add or remove bodies.
    const std::vector<RagDoll*> entries = m_RagDolls;
    for (RagDoll* entry : entries) {
        if (RagDoll* ragDoll = ObjectRegistry::Instance().FindLiveAs<RagDoll>(entry))
            ragDoll->Update(step);
        else
            RemoveRagDoll(entry);
    }
}

int32_t RagDollList::GetActiveCount() const {
    // The number comes from the RagDoll class, not from this list.
    return RagDoll::GetActiveCount();
}

RagDoll* RagDollList::GetAt(size_t index) const {
    if (index >= m_RagDolls.size()) return nullptr;
    // A dead entry keeps its index until UpdateAll drops it.
    return ObjectRegistry::Instance().FindLiveAs<RagDoll>(m_RagDolls[index]);
}
