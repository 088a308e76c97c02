#include "ai/AIActionList.h"

#include "core/Builder.h"
#include "core/PQVariableList.h"

PQ_REGISTER_BUILDER(AIActionList);

namespace {

const char* const kActions = "Actions";

// The plain list of references: unlike PQVariableListAbstractRef it keeps a name listed twice,
// and an action listed twice runs twice.
using ActionReferences = PQVariableListTemplate<PQVariableAbstractRef>;

}  // namespace

// ---- AIActionRefList --------------------------------------------------------------------------

void AIActionRefList::Declare(PQVariableSet& set, const char* property) {
    set.Add(new ActionReferences(property));
}

void AIActionRefList::Read(const PQVariableSet& set, const char* property) {
    m_Actions.clear();
    auto* list = set.FindAs<ActionReferences>(property);
    if (!list) return;
    for (const PQVariableAbstractRef& entry : list->GetElements())
        if (AIAction* action = entry.GetTargetAs<AIAction>()) m_Actions.emplace_back(action);
}

void AIActionRefList::Write(PQVariableSet& set, const char* property) const {
    auto* list = set.FindAs<ActionReferences>(property);
    if (!list) return;
    list->Clear();
    for (AIAction* action : GetLive()) list->Append(action->GetName(), true);
}

void AIActionRefList::RunAll(Abstract* triggerer) const {
    // By index: the list is read afresh each step, should an action change it.
    for (size_t i = 0; i < m_Actions.size(); ++i)
        if (AIAction* action = m_Actions[i].Get()) action->Run(triggerer);
}

std::vector<AIAction*> AIActionRefList::GetLive() const {
    std::vector<AIAction*> live;
    live.reserve(m_Actions.size());
    for (const LivePointer<AIAction>& entry : m_Actions)
        if (AIAction* action = entry.Get()) live.push_back(action);
    return live;
}

// ---- AIActionList -----------------------------------------------------------------------------

AIActionList::AIActionList() {
    SetStorageClass(STORAGE_STATIC_KEPT);
}

void AIActionList::DeclareVariables() {
    AIAction::DeclareVariables();
    AIActionRefList::Declare(*GetVariableSet(), kActions);
}

void AIActionList::ReadVariables() {
    AIAction::ReadVariables();
    if (PQVariableSet* set = FindVariableSet()) m_Actions.Read(*set, kActions);
}

void AIActionList::WriteVariables() {
    AIAction::WriteVariables();
    m_Actions.Write(*GetVariableSet(), kActions);
}

void AIActionList::Execute(Abstract* triggerer) {
    m_Actions.RunAll(triggerer);
}
