#include "ai/AIActionList.h"

#include <string>

#include "core/Builder.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"

PQ_REGISTER_BUILDER(AIActionList);

namespace {

const char* const kActions = "Actions";

// The plain list of references: unlike PQVariableListAbstractRef it keeps a name listed twice,
// and an action listed twice runs twice. Scripts often name a single action without the list's
// brackets ("GroupDeathAction: { "Brood_Cleared" }"); that reads as the list of that one action
// instead of leaving the list as it was. It is written back in the list form.
class ActionReferences : public PQVariableListTemplate<PQVariableAbstractRef> {
public:
    explicit ActionReferences(const std::string& name) : PQVariableListTemplate<PQVariableAbstractRef>(name) {}
    // A name that names nothing ("" or "_NULL_") leaves the list empty.
    bool FromString(const std::string& text, bool force) override {
        if (!force && GetLockState() == kVariableValueLocked) return false;
        Clear();
        if (!text.empty()) Append(text, force);
        return true;
    }
    PQVariable* Clone() const override {
        auto* copy = new ActionReferences(GetName());
        CopyElementsInto(*copy);
        return copy;
    }
};

}  // namespace

// ---- AIActionRefList --------------------------------------------------------------------------

void AIActionRefList::Declare(PQVariableSet& set, const char* property) {
    set.Add(new ActionReferences(property));
}

void AIActionRefList::Read(const PQVariableSet& set, const char* property) {
    m_Actions.clear();
    m_CheckedAt = ObjectRegistry::DeathCount();
    auto* list = set.FindAs<ActionReferences>(property);
    if (!list) return;
    for (const PQVariableAbstractRef& entry : list->GetElements())
        if (AIAction* action = entry.GetTargetAs<AIAction>()) m_Actions.push_back(action);
}

void AIActionRefList::Write(PQVariableSet& set, const char* property) const {
    auto* list = set.FindAs<ActionReferences>(property);
    if (!list) return;
    list->Clear();
    for (AIAction* action : GetLive()) list->Append(action->GetName(), true);
}

void AIActionRefList::Append(AIAction* action) {
    Check();
    m_Actions.push_back(ObjectRegistry::Instance().FindLiveAs<AIAction>(action));
}

void AIActionRefList::Check() const {
    const uint64_t deaths = ObjectRegistry::DeathCount();
    if (deaths == m_CheckedAt) return;
    const ObjectRegistry& registry = ObjectRegistry::Instance();
    for (AIAction*& action : m_Actions) action = registry.FindLiveAs<AIAction>(action);
    m_CheckedAt = deaths;
}

std::vector<AIAction*> AIActionRefList::GetLive() const {
    Check();
    std::vector<AIAction*> live;
    live.reserve(m_Actions.size());
    for (AIAction* action : m_Actions)
        if (action) live.push_back(action);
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
