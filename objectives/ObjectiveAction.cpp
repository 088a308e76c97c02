/*
 * Supplies what the objective actions have in common: a running order, the complete and triggered
 * flags with their quick-save storage, and helpers for reference variables and phase changes. The
 * list functions turn a reference variable into a vector of live actions in running order and
 * write such a vector back by name. Objective uses them when its variables are read or written and
 * keeps its position as an index into the result, so list order matters beyond the sorting itself.
 * The registry's phase decides whether the flags are touched and whether a list is sorted.
 */
#include "objectives/ObjectiveAction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveManager.h"

namespace {

const char* const kOrder = "Order";
const char* const kComplete = "Complete";
const char* const kTriggered = "Triggered";

// Program-wide and never reset: the first action built in a run has Order 1.
float g_OrderCounter = 0.0f;

bool ObjectiveActionQuickSaveInProgress() {
    const int phase = ObjectRegistry::Instance().GetPhase();
    return phase == PHASE_QUICKSAVE_WRITE || phase == PHASE_QUICKSAVE_READ;
}

}  // namespace

ObjectiveAction::ObjectiveAction() {
    // Raised before it is taken, so three actions built in turn get 1, 2 and 3 and run in the
    // order they were built unless their data gives another Order.
    g_OrderCounter += 1.0f;
    m_Order = g_OrderCounter;
    SetStorageClass(STORAGE_INSTANCE);
}

ObjectiveAction::~ObjectiveAction() = default;

bool ObjectiveAction::IsReadingQuickSave() {
    return ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ;
}

bool ObjectiveAction::IsWritingQuickSave() {
    return ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE;
}

double ObjectiveAction::FrameStep() {
    return GameTime::GetSessionStep();
}

// Never answers null. Success and PartialFail are taken as given, and any other value, including
// Preamble, Main and Complete, becomes TotalFail.
ObjectiveState* ObjectiveAction::FailPhase(int failState) {
    switch (failState) {
        case OBJECTIVESTATE_SUCCESS:
            return ObjectiveState_Success::Instance();
        case OBJECTIVESTATE_PARTIALFAILURE:
            return ObjectiveState_PartialFail::Instance();
        default:
            return ObjectiveState_TotalFail::Instance();
    }
}

void ObjectiveAction::SendCurrentObjectiveTo(ObjectiveState* phase) {
    // Asked afresh every time: the objective that was current may have gone meanwhile.
    if (!phase) return;
    // The phase is entered at once, possibly while the objective is still inside RunList for the
    // calling action. The target is whichever objective is current, which need not be the one that
    // lists this action.
    if (Objective* current = ObjectiveManager::Instance().GetCurrentObjective()) current->SetState(phase);
}

void ObjectiveAction::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // The variable only starts with the member's value and isn't bound to it, so ReadVariables and
    // WriteVariables have to copy it.
    set->Add(new PQVariableFloat(kOrder, m_Order));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    set->Add(group);
    group->Add(new PQVariableBool(kComplete, m_Complete));
    group->Add(new PQVariableBool(kTriggered, m_Triggered));
    // Only the group itself is locked; its members keep their own state.
    group->SetLockState(kVariableValueLocked);
}

// Null has two meanings here: there is no reference variable of that name, or its target can't be
// resolved to an object.
Abstract* ObjectiveAction::ReferencedObject(const char* name) const {
    auto* reference = FindVariable<PQVariableAbstractRef>(name);
    return reference ? reference->GetTargetAs<Abstract>() : nullptr;
}

// Can be const because it changes the variable and no member of the action. A name without a
// reference variable is ignored.
void ObjectiveAction::PointAt(const char* name, Abstract* target) const {
    if (auto* reference = FindVariable<PQVariableAbstractRef>(name)) reference->Set(target, true);
}

PQVariableSet* ObjectiveAction::FindQuickSaveGroup() const {
    PQVariableSet* set = FindVariableSet();
    return set ? set->FindAs<PQVariableSet>(kQuickSaveGroup) : nullptr;
}

void ObjectiveAction::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    set->Store();
    if (auto* order = set->FindAs<PQVariableFloat>(kOrder)) m_Order = order->Get();
    // Order is read in every phase, but the flags only from a quick save. An ordinary read leaves
    // the running state of the action as it is.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    if (PQVariableSet* group = FindQuickSaveGroup()) {
        if (auto* complete = group->FindAs<PQVariableBool>(kComplete)) m_Complete = complete->Get();
        if (auto* triggered = group->FindAs<PQVariableBool>(kTriggered))
            m_Triggered = triggered->Get();
    }
}

void ObjectiveAction::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    if (auto* order = set->FindAs<PQVariableFloat>(kOrder)) order->SetValue(m_Order);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    if (PQVariableSet* group = FindQuickSaveGroup()) {
        // The group is declared locked, so it is opened for the two values and locked again below.
        // A return in between would leave it open.
        group->SetLockState(0);
        if (auto* complete = group->FindAs<PQVariableBool>(kComplete))
            complete->SetValue(m_Complete);
        if (auto* triggered = group->FindAs<PQVariableBool>(kTriggered))
            triggered->SetValue(m_Triggered);
        group->SetLockState(kVariableValueLocked);
    }
}

// Dead entries must go first, since the sort key reads the Order from the object itself. The
// vector can get shorter, so positions held by the caller may no longer fit.
void ObjectiveAction::SortByOrder(std::vector<ObjectiveAction*>& actions) {
    const ObjectRegistry& registry = ObjectRegistry::Instance();
    std::erase_if(actions, [&registry](ObjectiveAction* action) {
        return registry.FindLiveAs<ObjectiveAction>(action) == nullptr;
    });
    // An Order that is not a number sorts last, so the comparison stays a strict ordering.
    auto key = [](const ObjectiveAction* action) {
        const float order = action->GetOrder();
        return std::isnan(order) ? std::numeric_limits<float>::infinity() : order;
    };
    // A stable sort keeps actions with equal Order as they were listed. Orders 3, NaN, 1, 1 become
    // 1, 1, 3, NaN, with the two 1s in their former sequence.
    std::stable_sort(
        actions.begin(), actions.end(),
        [&key](const ObjectiveAction* a, const ObjectiveAction* b) { return key(a) < key(b); });
}

// An action named twice is kept at its first place, so A, B, A gives A, B and A runs once. Entries
// that resolve to no action are dropped.
std::vector<ObjectiveAction*> ObjectiveAction::ReadActionList(ObjectiveReferenceList& list) {
    std::vector<ObjectiveAction*> actions;
    for (const PQVariableAbstractRef& entry : list.GetElements())
        if (auto* action = entry.GetTargetAs<ObjectiveAction>();
            action && std::find(actions.begin(), actions.end(), action) == actions.end())
            actions.push_back(action);
    if (ObjectiveActionQuickSaveInProgress()) return actions;  // a saved state keeps its lists sorted
    SortByOrder(actions);
    // Brings the variable in line with the sorted result. This must wait until the loop above is
    // done, because writing clears the list that the loop walks.
    WriteActionList(actions, list);
    return actions;
}

// Replaces the whole content of the list. The lock is lifted for that and restored to its former
// state, whatever it was.
void ObjectiveAction::WriteActionList(const std::vector<ObjectiveAction*>& actions,
                                      ObjectiveReferenceList& list) {
    const ObjectRegistry& registry = ObjectRegistry::Instance();
    const int lock = list.GetLockState();
    list.SetLockState(0);
    list.Clear();
    // Entries are stored by name, which can only be asked of a live object, so dead actions are
    // left out.
    for (ObjectiveAction* action : actions)
        if (ObjectiveAction* live = registry.FindLiveAs<ObjectiveAction>(action))
            list.Append(live->GetName(), true);
    list.SetLockState(lock);
}
