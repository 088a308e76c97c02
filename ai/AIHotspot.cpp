/*
 * Keeps a hot spot's placement, pose and action list in step with its property set, and follows
 * the one entity that holds it. SetOccupant claims the spot and clears m_ActionsDone;
 * OnOccupantArrived then runs the actions, sets the pose and raises the flag, so a second arrival
 * does nothing until the spot is claimed again. The occupant is a plain pointer under watch, and
 * it is looked up in the object registry before it is used as an entity. Angles are radians in the
 * member and degrees in the property set. The occupant and the flag are saved and restored only in
 * the quick-save phases.
 */
#include "ai/AIHotspot.h"

#include <cmath>

#include "ai/AIAction.h"
#include "ai/AIEntity.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "world/Collider.h"

PQ_REGISTER_BUILDER(AIHotspot, 1);

namespace {

const char* const kType = "Type";
const char* const kHotspotPos[3] = {"Pos_X", "Pos_Y", "Pos_Z"};
const char* const kAngleDegrees = "AngleDegrees";
const char* const kLegacyAngle = "Angle";
const char* const kKneeling = "Kneeling";
const char* const kOn = "On";
const char* const kDropToGround = "DropToGround";
const char* const kHotspotActions = "Actions";
const char* const kOccupier = "m_pOccupier";
const char* const kActionsDone = "m_bActionsDone";

constexpr float kHalfTurn = 3.1415927f;
constexpr float kTurn = 6.2831855f;
constexpr float kToRadians = 0.017453292f;
constexpr float kToDegrees = 57.295776f;
// How far down a hot spot looks for the ground it rests on.
constexpr float kDropDistance = 1.0f;

// Returns a reference so that the property loops can both read and write an axis by index.
float& HotspotAxis(Vec3& v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

}  // namespace

float AIHotspot::WrapAngle(float radians) {
    if (!std::isfinite(radians)) return 0.0f;
    float angle = radians;
    // Far outside the range one remainder brings it back; near it the turns are added one by
    // one, as a designer's angle a turn or two out expects.
    if (std::fabs(angle) > 4.0f * kTurn)
        angle = static_cast<float>(std::remainder(static_cast<double>(angle), static_cast<double>(kTurn)));
    // At most four turns are left at this point, so the cap of 8 is never what ends the loop. 270
    // degrees, about 4.712, loses one turn and becomes about -1.571.
    for (int turns = 0; angle < -kHalfTurn && turns < 8; ++turns) angle += kTurn;
    for (int turns = 0; angle > kHalfTurn && turns < 8; ++turns) angle -= kTurn;
    return angle;
}

AIHotspot::AIHotspot() {
    SetStorageClass(STORAGE_INSTANCE);
    m_Entry = WorldQueryManager::Instance().AddHotSpot(this);
    UpdateBounds();
}

AIHotspot::~AIHotspot() {
    // The stored pointer is used here and not GetOccupant, since the watch must end even if the
    // registry no longer finds the entity.
    if (m_Occupant) Unwatch(m_Occupant);
    m_Occupant = nullptr;
    WorldQueryManager::Instance().RemoveHotSpot(m_Entry);
    m_Actions.clear();
}

void AIHotspot::DeclareVariables() {
    WorldObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<eAIHotspotType>(kType, m_Type));
    for (int i = 0; i < 3; ++i) set->Add(new PQVariableFloat(kHotspotPos[i], HotspotAxis(m_Position, i)));
    set->Add(new PQVariableFloat(kAngleDegrees, m_Angle * kToDegrees));
    set->Add(new PQVariableBool(kKneeling, m_Kneeling));
    set->Add(new PQVariableBool(kOn, IsSwitchedOn()));
    set->Add(new PQVariableBool(kDropToGround, m_DropToGround));
    set->Add(new PQVariableListAbstractRef(kHotspotActions));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableAbstractRef(kOccupier));
    group->Add(new PQVariableBool(kActionsDone, m_ActionsDone));
    set->Add(group);
    // The group is locked once its members are in; WriteVariables lifts the lock for as long as it
    // stores the values.
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
    // An older level's "Angle" must reach ReadVariables.
    set->SetAcceptsNewMembers(true);
}

void AIHotspot::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableEnum<eAIHotspotType>>(set, kType)) m_Type = static_cast<eAIHotspotType>(v->GetIndex());
    for (int i = 0; i < 3; ++i)
        if (auto* v = FindMember<PQVariableFloat>(set, kHotspotPos[i])) HotspotAxis(m_Position, i) = v->Get();
    if (auto* v = FindMember<PQVariableBool>(set, kKneeling)) m_Kneeling = v->Get();
    if (auto* v = FindMember<PQVariableBool>(set, kOn)) SetSwitchedOn(v->Get());
    if (auto* v = FindMember<PQVariableBool>(set, kDropToGround)) m_DropToGround = v->Get();
    auto* degrees = FindMember<PQVariableFloat>(set, kAngleDegrees);
    // A legacy "Angle" wins over "AngleDegrees". It is read through its text, so its variable type
    // does not matter, and text that is no number gives 0.
    if (PQVariable* legacy = set->Find(kLegacyAngle)) {
        m_Angle = WrapAngle(std::strtof(legacy->ToString().c_str(), nullptr));
        // Once removed, the old member cannot override the degrees on the next read. An "Angle" of
        // 1.5708 leaves about 90 in "AngleDegrees".
        set->RemoveByName(kLegacyAngle);
        if (degrees) degrees->SetValue(m_Angle * kToDegrees);
    } else if (degrees) {
        m_Angle = WrapAngle(degrees->Get() * kToRadians);
    }
    // This has to follow the position members, which were written directly and not through
    // SetPosition.
    UpdateContext();
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kHotspotActions)) {
        // The list replaces the actions instead of adding to them, so repeated reads do not pile
        // up duplicates. References that do not resolve to an AIAction are dropped.
        m_Actions.clear();
        for (const PQVariableAbstractRef& element : list->GetElements())
            if (auto* action = element.GetTargetAs<AIAction>()) m_Actions.emplace_back(action);
    }
    // Outside a quick-save load the present occupant and its flag are left alone.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
    auto* occupier = FindMember<PQVariableAbstractRef>(group, kOccupier);
    // The occupant comes before the flag because SetOccupant clears m_ActionsDone; in the other
    // order the saved value would be lost and the actions would run again.
    SetOccupant(occupier ? occupier->GetTargetAs<AIEntity>() : nullptr);
    if (auto* v = FindMember<PQVariableBool>(group, kActionsDone)) m_ActionsDone = v->Get();
}

void AIHotspot::WriteVariables() {
    WorldObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableEnum<eAIHotspotType>>(set, kType)) v->Set(m_Type);
    for (int i = 0; i < 3; ++i)
        if (auto* v = FindMember<PQVariableFloat>(set, kHotspotPos[i])) v->SetValue(HotspotAxis(m_Position, i));
    if (auto* v = FindMember<PQVariableBool>(set, kKneeling)) v->SetValue(m_Kneeling);
    if (auto* v = FindMember<PQVariableBool>(set, kOn)) v->SetValue(IsSwitchedOn());
    if (auto* v = FindMember<PQVariableBool>(set, kDropToGround)) v->SetValue(m_DropToGround);
    if (auto* v = FindMember<PQVariableFloat>(set, kAngleDegrees)) v->SetValue(m_Angle * kToDegrees);
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kHotspotActions)) {
        list->Clear();
        // Actions are written by name, and only those still alive, so dead entries disappear from
        // the property list.
        for (AIAction* action : GetActions()) list->AppendFromString(std::string(), action->GetName(), true);
    }
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // The values can change only between these two SetLocked calls; any exit added in between must
    // restore the lock.
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kOccupier)) v->Set(GetOccupant());
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kActionsDone)) v->SetValue(m_ActionsDone);
    m_QuickSave->SetLocked(kVariableValueLocked);
}

void AIHotspot::UpdateBounds() {
    const Vec3 half{0.5f, 0.5f, 0.5f};
    WorldObject::GetWorldBox().Set(m_Position - half, m_Position + half);
}

void AIHotspot::SetPosition(const Vec3& position) {
    m_Position = position;
    UpdateContext();
    SetNetDirty();
}

void AIHotspot::SetAngleDegrees(float degrees) {
    m_Angle = WrapAngle(degrees * kToRadians);
}

void AIHotspot::StartInPlay() {
    if (!m_DropToGround) return;
    Collider collider;
    collider.m_Query.m_TypeMask = 1;  // the terrain alone
    // The ray starts at the spot and goes straight down: at height 5 with ground at 4.4 the spot
    // drops to 4.4, while ground at 3.8 is out of reach and the spot stays.
    collider.m_Query.Set(m_Position, m_Position - Vec3{0, kDropDistance, 0}, 0.0f, 1.0f, 1.0f, 1.0f);
    // Only the height moves: the box and the context stay where they were.
    if (WorldQueryManager::Instance().Collide(collider, this)) m_Position.y = collider.m_Query.m_Contact.y;
}

AIEntity* AIHotspot::GetOccupant() const {
    return ObjectRegistry::Instance().FindLiveAs<AIEntity>(m_Occupant);
}

void AIHotspot::SetOccupant(AIEntity* occupant) {
    if (m_Occupant) Unwatch(m_Occupant);
    // The registry lookup turns an entity that is no longer live into null, which leaves the spot
    // free. Setting the same occupant again also clears the flag, so its actions can run once
    // more.
    m_Occupant = ObjectRegistry::Instance().FindLiveAs<AIEntity>(occupant);
    if (m_Occupant) Watch(m_Occupant);
    m_ActionsDone = false;
}

void AIHotspot::OnWatchableDestroyed(Watchable* watchable) {
    // The occupant is converted to its Watchable base before comparing, because with several bases
    // that part may sit at another address than the object itself. Notices about anything else are
    // ignored.
    if (!m_Occupant || static_cast<Watchable*>(m_Occupant) != watchable) return;
    Unwatch(m_Occupant);
    m_Occupant = nullptr;
    m_ActionsDone = false;
}

void AIHotspot::OnOccupantArrived() {
    AIEntity* occupant = GetOccupant();
    if (!occupant || m_ActionsDone) return;
    // GetActions returns a fresh vector, so an action that calls AddAction on this spot does not
    // disturb the loop; what it adds waits for a later arrival.
    for (AIAction* action : GetActions()) action->Run(occupant);
    // An action may have removed the occupant.
    occupant = GetOccupant();
    // AIKneelingEntity is not a base of AIEntity, so only a dynamic_cast can reach it. The pose is
    // passed on either way: a spot that does not ask for kneeling makes the soldier stand.
    if (occupant && occupant->IsA(AITYPEID_HUMAN))
        if (auto* soldier = dynamic_cast<AIKneelingEntity*>(occupant)) soldier->SetKneeling(m_Kneeling);
    m_ActionsDone = true;
}

// Dead entries are skipped but stay in m_Actions, so the result can be shorter than the stored
// list.
std::vector<AIAction*> AIHotspot::GetActions() const {
    std::vector<AIAction*> live;
    for (const SerialPointer<AIAction>& kept : m_Actions)
        if (AIAction* action = kept.Get()) live.push_back(action);
    return live;
}

// Null is ignored, but duplicates are kept, and an action added twice runs twice on arrival.
void AIHotspot::AddAction(AIAction* action) {
    if (action) m_Actions.emplace_back(action);
}
