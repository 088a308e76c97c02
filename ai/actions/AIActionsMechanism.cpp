/*
 * Carries out script requests on level mechanisms by turning each one into a call on the object
 * named as target. A request's parameter travels from the property set into a member when the
 * action is read, from the member to the mechanism when it runs, and back into the set when it is
 * written. The target itself is not cached: each Execute resolves it again to the class it needs,
 * and a null result ends the run quietly. The overrides call their base first, because the base
 * handles the target that the later steps rely on.
 */
#include "ai/actions/AIActionsMechanism.h"

#include "ai/AISwitchOnOffable.h"
#include "core/PQVariableTemplate.h"
#include "game/BoundVariable.h"
#include "objectives/AICounter.h"
#include "objectives/AIDoor.h"
#include "objectives/AILift.h"
#include "objectives/AISwitch.h"
#include "world/WorldObjectLight.h"
#include "world/WorldObjectPortal.h"

namespace {

const char* const kSwitch = "Switch";
const char* const kValue = "Value";
const char* const kDynamic = "Dynamic";

}  // namespace

void AIActionMechanism::ReadVariables() {
    // The base picks a storage class by whether a target is named, so it has to run before the
    // line below replaces that choice.
    AIActionOnTarget::ReadVariables();
    // A mechanism action stays in quick saves with or without a target.
    SetStorageClass(STORAGE_STATIC_REREAD);
}

// ---- Doors, lifts, switches -------------------------------------------------------------------

void AIA_Door_Open::Execute(Abstract*) {
    if (AIDoor* door = Resolve<AIDoor>()) door->Open();
}

void AIA_Door_Close::Execute(Abstract*) {
    if (AIDoor* door = Resolve<AIDoor>()) door->Close();
}

void AIA_Door_LockOpen::Execute(Abstract*) {
    AIDoor* door = Resolve<AIDoor>();
    if (!door) return;
    // The request comes before the lock because a locked door ignores requests: in the other order
    // a closed door would be locked shut instead.
    door->Open();
    door->SetSwitchedOn(false);  // locked whatever the door answered, and it says so
}

void AIA_Door_LockClosed::Execute(Abstract*) {
    AIDoor* door = Resolve<AIDoor>();
    if (!door) return;
    // A door that is already locked open refuses this request, so it stays open and is merely
    // locked again.
    door->Close();
    door->SetSwitchedOn(false);
}

void AIA_Lift_Up::Execute(Abstract*) {
    if (AILift* lift = Resolve<AILift>()) lift->GoUp();
}

void AIA_Lift_Down::Execute(Abstract*) {
    if (AILift* lift = Resolve<AILift>()) lift->GoDown();
}

void AIA_Switch_SwitchOn::Execute(Abstract*) {
    if (AISwitch* lever = Resolve<AISwitch>()) lever->SwitchOn();
}

void AIA_Switch_SwitchOff::Execute(Abstract*) {
    if (AISwitch* lever = Resolve<AISwitch>()) lever->SwitchOff();
}

// ---- Lights -----------------------------------------------------------------------------------

void AIActionLightSwitch::ReadVariables() {
    // Reads the target first; Resolve below has nothing to work with until then.
    AIActionMechanism::ReadVariables();
    WorldObjectLight* light = Resolve<WorldObjectLight>();
    if (!light) return;
    light->SetDynamic(true);
    // The light may be read after the action: its own property must not make it static again.
    if (PQVariableSet* set = light->FindVariableSet())
        if (auto* dynamic = set->FindAs<PQVariableBool>(kDynamic)) dynamic->SetValue(true);
}

void AIActionLightSwitch::Execute(Abstract*) {
    // m_On is fixed by the constructor, true for AIA_Light_On and false for AIA_Light_Off, so it
    // needs no property of its own.
    if (WorldObjectLight* light = Resolve<WorldObjectLight>()) light->SetOn(m_On);
}

void AIA_LightUpdateContexts::Execute(Abstract*) {
    if (WorldObjectLight* light = Resolve<WorldObjectLight>()) light->Refresh();
}

// ---- Switched objects and portals -------------------------------------------------------------

void AIActionMechanismSwitch::DeclareVariables() {
    AIActionMechanism::DeclareVariables();
    // The member's value serves as the default, so a fresh action whose data gives no "Switch"
    // stays true.
    GetVariableSet()->Add(new PQVariableBool(kSwitch, m_Switch));
}

void AIActionMechanismSwitch::ReadVariables() {
    AIActionMechanism::ReadVariables();
    // With no set or no such property, m_Switch keeps the value it had.
    if (PQVariableSet* set = FindVariableSet())
        if (auto* on = set->FindAs<PQVariableBool>(kSwitch)) m_Switch = on->Get();
}

void AIActionMechanismSwitch::WriteVariables() {
    AIActionMechanism::WriteVariables();
    // SetSwitch changes only the member, so the property is brought up to date here.
    if (auto* on = GetVariableSet()->FindAs<PQVariableBool>(kSwitch)) on->SetValue(m_Switch);
}

void AIA_SwitchOnOff::Execute(Abstract*) {
    // The hook runs also when the flag keeps its value (a door repeats its lock sound).
    if (auto* object = Resolve<AISwitchOnOffable>()) object->SetSwitchedOn(GetSwitch());
}

void AIA_PortalOnOff::Execute(Abstract*) {
    if (WorldObjectPortal* portal = Resolve<WorldObjectPortal>()) portal->SetActive(GetSwitch());
}

// ---- Counters ---------------------------------------------------------------------------------

void AIActionCounter::DeclareVariables() {
    AIActionMechanism::DeclareVariables();
    // Starts from 0, so an action without a "Value" sets its counter to 0 or steps it by 0, not by
    // 1.
    GetVariableSet()->Add(new PQVariableTemplate<int>(kValue, m_Value));
}

void AIActionCounter::ReadVariables() {
    AIActionMechanism::ReadVariables();
    if (PQVariableSet* set = FindVariableSet())
        if (auto* value = set->FindAs<PQVariableTemplate<int>>(kValue)) m_Value = value->Get();
}

void AIActionCounter::WriteVariables() {
    AIActionMechanism::WriteVariables();
    if (auto* value = GetVariableSet()->FindAs<PQVariableTemplate<int>>(kValue)) value->SetValue(m_Value);
}

AICounter* AIActionCounter::GetCounter() const {
    return Resolve<AICounter>();
}

// The counter's own steps wrap at the ends of the range.
void AIA_Counter_SetValue::Execute(Abstract*) {
    if (AICounter* counter = GetCounter()) counter->SetValue(GetValue());
}

void AIA_Counter_IncrementValue::Execute(Abstract*) {
    if (AICounter* counter = GetCounter()) counter->Increment(GetValue());
}

void AIA_Counter_DecrementValue::Execute(Abstract*) {
    // The step keeps its sign: a "Value" of -2 asks for a decrement of -2, which raises the
    // counter by 2.
    if (AICounter* counter = GetCounter()) counter->Decrement(GetValue());
}
