/*
 * Turns script actions into single calls on a flying vehicle, a dropship or a bomber. Execute
 * resolves the craft as the class the command needs, so speed, hover moves, descending and
 * ascending work on any AIFlyingVehicle, while landing, takeoff and disembarking need an
 * AIDropship; a failed lookup ends the run. Switches and speed are bound to their fields when
 * declared, which leaves only the bomber's two references to be read and written by hand.
 */
#include "ai/actions/AIActionsVehicles.h"

#include "ai/vehicles/AIBomber.h"
#include "ai/vehicles/AIDropship.h"
#include "ai/vehicles/AIFlyingVehicle.h"
#include "core/BoundVariable.h"

namespace {

// The name spells out the values it takes: the field's default of 2 is the medium speed.
const char* const kSpeed = "Speed__1_Slow__2_Medium__3_Fast";
const char* const kFlyToHover = "FlyToHover";
const char* const kHoverToLand = "HoverToLand";
const char* const kNapalm = "Napalm";

}  // namespace

void AIA_Dropship_SetFlightSpeed::DeclareVariables() {
    AIActionVehicle::DeclareVariables();
    AddBoundVariable(GetVariableSet(), kSpeed, &m_Speed);
}

void AIA_Dropship_SetFlightSpeed::Execute(Abstract* triggerer) {
    if (auto* craft = Resolve<AIFlyingVehicle>(triggerer)) craft->SetFlightSpeed(m_Speed);
}

void AIA_Dropship_Landing::DeclareVariables() {
    AIActionVehicle::DeclareVariables();
    AddBoundVariable(GetVariableSet(), kFlyToHover, &m_FlyToHover);
    AddBoundVariable(GetVariableSet(), kHoverToLand, &m_HoverToLand);
}

void AIA_Dropship_Landing::Execute(Abstract* triggerer) {
    if (auto* craft = Resolve<AIDropship>(triggerer)) craft->Land(m_FlyToHover, m_HoverToLand);
}

void AIA_Dropship_Takeoff::Execute(Abstract* triggerer) {
    if (auto* craft = Resolve<AIDropship>(triggerer)) craft->Takeoff();
}

void AIA_Dropship_HoverMoveWP::Execute(Abstract* triggerer) {
    if (auto* craft = Resolve<AIFlyingVehicle>(triggerer)) craft->HoverMoveToWaypoint();
}

void AIA_Dropship_Descend::Execute(Abstract* triggerer) {
    if (auto* craft = Resolve<AIFlyingVehicle>(triggerer)) craft->Descend();
}

void AIA_Dropship_Ascend::Execute(Abstract* triggerer) {
    if (auto* craft = Resolve<AIFlyingVehicle>(triggerer)) craft->Ascend();
}

void AIA_Dropship_Disembark::Execute(Abstract* triggerer) {
    if (auto* craft = Resolve<AIDropship>(triggerer)) craft->Disembark();
}

void AIA_Bomber_DropBomb::DeclareVariables() {
    // With two references of its own, this action builds on AIAction directly and not on the
    // pattern with a single target.
    AIAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    m_Bomber.Declare(*set);
    m_Target.Declare(*set);
    AddBoundVariable(set, kNapalm, &m_Napalm);
}

void AIA_Bomber_DropBomb::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    m_Bomber.Read(*this, *set);
    m_Target.Read(*this, *set);
    // Either reference keeps the action in quick saves.
    SetStorageClass(m_Bomber.GetPointer() || m_Target.GetPointer() ? STORAGE_STATIC_REREAD : STORAGE_STATIC_KEPT);
}

void AIA_Bomber_DropBomb::WriteVariables() {
    AIAction::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    m_Bomber.Write(*set);
    m_Target.Write(*set);
}

// The two references treat emptiness differently. An empty Bomber falls back to the triggerer, and
// without a bomber nothing is dropped; a Target that does not resolve becomes null, with no
// fallback, and the bomb is dropped all the same.
void AIA_Bomber_DropBomb::Execute(Abstract* triggerer) {
    auto* bomber = ResolveTarget<AIBomber>(m_Bomber, triggerer, eTargetFallback::Triggerer);
    if (!bomber) return;
    bomber->DropBomb(m_Napalm, ResolveTarget<WorldObject>(m_Target, nullptr));
}
