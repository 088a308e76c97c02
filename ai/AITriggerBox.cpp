/*
 * Watches a world box and fires lists of triggers for entities that enter, leave, stay inside,
 * stay away, look at it or look elsewhere. Check drives it: once due, it collects the entities
 * inside, compares them with those kept from the last check, fires the lists in turn and keeps the
 * new set. Any action may delete triggers, entities or the box itself, so pointers are tested
 * again between firings. The registry's death count is the shortcut: while it has not changed,
 * nothing has died and the lookups are skipped.
 */
#include "ai/AITriggerBox.h"

#include "ai/AIBoxProperty.h"
#include "ai/AIDiagnostic.h"
#include "ai/AIEntity.h"
#include "ai/AITrigger.h"
#include "core/Builder.h"
#include "core/KeptCast.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AITriggerBox, 1);

// Indexed by the LIST_ values, as m_Triggers is: reading and writing pair the two by index, so the
// order must match the enum.
const char* const AITriggerBox::kListNames[LIST_COUNT] = {
    "Triggers_Entering",     "Triggers_Exiting",     "Triggers_Intersect",
    "Triggers_LookingAt",    "Triggers_NotIntersect", "Triggers_NotLookingAt",
};

namespace {

const char* const kTriggerBoxActive = "Active";
const char* const kCheckTime = "CheckTime";
const char* const kLookAtRange = "LookAtRange";
const char* const kTriggerBoxQuickSave = "QUICKSAVE_AITriggerBox";
const char* const kNextCheckTime = "m_NextCheckTime";
const char* const kEntitiesLast = "m_pEntitiesLast";

Vec3 RowOf(const Matrix44& m, int row) {
    return {m.m[row][0], m.m[row][1], m.m[row][2]};
}

}  // namespace

// Until properties or SetBox say otherwise, the box is 10 units wide on each axis and centred on
// the origin.
AITriggerBox::AITriggerBox() {
    GetWorldBox().Set({-5, -5, -5}, {5, 5, 5});
    SetStorageClass(STORAGE_INSTANCE);
}

AITriggerBox::~AITriggerBox() = default;

void AITriggerBox::DeclareVariables() {
    // A trigger box is no placed model: it declares the game object's properties, then its own.
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    aibox::Declare(*set);
    set->Add(new PQVariableBool(kTriggerBoxActive, IsActive()));
    set->Add(new PQVariableFloat(kCheckTime, float(m_CheckTime)));
    set->Add(new PQVariableFloat(kLookAtRange, m_LookAtRange));
    for (const char* name : kListNames) set->Add(new PQVariableListAbstractRef(name));
    auto* quick = new PQVariableSet(kTriggerBoxQuickSave);
    quick->Add(new PQVariableFloat(kNextCheckTime));
    quick->Add(new PQVariableListAbstractRef(kEntitiesLast));
    set->Add(quick);
    // Locked once both members are in. WriteVariables lifts the lock for its own writes and puts
    // it back.
    quick->SetLocked(kVariableValueLocked);
}

void AITriggerBox::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    aibox::Read(set, GetWorldBox());
    if (auto* v = FindMember<PQVariableBool>(set, kTriggerBoxActive)) SetActive(v->Get());
    if (auto* v = FindMember<PQVariableFloat>(set, kCheckTime)) m_CheckTime = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kLookAtRange)) m_LookAtRange = v->Get();
    for (int list = 0; list < LIST_COUNT; ++list) {
        auto* property = FindMember<PQVariableListAbstractRef>(set, kListNames[list]);
        if (!property) continue;
        // Emptied only when the property exists: a missing property keeps the list, a present one
        // replaces it.
        m_Triggers[list].clear();
        for (const PQVariableAbstractRef& element : property->GetElements()) {
            if (auto* trigger = element.GetTargetAs<AITrigger>())
                m_Triggers[list].emplace_back(trigger);
            else
                ReportAIDiagnostic("Trying to set trigger for unknown object: " + element.ToString());
        }
    }
    // The box may have changed, so whatever depends on it is refreshed, as in SetBox.
    UpdateContext();
    // The next check time and the last entities are running state, taken over only during a quick
    // load. In other phases the values already held stay.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    if (auto* quick = FindMember<PQVariableSet>(set, kTriggerBoxQuickSave)) {
        if (auto* v = FindMember<PQVariableFloat>(quick, kNextCheckTime)) m_NextCheckTime = v->Get();
        if (auto* last = FindMember<PQVariableListAbstractRef>(quick, kEntitiesLast)) {
            m_EntitiesLast.clear();
            for (const PQVariableAbstractRef& element : last->GetElements())
                if (auto* entity = element.GetTargetAs<AIEntity>())
                    m_EntitiesLast.push_back({entity, entity->GetSerialNumber()});
            // Each entity was resolved alive just now, so the present death count vouches for the
            // list until something dies.
            m_LastLivedAt = ObjectRegistry::DeathCount();
        }
    }
}

void AITriggerBox::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    aibox::Write(set, GetWorldBox());
    if (auto* v = FindMember<PQVariableBool>(set, kTriggerBoxActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableFloat>(set, kCheckTime)) v->SetValue(float(m_CheckTime));
    if (auto* v = FindMember<PQVariableFloat>(set, kLookAtRange)) v->SetValue(m_LookAtRange);
    for (int list = 0; list < LIST_COUNT; ++list)
        if (auto* property = FindMember<PQVariableListAbstractRef>(set, kListNames[list])) {
            // Rebuilt from GetTriggers, so triggers that have died vanish from the property.
            property->Clear();
            for (AITrigger* trigger : GetTriggers(eList(list)))
                property->AppendFromString(std::string(), trigger->GetName(), true);
        }
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    auto* quick = FindMember<PQVariableSet>(set, kTriggerBoxQuickSave);
    if (!quick) return;
    // Opened only for the two writes below. The early return above comes before this point, so the
    // set is not left open.
    quick->SetLocked(0);
    if (auto* v = FindMember<PQVariableFloat>(quick, kNextCheckTime)) v->SetValue(float(m_NextCheckTime));
    if (auto* last = FindMember<PQVariableListAbstractRef>(quick, kEntitiesLast)) {
        last->Clear();
        for (AIEntity* entity : GetEntitiesLastInside()) last->AppendFromString(std::string(), entity->GetName(), true);
    }
    quick->SetLocked(kVariableValueLocked);
}

// CollectEntitiesInside tests this copy and not the world box itself, so it has to be rebuilt
// whenever the box changes.
void AITriggerBox::BuildCollidables() {
    m_BoxQuery.m_Query.m_SweptBox = GetWorldBox();
}

// Counts entries, not living triggers: a list holding only dead ones is not empty.
bool AITriggerBox::AllListsEmpty() const {
    for (const auto& list : m_Triggers)
        if (!list.empty()) return false;
    return true;
}

// A box without triggers switches itself off here, and AddTrigger does not switch it on again.
// Setting the time to now makes the first check due at once.
void AITriggerBox::StartInPlay() {
    if (IsActive() && AllListsEmpty()) SetActive(false);
    m_NextCheckTime = GameTime::GetSessionGameTime();
}

Vec3 AITriggerBox::GetPosition() const {
    return aibox::Centre(GetWorldBox());
}

void AITriggerBox::SetPosition(const Vec3& position) {
    aibox::MoveTo(*this, position);
}

void AITriggerBox::SetBox(const Vec3& minimum, const Vec3& maximum) {
    GetWorldBox().Set(minimum, maximum);
    UpdateContext();
}

// Runs for both directions of the change. Check adds only one step per run, so without this reset
// a box that slept 10 seconds with a step of 0.5 would check on about 20 calls in a row to catch
// up. The 0.001 puts the due time just behind the clock.
void AITriggerBox::OnProcessActiveChanged(bool active) {
    Processable::OnProcessActiveChanged(active);
    m_NextCheckTime = GameTime::GetSessionGameTime() - 0.001;
}

// A list out of range or a trigger that is not alive is ignored. The same trigger may be added
// more than once and is then offered entities once per entry.
void AITriggerBox::AddTrigger(eList list, AITrigger* trigger) {
    if (list < 0 || list >= LIST_COUNT) return;
    if (auto* live = ObjectRegistry::Instance().FindLiveAs<AITrigger>(trigger)) m_Triggers[list].emplace_back(live);
}

// Gives a separate copy, so callers can go through it while actions change the lists. A trigger in
// the copy may still die meanwhile, so callers test it again.
std::vector<AITrigger*> AITriggerBox::GetTriggers(eList list) const {
    std::vector<AITrigger*> live;
    if (list < 0 || list >= LIST_COUNT) return live;
    for (const SerialPointer<AITrigger>& kept : m_Triggers[list])
        if (AITrigger* trigger = kept.Get()) live.push_back(trigger);
    return live;
}

std::vector<AIEntity*> AITriggerBox::GetEntitiesLastInside() const {
    std::vector<AIEntity*> live;
    CollectEntitiesLastInside(live);
    return live;
}

// If nothing has died since the list was stored, the pointers are good as they stand. Otherwise
// each needs a living object at the address with the stored serial number, since a new object may
// have taken a dead one's address.
void AITriggerBox::CollectEntitiesLastInside(std::vector<AIEntity*>& live) const {
    live.clear();
    live.reserve(m_EntitiesLast.size());
    const bool nothingDied = ObjectRegistry::DeathCount() == m_LastLivedAt;
    for (const Kept& kept : m_EntitiesLast) {
        if (!nothingDied) {
            Abstract* found = ObjectRegistry::Instance().FindLive(kept.entity);
            if (!found || found->GetSerialNumber() != kept.serial) continue;
        }
        live.push_back(kept.entity);
    }
}

// Check calls this before any action runs, while no loop is going over the lists.
void AITriggerBox::DropDeadTriggers() {
    for (auto& list : m_Triggers)
        std::erase_if(list, [](const SerialPointer<AITrigger>& kept) { return kept.Get() == nullptr; });
}

// Modes from AIMODE_DYING upwards do not count as inside. An entity that starts dying in the box
// therefore leaves this list and is offered to the exiting triggers at the next check, if it still
// exists.
void AITriggerBox::CollectEntitiesInside(std::vector<AIEntity*>& out) {
    WorldQueryManager::Instance().Collide(m_BoxQuery, nullptr);
    out.clear();
    out.reserve(m_BoxQuery.m_Objects.size());
    for (WorldObject* object : m_BoxQuery.m_Objects) {
        // A crowd in the box is a few classes many times over: the cast's answer is kept.
        auto* entity = KeptCast<AIEntity>(object);
        if (entity && entity->GetMode() < AIMODE_DYING) out.push_back(entity);
    }
    // Emptied so that no object pointers stay behind between checks.
    m_BoxQuery.m_Objects.clear();
}

void AITriggerBox::FireList(eList list, const std::vector<AIEntity*>& entities) {
    // Nothing is known of the entities: each is looked up.
    FireList(list, entities, ~uint64_t{0});
}

// livedAt is the death count at a moment when all the entities were known to be alive; while it
// still holds, the lookup is skipped. The trigger loop is the outer one, so a trigger with a count
// of 2 and five acceptable entities fires for the first two and then stops.
void AITriggerBox::FireList(eList list, const std::vector<AIEntity*>& entities, uint64_t livedAt) {
    const ObjectRegistry& registry = ObjectRegistry::Instance();
    for (AITrigger* trigger : GetTriggers(list)) {
        const SerialPointer<AITrigger> kept(trigger);
        for (AIEntity* entity : entities) {
            // An action may delete the trigger or any entity offered after it.
            if (!kept.Get() || trigger->GetTimesToTrigger() == 0) break;
            if (ObjectRegistry::DeathCount() != livedAt && !registry.FindLiveAs<AIEntity>(entity)) continue;
            trigger->TryFire(entity);
        }
    }
}

// Null when the filter is unset, dead, dying or no AIEntity. The not-intersecting list then fires
// without a triggerer, while the two looking lists pass the trigger over.
AIEntity* AITriggerBox::LiveFilterEntity(AITrigger* trigger) {
    auto* entity = ObjectRegistry::Instance().FindLiveAs<AIEntity>(trigger->GetEntityFilter());
    return entity && entity->GetMode() < AIMODE_DYING ? entity : nullptr;
}

// Row 3 of the view matrix is the eye and row 2 the direction, stretched to m_LookAtRange. The box
// test comes first because it needs no search of the world.
bool AITriggerBox::SeesBox(AIEntity* entity) {
    const Matrix44 view = entity->GetViewMatrix(false);
    const Vec3 start = RowOf(view, 3);
    const Vec3 end = start + RowOf(view, 2) * m_LookAtRange;
    m_SightQuery.m_Query.Set(start, end, 0.0f, 1.0f, 1.0f, 1.0f);
    if (!m_SightQuery.m_Query.TestAABB(GetWorldBox(), false)) return false;
    // Set again so that the world query starts with the full segment and not with whatever the box
    // test left in it. The box counts as seen only when this query returns nothing.
    m_SightQuery.m_Query.Set(start, end, 0.0f, 1.0f, 1.0f, 1.0f);
    return WorldQueryManager::Instance().Collide(m_SightQuery, entity) == nullptr;
}

void AITriggerBox::Check() {
    const double now = GameTime::GetSessionGameTime();
    if (now < m_NextCheckTime) return;
    // Steps from the due time, not from now, which keeps the rhythm: due at 10.0 with a step of
    // 0.5 and called at 10.2, the next check is due at 10.5.
    m_NextCheckTime += m_CheckTime;
    DropDeadTriggers();
    // Lets the code below find out, after actions have run, whether this box still exists.
    const SerialPointer<AITriggerBox> self(this);

    // The lists are the check's own while actions run (an action may delete the box); they
    // take the room of the last check's and give it back at the end.
    std::vector<AIEntity*> inside = std::move(m_ListRoom[0]);
    std::vector<AIEntity*> entering = std::move(m_ListRoom[1]);
    std::vector<AIEntity*> exiting = std::move(m_ListRoom[2]);
    std::vector<AIEntity*> last = std::move(m_ListRoom[3]);
    CollectEntitiesInside(inside);
    // Taken before the first action, when everything in inside has just been found in the world.
    const uint64_t livedAt = ObjectRegistry::DeathCount();
    // A deleted entity is simply gone: it does not exit.
    CollectEntitiesLastInside(last);
    // One table of the last check's entities: an entity found inside again takes itself out,
    // so what is left of them has gone. The table ends empty and keeps its size for the next
    // check: no allocation per entity.
    for (AIEntity* entity : last) m_Matching.Insert(entity);
    entering.clear();
    entering.reserve(inside.size());
    // With A and B from the last check and B and C inside now, B is erased from the table, C is
    // entering, and A remains to be picked up as exiting.
    for (AIEntity* entity : inside)
        if (!m_Matching.Erase(entity)) entering.push_back(entity);
    exiting.clear();
    exiting.reserve(last.size());
    for (AIEntity* entity : last)
        if (m_Matching.Erase(entity)) exiting.push_back(entity);

    // An entity that has just entered is also in inside, so the intersect list is offered it in
    // the same check.
    FireList(LIST_ENTERING, entering, livedAt);
    // Once the box is gone its members may not be touched, so each firing is followed by this
    // test.
    if (!self.Get()) return;
    FireList(LIST_EXITING, exiting, livedAt);
    if (!self.Get()) return;
    FireList(LIST_INTERSECT, inside, livedAt);
    if (!self.Get()) return;

    const ObjectRegistry& registry = ObjectRegistry::Instance();
    // Fires when no entity inside is accepted, which includes an empty box. Fire is called
    // directly, since there is no entity to accept, so the count is tested here. A count of 3 with
    // nobody inside is spent over three checks.
    for (AITrigger* trigger : GetTriggers(LIST_NOTINTERSECT)) {
        if (!registry.FindLive(trigger) || trigger->GetTimesToTrigger() == 0) continue;
        bool accepted = false;
        for (AIEntity* entity : inside)
            if ((ObjectRegistry::DeathCount() == livedAt || registry.FindLive(entity)) && trigger->Accepts(entity)) {
                accepted = true;
                break;
            }
        if (!accepted) trigger->Fire(LiveFilterEntity(trigger));
        if (!self.Get()) return;
    }
    // One loop serves both lists: the comparison below fires the first when the viewer sees the
    // box and the second when it does not. Only the trigger's own filter entity is considered, not
    // those inside.
    for (const eList list : {LIST_LOOKINGAT, LIST_NOTLOOKINGAT})
        for (AITrigger* trigger : GetTriggers(list)) {
            if (!registry.FindLive(trigger) || trigger->GetTimesToTrigger() == 0) continue;
            AIEntity* viewer = LiveFilterEntity(trigger);
            if (!viewer) continue;
            if (SeesBox(viewer) == (list == LIST_LOOKINGAT)) trigger->TryFire(viewer);
            if (!self.Get()) return;
        }

    // Tested once, as no action runs in the loop below. After a death each entity is looked up
    // before its serial number is read.
    const bool nothingDied = ObjectRegistry::DeathCount() == livedAt;
    m_EntitiesLast.clear();
    for (AIEntity* entity : inside)
        if (nothingDied || registry.FindLive(entity)) m_EntitiesLast.push_back({entity, entity->GetSerialNumber()});
    // Stamps the new list, so that the next check can skip its lookups if nothing dies until then.
    m_LastLivedAt = ObjectRegistry::DeathCount();
    m_ListRoom = {std::move(inside), std::move(entering), std::move(exiting), std::move(last)};
}
