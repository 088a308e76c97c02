/*
 * Carries out the actions that control other actions: AIA_Script picks one of two lists by a
 * condition, AIA_Action_SetChance changes another action's percent chance, and
 * AIA_Group_ApplyActions hands a list to a group's members. Each copies its properties into fields
 * at loading and back at saving. References are resolved again when the action runs, and an action
 * that finds nothing to work on does nothing.
 */
#include "ai/actions/AIActionsControl.h"

#include <algorithm>

#include "ai/AIActionTarget.h"
#include "ai/AIEntity.h"
#include "ai/AIGroup.h"
#include "ai/actions/AIConditional.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"

namespace {

// Property names as they stand in level data. Each is used for declaring, reading and writing
// alike, so the three stay in step only through these constants.
const char* const kCondition = "IF_Conditional";
const char* const kThen = "THEN_Actions";
const char* const kElse = "ELSE_Actions";
const char* const kControlTarget = "Target";
const char* const kPercent = "Percent";
const char* const kAllMembers = "All_Members";
const char* const kRandomMember = "Random_Member";
const char* const kMemberId = "Member_ID";
const char* const kControlActions = "Actions";

}  // namespace

// ---- AIA_Script -------------------------------------------------------------------------------

AIA_Script::AIA_Script() {
    SetStorageClass(STORAGE_STATIC_KEPT);
}

void AIA_Script::DeclareVariables() {
    AIAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kCondition));
    AIActionRefList::Declare(*set, kThen);
    AIActionRefList::Declare(*set, kElse);
}

void AIA_Script::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    auto* condition = set->FindAs<PQVariableAbstractRef>(kCondition);
    // A missing or unbound condition clears the old one, whereas a missing property in the other
    // two actions leaves its field alone.
    m_Condition.Reset(condition ? condition->GetTarget() : nullptr);
    m_Then.Read(*set, kThen);
    m_Else.Read(*set, kElse);
}

void AIA_Script::WriteVariables() {
    AIAction::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // With no condition held, null is written and the property ends up unbound.
    if (auto* condition = set->FindAs<PQVariableAbstractRef>(kCondition)) condition->Set(m_Condition.Get(), true);
    m_Then.Write(*set, kThen);
    m_Else.Write(*set, kElse);
}

void AIA_Script::Execute(Abstract* triggerer) {
    AIConditional* condition = m_Condition.Get();
    // Without a condition neither list runs; the ELSE list is for a test that fails, not for one
    // that can't be made. Otherwise the chosen list gets the same triggerer as the test.
    if (!condition) return;
    (condition->Test(triggerer) ? m_Then : m_Else).RunAll(triggerer);
}

// ---- AIA_Action_SetChance ---------------------------------------------------------------------

void AIA_Action_SetChance::SetPercent(int32_t percent) {
    // Keeps the field within 0 to 100: 150 is stored as 100, -5 as 0 and 40 unchanged.
    m_Percent = std::clamp(percent, 0, 100);
}

void AIA_Action_SetChance::DeclareVariables() {
    AIAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kControlTarget));
    GetVariableSet()->Add(new PQVariableInt(kPercent, m_Percent));
}

void AIA_Action_SetChance::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(kControlTarget)) m_Target = reference->GetTarget();
    // Goes through SetPercent, so a value from level data is clamped like one set from code.
    if (auto* percent = set->FindAs<PQVariableInt>(kPercent)) SetPercent(percent->Get());
}

void AIA_Action_SetChance::WriteVariables() {
    AIAction::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // The field is a bare pointer, so the target is looked up as a live object first; one that is
    // gone is written as null.
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(kControlTarget))
        reference->Set(ObjectRegistry::Instance().FindLive(m_Target), true);
    if (auto* percent = set->FindAs<PQVariableInt>(kPercent)) percent->SetValue(m_Percent);
}

// The triggerer is ignored and null is passed as the fallback, so without a target no action is
// changed. The new chance is stored in the target action and outlasts this run.
void AIA_Action_SetChance::Execute(Abstract*) {
    if (AIAction* target = ResolveTarget<AIAction>(m_Target, nullptr)) target->SetPercentChance(m_Percent);
}

// ---- AIA_Group_ApplyActions -------------------------------------------------------------------

void AIA_Group_ApplyActions::DeclareVariables() {
    AIAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // The group reference declares, reads and writes its own property, which is why no name for it
    // appears among the constants above.
    m_Group.Declare(*set);
    set->Add(new PQVariableBool(kAllMembers, m_AllMembers));
    set->Add(new PQVariableBool(kRandomMember, m_RandomMember));
    set->Add(new PQVariableInt(kMemberId, m_MemberId));
    AIActionRefList::Declare(*set, kControlActions);
}

void AIA_Group_ApplyActions::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    m_Group.Read(*this, *set);
    // Each property is looked up on its own, so a missing one leaves just its own field at the
    // earlier value.
    if (auto* all = set->FindAs<PQVariableBool>(kAllMembers)) m_AllMembers = all->Get();
    if (auto* random = set->FindAs<PQVariableBool>(kRandomMember)) m_RandomMember = random->Get();
    if (auto* id = set->FindAs<PQVariableInt>(kMemberId)) m_MemberId = id->Get();
    m_Actions.Read(*set, kControlActions);
}

void AIA_Group_ApplyActions::WriteVariables() {
    AIAction::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    m_Group.Write(*set);
    if (auto* all = set->FindAs<PQVariableBool>(kAllMembers)) all->SetValue(m_AllMembers);
    if (auto* random = set->FindAs<PQVariableBool>(kRandomMember)) random->SetValue(m_RandomMember);
    if (auto* id = set->FindAs<PQVariableInt>(kMemberId)) id->SetValue(m_MemberId);
    m_Actions.Write(*set, kControlActions);
}

// The named group comes first. Without one, the group of the triggering entity is used, so a
// single action can serve several groups, depending on who sets it off.
void AIA_Group_ApplyActions::Execute(Abstract* triggerer) {
    Abstract* group = m_Group.GetPointer();
    if (!group) {
        // The triggerer is tested for being a live AIEntity before its group is asked for. A
        // triggerer of another class, or an entity in no group, leaves the group null and nothing
        // is applied.
        const AIEntity* entity = ResolveTarget<AIEntity>(triggerer, nullptr);
        group = entity ? entity->GetGroup() : nullptr;
    }
    // Both routes pass through this test, so a group that has gone, or an object that is no
    // AIGroup, is dropped here. The two flags and the member number are handed over as they are;
    // the group itself chooses the members.
    if (AIGroup* live = ResolveTarget<AIGroup>(group, nullptr))
        live->ApplyActionsToMembers(m_Actions, m_AllMembers, m_RandomMember, m_MemberId);
}
