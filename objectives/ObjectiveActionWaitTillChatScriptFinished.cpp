/*
 * Counts a wait down while a chat script runs and completes when either ends. Trigger turns the
 * script's length into the time left, Process takes one frame step from it per call, and the
 * variable methods carry the script, the timeout and, in a quick save, the time left. The script
 * may die during the wait, so the methods reach it through registry lookups instead of following
 * m_Script.
 */
#include "objectives/ObjectiveActionWaitTillChatScriptFinished.h"

#include <algorithm>

#include "core/BoundVariable.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "objectives/ChatScriptAccess.h"

PQ_REGISTER_BUILDER(ObjectiveActionWaitTillChatScriptFinished);

namespace {

const char* const kScript = "Script";
const char* const kWaitTillChatScriptFinishedTimeoutPeriod = "TimeoutPeriod";
const char* const kWaitTillChatScriptFinishedTimeLeft = "TimeLeft";
// Beyond the script's own length, the wait allows this much before giving up.
constexpr double kScriptMargin = 2.0;
// The wait without a script.
constexpr double kWaitWithoutScript = 60.0;

}  // namespace

void ObjectiveActionWaitTillChatScriptFinished::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kScript));
    AddBoundVariableAs<PQVariableDouble>(set, kWaitTillChatScriptFinishedTimeoutPeriod, &m_TimeoutPeriod);
    if (PQVariableSet* group = FindQuickSaveGroup())
        group->Add(new PQVariableDouble(kWaitTillChatScriptFinishedTimeLeft, m_TimeLeft));
}

void ObjectiveActionWaitTillChatScriptFinished::ReadVariables() {
    ObjectiveAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* script = set->FindAs<PQVariableAbstractRef>(kScript))
        SetScript(script->GetTargetAs<Abstract>());
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    if (PQVariableSet* group = FindQuickSaveGroup())
        if (auto* left = group->FindAs<PQVariableDouble>(kWaitTillChatScriptFinishedTimeLeft)) m_TimeLeft = left->Get();
}

void ObjectiveActionWaitTillChatScriptFinished::WriteVariables() {
    ObjectiveAction::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // A script that has died is written as no reference, because GetScriptObject gives null for
    // it.
    if (auto* script = set->FindAs<PQVariableAbstractRef>(kScript))
        script->Set(GetScriptObject(), true);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    if (PQVariableSet* group = FindQuickSaveGroup()) {
        group->SetLockState(kVariableUnlocked);
        if (auto* left = group->FindAs<PQVariableDouble>(kWaitTillChatScriptFinishedTimeLeft)) left->SetValue(m_TimeLeft);
        group->SetLockState(kVariableValueLocked);
    }
}

ChatScriptAccess* ObjectiveActionWaitTillChatScriptFinished::GetScript() const {
    return ObjectRegistry::Instance().FindLiveAs<ChatScriptAccess>(m_Script);
}

Abstract* ObjectiveActionWaitTillChatScriptFinished::GetScriptObject() const {
    return GetScript() ? ObjectRegistry::Instance().FindLive(m_Script) : nullptr;
}

void ObjectiveActionWaitTillChatScriptFinished::SetScript(Abstract* script) {
    // A dead object or one of another kind also drops the script held before.
    m_Script = ObjectRegistry::Instance().FindLiveAs<ChatScriptAccess>(script) ? script : nullptr;
}

void ObjectiveActionWaitTillChatScriptFinished::Trigger() {
    ObjectiveAction::Trigger();
    // A wait already under way stops here, so its countdown does not start again.
    if (IsTriggered()) return;
    const ChatScriptAccess* script = GetScript();
    const double expected = script ? static_cast<double>(script->GetTotalDuration()) + kScriptMargin
                                   : kWaitWithoutScript;
    // A 12 second script gives 14, so the default 300 becomes 14, while a timeout of 10 stays 10.
    // The member itself is lowered, so a later trigger starts from the shorter value.
    m_TimeoutPeriod = std::min(expected, m_TimeoutPeriod);
    m_TimeLeft = m_TimeoutPeriod;
    SetTriggered(true);
}

bool ObjectiveActionWaitTillChatScriptFinished::Process() {
    // A script that went counts as none: nothing is left to wait for.
    const ChatScriptAccess* script = GetScript();
    if (!script || script->IsFinished()) {
        SetComplete(true);
        return false;
    }
    // Zero still counts as time left: with 0.02 left and steps of 0.016, two calls return true,
    // leaving 0.004 and then -0.012, and the third completes.
    if (m_TimeLeft >= 0.0) {  // a time that is not a number has run out
        m_TimeLeft -= FrameStep();
        return true;
    }
    SetComplete(true);
    return false;
}
