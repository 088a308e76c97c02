/*
 * Holds actions that do their whole work in Trigger: they pass a text to the HUD or the objective
 * manager, or a location to a sub-objective, and mark themselves complete. The two text actions
 * share a base that moves one string table entry between its property and m_Text, while the
 * location action copies its own set of properties. The completion test at the top of each Trigger
 * is what keeps the work from being repeated.
 */
#include "objectives/ObjectiveActionTell.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableStringTableEntry.h"
#include "core/PQVariableTemplate.h"
#include "objectives/ObjectiveManager.h"
#include "resources/TextLine.h"
#include "ui/hud/HUDManager.h"

PQ_REGISTER_BUILDER(ObjectiveActionTextMessage);
PQ_REGISTER_BUILDER(ObjectiveActionUpdateGlobalObjective);
PQ_REGISTER_BUILDER(ObjectiveActionUpdateObjectiveLocation);

namespace {

const char* const kPositionValid = "PositionValid";
const char* const kTellPositionType = "PositionType";
const char* const kTellHideMarkerWhenThere = "HideMarkerWhenThere";
const char* const kTellPosition = "Position";
const char* const kRadius = "Radius";
const char* const kTellTrackableObject = "TrackableObject";
const char* const kSubObjective = "SubObjective";
constexpr float kTellWhite = 255.0f;

}  // namespace

// ---- The texts ------------------------------------------------------------------------------

void ObjectiveActionTextEntry::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    // m_Property is the pointer given to the constructor, not a copy, so the string must outlive
    // the action; the subclasses here pass literals.
    GetVariableSet()->Add(new PQVariableStringTableEntry(m_Property));
    WriteVariables();
}

void ObjectiveActionTextEntry::ReadVariables() {
    ObjectiveAction::ReadVariables();
    // If the property is missing, the text held so far stays.
    if (auto* entry = FindVariable<PQVariableStringTableEntry>(m_Property)) m_Text.SetFromEntry(*entry);
}

void ObjectiveActionTextEntry::WriteVariables() {
    ObjectiveAction::WriteVariables();
    auto* entry = FindVariable<PQVariableStringTableEntry>(m_Property);
    if (!entry) return;
    ResourceStringTable* table = m_Text.Get();
    const std::string& key = m_Text.GetKey().GetText();
    // The entry is written as table name, colon, key: table "Mission" and key "INTRO" give
    // "Mission:INTRO". Without a table the key is written alone, so it is not lost.
    entry->FromString(table ? table->GetName() + ":" + key : key, true);
}

void ObjectiveActionTextMessage::Trigger() {
    if (IsComplete()) return;
    ObjectiveAction::Trigger();
    HUDManager::Instance().AddTextMessage(TextLine(m_Text, kTellWhite, kTellWhite, kTellWhite, kTellWhite, kDisplaySeconds));
    SetComplete(true);
}

void ObjectiveActionUpdateGlobalObjective::Trigger() {
    if (IsComplete()) return;
    ObjectiveAction::Trigger();
    // An action already marked as triggered but not complete, for instance through restored state,
    // completes without replacing the global objective again.
    if (!IsTriggered()) {
        ObjectiveManager::Instance().SetGlobalObjective(m_Text);
        SetTriggered(true);
    }
    SetComplete(true);
}

// ---- ObjectiveActionUpdateObjectiveLocation -------------------------------------------------

ObjectiveActionUpdateObjectiveLocation::ObjectiveActionUpdateObjectiveLocation()
    : m_Location(POSITIONTARGET_WORLDPOSITION, Vec3{0.0f, 0.0f, 0.0f}, true, 1.0f, nullptr) {}

void ObjectiveActionUpdateObjectiveLocation::DeclareVariables() {
    ObjectiveAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    AddBound<PQVariableBool>(kPositionValid, &m_PositionValid);
    // The kind, the position and the two references are not bound, so ReadVariables and
    // WriteVariables copy them; the other properties point straight into the members.
    set->Add(new PQVariableEnum<ePositionTarget>(kTellPositionType, m_Location.kind));
    AddBound<PQVariableBool>(kTellHideMarkerWhenThere, &m_Location.hideMarkerWhenThere);
    set->Add(new PQVariableSetVector3(kTellPosition));
    AddBound<PQVariableFloat>(kRadius, &m_Location.markerRadius);
    set->Add(new PQVariableAbstractRef(kTellTrackableObject));
    set->Add(new PQVariableAbstractRef(kSubObjective));
    WriteVariables();
}

void ObjectiveActionUpdateObjectiveLocation::ReadVariables() {
    ObjectiveAction::ReadVariables();
    ReadValue<PQVariableEnum<ePositionTarget>>(kTellPositionType, m_Location.kind);
    if (auto* position = FindVariable<PQVariableSetVector3>(kTellPosition)) m_Location.position = position->GetValue();
    // The tracked object goes through the location's setter and getter, while the sub-objective is
    // kept as a raw pointer and looked up before use.
    m_Location.SetTrackable(Referenced<WorldObject>(kTellTrackableObject));
    m_SubObjective = Referenced<SubObjective>(kSubObjective);
}

void ObjectiveActionUpdateObjectiveLocation::WriteVariables() {
    ObjectiveAction::WriteVariables();
    WriteValue<PQVariableEnum<ePositionTarget>>(kTellPositionType, m_Location.kind);
    if (auto* position = FindVariable<PQVariableSetVector3>(kTellPosition)) position->SetValue(m_Location.position);
    PointAt(kTellTrackableObject, m_Location.GetTrackable());
    // Goes through GetSubObjective so that a pointer to a sub-objective that has gone is not
    // written.
    PointAt(kSubObjective, GetSubObjective());
}

// Asks the registry on each call, so the result should be used at once and not stored.
SubObjective* ObjectiveActionUpdateObjectiveLocation::GetSubObjective() const {
    return ObjectRegistry::Instance().FindLiveAs<SubObjective>(m_SubObjective);
}

void ObjectiveActionUpdateObjectiveLocation::Trigger() {
    if (IsComplete()) return;
    ObjectiveAction::Trigger();
    // The action completes even when the sub-objective has gone; there is then no marker to change
    // and no later attempt.
    if (SubObjective* subObjective = GetSubObjective()) subObjective->SetLocation(m_Location, m_PositionValid);
    SetComplete(true);
}
