/*
 * Holds actions that keep an objective waiting until a time, a switch, a speaker or a used box
 * lets it go on. Trigger sets up the wait and each step tests its end: true means keep waiting,
 * while false comes together with SetComplete. The plain wait measures against the objective
 * manager's clock, whereas the two time-outs count down by FrameStep. The box wait also shares
 * state with the objective manager, which records uses under the box's name.
 */
#include "objectives/ObjectiveActionWait.h"

#include "ai/AIEntity.h"
#include "ai/AIPickupItem.h"
#include "audio/SpeechQueueManager.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "Multiplayer/MultiplayerGame.h"
#include "objectives/ObjectiveManager.h"
#include "objectives/WorldObjectUsableAABB.h"
#include "ui/hud/HUDManager.h"

PQ_REGISTER_BUILDER(ObjectiveActionWait);
PQ_REGISTER_BUILDER(ObjectiveActionWaitForTrigger);
PQ_REGISTER_BUILDER(ObjectiveActionWaitForSpeechToEnd);
PQ_REGISTER_BUILDER(ObjectiveActionWaitForObjectUse);

namespace {

const char* const kShowCountdown = "ShowCountdown";
const char* const kWaitTime = "Time";
const char* const kStartTime = "StartTime";
const char* const kTimeoutLength = "TimeoutLength";
const char* const kWaitTimeLeft = "TimeLeft";
const char* const kWaitGetIsActive = "GetIsActive";
const char* const kWaitEntity = "Entity";
const char* const kTimeoutPeriod = "TimeoutPeriod";
const char* const kTarget = "Target";

}  // namespace

// ---- ObjectiveActionWait --------------------------------------------------------------------

void ObjectiveActionWait::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    AddBound<PQVariableBool>(kShowCountdown, &m_ShowCountdown);
    AddBound<PQVariableDouble>(kWaitTime, &m_Time);
    AddSavedMember<PQVariableDouble>(kStartTime, m_StartTime);
    WriteVariables();
}

void ObjectiveActionWait::ReadVariables() {
    ObjectiveAction::ReadVariables();
    ReadSaved<PQVariableDouble>(kStartTime, m_StartTime);
}

void ObjectiveActionWait::WriteVariables() {
    ObjectiveAction::WriteVariables();
    WriteSaved<PQVariableDouble>(kStartTime, m_StartTime);
}

void ObjectiveActionWait::Trigger() {
    if (IsComplete()) return;
    ObjectiveAction::Trigger();
    if (!IsTriggered()) {
        // The start is stored instead of a running sum, so the elapsed time can be worked out
        // afresh at each step and saving this one value is enough to resume.
        m_StartTime = ObjectiveManager::Instance().GetTimeElapsed();
        SetTriggered(true);
    }
    // On a repeated trigger the whole time shows only until the next step, which puts back the
    // time left from the unchanged start.
    if (m_ShowCountdown) HUDManager::Instance().SetObjectiveTimer(m_Time);
}

// With a start at 12 and a time of 10, a clock of 19.5 gives 7.5 elapsed and 2.5 on the timer; at
// 22 the wait is complete. A time of 0 completes on the first step.
bool ObjectiveActionWait::Process() {
    const double elapsed = ObjectiveManager::Instance().GetTimeElapsed() - m_StartTime;
    if (m_ShowCountdown) HUDManager::Instance().SetObjectiveTimer(m_Time - elapsed);
    if (elapsed < m_Time) return true;
    SetComplete(true);
    return false;
}

// ---- ObjectiveActionWaitForTrigger ----------------------------------------------------------

ObjectiveActionWaitForTrigger::ObjectiveActionWaitForTrigger() { SetActive(false); }

void ObjectiveActionWaitForTrigger::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    AddBound<PQVariableDouble>(kTimeoutLength, &m_TimeoutLength);
    AddSavedMember<PQVariableDouble>(kWaitTimeLeft, m_TimeLeft);
    // The active flag belongs to the Processable side and is reached only through IsActive and
    // SetActive, so it is saved by value.
    AddSavedMember<PQVariableBool>(kWaitGetIsActive, IsActive());
}

void ObjectiveActionWaitForTrigger::ReadVariables() {
    ObjectiveAction::ReadVariables();
    // Switched off first, so an earlier activation does not survive a read that finds no saved
    // flag.
    SetActive(false);
    ReadSaved<PQVariableDouble>(kWaitTimeLeft, m_TimeLeft);
    bool active = false;
    ReadSaved<PQVariableBool>(kWaitGetIsActive, active);
    if (active) SetActive(true);
}

void ObjectiveActionWaitForTrigger::WriteVariables() {
    ObjectiveAction::WriteVariables();
    WriteSaved<PQVariableDouble>(kWaitTimeLeft, m_TimeLeft);
    WriteSaved<PQVariableBool>(kWaitGetIsActive, IsActive());
}

void ObjectiveActionWaitForTrigger::Trigger() {
    // Both tests come before the time is set, so a repeated trigger cannot extend a running
    // time-out.
    if (IsComplete() || IsTriggered()) return;
    m_TimeLeft = m_TimeoutLength;
    SetTriggered(true);
}

// The time is tested before it is reduced, so a time-out of exactly 0 still lasts one step: 0
// passes, the step takes it below 0, and the next call completes.
bool ObjectiveActionWaitForTrigger::Step() {
    // A time that is not a number has run out as well.
    if (IsActive() || !(m_TimeLeft >= 0.0)) {
        SetComplete(true);
        return false;
    }
    m_TimeLeft -= FrameStep();
    return true;
}

// ---- ObjectiveActionWaitForSpeechToEnd ------------------------------------------------------

void ObjectiveActionWaitForSpeechToEnd::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kWaitEntity));
    AddBound<PQVariableDouble>(kTimeoutPeriod, &m_TimeoutPeriod);
    AddSavedMember<PQVariableDouble>(kWaitTimeLeft, m_TimeLeft);
}

void ObjectiveActionWaitForSpeechToEnd::ReadVariables() {
    ObjectiveAction::ReadVariables();
    // Kept as a raw pointer that may outlive the entity; GetEntity is the way to use it.
    m_Entity = Referenced<AIEntity>(kWaitEntity);
    ReadSaved<PQVariableDouble>(kWaitTimeLeft, m_TimeLeft);
}

void ObjectiveActionWaitForSpeechToEnd::WriteVariables() {
    ObjectiveAction::WriteVariables();
    PointAt(kWaitEntity, GetEntity());
    WriteSaved<PQVariableDouble>(kWaitTimeLeft, m_TimeLeft);
}

AIEntity* ObjectiveActionWaitForSpeechToEnd::GetEntity() const {
    return ObjectRegistry::Instance().FindLiveAs<AIEntity>(m_Entity);
}

void ObjectiveActionWaitForSpeechToEnd::Trigger() {
    if (IsComplete()) return;
    ObjectiveAction::Trigger();
    // Later triggers leave the running time-out alone.
    if (IsTriggered()) return;
    m_TimeLeft = m_TimeoutPeriod;
    SetTriggered(true);
}

bool ObjectiveActionWaitForSpeechToEnd::Process() {
    // Written as a negation so that a time that is not a number also ends the wait; every
    // comparison with such a value is false.
    if (!(m_TimeLeft >= 0.0)) {
        SetComplete(true);
        return false;
    }
    m_TimeLeft -= FrameStep();
    // A speaker that went has finished; a live one that never spoke gets a fresh queue.
    const SpeechQueue* queue = SpeechQueueManager::Instance().GetQueue(GetEntity());
    // Silence ends the wait whatever time is left, so an entity with nothing queued when the
    // action starts can complete it on the first step.
    if (!queue || queue->IsFinished()) {
        SetComplete(true);
        return false;
    }
    return true;
}

// ---- ObjectiveActionWaitForObjectUse --------------------------------------------------------

void ObjectiveActionWaitForObjectUse::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kTarget));
    WriteVariables();
}

void ObjectiveActionWaitForObjectUse::ReadVariables() {
    ObjectiveAction::ReadVariables();
    m_Target = Referenced<WorldObjectUsableAABB>(kTarget);
}

void ObjectiveActionWaitForObjectUse::WriteVariables() {
    ObjectiveAction::WriteVariables();
    PointAt(kTarget, GetTarget());
}

// The lookup yields null for a box that has gone, which Trigger and Process both handle.
WorldObjectUsableAABB* ObjectiveActionWaitForObjectUse::GetTarget() const {
    return ObjectRegistry::Instance().FindLiveAs<WorldObjectUsableAABB>(m_Target);
}

void ObjectiveActionWaitForObjectUse::Trigger() {
    if (IsComplete()) return;
    ObjectiveAction::Trigger();
    WorldObjectUsableAABB* target = GetTarget();
    // A missing box is not completed here; the next Process finds it missing too and completes the
    // action.
    if (!target) return;
    target->SetUsableFlag(true);
    // The use is awaited under the box's name, and Process has to ask with that same name. Boxes
    // that share a name would share the record.
    ObjectiveManager::Instance().AwaitObjectUse(target->GetName());
}

bool ObjectiveActionWaitForObjectUse::Process() {
    WorldObjectUsableAABB* target = GetTarget();
    if (!target) {
        // Nothing to wait for, and no name to forget.
        SetComplete(true);
        return false;
    }
    ObjectiveManager& manager = ObjectiveManager::Instance();
    if (!manager.IsObjectUsed(target->GetName())) return true;
    // Switched off as soon as the use is seen, undoing what Trigger switched on.
    target->SetUsableFlag(false);
    // Read once, so that recording the item and keeping the use follow the same answer.
    const bool joined = IsMultiplayerJoined();
    // A box that requires no item records nothing here, but its use is still kept in a joined
    // game.
    if (joined)
        if (AIPickupItem* item = target->GetRequiredItem()) manager.SetItemUsedAt(item->GetName(), target->GetName());
    SetComplete(true);
    // A joined game keeps the use known: the game-state record tells the peers of it.
    if (!joined) manager.ForgetObjectUse(target->GetName());
    return false;
}
