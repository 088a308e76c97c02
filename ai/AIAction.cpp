#include "ai/AIAction.h"

#include <algorithm>

#include "core/BoundVariable.h"
#include "core/Builder.h"
#include "core/KeptCast.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"

PQ_REGISTER_BUILDER(EventAIAction);

namespace {

const char* const kPercentChance = "Percent_Chance";
const char* const kDelayMin = "Delay_Min";
const char* const kDelayMax = "Delay_Max";
const char* const kActionRef = "ActionRef";
const char* const kTriggererRef = "TriggererRef";
// The members an action's set has room for from its start; most actions declare at most eight.
constexpr size_t kDeclaredRoom = 8;

// One draw of the game's generator as a unit value in [0, 1), in double precision.
double DrawUnit() {
    return static_cast<double>(RandomR250()) / 4294967296.0;
}

}  // namespace

// ---- AIAction ---------------------------------------------------------------------------------

AIAction::AIAction() {
    SetStorageClass(STORAGE_STATIC_REREAD);
}

void AIAction::SetPercentChance(int32_t percent) {
    m_PercentChance = std::clamp(percent, 0, 100);
}

void AIAction::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();
    // The object's own property, these three and the target make five members already, more
    // than a set first makes room for: room for a few more is made once, before the first.
    set->Reserve(kDeclaredRoom);
    GameObject::DeclareVariables();
    // Bound to the fields, made with their values: a property the text leaves out keeps its
    // default, and reading and writing need no search of the set.
    AddBoundVariableAs<PQVariableInt>(set, kPercentChance, &m_PercentChance);
    AddBoundVariableAs<PQVariableDouble>(set, kDelayMin, &m_DelayMin);
    AddBoundVariableAs<PQVariableDouble>(set, kDelayMax, &m_DelayMax);
}

void AIAction::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    set->StoreAll();
    // The stored chance as the text gave it, kept within 0..100 (the property keeps the text's).
    SetPercentChance(m_PercentChance);
}

void AIAction::WriteVariables() {
    GameObject::WriteVariables();
    GetVariableSet()->FetchAll();
}

int32_t AIAction::RollChance() {
    return static_cast<int32_t>((static_cast<uint64_t>(RandomR250()) * 100u) >> 32);
}

void AIAction::RunByRule(Abstract* triggerer) {
    if (m_DelayMin > 0.0 || m_DelayMax > 0.0) {
        double fireTime = GameTime::GetSessionGameTime() + m_DelayMin;
        if (m_DelayMax > m_DelayMin) fireTime += DrawUnit() * (m_DelayMax - m_DelayMin);
        new EventAIAction(this, triggerer, fireTime);  // the event queue deletes it once run
        return;
    }
    if (m_PercentChance < 100 && RollChance() >= m_PercentChance) return;
    Execute(triggerer);
}

void AIAction::Execute(Abstract*) {}

// ---- EventAIAction ----------------------------------------------------------------------------

EventAIAction::EventAIAction(AIAction* action, Abstract* triggerer, double fireTime)
    : m_Action(action), m_Triggerer(triggerer) {
    Schedule(fireTime);
}

AIAction* EventAIAction::GetAction() const {
    // Asked by every fired run: the class's answer is kept.
    return KeptCast<AIAction>(ObjectRegistry::Instance().FindLive(m_Action));
}

Abstract* EventAIAction::GetTriggerer() const {
    return ObjectRegistry::Instance().FindLive(m_Triggerer);
}

void EventAIAction::DeclareVariables() {
    Event::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kActionRef));
    GetVariableSet()->Add(new PQVariableAbstractRef(kTriggererRef));
}

void EventAIAction::ReadVariables() {
    Event::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    auto* action = set->FindAs<PQVariableAbstractRef>(kActionRef);
    m_Action = action ? action->GetTargetAs<AIAction>() : nullptr;
    auto* triggerer = set->FindAs<PQVariableAbstractRef>(kTriggererRef);
    m_Triggerer = triggerer ? triggerer->GetTargetAs<Abstract>() : nullptr;
}

void EventAIAction::WriteVariables() {
    Event::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* action = set->FindAs<PQVariableAbstractRef>(kActionRef))
        action->Set(GetAction(), true);
    if (auto* triggerer = set->FindAs<PQVariableAbstractRef>(kTriggererRef))
        triggerer->Set(GetTriggerer(), true);
}

void EventAIAction::Execute() {
    const int32_t roll = AIAction::RollChance();  // drawn whatever the chance
    AIAction* action = GetAction();
    if (!action) return;
    if (action->GetPercentChance() < 100 && roll >= action->GetPercentChance()) return;
    action->Execute(GetTriggerer());
}
