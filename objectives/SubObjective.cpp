/*
 * Runs a list of actions one at a time while a HUD marker points to the place where they happen.
 * Trigger starts at index 0; each Process call updates the marker and then works on the running
 * action, until the list ends and the marker is given up. The list, the index and the live pointer
 * to the running action belong together, so a change to the list or the index must be followed by
 * KeepRunningAction. ReadVariables and WriteVariables carry the fields from and to the variable
 * set, and in a quick save also the running action and the released flag.
 */
#include "objectives/SubObjective.h"

#include <algorithm>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIPickupItem.h"
#include "core/BoundVariable.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "objectives/ObjectiveAction.h"
#include "objectives/ObjectiveHooks.h"
#include "ui/hud/HUDManager.h"
#include "world/CollisionQuery.h"

PQ_REGISTER_BUILDER(SubObjective);

namespace {

const char* const kPositionType = "PositionType";
const char* const kPosition = "Position";
const char* const kHideMarkerWhenThere = "HideMarkerWhenThere";
const char* const kMarkerRadius = "MarkerRadius";
const char* const kTrackableObject = "TrackableObject";
const char* const kActions = "Actions";
const char* const kActionMember = "m_itrAction";
const char* const kReleasedMember = "m_bDeRegistedPositionWithHUD";

// Covers the writing and the reading phase alike; in both, WriteVariables leaves the order of the
// actions alone.
bool QuickSaveInProgress() {
    const int phase = ObjectRegistry::Instance().GetPhase();
    return phase == PHASE_QUICKSAVE_WRITE || phase == PHASE_QUICKSAVE_READ;
}

// The list holds plain pointers it does not own, so the registry is asked before one is followed.
// Null means the action is gone and has to be skipped.
ObjectiveAction* LiveAction(ObjectiveAction* action) {
    return ObjectRegistry::Instance().FindLiveAs<ObjectiveAction>(action);
}

// Whether the first player's entity touches the sphere of the marker radius at the location's
// position; false without a player. File-local, so that every sub-objective's frame does not
// pay a call into the library's exported table for it.
bool IsPlayerThere(const ObjectiveLocation& location) {
    WorldObject* player = objectivehooks::FirstPlayerEntity();
    if (!player) return false;
    CollisionQuery sphere;
    sphere.Init();
    sphere.Set(location.position, location.position, location.markerRadius, 1.0f, 1.0f, 1.0f);
    return sphere.TestAABB(player->GetWorldBox(), false);
}

}  // namespace

// ---- ObjectiveLocation -------------------------------------------------------------------------

ObjectiveLocation::ObjectiveLocation(ePositionTarget kind_, const Vec3& position_, bool hide, float radius,
                                     WorldObject* trackable)
    : kind(kind_),
      position(position_),
      hideMarkerWhenThere(hide),
      markerRadius(radius),
      m_Trackable(std::make_unique<PQVariableAbstractRef>(kTrackableObject)) {
    SetTrackable(trackable);
}

// Makes a reference of its own, because each location is the sole owner of its m_Trackable. The
// marker id is no constructor argument and is copied afterwards, so both records then name the
// same HUD marker.
ObjectiveLocation::ObjectiveLocation(const ObjectiveLocation& other)
    : ObjectiveLocation(other.kind, other.position, other.hideMarkerWhenThere, other.markerRadius,
                        other.GetTrackable()) {
    markerId = other.markerId;
}

ObjectiveLocation& ObjectiveLocation::operator=(const ObjectiveLocation& other) {
    if (this == &other) return *this;
    kind = other.kind;
    position = other.position;
    hideMarkerWhenThere = other.hideMarkerWhenThere;
    markerRadius = other.markerRadius;
    markerId = other.markerId;
    SetTrackable(other.GetTrackable());
    return *this;
}

// Defaulted here and not in the header, where PQVariableAbstractRef is only forward-declared:
// unique_ptr needs the complete type to delete it.
ObjectiveLocation::~ObjectiveLocation() = default;

WorldObject* ObjectiveLocation::GetTrackable() const {
    return m_Trackable->GetTargetAs<WorldObject>();
}

void ObjectiveLocation::SetTrackable(WorldObject* object) {
    m_Trackable->Set(object, true);
}

// ---- SubObjective ------------------------------------------------------------------------------

SubObjective::SubObjective() : m_Location(POSITIONTARGET_WORLDPOSITION, Vec3{0, 0, 0}, true, 1.0f, nullptr) {
    SetStorageClass(STORAGE_INSTANCE);
}

SubObjective::~SubObjective() = default;

void SubObjective::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<ePositionTarget>(kPositionType, m_Location.kind));
    set->Add(new PQVariableSetVector3(kPosition));
    // This variable and the next are bound to the fields by address. Assigning to m_Location
    // changes the values in place, so the addresses stay good.
    AddBoundVariableAs<PQVariableBool>(set, kHideMarkerWhenThere, &m_Location.hideMarkerWhenThere);
    AddBoundVariableAs<PQVariableFloat>(set, kMarkerRadius, &m_Location.markerRadius);
    set->Add(new PQVariableAbstractRef(kTrackableObject));
    set->Add(new PQVariableListAbstractRef(kActions));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    set->Add(group);
    group->Add(new PQVariableAbstractRef(kActionMember));
    group->Add(new PQVariableBool(kReleasedMember, m_MarkerReleased));
    // Locked only after both members are in; WriteVariables lifts the lock for the moment it
    // writes them.
    group->SetLocked(kVariableValueLocked);
    WriteVariables();
}

void SubObjective::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    set->Store();
    // An index outside POSITIONTARGET_NONE to POSITIONTARGET_WORLDOBJECT is ignored and the former
    // kind stays.
    if (auto* kind = set->FindAs<PQVariableEnum<ePositionTarget>>(kPositionType);
        kind && kind->GetIndex() >= POSITIONTARGET_NONE && kind->GetIndex() <= POSITIONTARGET_WORLDOBJECT)
        m_Location.kind = kind->Get();
    // Goes through SetPosition, not straight to the field, so that the world box moves along.
    if (auto* position = set->FindAs<PQVariableSetVector3>(kPosition)) SetPosition(position->GetValue());
    if (auto* trackable = set->FindAs<PQVariableAbstractRef>(kTrackableObject))
        m_Location.SetTrackable(trackable->GetTargetAs<WorldObject>());

    // The action that ran is found by its object before the list is rebuilt.
    m_Actions.clear();
    if (auto* actions = set->FindAs<ObjectiveReferenceList>(kActions))
        m_Actions = ObjectiveAction::ReadActionList(*actions);
    // An index equal to the list's size means that nothing runs. Outside a quick load this stands
    // until Trigger is called, and Process answers false.
    m_ActionPosition = m_Actions.size();
    KeepRunningAction();

    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    auto* group = set->FindAs<PQVariableSet>(kQuickSaveGroup);
    if (!group) return;
    // An action of another list (or none) leaves the position at the list's end.
    if (auto* running = group->FindAs<PQVariableAbstractRef>(kActionMember))
        if (Abstract* action = ObjectRegistry::Instance().FindLive(running->GetTarget())) {
            // With three actions and the second one running, the result is 1. An action that is
            // not in the list gives end(), hence 3, which is again the "nothing runs" value.
            const auto found = std::find(m_Actions.begin(), m_Actions.end(), action);
            m_ActionPosition = static_cast<size_t>(found - m_Actions.begin());
            KeepRunningAction();
        }
    if (auto* released = group->FindAs<PQVariableBool>(kReleasedMember)) m_MarkerReleased = released->Get();
}

void SubObjective::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    // Sorting can put another action at the running index, and KeepRunningAction then follows the
    // index, not the action. A quick save must record the action that really runs, so it skips the
    // sort.
    if (!QuickSaveInProgress()) {
        ObjectiveAction::SortByOrder(m_Actions);
        KeepRunningAction();
    }
    if (auto* actions = set->FindAs<ObjectiveReferenceList>(kActions))
        ObjectiveAction::WriteActionList(m_Actions, *actions);
    GameObject::WriteVariables();
    set->Fetch();
    if (auto* kind = set->FindAs<PQVariableEnum<ePositionTarget>>(kPositionType)) kind->Set(m_Location.kind);
    if (auto* position = set->FindAs<PQVariableSetVector3>(kPosition)) position->SetValue(m_Location.position);
    // Without a live object the variable is left as it is, so a name it already holds is not
    // wiped.
    if (auto* trackable = set->FindAs<PQVariableAbstractRef>(kTrackableObject))
        if (WorldObject* object = m_Location.GetTrackable()) trackable->Set(object, true);

    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    auto* group = set->FindAs<PQVariableSet>(kQuickSaveGroup);
    if (!group) return;
    group->SetLocked(0);
    if (auto* running = group->FindAs<PQVariableAbstractRef>(kActionMember)) {
        // The index may equal the list's size and the action may be gone; both cases count as no
        // running action.
        ObjectiveAction* action = m_ActionPosition < m_Actions.size() ? LiveAction(m_Actions[m_ActionPosition]) : nullptr;
        if (action)
            running->Set(action, true);
        else
            running->FromString("", true);
    }
    if (auto* released = group->FindAs<PQVariableBool>(kReleasedMember)) released->SetValue(m_MarkerReleased);
    group->SetLocked(kVariableValueLocked);
}

void SubObjective::SetPosition(const Vec3& position) {
    m_Location.position = position;
    AABoundingBox& box = GetWorldBox();
    // The size is worked out from the old corners before the box changes. A box from 0 to 2 on
    // each axis, moved to (10, 0, 0), keeps its size of 2 and is centred there.
    box.SetCentreSize(position, box.GetMax() - box.GetMin());
}

// Actions that are gone are left out, so an index into the result need not match
// GetActionPosition. With the second of three gone, the third is at 1 here but at 2 in m_Actions.
std::vector<ObjectiveAction*> SubObjective::GetActions() const {
    std::vector<ObjectiveAction*> live;
    for (ObjectiveAction* action : m_Actions)
        if (ObjectiveAction* found = LiveAction(action)) live.push_back(found);
    return live;
}

void SubObjective::SetActions(const std::vector<ObjectiveAction*>& actions) {
    m_Actions = actions;
    ObjectiveAction::SortByOrder(m_Actions);
    // A new list does not run by itself: the index is put at the end until Trigger sets it to 0.
    m_ActionPosition = m_Actions.size();
    KeepRunningAction();
}

// ---- Markers -----------------------------------------------------------------------------------

void SubObjective::RegisterMarker() {
    HUDManager& hud = HUDManager::Instance();
    switch (m_Location.kind) {
        case POSITIONTARGET_WORLDPOSITION:
            // An id of -1 means no marker is held, so one is asked for; otherwise the held one is
            // moved, which keeps a repeated call from using up a second marker.
            if (m_Location.markerId == -1)
                m_Location.markerId = hud.AddMarker(m_Location.position, Vec3{0, 0, 0});
            else
                hud.MoveMarker(m_Location.markerId, m_Location.position, Vec3{0, 0, 0});
            return;
        case POSITIONTARGET_WORLDOBJECT: {
            WorldObject* object = m_Location.GetTrackable();
            if (!object) return;
            const AABoundingBox& box = object->GetWorldBox();
            // The height of the box is added to the object's position. For a box from y 9 to y 11
            // and a position at y 10, the height is 2 and the marker goes to y 12.
            const Vec3 above{0.0f, box.GetMax().y - box.GetMin().y, 0.0f};
            const Vec3 target = object->GetPosition() + above;
            if (m_Location.markerId == -1)
                m_Location.markerId = hud.AddMarker(target, above);
            else
                hud.MoveMarker(m_Location.markerId, target, above);
            // In a multiplayer game a player carries a picked-up item: it points nowhere.
            if (MultiplayerGame::GetRunning())
                if (const auto* item = dynamic_cast<const AIPickupItem*>(object); item && item->IsHidden())
                    ReleaseMarker();
            return;
        }
        default:
            return;
    }
}

// Can be called every frame: once the id is -1 the HUD is not asked again. The flag is set even
// when no marker was held.
void SubObjective::ReleaseMarker() {
    if (m_Location.markerId != -1) HUDManager::Instance().RemoveMarker(m_Location.markerId);
    m_Location.markerId = -1;
    m_MarkerReleased = true;
}

void SubObjective::SetLocation(const ObjectiveLocation& location, bool set) {
    // Has to come before the assignment below, which overwrites the marker id; the HUD would
    // otherwise keep a marker that nothing here could remove.
    ReleaseMarker();
    if (!set) {
        m_Location.kind = POSITIONTARGET_NONE;
        return;
    }
    m_Location = location;
    // The given record's marker is not this one's: none is held now.
    m_Location.markerId = -1;
    RegisterMarker();
    // Cleared last, because ReleaseMarker above has set it, and Process would take a fixed
    // position's new marker away on the next frame.
    m_MarkerReleased = false;
}

// ---- Running -----------------------------------------------------------------------------------

void SubObjective::Trigger() {
    if (m_Actions.empty()) return;
    RegisterMarker();
    m_ActionPosition = 0;
    // The live pointer is set before the action is triggered. If the first action is gone, nothing
    // is triggered and Process passes over it.
    KeepRunningAction();
    if (ObjectiveAction* first = LiveAction(m_Actions.front())) first->Trigger();
}

// Moves on by at most one action a call. If actions 0 and 1 are complete and 2 is not, the first
// call goes to 1, the second goes to 2 and triggers it, and the third processes it.
bool SubObjective::Process() {
    if (!m_Actions.empty()) {
        if (m_Location.kind == POSITIONTARGET_WORLDOBJECT) {
            RegisterMarker();
        } else if (m_Location.kind == POSITIONTARGET_WORLDPOSITION) {
            // Trigger places a marker without looking at the flag, so one that was given up
            // earlier, for instance before a quick load, is taken away again here.
            if (m_MarkerReleased)
                ReleaseMarker();
            else if (m_Location.hideMarkerWhenThere && IsPlayerThere(m_Location))
                ReleaseMarker();
        }

        if (m_ActionPosition < m_Actions.size()) {
            ObjectiveAction* action = m_CurrentAction.Get();
            // An action that went counts as done.
            if (!action || action->IsComplete()) {
                if (Advance()) {
                    // A next action that is already complete is not triggered; the following call
                    // passes over it in turn.
                    if (ObjectiveAction* next = LiveAction(m_Actions[m_ActionPosition]); next && !next->IsComplete())
                        next->Trigger();
                    return true;
                }
            } else {
                // False means that the action has ended. The next one is triggered in this same
                // call, but its own first Process waits for the next frame.
                if (action->Process()) return true;
                if (Advance()) {
                    if (ObjectiveAction* next = LiveAction(m_Actions[m_ActionPosition])) next->Trigger();
                    return true;
                }
            }
        }
    }
    // Reached with an empty list, with no running action, or when the last action has ended.
    ReleaseMarker();
    return false;
}
