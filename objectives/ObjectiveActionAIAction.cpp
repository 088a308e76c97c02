/*
 * Holds script actions as unowned pointers: a read resolves the "Actions" references into them and
 * a write turns them back into names. Trigger runs the list and marks the action complete in the
 * same call, so the inherited Process has nothing to wait for. Both the run and the write look
 * each pointer up in the object registry first, because the pointers may outlive their objects.
 */
#include "objectives/ObjectiveActionAIAction.h"

#include "ai/AIAction.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableList.h"

PQ_REGISTER_BUILDER(ObjectiveActionAIAction);

namespace {
const char* const kAIActionActions = "Actions";
}

void ObjectiveActionAIAction::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableListAbstractRef(kAIActionActions));
    WriteVariables();
}

void ObjectiveActionAIAction::ReadVariables() {
    ObjectiveAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // Without a variable set the present list stays; with one it is rebuilt from empty, so reading
    // twice does not double the entries.
    if (!set) return;
    m_Actions.clear();
    // A name that is no live script action is left out.
    if (auto* actions = set->FindAs<ObjectiveReferenceList>(kAIActionActions))
        for (const PQVariableAbstractRef& entry : actions->GetElements())
            if (auto* action = entry.GetTargetAs<AIAction>()) m_Actions.push_back(action);
}

void ObjectiveActionAIAction::WriteVariables() {
    ObjectiveAction::WriteVariables();
    auto* actions = GetVariableSet()->FindAs<ObjectiveReferenceList>(kAIActionActions);
    if (!actions) return;
    actions->Clear();
    for (AIAction* action : GetActions()) actions->Append(action->GetName(), true);
}

void ObjectiveActionAIAction::Trigger() {
    if (IsComplete()) return;
    ObjectiveAction::Trigger();
    if (!IsTriggered()) {
        // Copied: a script action may change this one.
        const std::vector<AIAction*> actions = m_Actions;
        // Looked up at its own turn, so an action deleted by an earlier one in this loop is
        // skipped.
        for (AIAction* action : actions)
            if (AIAction* live = ObjectRegistry::Instance().FindLiveAs<AIAction>(action))
                live->Run(nullptr);
        SetTriggered(true);
    }
    SetComplete(true);
}

std::vector<AIAction*> ObjectiveActionAIAction::GetActions() const {
    std::vector<AIAction*> live;
    for (AIAction* action : m_Actions)
        if (AIAction* found = ObjectRegistry::Instance().FindLiveAs<AIAction>(action))
            live.push_back(found);
    return live;
}
