/*
 * Decides frame by frame whether enough has died, or whether something has survived long enough.
 * In each kind, DeclareVariables creates the properties, ReadVariables and WriteVariables carry
 * them to and from the fields, and Process compares those fields with a watched entity, a
 * KillTally or the level's count of destroyed objects. Where a kind has its own Trigger, the start
 * values are set there under the "Triggered" flag, so an action restored from a quick save goes on
 * with its saved time, count or base. Process holds the list by answering true, which a failed
 * keep-alive does as well.
 */
#include "objectives/ObjectiveActionKill.h"

#include <algorithm>

#include "ai/AIEntity.h"
#include "ai/AIGroup.h"
#include "ai/CombatEntity.h"
#include "ai/RegisterManager.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveHooks.h"

PQ_REGISTER_BUILDER(ObjectiveActionKeepAliveSpecific);
PQ_REGISTER_BUILDER(ObjectiveActionKeepAliveTally);
PQ_REGISTER_BUILDER(ObjectiveActionKillSpecific);
PQ_REGISTER_BUILDER(ObjectiveActionKillTally);
PQ_REGISTER_BUILDER(ObjectiveActionKillTallyDestructableObjects);

namespace {

// Declaring, reading and writing find a variable by the same name. A name that matches nothing
// raises no error: the read leaves the field as it was and the write is skipped.
const char* const kEntity = "Entity";
const char* const kFailState = "FailState";
const char* const kTimeToKeepAlive = "TimeToKeepAlive";
const char* const kTimeLeft = "TimeLeft";
const char* const kType = "Type";
const char* const kNum = "Num";
const char* const kGroup = "Group";
const char* const kDesiredKiller = "DesiredKiller";
const char* const kCurrentCount = "CurrentCount";
const char* const kCountFromTrigger = "CountFromTrigger";
const char* const kNumRequired = "NumRequired";
const char* const kNumBeforeTriggered = "NumBeforeTriggered";

// A saved count that does not fit the tally's counter is the largest it holds.
int32_t SavedCount(uint32_t count) {
    // A count of 3000000000 becomes 2147483647; a plain cast would make it negative.
    return static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX));
}

}  // namespace

// ---- ObjectiveActionKeepAliveSpecific -------------------------------------------------------

void ObjectiveActionKeepAliveSpecific::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kEntity));
    // Enum and reference variables are not bound to a field, so this class's own read and write
    // must carry them. Those added with AddBound are handled by the base calls.
    set->Add(new PQVariableEnum<eObjectiveState>(kFailState, m_FailState));
    AddBound<PQVariableDouble>(kTimeToKeepAlive, &m_TimeToKeepAlive);
    AddSavedMember<PQVariableDouble>(kTimeLeft, m_TimeLeft);
    // Comes last, so that the variables just added exist when the fields' present values are
    // written into them.
    WriteVariables();
}

void ObjectiveActionKeepAliveSpecific::ReadVariables() {
    ObjectiveAction::ReadVariables();
    if (!FindVariableSet()) return;
    // A reference that is empty, dead or no AIEntity gives null here, which Process later treats
    // as a death.
    SetEntity(Referenced<AIEntity>(kEntity));
    ReadValue<PQVariableEnum<eObjectiveState>>(kFailState, m_FailState);
    // Outside a quick-save read this leaves the field alone, so an ordinary read of the properties
    // does not disturb a running countdown.
    ReadSaved<PQVariableDouble>(kTimeLeft, m_TimeLeft);
}

void ObjectiveActionKeepAliveSpecific::WriteVariables() {
    ObjectiveAction::WriteVariables();
    PointAt(kEntity, GetEntity());
    WriteValue<PQVariableEnum<eObjectiveState>>(kFailState, m_FailState);
    WriteSaved<PQVariableDouble>(kTimeLeft, m_TimeLeft);
}

void ObjectiveActionKeepAliveSpecific::Trigger() {
    if (IsComplete()) return;
    ObjectiveAction::Trigger();
    if (IsTriggered()) return;
    // Only the first trigger fills the countdown. A restored action that was already triggered has
    // left above and keeps its remaining time.
    m_TimeLeft = m_TimeToKeepAlive;
    SetTriggered(true);
}

bool ObjectiveActionKeepAliveSpecific::Process() {
    // Dying and lying as a rag-doll still count as alive; an entity that is gone does not.
    const AIEntity* entity = GetEntity();
    // Relies on the order of the modes: AIMODE_DEAD and everything after it counts as dead.
    if (!entity || entity->GetMode() >= AIMODE_DEAD) {
        SendCurrentObjectiveTo(FailPhase(m_FailState));
        // Complete stays unset and the list does not move on. While the action is still processed,
        // each further call sends the current objective into the fail phase again.
        return true;
    }
    // Stands after the death test, so an entity already dead when the action first runs fails the
    // objective even without a time limit. It also keeps the -1 that Trigger copied into the time
    // left from being taken for an expired countdown.
    if (IsNoTimeLimit(m_TimeToKeepAlive)) return false;
    // Tested before the step is taken off, and 0 is not yet over. With 1 second and steps of 0.5,
    // three calls leave 0.5, 0 and -0.5, and the fourth completes the action.
    if (m_TimeLeft < 0.0) {
        SetComplete(true);
        return false;
    }
    m_TimeLeft -= FrameStep();
    return true;
}

// ---- ObjectiveActionKeepAliveTally ----------------------------------------------------------

ObjectiveActionKeepAliveTally::ObjectiveActionKeepAliveTally() { m_Tally.SetType(m_Type); }

void ObjectiveActionKeepAliveTally::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<eAITypeID>(kType, m_Type));
    AddBound<PQVariableUInt>(kNum, &m_Num);
    set->Add(new PQVariableEnum<eObjectiveState>(kFailState, m_FailState));
    AddBound<PQVariableDouble>(kTimeToKeepAlive, &m_TimeToKeepAlive);
    AddSavedMember<PQVariableDouble>(kTimeLeft, m_TimeLeft);
    AddSavedMember<PQVariableUInt>(kCurrentCount, 0u);
    WriteVariables();
}

void ObjectiveActionKeepAliveTally::ReadVariables() {
    ObjectiveAction::ReadVariables();
    if (!FindVariableSet()) return;
    ReadValue<PQVariableEnum<eAITypeID>>(kType, m_Type);
    // The tally has its own copy of the type, so it has to be told after m_Type has been read.
    m_Tally.SetType(m_Type);
    ReadValue<PQVariableEnum<eObjectiveState>>(kFailState, m_FailState);
    ReadSaved<PQVariableDouble>(kTimeLeft, m_TimeLeft);
    // Starts from the tally's present count, because ReadSaved changes it only while a quick save
    // is read; otherwise the same count goes back in below.
    uint32_t count = static_cast<uint32_t>(m_Tally.GetCount());
    ReadSaved<PQVariableUInt>(kCurrentCount, count);
    m_Tally.SetCount(SavedCount(count));
}

void ObjectiveActionKeepAliveTally::WriteVariables() {
    ObjectiveAction::WriteVariables();
    WriteValue<PQVariableEnum<eAITypeID>>(kType, m_Type);
    WriteValue<PQVariableEnum<eObjectiveState>>(kFailState, m_FailState);
    WriteSaved<PQVariableDouble>(kTimeLeft, m_TimeLeft);
    WriteSaved<PQVariableUInt>(kCurrentCount, static_cast<uint32_t>(m_Tally.GetCount()));
}

void ObjectiveActionKeepAliveTally::Trigger() {
    if (IsComplete()) return;
    ObjectiveAction::Trigger();
    if (!IsTriggered()) {
        m_Tally.SetCount(0);
        m_TimeLeft = m_TimeToKeepAlive;
        SetTriggered(true);
    }
    // Also after a quick load, which restores "Triggered" but not the tally's switch.
    m_Tally.SetCounting(true);
}

bool ObjectiveActionKeepAliveTally::Process() {
    // Deaths are tested before the time, so they win when both limits are reached in one frame.
    // With "Num" 3, two deaths are tolerated and the third fails the objective; with 0 it fails at
    // the first call.
    if (static_cast<uint32_t>(m_Tally.GetCount()) >= m_Num) {
        // "No state" names no phase: the objective stays where it is and the action runs on.
        SendCurrentObjectiveTo(Objective::StateForEndState(m_FailState));
        return true;
    }
    if (m_TimeLeft < 0.0) {
        SetComplete(true);
        return false;
    }
    m_TimeLeft -= FrameStep();
    return true;
}

// ---- ObjectiveActionKillSpecific ------------------------------------------------------------

void ObjectiveActionKillSpecific::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kEntity));
    WriteVariables();
}

void ObjectiveActionKillSpecific::ReadVariables() {
    ObjectiveAction::ReadVariables();
    if (!FindVariableSet()) return;
    SetEntity(Referenced<AIEntity>(kEntity));
}

void ObjectiveActionKillSpecific::WriteVariables() {
    ObjectiveAction::WriteVariables();
    PointAt(kEntity, GetEntity());
}

bool ObjectiveActionKillSpecific::Process() {
    // The limit is AIMODE_DYING here, earlier than the AIMODE_DEAD of the keep-alive: an entity
    // that is still dying already counts as killed for this action but as alive for that one.
    // There is no start state, so an entity dead beforehand completes the action at its first
    // call.
    if (const AIEntity* entity = GetEntity(); entity && entity->GetMode() < AIMODE_DYING) return true;
    SetComplete(true);
    return false;
}

// ---- ObjectiveActionKillTally ---------------------------------------------------------------

ObjectiveActionKillTally::ObjectiveActionKillTally() { m_Tally.SetType(m_Type); }

void ObjectiveActionKillTally::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<eAITypeID>(kType, m_Type));
    AddBound<PQVariableUInt>(kNum, &m_Num);
    set->Add(new PQVariableAbstractRef(kGroup));
    set->Add(new PQVariableAbstractRef(kDesiredKiller));
    AddSavedMember<PQVariableUInt>(kCurrentCount, 0u);
    WriteVariables();
}

void ObjectiveActionKillTally::ReadVariables() {
    ObjectiveAction::ReadVariables();
    if (!FindVariableSet()) return;
    ReadValue<PQVariableEnum<eAITypeID>>(kType, m_Type);
    m_Tally.SetType(m_Type);
    m_Group = Referenced<AIGroup>(kGroup);
    m_DesiredKiller = Referenced<AIEntity>(kDesiredKiller);
    // The present count is the fallback, so a read that is no quick load does not lose kills
    // already counted.
    uint32_t count = static_cast<uint32_t>(m_Tally.GetCount());
    ReadSaved<PQVariableUInt>(kCurrentCount, count);
    m_Tally.SetCount(SavedCount(count));
}

void ObjectiveActionKillTally::WriteVariables() {
    ObjectiveAction::WriteVariables();
    WriteValue<PQVariableEnum<eAITypeID>>(kType, m_Type);
    PointAt(kGroup, GetGroup());
    PointAt(kDesiredKiller, GetDesiredKiller());
    WriteSaved<PQVariableUInt>(kCurrentCount, static_cast<uint32_t>(m_Tally.GetCount()));
}

AIGroup* ObjectiveActionKillTally::GetGroup() const {
    // The stored pointer may belong to an object that has since been deleted, so it is only handed
    // to the registry and never followed directly.
    return ObjectRegistry::Instance().FindLiveAs<AIGroup>(m_Group);
}

AIEntity* ObjectiveActionKillTally::GetDesiredKiller() const {
    return ObjectRegistry::Instance().FindLiveAs<AIEntity>(m_DesiredKiller);
}

void ObjectiveActionKillTally::Trigger() {
    if (IsComplete()) return;
    ObjectiveAction::Trigger();
    if (!IsTriggered()) {
        m_Tally.SetType(m_Type);
        m_Tally.SetGroup(GetGroup());
        // A killer that is no fighter can kill nothing the tally hears of.
        m_Tally.SetKiller(dynamic_cast<const CombatEntity*>(GetDesiredKiller()));
        SetTriggered(true);
    }
    m_Tally.SetCounting(true);
}

bool ObjectiveActionKillTally::Process() {
    // With "Num" 2, one kill holds the list and the second completes the action; "Num" 0 completes
    // it at the first call.
    if (static_cast<uint32_t>(m_Tally.GetCount()) < m_Num) return true;
    SetComplete(true);
    return false;
}

// ---- ObjectiveActionKillTallyDestructableObjects ---------------------------------------------

void ObjectiveActionKillTallyDestructableObjects::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    AddBound<PQVariableBool>(kCountFromTrigger, &m_CountFromTrigger);
    AddBound<PQVariableUInt>(kNumRequired, &m_NumRequired);
    AddSavedMember<PQVariableUInt>(kNumBeforeTriggered, m_NumBeforeTriggered);
}

void ObjectiveActionKillTallyDestructableObjects::ReadVariables() {
    ObjectiveAction::ReadVariables();
    ReadSaved<PQVariableUInt>(kNumBeforeTriggered, m_NumBeforeTriggered);
}

void ObjectiveActionKillTallyDestructableObjects::WriteVariables() {
    ObjectiveAction::WriteVariables();
    WriteSaved<PQVariableUInt>(kNumBeforeTriggered, m_NumBeforeTriggered);
}

void ObjectiveActionKillTallyDestructableObjects::Trigger() {
    if (IsComplete()) return;
    ObjectiveAction::Trigger();
    if (IsTriggered()) return;
    // With 7 objects destroyed before the trigger and "NumRequired" 3, counting from the trigger
    // completes at 10. With the flag off the base keeps its value, 0 by default, and those 7 are
    // already enough.
    if (m_CountFromTrigger) m_NumBeforeTriggered = RegisterManager::Instance()->GetNumDestroyedObjects();
    SetTriggered(true);
}

bool ObjectiveActionKillTallyDestructableObjects::Process() {
    // Both counts are unsigned, so the subtraction has to be guarded: 4 minus 7 would wrap to
    // 4294967293 and meet nearly every requirement at once.
    const uint32_t destroyed = RegisterManager::Instance()->GetNumDestroyedObjects();
    // A count below the base (a level count started over) has destroyed nothing since.
    const uint32_t since = destroyed > m_NumBeforeTriggered ? destroyed - m_NumBeforeTriggered : 0;
    if (since < m_NumRequired) return true;
    SetComplete(true);
    return false;
}
