/*
 * Connects an action list with the objective manager. Collecting items is a wait: Process asks the
 * manager about the kept names every frame. Jumping is a single act: Trigger does all the work,
 * and the inherited Process then lets the list move on in the same frame.
 */
#include "objectives/ObjectiveActionProgress.h"

#include "ai/AIPickupItem.h"
#include "core/Builder.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveManager.h"

PQ_REGISTER_BUILDER(ObjectiveActionCollectItems);
PQ_REGISTER_BUILDER(ObjectiveActionJumpToObjective);

namespace {
const char* const kItemsToCollect = "ItemsToCollect";
const char* const kObjectiveNumber = "ObjectiveNumber";
const char* const kEndStateToProcess = "EndStateToProcess";
}  // namespace

// ---- ObjectiveActionCollectItems ------------------------------------------------------------

void ObjectiveActionCollectItems::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableListAbstractRef(kItemsToCollect));
    WriteVariables();
}

void ObjectiveActionCollectItems::ReadVariables() {
    ObjectiveAction::ReadVariables();
    auto* items = FindVariable<ObjectiveReferenceList>(kItemsToCollect);
    // Leaves before the clear, so the names already held survive when there is no such variable.
    if (!items) return;
    m_Items.clear();
    // A name that is no live objective item is left out: nothing could ever collect it.
    for (const PQVariableAbstractRef& entry : items->GetElements())
        if (auto* item = entry.GetTargetAs<AIPickupItemObjective>()) m_Items.push_back(item->GetName());
}

void ObjectiveActionCollectItems::WriteVariables() {
    ObjectiveAction::WriteVariables();
    auto* items = FindVariable<ObjectiveReferenceList>(kItemsToCollect);
    if (!items) return;
    // The list is unlocked for the rewrite and then given back the lock state it had, whatever
    // that was.
    const int lock = items->GetLockState();
    items->SetLockState(0);
    items->Clear();
    for (const std::string& name : m_Items) items->Append(name, true);
    items->SetLockState(lock);
}

bool ObjectiveActionCollectItems::Process() {
    const ObjectiveManager& manager = ObjectiveManager::Instance();
    // One missing item is enough to hold the list, so the search stops there. An empty list falls
    // through and completes at once.
    for (const std::string& name : m_Items)
        if (!manager.IsItemCollected(name)) return true;
    SetComplete(true);
    return false;
}

// ---- ObjectiveActionJumpToObjective ---------------------------------------------------------

void ObjectiveActionJumpToObjective::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    // Bound, so the base's read and write carry the number; the end state below is an enum
    // variable and needs the explicit calls in this class.
    AddBound<PQVariableFloat>(kObjectiveNumber, &m_ObjectiveNumber);
    GetVariableSet()->Add(new PQVariableEnum<eObjectiveState>(kEndStateToProcess, m_EndState));
    WriteVariables();
}

void ObjectiveActionJumpToObjective::ReadVariables() {
    ObjectiveAction::ReadVariables();
    ReadValue<PQVariableEnum<eObjectiveState>>(kEndStateToProcess, m_EndState);
}

void ObjectiveActionJumpToObjective::WriteVariables() {
    ObjectiveAction::WriteVariables();
    WriteValue<PQVariableEnum<eObjectiveState>>(kEndStateToProcess, m_EndState);
}

void ObjectiveActionJumpToObjective::Trigger() {
    if (IsComplete()) return;
    ObjectiveAction::Trigger();
    // Set before the triggered test, so an action restored as triggered but incomplete still ends
    // up complete, without asking for the jump a second time.
    SetComplete(true);
    if (IsTriggered()) return;
    // Marked done first: the end phase entered here may list this very action again.
    SetTriggered(true);
    // Asked before the phase change, so the manager already knows the target when the current
    // objective enters its end phase. A partial failure passes true here and then enters that
    // phase; "No state" passes false, and the call below then does nothing.
    ObjectiveManager::Instance().JumpToObjective(m_ObjectiveNumber, m_EndState != OBJECTIVESTATE_NOSTATE);
    SendCurrentObjectiveTo(Objective::StateForEndState(m_EndState));
}
