/*
 * Moves an entity's state between its fields and its property set, guards the changes of life
 * state, and fits the entity to terrain. DeclareVariables builds the set, and ReadVariables and
 * WriteVariables must find the same names in it; in the quick-save phases they also run the
 * quick-save members. Setters with side effects are used while reading, so the order of steps
 * there matters. The world callbacks keep the target list in step with context and activation.
 * Ground fitting builds on Probe, with ArcProbe as the fallback, and ends in a matrix that
 * SnapToGround applies.
 */
#include "ai/AIEntity.h"

#include <cmath>

#include "ai/AIDiagnostic.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIEntityHealthAction.h"
#include "ai/AIGroup.h"
#include "ai/AIWaypoint.h"
#include "core/BoundVariable.h"
#include "core/NetworkLink.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableStringTableEntry.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/RagDoll.h"
#include "world/WorldQueryManager.h"

namespace {

const char* const kGroup = "AIEntity";
const char* const kGroupRef = "Group";
const char* const kMemberId = "MemberID";
const char* const kActive = "Active";
const char* const kDummyEntity = "DummyEntity";
const char* const kAlertState = "AlertState";
const char* const kMovementMode = "MovementMode";
const char* const kNextWaypoint = "Next_Waypoint";
const char* const kPrevWaypoint = "Prev_Waypoint";
const char* const kStickToWaypoints = "Stick_To_Waypoints";
const char* const kHealth = "Health";
const char* const kVulnerability = "Vunerability";
const char* const kAvoidance = "Avoidance";
const char* const kCheckGradient = "CheckGradient";
const char* const kForcedTarget = "ForcedTarget";
const char* const kEntityTarget = "Target";
const char* const kHealthActions = "HealthActions";
const char* const kTargettable = "Targettable";
const char* const kEntityQuickSaveGroup = "QUICKSAVE_AIEntity";
const char* const kRagDoll = "m_pRagDoll";
const char* const kEndOfWPChain = "m_bEndOfWPChain";
const char* const kNextVulnerability = "m_fNextVulnerability";
const char* const kNextVulnerabilityIsSet = "m_bNextVulnerabilityIsSet";
const char* const kAggressor = "m_pAggressor";
const char* const kLastPos = "m_LastPos";
const char* const kVelocity = "m_Velocity";
const char* const kNeedToAdvanceWP = "m_bNeedToAdvanceWP";
const char* const kNeedToAdvanceWPPos = "m_bNeedToAdvanceWPPos";
const char* const kCanSeeTarget = "m_bCanSeeTarget";
const char* const kLastTargetPosition = "m_LastTargetPosition";
const char* const kHasHealthBar = "HasHealthBar";

// The level bias for the four-corner fit; the ray fit passes 0 instead.
constexpr int kMostDetailed = 100;

void AddVector(PQVariableSet* set, const char* name, const Vec3& value) {
    auto* vector = new PQVariableSetVector3(name);
    vector->SetValue(value);
    set->Add(vector);
}

void ReadVector(PQVariableSet* set, const char* name, Vec3& out) {
    // A missing or differently typed member leaves the field as it was.
    if (auto* vector = FindMember<PQVariableSetVector3>(set, name)) out = vector->GetValue();
}

void WriteVector(PQVariableSet* set, const char* name, const Vec3& value) {
    if (auto* vector = FindMember<PQVariableSetVector3>(set, name)) vector->SetValue(value);
}

// The object a reference names while it lives and is a T; a reference to something else is
// dropped with the diagnostic for its kind of reference.
template <class T>
T* Typed(PQVariableAbstractRef* reference, const char* what) {
    if (!reference) return nullptr;
    // The registry is asked before the cast, because dynamic_cast on a destroyed object is
    // undefined. A reference without a living target gives null silently; only a living object of
    // the wrong type is reported, and only when the caller names the kind.
    Abstract* target = ObjectRegistry::Instance().FindLive(reference->GetTarget());
    if (!target) return nullptr;
    T* typed = dynamic_cast<T*>(target);
    if (!typed && what)
        ReportAIDiagnostic(std::string("Trying to set ") + what +
                           " for unknown object: " + reference->ToString());
    return typed;
}

using aigeometry::Normalised;
using aigeometry::Row;
using aigeometry::SetRow;

}  // namespace

// ---- Construction ---------------------------------------------------------------------------

AIEntity::AIEntity() {
    // From casts statically on the strength of this mark, so it has to hold for the whole life of
    // the entity; the destructor clears it last.
    SetIsEntity(true);
    SetStorageClass(STORAGE_INSTANCE);
}

// The derived parts are already gone here, so virtual calls reach no override of a derived kind.
// The target list is left explicitly as well, since the context step is skipped for an entity that
// has no context.
AIEntity::~AIEntity() {
    if (GetContext()) RemoveFromContext();
    UnregisterAsTarget();
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING)
        if (AIGroup* group = GetGroup()) group->RemoveIfMember(this);
    RemoveHealthBar();
    m_HealthActions.clear();
    // The watches are released while the pointers still name the watched entities; clearing the
    // pointers first would lose them.
    Unwatch(m_Target);
    Unwatch(m_Aggressor);
    m_Target = m_Aggressor = nullptr;
    SetIsEntity(false);
}

// ---- Properties -------------------------------------------------------------------------------

PQVariableSet* AIEntity::FindEntityGroup() const {
    return FindMember<PQVariableSet>(FindVariableSet(), kGroup);
}

// Two sorts of variable are declared. Those made by AddBoundVariable are tied to a field's address
// and travel together through Store and Fetch; the others are copied one by one in ReadVariables
// and WriteVariables, so a new one needs a line in both.
void AIEntity::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    auto* group = new PQVariableSet(kGroup);
    GetVariableSet()->Add(group);
    group->Add(new PQVariableAbstractRef(kGroupRef));
    // "MemberID", "Active" and "DummyEntity" start from the fields, so that a level file that
    // leaves them out keeps the entity as it was made.
    group->Add(new PQVariableInt(kMemberId, m_MemberId));
    group->Add(new PQVariableBool(kActive, IsActive()));
    auto* dummy = new PQVariableBool(kDummyEntity, m_Dummy);
    // WriteDummyVariable is the way past this lock; a plain SetValue elsewhere is not meant to
    // change the value.
    dummy->SetLockState(kVariableValueLocked);
    group->Add(dummy);
    group->Add(new PQVariableEnum<eAIAlert>(kAlertState, AIALERT_IDLE));
    // The variable starts at AIMODE_STILL although the field starts at AIMODE_MOVING, so reading a
    // set that was never given a mode leaves the entity STILL.
    group->Add(new PQVariableEnum<eAIMode>(kMovementMode, AIMODE_STILL));
    group->Add(new PQVariableAbstractRef(kNextWaypoint));
    group->Add(new PQVariableAbstractRef(kPrevWaypoint));
    AddBoundVariable(group, kStickToWaypoints, &m_StickToWaypoints);
    AddBoundVariable(group, kHealth, &m_Health);
    AddBoundVariable(group, kVulnerability, &m_Vulnerability);
    AddBoundVariable(group, kAvoidance, &m_Avoidance);
    AddBoundVariable(group, kCheckGradient, &m_CheckGradient);
    AddBoundVariable(group, kForcedTarget, &m_ForcedTarget);
    group->Add(new PQVariableAbstractRef(kEntityTarget));
    group->Add(new PQVariableListAbstractRef(kHealthActions));
    group->Add(new PQVariableBool(kTargettable, true));

    // The base call above is the world model's, which passes over the detail model, so the detail
    // model's quick-save part is declared here by itself.
    ModelDetailDynamic::DeclareQuickSave();
    auto* quickSave = new PQVariableSet(kEntityQuickSaveGroup);
    group->Add(quickSave);
    AIAnimationBlendSet::DeclareQuickSave(quickSave);
    quickSave->Add(new PQVariableAbstractRef(kRagDoll));
    quickSave->Add(new PQVariableBool(kEndOfWPChain, false));
    quickSave->Add(new PQVariableFloat(kNextVulnerability, 1.0f));
    quickSave->Add(new PQVariableBool(kNextVulnerabilityIsSet, false));
    quickSave->Add(new PQVariableAbstractRef(kAggressor));
    AddVector(quickSave, kLastPos, {0, 0, 0});
    AddVector(quickSave, kVelocity, {0, 0, 0});
    quickSave->Add(new PQVariableBool(kNeedToAdvanceWP, false));
    AddVector(quickSave, kNeedToAdvanceWPPos, {0, 0, 0});
    quickSave->Add(new PQVariableBool(kCanSeeTarget, false));
    AddVector(quickSave, kLastTargetPosition, {0, 0, 0});
    quickSave->Add(new PQVariableBool(kHasHealthBar, false));
    // From here on the group is locked; WriteQuickSaveMembers opens it for the length of its own
    // writes.
    quickSave->SetLocked(kVariableValueLocked);
}

// Applies the set to the entity in a fixed order: membership, activity, alert, mode, path, bound
// fields, target, actions, and quick-save members last, because those replace values that earlier
// steps set.
void AIEntity::ReadVariables() {
    WorldObjectModel::ReadVariables();
    PQVariableSet* group = FindEntityGroup();
    if (!group) return;
    m_Group.Set(Typed<AIGroup>(FindMember<PQVariableAbstractRef>(group, kGroupRef), nullptr));
    if (auto* id = FindMember<PQVariableInt>(group, kMemberId)) m_MemberId = id->Get();
    // The hook runs once both group and member ID are in place, so a kind can use the pair.
    OnVariablesRead();
    if (auto* active = FindMember<PQVariableBool>(group, kActive)) SetActive(active->Get());
    // Comes after "Active": turning into a dummy deactivates the entity, and that must outlast an
    // "Active" of true.
    if (auto* dummy = FindMember<PQVariableBool>(group, kDummyEntity)) SetDummyEntity(dummy->Get());
    if (auto* alert = FindMember<PQVariableEnum<eAIAlert>>(group, kAlertState)) {
        m_Alert = alert->Get();
        OnAlertChanged(m_Alert);
    }
    // A file's mode is taken as it stands: reading is not a change of life state.
    if (auto* mode = FindMember<PQVariableEnum<eAIMode>>(group, kMovementMode)) m_Mode = mode->Get();
    m_NextWaypoint.Set(
        Typed<AIWaypoint>(FindMember<PQVariableAbstractRef>(group, kNextWaypoint), "waypoint"));
    m_PrevWaypoint.Set(
        Typed<AIWaypoint>(FindMember<PQVariableAbstractRef>(group, kPrevWaypoint), "waypoint"));
    // Passes the bound values to their fields. Health arrives this way without SetHealth, so
    // loading a level runs no health action and removes no health bar.
    group->Store();
    // Assumes the target is in sight, which also records its position. In a quick-save read both
    // values are replaced further down by the saved ones.
    SetTarget(Typed<AIEntity>(FindMember<PQVariableAbstractRef>(group, kEntityTarget), "target"), true);
    if (auto* actions = FindMember<PQVariableListAbstractRef>(group, kHealthActions)) {
        // Emptied first, so a second read does not double the actions. An element that does not
        // resolve to a health action is reported and skipped, and the rest still load.
        m_HealthActions.clear();
        for (const PQVariableAbstractRef& element : actions->GetElements()) {
            if (auto* action = element.GetTargetAs<AIEntityHealthAction>())
                m_HealthActions.emplace_back(action);
            else
                ReportAIDiagnostic(UnknownActionText(element.ToString()));
        }
    }
    if (auto* targettable = FindMember<PQVariableBool>(group, kTargettable))
        SetTargettable(targettable->Get());
    // Velocity is the move since the last position. Without this, an entity loaded at x = 100
    // would seem to have come from the origin, and with a step of 0.02 seconds its first velocity
    // would be 5000.
    m_LastPos = GetPosition();
    // Activation or SetTargettable above may have listed the entity, and neither looks at the mode
    // here, so one loaded as dying or dead is taken off the list again.
    if (!IsAlive()) UnregisterAsTarget();
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ && !m_Dummy)
        ReadQuickSaveMembers(FindMember<PQVariableSet>(group, kEntityQuickSaveGroup));
}

// Runs at the end of ReadVariables. The detail model reads its part even when the group is
// missing; after that, each absent member keeps the value the entity already has.
void AIEntity::ReadQuickSaveMembers(PQVariableSet* quickSave) {
    ModelDetailDynamic::ReadQuickSave();
    if (!quickSave) return;
    m_AnimSet.ReadQuickSave(quickSave);
    if (auto* ragDoll = FindMember<PQVariableAbstractRef>(quickSave, kRagDoll))
        SetRagDoll(ragDoll->GetTargetAs<RagDoll>());
    if (auto* v = FindMember<PQVariableBool>(quickSave, kEndOfWPChain)) m_EndOfWPChain = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(quickSave, kNextVulnerability))
        m_NextVulnerability = v->Get();
    if (auto* v = FindMember<PQVariableBool>(quickSave, kNextVulnerabilityIsSet))
        m_NextVulnerabilityIsSet = v->Get();
    if (auto* aggressor = FindMember<PQVariableAbstractRef>(quickSave, kAggressor))
        SetAggressor(aggressor->GetTargetAs<AIEntity>());
    // Replaces the position ReadVariables has just taken from the matrix, so that velocity
    // continues from the saved frame.
    ReadVector(quickSave, kLastPos, m_LastPos);
    ReadVector(quickSave, kVelocity, m_Velocity);
    if (auto* v = FindMember<PQVariableBool>(quickSave, kNeedToAdvanceWP)) m_NeedToAdvanceWP = v->Get();
    ReadVector(quickSave, kNeedToAdvanceWPPos, m_NeedToAdvanceWPPos);
    if (auto* v = FindMember<PQVariableBool>(quickSave, kCanSeeTarget)) m_CanSeeTarget = v->Get();
    ReadVector(quickSave, kLastTargetPosition, m_LastTargetPosition);
    if (auto* v = FindMember<PQVariableBool>(quickSave, kHasHealthBar); v && v->Get()) AddHealthBar();
}

// The mirror of ReadVariables. It changes variables only, so it calls none of the entity's hooks.
void AIEntity::WriteVariables() {
    WorldObjectModel::WriteVariables();
    PQVariableSet* group = FindMember<PQVariableSet>(GetVariableSet(), kGroup);
    if (!group) return;
    if (auto* reference = FindMember<PQVariableAbstractRef>(group, kGroupRef))
        reference->Set(GetGroup(), true);
    if (auto* id = FindMember<PQVariableInt>(group, kMemberId)) id->SetValue(m_MemberId);
    if (auto* active = FindMember<PQVariableBool>(group, kActive)) active->SetValue(IsActive());
    WriteDummyVariable(m_Dummy);
    if (auto* alert = FindMember<PQVariableEnum<eAIAlert>>(group, kAlertState)) alert->Set(m_Alert);
    if (auto* mode = FindMember<PQVariableEnum<eAIMode>>(group, kMovementMode)) mode->Set(m_Mode);
    if (auto* next = FindMember<PQVariableAbstractRef>(group, kNextWaypoint))
        next->Set(GetNextWaypoint(), true);
    if (auto* prev = FindMember<PQVariableAbstractRef>(group, kPrevWaypoint))
        prev->Set(GetPrevWaypoint(), true);
    // Brings the bound variables up to date from their fields, the opposite of Store in
    // ReadVariables.
    group->Fetch();
    if (auto* target = FindMember<PQVariableAbstractRef>(group, kEntityTarget)) target->Set(m_Target, true);
    if (auto* actions = FindMember<PQVariableListAbstractRef>(group, kHealthActions)) {
        // The list is rebuilt from nothing, since appending to the old one would repeat the
        // actions at each save. GetHealthActions gives only living ones, so actions destroyed
        // since loading drop out.
        actions->Clear();
        for (AIEntityHealthAction* action : GetHealthActions())
            actions->AppendFromString(std::string(), action->GetName(), true);
    }
    if (auto* targettable = FindMember<PQVariableBool>(group, kTargettable))
        targettable->SetValue(m_Targettable);
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE && !m_Dummy)
        WriteQuickSaveMembers(FindMember<PQVariableSet>(group, kEntityQuickSaveGroup));
}

void AIEntity::WriteQuickSaveMembers(PQVariableSet* quickSave) {
    ModelDetailDynamic::WriteQuickSave();
    if (!quickSave) return;
    // The blend set writes into this same group, so its call belongs inside the unlocked stretch
    // too. There is no return between here and the closing lock; an early exit added in between
    // would leave the group open.
    quickSave->SetLocked(0);
    m_AnimSet.WriteQuickSave(quickSave);
    if (auto* ragDoll = FindMember<PQVariableAbstractRef>(quickSave, kRagDoll))
        ragDoll->Set(GetRagDoll(), true);
    if (auto* v = FindMember<PQVariableBool>(quickSave, kEndOfWPChain)) v->SetValue(m_EndOfWPChain);
    if (auto* v = FindMember<PQVariableFloat>(quickSave, kNextVulnerability))
        v->SetValue(m_NextVulnerability);
    if (auto* v = FindMember<PQVariableBool>(quickSave, kNextVulnerabilityIsSet))
        v->SetValue(m_NextVulnerabilityIsSet);
    if (auto* aggressor = FindMember<PQVariableAbstractRef>(quickSave, kAggressor))
        aggressor->Set(m_Aggressor, true);
    WriteVector(quickSave, kLastPos, m_LastPos);
    WriteVector(quickSave, kVelocity, m_Velocity);
    if (auto* v = FindMember<PQVariableBool>(quickSave, kNeedToAdvanceWP))
        v->SetValue(m_NeedToAdvanceWP);
    WriteVector(quickSave, kNeedToAdvanceWPPos, m_NeedToAdvanceWPPos);
    if (auto* v = FindMember<PQVariableBool>(quickSave, kCanSeeTarget)) v->SetValue(m_CanSeeTarget);
    WriteVector(quickSave, kLastTargetPosition, m_LastTargetPosition);
    // HasHealthBar asks the HUD, so a bar the HUD has already dropped is saved as false.
    if (auto* v = FindMember<PQVariableBool>(quickSave, kHasHealthBar)) v->SetValue(HasHealthBar());
    quickSave->SetLocked(kVariableValueLocked);
}

// Lifts the lock, writes and locks again. Used by both WriteVariables and SetDummyEntity; does
// nothing for an entity whose variables are not declared.
void AIEntity::WriteDummyVariable(bool dummy) {
    auto* variable = FindMember<PQVariableBool>(FindEntityGroup(), kDummyEntity);
    if (!variable) return;
    variable->SetLockState(0);
    variable->SetValue(dummy);
    variable->SetLockState(kVariableValueLocked);
}

// ---- Life state and small setters
// -----------------------------------------------------------------

void AIEntity::SetMode(eAIMode mode) {
    // Below AIMODE_IMMOBILE a change to any mode passes; from there on only a higher one does. So
    // DYING to RAGDOLL is accepted, while RAGDOLL to DYING, or DYING a second time, is ignored and
    // has no side effects.
    if (!(m_Mode < AIMODE_IMMOBILE || mode > m_Mode)) return;
    if (mode != m_Mode) SpeechPacing::NoteChange();
    m_Mode = mode;
    if (mode == AIMODE_DEAD) SetBlocked(true);
}

// Writes the mode directly, because SetMode would refuse the way back from AIMODE_DEAD, and lifts
// the block that SetMode placed on activation.
void AIEntity::ReviveMode() {
    if (m_Mode != AIMODE_MOVING) SpeechPacing::NoteChange();
    m_Mode = AIMODE_MOVING;
    SetBlocked(false);
}

// The hook runs even when the state is the same as before, so overrides must bear repeated calls.
void AIEntity::SetAlertState(eAIAlert alert) {
    m_Alert = alert;
    OnAlertChanged(alert);
}

AIGroup* AIEntity::GetGroup() const {
    return m_Group.Get();
}

void AIEntity::SetGroupAndMemberId(AIGroup* group, int32_t memberId) {
    // A group that is no longer alive, or a pointer to something else, is stored as no group; the
    // member ID is kept all the same.
    m_Group.Set(ObjectRegistry::Instance().FindLiveAs<AIGroup>(group));
    m_MemberId = memberId;
    OnVariablesRead();
}

void AIEntity::SetDummyEntity(bool dummy) {
    if (dummy == m_Dummy) return;
    // Set before the steps below, so anything they trigger that asks IsDummy gets the new answer.
    m_Dummy = dummy;
    if (dummy) {
        if (GetContext()) RemoveFromContext();
        SetActive(false);
        SetStorageClass(STORAGE_STATIC_KEPT);
    } else {
        // Without a root context the entity stops being a dummy but stays outside the world. This
        // branch does not activate it either; SetActive has to be called separately.
        if (WorldObjectContext* root = WorldObjectContext::GetRoot()) {
            AddToContext(root);
            UpdateContext();
        }
        SetStorageClass(STORAGE_INSTANCE);
    }
    // While a script is built the variables have to follow at once, or a later ReadVariables would
    // apply the old "DummyEntity" and "Active" values and undo the change.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_BUILDING) {
        WriteDummyVariable(dummy);
        if (dummy) {
            SetActive(false);
            if (auto* active = FindMember<PQVariableBool>(FindEntityGroup(), kActive))
                active->SetValue(IsActive());
        }
    }
    OnDummyChanged(dummy);
}

// ---- World and frame
// ------------------------------------------------------------------------------

void AIEntity::OnEnterContext() {
    ModelDetailDynamic::OnEnterContext();
    if (IsAlive()) RegisterAsTarget();
}

// The entity may leave the list after the base has left the context, because m_ListedIn remembers
// which context's list holds it.
void AIEntity::OnLeaveContext() {
    ModelDetailDynamic::OnLeaveContext();
    UnregisterAsTarget();
}

// A dummy skips the model's handling, which belongs to entities in the world, but a networked one
// is still marked dirty so that its move is sent.
void AIEntity::OnMatrixChanged() {
    if (!m_Dummy) {
        ModelDetailDynamic::OnMatrixChanged();
        return;
    }
    if (GetNetworkLink()) SetNetDirty();
}

void AIEntity::OnProcessActiveChanged(bool active) {
    if (!active) {
        UnregisterAsTarget();
        return;
    }
    // Only activation in play builds collision and starts the entity here; during loading or
    // building just the target registration is tried. In play the entity becomes a target after
    // both steps, so others do not find it half prepared.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING) {
        BuildCollidables();
        StartInPlay();
    }
    RegisterAsTarget();
}

void AIEntity::OnWatchableDestroyed(Watchable* gone) {
    // The entity has several base classes, so its Watchable part may lie at another address than
    // the entity itself. The kept pointer is therefore cast up to Watchable before comparing; the
    // dying object is not cast down.
    if (gone == static_cast<Watchable*>(m_Target)) {
        // As SetTarget (none, true) does: the last target position stays as it was.
        Unwatch(m_Target);
        m_Target = nullptr;
        m_CanSeeTarget = true;
    } else if (gone == static_cast<Watchable*>(m_Aggressor)) {
        Unwatch(m_Aggressor);
        m_Aggressor = nullptr;
    }
}

// ---- Character name
// --------------------------------------------------------------------------------

const ResourcePtr<ResourceStringTable>& AIEntity::GetCharacterNames() const {
    // Static because a reference is returned: a local object would be gone by the time the caller
    // read it.
    static const ResourcePtr<ResourceStringTable> none;
    return none;
}

void AIEntity::PickCharacterName(const ResourcePtr<ResourceStringTable>&) {}

std::wstring AIEntity::GetCharacterNameText() const {
    const ResourcePtr<ResourceStringTable>& name = GetCharacterNames();
    // The table is checked first, so a kind without a name gives an empty string and GetText is
    // not called.
    return name.Get() ? std::wstring(name.GetText()) : std::wstring();
}

namespace {
const char* const kName = "Name";

// Builds the "Table:Key" form that the string-table entry parses. While the table is not loaded
// its name cannot be asked for, so the reference's own text stands in.
std::string EntryText(const ResourcePtr<ResourceStringTable>& name) {
    const std::string table = name.Get() ? name->GetName() : name.ToString();
    return table + ":" + name.GetKey().GetText();
}
}  // namespace

void AIEntity::DeclareCharacterName(PQVariableSet* set,
                                    const ResourcePtr<ResourceStringTable>& name) {
    auto* entry = new PQVariableStringTableEntry(kName);
    set->Add(entry);
    entry->FromString(EntryText(name), true);
}

// Table and key are taken separately: a missing table, or an object that is not a string table,
// leaves the table as it was, and an empty key leaves the key.
void AIEntity::ReadCharacterName(PQVariableSet* set, ResourcePtr<ResourceStringTable>& name) {
    auto* entry = set ? set->FindAs<PQVariableStringTableEntry>(kName) : nullptr;
    if (!entry) return;
    const std::string key = entry->ResolveKey();
    if (auto* table = dynamic_cast<ResourceStringTable*>(entry->GetTableObject())) name.Set(table);
    if (!key.empty()) name.SetKey(InternedName(key));
}

void AIEntity::WriteCharacterName(PQVariableSet* set,
                                  const ResourcePtr<ResourceStringTable>& name) {
    if (auto* entry = set ? set->FindAs<PQVariableStringTableEntry>(kName) : nullptr)
        entry->FromString(EntryText(name), true);
}

// ---- Ground fitting -------------------------------------------------------------------------

bool AIEntity::Probe(const Vec3& from, const Vec3& to, WorldObject* spared, Vec3& point,
                     Vec3& normal, int levelBias) {
    // Casts against terrain only and writes point and normal only on a hit, so after a miss they
    // hold whatever the caller had in them.
    Collider collider;
    collider.m_Query.m_TypeMask = COLTYPE_TERRAIN;
    collider.m_LevelBias = levelBias;
    collider.m_Query.Set(from, to, 0.0f, 1, 1, 1);
    if (!WorldQueryManager::Instance().Collide(collider, spared)) return false;
    point = collider.m_Query.m_Contact;
    normal = collider.m_Query.m_Normal;
    return true;
}

bool AIEntity::ArcProbe(const Vec3& start, const Vec3& up, Vec3& point, Vec3& normal,
                        int levelBias) {
    // Searches a half circle around the entity's cached position, even if the caller is fitting
    // another matrix. The double cross product gives the direction square to d on the side of up;
    // scaled to the length of d, it makes d * s + w * t a point on the circle. With the centre at
    // the origin, start (2, 0, 0) and up (0, 1, 0), w is (0, 2, 0): the first pair is about (1.94,
    // 0.5, 0) and (1.94, -0.5, 0), the last (0, 2, 0) and (0, -2, 0).
    const Vec3 centre = GetMatrixPosition();
    const Vec3 d = start - centre;
    const float length = Vec3Length(d);
    Vec3 w;
    // Straight above or below the centre, or at it, the arc has no plane.
    if (!Normalised(Vec3Cross(d, Vec3Cross(up, d)), w)) return false;
    w *= length;
    Vec3 previousUpper = start;
    Vec3 previousLower = start;
    for (int j = 1; j <= 4; ++j) {
        const float t = 0.25f * float(j);
        const float s = std::sqrt(1.0f - t * t);
        const Vec3 upper = centre + d * s + w * t;
        const Vec3 lower = centre + d * s - w * t;
        // Both chords are cast from their upper end to their lower end, so ground is met from
        // above. The upper one goes first and wins when both would hit.
        if (Probe(upper, previousUpper, this, point, normal, levelBias)) return true;
        if (Probe(previousLower, lower, this, point, normal, levelBias)) return true;
        previousUpper = upper;
        previousLower = lower;
    }
    return false;
}

bool AIEntity::ComputeGroundMatrix(Matrix44& out, float halfWidth, float halfLength,
                                   const Matrix44* matrix) {
    // Copied before anything is written, so out may be the same matrix as the input.
    const Matrix44 m = matrix ? *matrix : GetMatrix();
    const Vec3 right = Row(m, 0), up = Row(m, 1), forward = Row(m, 2), position = Row(m, 3);
    // Each corner is probed this far up and down: half sizes of 1 and 3 give 2, a cast from 2
    // above the corner to 2 below it.
    const float h = (halfWidth + halfLength) * 0.5f;
    Vec3 ground[4];
    for (int k = 0; k < 4; ++k) {
        // Corner order is rear left, rear right, front left, front right; the sums below depend on
        // it. One corner that neither the straight nor the arc probe can place fails the whole
        // fit.
        const float sx = (k == 0 || k == 2) ? -1.0f : 1.0f;
        const float sz = (k == 0 || k == 1) ? -1.0f : 1.0f;
        const Vec3 corner = position + right * (sx * halfWidth) + forward * (sz * halfLength);
        Vec3 normal;
        if (Probe(corner + up * h, corner - up * h, nullptr, ground[k], normal, kMostDetailed))
            continue;
        if (!ArcProbe(corner, up, ground[k], normal, kMostDetailed)) return false;
    }
    // a runs from the left pair to the right pair and b from the rear pair to the front pair. On
    // flat ground with half sizes 1 and 3 they are (4, 0, 0) and (0, 0, 12), and b cross a points
    // up; swapping the operands would turn the entity over.
    const Vec3 a = (ground[1] + ground[3]) - (ground[0] + ground[2]);
    const Vec3 b = (ground[2] + ground[3]) - (ground[0] + ground[1]);
    Vec3 newUp, newRight;
    // Coinciding ground points or a flat box span no plane.
    if (!Normalised(Vec3Cross(b, a), newUp) || !Normalised(Vec3Cross(newUp, b), newRight))
        return false;
    // Unit length already, as the product of two perpendicular unit vectors. It runs along b, so
    // the entity pitches with the slope from rear to front.
    const Vec3 newForward = Vec3Cross(newRight, newUp);
    SetRow(out, 0, newRight, 0);
    SetRow(out, 1, newUp, 0);
    SetRow(out, 2, newForward, 0);
    SetRow(out, 3, (ground[0] + ground[1] + ground[2] + ground[3]) * 0.25f, 1);
    return true;
}

bool AIEntity::ComputeGroundMatrixByRay(Matrix44& out, const Matrix44* matrix, float distance) {
    const Matrix44 m = matrix ? *matrix : GetMatrix();
    const Vec3 up = Row(m, 1), forward = Row(m, 2), position = Row(m, 3);
    Vec3 point, normal;
    bool hit = false;
    // Doubling the reach finds ground close to the position before a ceiling or ledge further up
    // gets in the way. With kSnapRayDistance the reaches are 0.5, 1, 2 and so on up to 128; a
    // limit of exactly 128 would stop at 64, because the test is strict.
    for (float g = 0.5f; g < distance && !hit; g *= 2.0f)
        hit = Probe(position + up * g, position - up * g, this, point, normal, 0);
    if (!hit) {
        // The arc needs a sideways distance from the cached position. At that position, or
        // straight above or below it, the search gives up; the negated comparisons reject NaN as
        // well.
        const Vec3 d = position - GetMatrixPosition();
        if (!(Vec3Length(d) > 0.0f) || !(d.x * d.x + d.z * d.z > 0.0f)) return false;
        if (!ArcProbe(position, up, point, normal, 0)) return false;
    }
    Vec3 right;
    // The old forward axis is laid onto the ground plane, which keeps the heading. A forward axis
    // parallel to the normal leaves no heading to keep and fails.
    if (!Normalised(Vec3Cross(normal, forward), right)) return false;
    SetRow(out, 0, right, 0);
    SetRow(out, 1, normal, 0);
    SetRow(out, 2, Vec3Cross(right, normal), 0);
    SetRow(out, 3, point, 1);
    return true;
}

// Tries the footprint of the model box first, which tilts the entity to the ground under its
// corners, then the single point below it. A box without width or length spans no plane and so
// goes on to the second way. SetMatrix is reached only after a success.
bool AIEntity::SnapToGround() {
    const AABoundingBox& box = GetModelBox();
    const float halfWidth = (box.GetMax().x - box.GetMin().x) * 0.5f;
    const float halfLength = (box.GetMax().z - box.GetMin().z) * 0.5f;
    Matrix44 result;
    const Matrix44 own = GetMatrix();
    if (!ComputeGroundMatrix(result, halfWidth, halfLength, &own) &&
        !ComputeGroundMatrixByRay(result, &own, kSnapRayDistance))
        return false;
    SetMatrix(result);
    return true;
}
