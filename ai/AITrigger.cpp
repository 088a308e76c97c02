/*
 * Maps a trigger's filters, count and action list to named properties and back, and runs the
 * actions when it fires. DeclareVariables creates the properties, ReadVariables fills the fields
 * from them and WriteVariables does the reverse. Actions are held by serial pointer and looked up
 * at each use, because running one may delete others or the trigger. Fire does no filtering, so
 * callers go through TryFire or test with Accepts first.
 */
#include "ai/AITrigger.h"

#include "ai/AIAction.h"
#include "ai/AIDiagnostic.h"
#include "ai/AIEntity.h"
#include "ai/AIGroup.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"

PQ_REGISTER_BUILDER(AITrigger, 0);

namespace {

const char* const kTriggerer = "Triggerer";
const char* const kEntityRef = "TriggererEntity_Ref";
const char* const kTriggerGroupRef = "TriggererGroup_Ref";
const char* const kEntityId = "TriggererEntity_ID";
const char* const kTypeId = "TriggererType_ID";
const char* const kTimesToTrigger = "TimesToTrigger";
const char* const kTriggerActions = "Actions";

// Asks the registry whether the target still lives instead of trusting the stored pointer; a
// missing reference gives null.
Abstract* LiveTarget(const PQVariableAbstractRef* reference) {
    return reference ? ObjectRegistry::Instance().FindLive(reference->GetTarget()) : nullptr;
}

}  // namespace

AITrigger::~AITrigger() {
    m_Actions.clear();
}

void AITrigger::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* triggerer = new PQVariableSet(kTriggerer);
    triggerer->Add(new PQVariableAbstractRef(kEntityRef));
    triggerer->Add(new PQVariableAbstractRef(kTriggerGroupRef));
    triggerer->Add(new PQVariableInt(kEntityId, m_MemberIdFilter));
    triggerer->Add(new PQVariableEnum<eAITypeID>(kTypeId, m_TypeFilter));
    set->Add(triggerer);
    set->Add(new PQVariableInt(kTimesToTrigger, m_TimesToTrigger));
    set->Add(new PQVariableListAbstractRef(kTriggerActions));
    // The references and the action list were added without values, and this call fills them from
    // the fields.
    WriteVariables();
}

// A property that is missing leaves its field unchanged.
void AITrigger::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* triggerer = FindMember<PQVariableSet>(set, kTriggerer)) {
        if (auto* entity = FindMember<PQVariableAbstractRef>(triggerer, kEntityRef))
            m_EntityFilter.Set(LiveTarget(entity));
        if (auto* group = FindMember<PQVariableAbstractRef>(triggerer, kTriggerGroupRef))
            m_GroupFilter.Set(LiveTarget(group));
        if (auto* id = FindMember<PQVariableInt>(triggerer, kEntityId)) m_MemberIdFilter = id->Get();
        if (auto* type = FindMember<PQVariableEnum<eAITypeID>>(triggerer, kTypeId))
            m_TypeFilter = type->Get();
    }
    if (auto* times = FindMember<PQVariableInt>(set, kTimesToTrigger)) m_TimesToTrigger = times->Get();
    if (auto* actions = FindMember<PQVariableListAbstractRef>(set, kTriggerActions)) {
        // Cleared only when the property exists, so that reading twice replaces the list instead
        // of doubling it.
        m_Actions.clear();
        for (const PQVariableAbstractRef& element : actions->GetElements()) {
            if (auto* action = element.GetTargetAs<AIAction>())
                m_Actions.emplace_back(action);
            else
                ReportAIDiagnostic(UnknownActionText(element.ToString()));
        }
    }
    // Comes last because it judges the fields just read. The count is tested first: 3 with an
    // entity filter gives STORAGE_INSTANCE, while -1 with the same filter gives
    // STORAGE_STATIC_REREAD.
    if (m_TimesToTrigger >= 0)
        SetStorageClass(STORAGE_INSTANCE);
    else if (m_EntityFilter.IsSet() || m_GroupFilter.IsSet())
        SetStorageClass(STORAGE_STATIC_REREAD);
    else
        SetStorageClass(STORAGE_STATIC_KEPT);
}

void AITrigger::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* triggerer = FindMember<PQVariableSet>(set, kTriggerer)) {
        if (auto* entity = FindMember<PQVariableAbstractRef>(triggerer, kEntityRef))
            entity->Set(m_EntityFilter.Get(), true);
        if (auto* group = FindMember<PQVariableAbstractRef>(triggerer, kTriggerGroupRef))
            group->Set(m_GroupFilter.Get(), true);
        if (auto* id = FindMember<PQVariableInt>(triggerer, kEntityId)) id->SetValue(m_MemberIdFilter);
        if (auto* type = FindMember<PQVariableEnum<eAITypeID>>(triggerer, kTypeId))
            type->Set(m_TypeFilter);
    }
    if (auto* times = FindMember<PQVariableInt>(set, kTimesToTrigger))
        times->SetValue(m_TimesToTrigger);
    if (auto* actions = FindMember<PQVariableListAbstractRef>(set, kTriggerActions)) {
        // The list is rebuilt by name from the actions still living, so dead ones drop out of the
        // property.
        actions->Clear();
        for (AIAction* action : GetActions())
            actions->AppendFromString(std::string(), action->GetName(), true);
    }
}

// The actions run from a copy of the list, so one added by a running action waits for the next
// firing.
void AITrigger::Fire(AIEntity* triggerer) {
    // An action may delete another, or this trigger's other actions: each is asked afresh.
    const std::vector<SerialPointer<AIAction>> actions = m_Actions;
    const SerialPointer<AITrigger> self(this);
    for (const SerialPointer<AIAction>& kept : actions)
        if (AIAction* action = kept.Get()) action->Run(triggerer);
    // An action may have deleted the trigger itself.
    if (!self.Get()) return;
    // Counted after the actions, so an action that offers this trigger an entity again still sees
    // the old count, and one that sets the count to 5 leaves 4. A count of 1 becomes 0, which
    // Accepts refuses; a negative count stays as it is and never runs out.
    if (m_TimesToTrigger > 0) --m_TimesToTrigger;
}

// There is no test for duplicates: an action added twice runs twice per firing.
void AITrigger::AddAction(AIAction* action) {
    if (Abstract* live = ObjectRegistry::Instance().FindLive(action)) m_Actions.emplace_back(live);
}

// Dead entries are skipped here but stay in m_Actions.
std::vector<AIAction*> AITrigger::GetActions() const {
    std::vector<AIAction*> out;
    for (const SerialPointer<AIAction>& kept : m_Actions)
        if (AIAction* action = kept.Get()) out.push_back(action);
    return out;
}
