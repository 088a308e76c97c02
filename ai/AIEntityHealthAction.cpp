/*
 * Runs a list of script actions when a health change passes down through a percentage.
 * ReadVariables fills the list and the percentage from the variable set, WriteVariables puts both
 * back, and Check makes the comparison and runs the actions. The actions are held as serial
 * pointers, so each use asks Get() again and skips an action that no longer exists.
 */
#include "ai/AIEntityHealthAction.h"

#include "ai/AIAction.h"
#include "ai/AIDiagnostic.h"
#include "ai/AIEntity.h"
#include "core/BoundVariable.h"
#include "core/Builder.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"

PQ_REGISTER_BUILDER(AIEntityHealthAction, 0);

namespace {

const char* const kEntityHealthActionActions = "Actions";
const char* const kTriggerPercentage = "TriggerPercentage";

}  // namespace

AIEntityHealthAction::AIEntityHealthAction() {
    SetStorageClass(STORAGE_STATIC_KEPT);
}

AIEntityHealthAction::~AIEntityHealthAction() {
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING) {
        // Emptying the member first means that code reached from an action's destructor finds no
        // list to walk or change.
        const std::vector<SerialPointer<AIAction>> actions = std::move(m_Actions);
        for (const SerialPointer<AIAction>& kept : actions)
            if (AIAction* action = kept.Get()) delete action;
    }
    m_Actions.clear();
}

void AIEntityHealthAction::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableListAbstractRef(kEntityHealthActionActions));
    AddBoundVariableAs<PQVariableFloat>(set, kTriggerPercentage, &m_TriggerPercentage);
    // Comes last because it finds the variables by name and passes over one not yet added.
    WriteVariables();
}

void AIEntityHealthAction::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* actions = set->FindAs<PQVariableListAbstractRef>(kEntityHealthActionActions)) {
        m_Actions.clear();
        for (const PQVariableAbstractRef& element : actions->GetElements()) {
            if (auto* action = element.GetTargetAs<AIAction>())
                m_Actions.emplace_back(action);
            else
                ReportAIDiagnostic(UnknownActionText(element.ToString()));
        }
    }
    if (auto* percentage = set->FindAs<PQVariableFloat>(kTriggerPercentage)) percentage->Store();
}

void AIEntityHealthAction::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* percentage = set->FindAs<PQVariableFloat>(kTriggerPercentage)) percentage->Fetch();
    if (auto* actions = set->FindAs<PQVariableListAbstractRef>(kEntityHealthActionActions)) {
        actions->Clear();
        for (AIAction* action : GetActions())
            actions->AppendFromString(std::string(), action->GetName(), true);
    }
}

bool AIEntityHealthAction::Check(float oldHealth, float newHealth, AIEntity* entity) {
    // Written as a negation so that a NaN percentage also counts as disabled.
    if (!(m_TriggerPercentage > -1.0f)) return false;
    // Health is a fraction: 25 gives 0.25, so a fall from 0.30 to 0.20 fires, and a further one
    // from 0.20 to 0.10 does not, as the old value is already below. Healing above 0.25 arms it
    // again.
    const float threshold = m_TriggerPercentage * 0.01f;
    if (!(newHealth <= threshold && threshold < oldHealth)) return false;
    // An action may delete another: each is asked afresh before its run.
    const std::vector<SerialPointer<AIAction>> actions = m_Actions;
    for (const SerialPointer<AIAction>& kept : actions)
        if (AIAction* action = kept.Get()) action->Run(entity);
    return true;
}

void AIEntityHealthAction::AddAction(AIAction* action) {
    // An action added twice is kept twice and runs twice.
    if (auto* live = ObjectRegistry::Instance().FindLiveAs<AIAction>(action))
        m_Actions.emplace_back(live);
}

std::vector<AIAction*> AIEntityHealthAction::GetActions() const {
    std::vector<AIAction*> out;
    for (const SerialPointer<AIAction>& kept : m_Actions)
        if (AIAction* action = kept.Get()) out.push_back(action);
    return out;
}
