/*
 * Lets level scripts place a sub-objective's marker and clear away dead bodies. The marker action
 * gathers its properties into one location record when it is read, hands that record to the
 * sub-objective at a run, and copies it back into the properties when written. Both object
 * references are resolved while reading, and the sub-objective is looked up again at each use. The
 * body action keeps no settings and passes the request to the current session's AI manager.
 */
#include "ai/actions/AIActionsMarker.h"

#include "ai/AIManager.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/BoundVariable.h"
#include "game/GameSession.h"

namespace {

const char* const kPositionValid = "PositionValid";
const char* const kPositionType = "PositionType";
const char* const kHideMarkerWhenThere = "HideMarkerWhenThere";
const char* const kMarkerPosition = "Position";
const char* const kMarkerRadius = "Radius";
const char* const kTrackableObject = "TrackableObject";
const char* const kSubObjective = "SubObjective";

}  // namespace

// ---- AIA_ObjectiveMarker_SetPos ---------------------------------------------------------------

AIA_ObjectiveMarker_SetPos::AIA_ObjectiveMarker_SetPos()
    : m_Location(POSITIONTARGET_WORLDPOSITION, Vec3{0.0f, 0.0f, 0.0f}, true, 1.0f, nullptr) {}

void AIA_ObjectiveMarker_SetPos::DeclareVariables() {
    AIAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    AddBoundVariable(set, kPositionValid, &m_PositionValid);
    // The kind, the position and the two references are not bound to members, so the read and
    // write steps must copy them; the flags and the radius are bound and need no copying there.
    set->Add(new PQVariableEnum<ePositionTarget>(kPositionType, m_Location.kind));
    AddBoundVariable(set, kHideMarkerWhenThere, &m_Location.hideMarkerWhenThere);
    auto* position = new PQVariableSetVector3(kMarkerPosition);
    position->SetValue(m_Location.position);
    set->Add(position);
    AddBoundVariable(set, kMarkerRadius, &m_Location.markerRadius);
    set->Add(new PQVariableAbstractRef(kTrackableObject));
    set->Add(new PQVariableAbstractRef(kSubObjective));
}

void AIA_ObjectiveMarker_SetPos::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // Each property is looked up on its own, and a missing one leaves its member as it was.
    if (auto* kind = set->FindAs<PQVariableEnum<ePositionTarget>>(kPositionType)) m_Location.kind = kind->Get();
    if (auto* position = set->FindAs<PQVariableSetVector3>(kMarkerPosition)) m_Location.position = position->GetValue();
    if (auto* trackable = set->FindAs<PQVariableAbstractRef>(kTrackableObject)) {
        // Anything but a world object follows nothing.
        m_Location.SetTrackable(trackable->GetTargetAs<WorldObject>());
        // The text is remembered only outside a quick save read, so the name taken from the level
        // is not replaced by what a quick save holds.
        if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) m_KeptTrackableName = trackable->ToString();
    }
    // Held as a plain object whatever its class; the class is tested in GetSubObjective.
    if (auto* subObjective = set->FindAs<PQVariableAbstractRef>(kSubObjective))
        m_SubObjective = subObjective->GetTargetAs<Abstract>();
}

void AIA_ObjectiveMarker_SetPos::WriteVariables() {
    AIAction::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* kind = set->FindAs<PQVariableEnum<ePositionTarget>>(kPositionType)) kind->Set(m_Location.kind);
    if (auto* position = set->FindAs<PQVariableSetVector3>(kMarkerPosition)) position->SetValue(m_Location.position);
    if (auto* trackable = set->FindAs<PQVariableAbstractRef>(kTrackableObject)) {
        // The live reference goes in first. During a quick save write the remembered name then
        // replaces it, so this order matters: the other way round the live reference would
        // overwrite the name. With no name remembered, "_NULL_" is written.
        trackable->Set(m_Location.GetTrackable(), true);
        if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE)
            trackable->FromString(m_KeptTrackableName.empty() ? "_NULL_" : m_KeptTrackableName, true);
    }
    if (auto* subObjective = set->FindAs<PQVariableAbstractRef>(kSubObjective))
        subObjective->Set(GetSubObjective(), true);
}

SubObjective* AIA_ObjectiveMarker_SetPos::GetSubObjective() const {
    // The stored pointer may outlive its object, so it goes through the registry before use and
    // must not be dereferenced directly.
    return ObjectRegistry::Instance().FindLiveAs<SubObjective>(m_SubObjective);
}

void AIA_ObjectiveMarker_SetPos::Execute(Abstract*) {
    // The settings are copied at every run: one action can put the marker back where it says.
    if (SubObjective* subObjective = GetSubObjective()) subObjective->SetLocation(m_Location, m_PositionValid);
}

// ---- AIA_ClearUpDeadBodies --------------------------------------------------------------------

AIA_ClearUpDeadBodies::AIA_ClearUpDeadBodies() {
    SetStorageClass(STORAGE_STATIC_KEPT);
}

void AIA_ClearUpDeadBodies::Execute(Abstract*) {
    GameSession* session = GameSession::GetCurrent();
    // Without a current session, or with one that has no AI manager, nothing happens.
    if (AIManager* manager = session ? session->GetAIManager() : nullptr) manager->ClearAllDeadBodies();
}
