#include "objectives/ObjectiveManager.h"

#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"

namespace {
const char* const kCurrentObjective = "m_CurrentObjective";
}

void ObjectiveManager::WriteQuickSave(PQVariableSet& set) const {
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableInt(kCurrentObjective, m_CurrentObjective));
    set.Add(group);
}

void ObjectiveManager::ReadQuickSave(const PQVariableSet& set) {
    const auto* group = set.FindAs<PQVariableSet>(kQuickSaveGroup);
    if (!group) return;
    if (const auto* current = group->FindAs<PQVariableInt>(kCurrentObjective))
        m_CurrentObjective = current->Get();
}

void ObjectiveManager::Clear() {
    m_CurrentObjective = -1;
    ++m_ClearCount;
}

void ObjectiveManager::ClearUsedAndCollected() {
    m_UsedObjects.clear();
    m_CollectedItems.clear();
    ++m_UsedAndCollectedClears;
}

void ObjectiveManager::SetObjectUsed(const std::string& objectName) {
    auto found = m_UsedObjects.find(objectName);
    if (found != m_UsedObjects.end()) found->second = true;
}

bool ObjectiveManager::IsObjectUsed(const std::string& objectName) const {
    auto found = m_UsedObjects.find(objectName);
    return found != m_UsedObjects.end() && found->second;
}
