/*
 * Runs a queue of action lists one at a time, each time a watched entity is found inside the box.
 * ReadVariables fills the queue and the entity list, StartInPlay sets the first due time, and
 * Process then spends the queue from the front. WriteVariables stores what is left of it, so a
 * restored box goes on from there. Waits are added to the due time, not to the current time, and
 * entries are held by serial, so Get must be asked before each use.
 */
#include "ai/AITriggerBoxOLD.h"

#include "ai/AIBoxProperty.h"
#include "ai/AIEntity.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(AITriggerBoxOLD, 1);
PQ_REGISTER_BUILDER(AITriggerBoxActions, 0);

namespace {

const char* const kDelay = "Delay";
const char* const kTriggerBoxOLDActive = "Active";
const char* const kActionLists = "ActionLists";
const char* const kCheckEntities = "CheckEntities";
const char* const kCameraCheck = "CameraCheck";
const char* const kTriggerBoxOLDCheckTime = "CheckTime";
const char* const kTriggerBoxOLDQuickSave = "QUICKSAVE_AITriggerBoxOLD";
const char* const kTriggerBoxOLDNextCheckTime = "m_NextCheckTime";

// An entry that died or never was of its kind is written as none.
template <class T>
void WriteEntries(PQVariableListAbstractRef* list, const std::vector<SerialPointer<T>>& entries) {
    if (!list) return;
    // The list is rebuilt on every write; without this a second write would append the entries
    // behind the old ones.
    list->Clear();
    for (const SerialPointer<T>& kept : entries)
        list->AppendFromString(std::string(), kept.Get() ? kept.Get()->GetName() : "NULL", true);
}

}  // namespace

// ---- AITriggerBoxActions -------------------------------------------------------------------------

void AITriggerBoxActions::DeclareVariables() {
    AIActionList::DeclareVariables();
    GetVariableSet()->Add(new PQVariableFloat(kDelay, float(m_Delay)));
}

void AITriggerBoxActions::ReadVariables() {
    AIActionList::ReadVariables();
    if (auto* v = FindMember<PQVariableFloat>(FindVariableSet(), kDelay)) m_Delay = v->Get();
}

void AITriggerBoxActions::WriteVariables() {
    AIActionList::WriteVariables();
    if (auto* v = FindMember<PQVariableFloat>(GetVariableSet(), kDelay)) v->SetValue(float(m_Delay));
}

// ---- AITriggerBoxOLD -----------------------------------------------------------------------------

AITriggerBoxOLD::AITriggerBoxOLD() {
    GetWorldBox().Set({-5, -5, -5}, {5, 5, 5});
    SetStorageClass(STORAGE_INSTANCE);
}

AITriggerBoxOLD::~AITriggerBoxOLD() {
    m_ActionLists.clear();
    m_CheckEntities.clear();
}

void AITriggerBoxOLD::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    aibox::Declare(*set);
    set->Add(new PQVariableBool(kTriggerBoxOLDActive, IsActive()));
    set->Add(new PQVariableListAbstractRef(kActionLists));
    set->Add(new PQVariableListAbstractRef(kCheckEntities));
    set->Add(new PQVariableBool(kCameraCheck, m_CameraCheck));
    set->Add(new PQVariableFloat(kTriggerBoxOLDCheckTime, float(m_CheckTime)));
    auto* quick = new PQVariableSet(kTriggerBoxOLDQuickSave);
    quick->Add(new PQVariableFloat(kTriggerBoxOLDNextCheckTime));
    set->Add(quick);
    // The group stays locked outside WriteVariables, which unlocks it just long enough to store
    // the time.
    quick->SetLocked(kVariableValueLocked);
}

void AITriggerBoxOLD::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    aibox::Read(set, GetWorldBox());
    if (auto* v = FindMember<PQVariableBool>(set, kTriggerBoxOLDActive)) SetActive(v->Get());
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kActionLists)) {
        // A list that is present replaces the queue, while a missing property leaves it alone. An
        // element without a fitting target still takes a place, which Process clears when it
        // reaches the front.
        m_ActionLists.clear();
        for (const PQVariableAbstractRef& element : list->GetElements())
            m_ActionLists.emplace_back(element.GetTargetAs<AITriggerBoxActions>());
    }
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kCheckEntities)) {
        m_CheckEntities.clear();
        for (const PQVariableAbstractRef& element : list->GetElements())
            m_CheckEntities.emplace_back(element.GetTargetAs<AIEntity>());
    }
    if (auto* v = FindMember<PQVariableBool>(set, kCameraCheck)) m_CameraCheck = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kTriggerBoxOLDCheckTime)) m_CheckTime = v->Get();
    UpdateContext();
    // An ordinary load stops here and keeps the next check time it has.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    if (auto* v = FindMember<PQVariableFloat>(FindMember<PQVariableSet>(set, kTriggerBoxOLDQuickSave), kTriggerBoxOLDNextCheckTime))
        m_NextCheckTime = v->Get();
}

void AITriggerBoxOLD::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    aibox::Write(set, GetWorldBox());
    if (auto* v = FindMember<PQVariableBool>(set, kTriggerBoxOLDActive)) v->SetValue(IsActive());
    WriteEntries(FindMember<PQVariableListAbstractRef>(set, kActionLists), m_ActionLists);
    WriteEntries(FindMember<PQVariableListAbstractRef>(set, kCheckEntities), m_CheckEntities);
    if (auto* v = FindMember<PQVariableBool>(set, kCameraCheck)) v->SetValue(m_CameraCheck);
    if (auto* v = FindMember<PQVariableFloat>(set, kTriggerBoxOLDCheckTime)) v->SetValue(float(m_CheckTime));
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    auto* quick = FindMember<PQVariableSet>(set, kTriggerBoxOLDQuickSave);
    if (!quick) return;
    quick->SetLocked(0);
    if (auto* v = FindMember<PQVariableFloat>(quick, kTriggerBoxOLDNextCheckTime)) v->SetValue(float(m_NextCheckTime));
    quick->SetLocked(kVariableValueLocked);
}

void AITriggerBoxOLD::StartInPlay() {
    // Empty entries count as well: a queue of nothing else leaves the box on until Process finds
    // an entity inside and clears them.
    if (IsActive() && m_ActionLists.empty()) SetActive(false);
    // Process moves the due time by one step per call, so starting from 0.0 at game time 600 with
    // a CheckTime of 1.0 would make it check on some 600 calls in a row.
    m_NextCheckTime = GameTime::GetSessionGameTime();
}

Vec3 AITriggerBoxOLD::GetPosition() const {
    return aibox::Centre(GetWorldBox());
}

void AITriggerBoxOLD::SetPosition(const Vec3& position) {
    aibox::MoveTo(*this, position);
}

void AITriggerBoxOLD::SetBox(const Vec3& minimum, const Vec3& maximum) {
    GetWorldBox().Set(minimum, maximum);
    UpdateContext();
}

void AITriggerBoxOLD::AddActionList(AITriggerBoxActions* actions) {
    // An entry is appended even when the look-up finds nothing.
    m_ActionLists.emplace_back(ObjectRegistry::Instance().FindLiveAs<AITriggerBoxActions>(actions));
}

void AITriggerBoxOLD::AddCheckEntity(AIEntity* entity) {
    m_CheckEntities.emplace_back(ObjectRegistry::Instance().FindLiveAs<AIEntity>(entity));
}

void AITriggerBoxOLD::Process() {
    const double now = GameTime::GetSessionGameTime();
    // A due time equal to the current time still waits, so the first check needs the clock to move
    // on after StartInPlay.
    if (!(now > m_NextCheckTime)) return;
    AABoundingBox box = GetWorldBox();
    if (m_CheckEntities.empty()) {
        m_NextCheckTime += m_CheckTime;
        return;
    }
    bool found = false;
    for (auto at = m_CheckEntities.begin(); at != m_CheckEntities.end();) {
        AIEntity* entity = at->Get();
        // Erasing yields the following entry, so the loop must not step forward on this path.
        if (!entity) {
            at = m_CheckEntities.erase(at);
            continue;
        }
        // A dying entity is passed over but stays listed. One match is enough, so deleted entries
        // behind it remain until a later check reaches them.
        if (entity->GetMode() < AIMODE_DYING && entity->GetWorldBox().Overlaps(box)) {
            found = true;
            break;
        }
        ++at;
    }
    if (!found) {
        // Counted from the due time: due at 10.0 and checked at 10.3, the box looks again after
        // 11.0, so late frames add no drift.
        m_NextCheckTime += m_CheckTime;
        return;
    }
    // An entry that is no action list (or no longer one) is passed over and removed.
    while (!m_ActionLists.empty() && !m_ActionLists.front().Get()) m_ActionLists.erase(m_ActionLists.begin());
    if (m_ActionLists.empty()) {
        SetActive(false);
        return;
    }
    AITriggerBoxActions* actions = m_ActionLists.front().Get();
    // The list leaves the queue before it runs, so actions that change the queue cannot make it
    // run twice.
    m_ActionLists.erase(m_ActionLists.begin());
    // The actions may delete this box; no member may be touched after Run until this pointer has
    // been asked.
    const SerialPointer<AITriggerBoxOLD> self(this);
    const SerialPointer<AITriggerBoxActions> kept(actions);
    // Read before Run, since the list itself may be gone afterwards.
    const double delay = actions->GetDelay();
    actions->Run(nullptr);
    if (!self.Get()) return;
    // With a delay of 0 the due time stays in the past, and the next call can run the next list at
    // once.
    m_NextCheckTime += delay;
    // Tested after Run, so lists the actions have added keep the box on.
    if (m_ActionLists.empty()) SetActive(false);
}
