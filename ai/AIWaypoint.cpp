/*
 * Connects waypoint objects to their named variable sets: declaring creates the variables, reading
 * copies them into the members, and writing copies the members back. A variable that is not found
 * in the set is skipped, leaving its member alone. The next waypoint and the triggers are kept in
 * serial pointers and resolved again at each use. Links between multi-link waypoints are raw
 * pointers instead, so they stay valid only because each link is recorded on both sides and
 * removed from both.
 */
#include "ai/AIWaypoint.h"

#include <algorithm>

#include "ai/AIEntity.h"
#include "ai/AITrigger.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableSetMath.h"
#include "core/RandomR250.h"

PQ_REGISTER_BUILDER(AIWaypoint, 1);
PQ_REGISTER_BUILDER(AIMultiLinkWaypoint, 1);

namespace {

const char* const kWaypointPos = "Pos";
const char* const kWaypointNextWaypoint = "NextWaypoint";
const char* const kWaypointTypeId = "AI_TypeID";
const char* const kTriggers = "Triggers";
const char* const kLinkedWaypoints = "LinkedWaypoints";

template <class T>
void WriteNames(PQVariableListAbstractRef* list, const std::vector<T*>& objects) {
    // The list is emptied before filling, so writing twice does not double the names. Objects are
    // stored by name, and each pointer must be non-null because it is followed here.
    if (!list) return;
    list->Clear();
    for (T* object : objects) list->AppendFromString(std::string(), object->GetName(), true);
}

}  // namespace

// ---- AIWaypoint ---------------------------------------------------------------------------------

AIWaypoint::AIWaypoint() {
    SetStorageClass(STORAGE_STATIC_REREAD);
}

AIWaypoint::~AIWaypoint() {
    m_Triggers.clear();
}

void AIWaypoint::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* pos = new PQVariableSetVector3(kWaypointPos);
    // The variable starts from the member's present value, so reading the set back unchanged
    // leaves the position where it was.
    pos->SetValue(m_Position);
    set->Add(pos);
    set->Add(new PQVariableAbstractRef(kWaypointNextWaypoint));
    set->Add(new PQVariableEnum<eAITypeID>(kWaypointTypeId, m_TypeID));
    set->Add(new PQVariableListAbstractRef(kTriggers));
}

void AIWaypoint::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* pos = FindMember<PQVariableSetVector3>(set, kWaypointPos)) SetPosition(pos->GetValue());
    // A reference without a living waypoint target yields null, which clears the earlier next
    // waypoint instead of keeping it.
    if (auto* next = FindMember<PQVariableAbstractRef>(set, kWaypointNextWaypoint))
        SetNextWaypoint(next->GetTargetAs<AIWaypoint>());
    if (auto* type = FindMember<PQVariableEnum<eAITypeID>>(set, kWaypointTypeId)) m_TypeID = type->Get();
    if (auto* triggers = FindMember<PQVariableListAbstractRef>(set, kTriggers)) {
        // Clearing first makes a second read replace the triggers. Duplicates are kept, so a
        // trigger listed twice is offered each entity twice.
        m_Triggers.clear();
        for (const PQVariableAbstractRef& element : triggers->GetElements())
            if (auto* trigger = element.GetTargetAs<AITrigger>()) m_Triggers.emplace_back(trigger);
    }
    UpdateContext();
}

void AIWaypoint::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* pos = FindMember<PQVariableSetVector3>(set, kWaypointPos)) pos->SetValue(m_Position);
    if (auto* next = FindMember<PQVariableAbstractRef>(set, kWaypointNextWaypoint))
        next->Set(GetNextWaypoint(), true);
    if (auto* type = FindMember<PQVariableEnum<eAITypeID>>(set, kWaypointTypeId)) type->Set(m_TypeID);
    // GetTriggers leaves out the dead ones, so a trigger deleted during play also disappears from
    // the written list.
    WriteNames(FindMember<PQVariableListAbstractRef>(set, kTriggers), GetTriggers());
}

void AIWaypoint::UpdateBounds() {
    const Vec3 half{0.5f, 0.5f, 0.5f};
    // A position of (2, 0, 5) gives a box from (1.5, -0.5, 4.5) to (2.5, 0.5, 5.5).
    GetWorldBox().Set(m_Position - half, m_Position + half);
}

void AIWaypoint::SetPosition(const Vec3& position) {
    // Stored before the calls below, so that whatever they read is already the new position. The
    // counter rises even when the value is the same.
    m_Position = position;
    ++s_PositionChanges;
    UpdateContext();
    SetNetDirty();
}

void AIWaypoint::SetNextWaypoint(AIWaypoint* next) {
    // Only a direct loop to itself is refused. A to B and back to A is accepted, so code that
    // follows a path must not rely on it ending.
    m_Next.Set(next == this ? nullptr : ObjectRegistry::Instance().FindLiveAs<AIWaypoint>(next));
}

std::vector<AITrigger*> AIWaypoint::GetTriggers() const {
    std::vector<AITrigger*> out;
    for (const SerialPointer<AITrigger>& kept : m_Triggers)
        if (AITrigger* trigger = kept.Get()) out.push_back(trigger);
    return out;
}

void AIWaypoint::AddTrigger(AITrigger* trigger) {
    if (auto* live = ObjectRegistry::Instance().FindLiveAs<AITrigger>(trigger))
        m_Triggers.emplace_back(live);
}

void AIWaypoint::OfferToTriggers(AIEntity* entity) const {
    // A trigger's actions may delete the waypoint: the list is walked from a copy.
    const std::vector<SerialPointer<AITrigger>> triggers = m_Triggers;
    // Each trigger is resolved at its own turn, so one deleted by an earlier trigger's actions is
    // skipped. No member may be read once the first trigger has fired.
    for (const SerialPointer<AITrigger>& kept : triggers)
        if (AITrigger* trigger = kept.Get()) trigger->TryFire(entity);
}

// ---- AIMultiLinkWaypoint
// --------------------------------------------------------------------------

AIMultiLinkWaypoint::~AIMultiLinkWaypoint() {
    // Neighbours hold raw pointers to this waypoint and could otherwise pick it after its
    // destruction.
    UnlinkAll();
}

void AIMultiLinkWaypoint::DeclareVariables() {
    AIWaypoint::DeclareVariables();
    GetVariableSet()->Add(new PQVariableListAbstractRef(kLinkedWaypoints));
}

void AIMultiLinkWaypoint::ReadVariables() {
    AIWaypoint::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // Removing both sides first means that a neighbour no longer listed also loses its link back.
    // If the list variable is absent, the waypoint ends up with no links.
    UnlinkAll();
    if (auto* links = FindMember<PQVariableListAbstractRef>(set, kLinkedWaypoints))
        for (const PQVariableAbstractRef& element : links->GetElements())
            if (auto* other = element.GetTargetAs<AIMultiLinkWaypoint>()) Link(other);
    UpdateContext();
}

void AIMultiLinkWaypoint::WriteVariables() {
    AIWaypoint::WriteVariables();
    WriteNames(FindMember<PQVariableListAbstractRef>(GetVariableSet(), kLinkedWaypoints), m_Links);
}

AIWaypoint* AIMultiLinkWaypoint::GetRandomLinkedWaypoint() {
    // An empty list must leave here, as the modulo below would divide by zero. With 5 links, a
    // draw of 12 picks index 2.
    if (m_Links.empty()) return nullptr;
    return m_Links[RandomR250() % static_cast<uint32_t>(m_Links.size())];
}

void AIMultiLinkWaypoint::Link(AIMultiLinkWaypoint* other) {
    if (!other) return;
    // Each side is checked separately, so a link present on one side only is completed. For a
    // waypoint linked to itself both arrays are the same one, and the second check finds the entry
    // just added.
    if (std::find(m_Links.begin(), m_Links.end(), other) == m_Links.end()) m_Links.push_back(other);
    std::vector<AIMultiLinkWaypoint*>& theirs = other->m_Links;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void AIMultiLinkWaypoint::UnlinkAll() {
    // The links are moved out before the walk, because a self-link would otherwise erase from the
    // very array being walked.
    const std::vector<AIMultiLinkWaypoint*> links = std::move(m_Links);
    m_Links.clear();
    for (AIMultiLinkWaypoint* other : links) {
        std::vector<AIMultiLinkWaypoint*>& theirs = other->m_Links;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    }
}
