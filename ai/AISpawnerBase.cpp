/*
 * Creates AI entities and squads from templates, one per Spawn call, and keeps the chain going
 * until the remaining count is spent. Spawn checks permission and count, copies a random template,
 * places the copy, lowers the count and calls ScheduleSpawn, which either loops back at once or
 * queues an EventAISpawn that calls Spawn again later. Spawn is virtual, so the same loop and
 * event also drive the squad version. Property sets carry the settings in and out:
 * DeclareVariables must have added a member before ReadVariables or WriteVariables can find it by
 * name. Placing a copy runs code of other objects, so the base class holds itself by serial and
 * checks that it still exists before touching its fields again.
 */
#include "ai/AISpawnerBase.h"

#include <cstring>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIBoxProperty.h"
#include "ai/AIDiagnostic.h"
#include "ai/AIEntity.h"
#include "ai/AISpawnGroup.h"
#include "ai/AISquadSpawnable.h"
#include "ai/AIWaypoint.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(AISpawner, 0);
PQ_REGISTER_BUILDER(AISpawnerBase, 0);
PQ_REGISTER_BUILDER(EventAISpawn, 0);
PQ_REGISTER_BUILDER(AISpawnerSquad, 1);
PQ_REGISTER_BUILDER(AISpawnerVehicle, 1);

namespace {

// These strings are the keys for declaring a member and for finding it again. A lookup that misses
// is skipped without a report and leaves the field at its old value, so a key must change in data
// and code together.
const char* const kSpawnEntities = "SpawnEntities";
const char* const kTotalNumber = "Total_Number";
const char* const kSpawnerBaseDelayMin = "Spawn_Delay_Min";
const char* const kSpawnerBaseDelayMax = "Spawn_Delay_Max";
const char* const kSpawnerBaseAngle = "Spawn_Angle";
const char* const kAngleRange = "Spawn_Angle_Range";
const char* const kSpawnerBaseHeading = "Heading";
const char* const kPitch = "Pitch";
const char* const kRoll = "Roll";
const char* const kSpawnerBaseNextWaypoint = "Next_Waypoint";
const char* const kSpawner = "m_pSpawner";
const char* const kSpawnGroup = "SpawnGroup";
const char* const kSpawnSquads = "SpawnSquads";
const char* const kSpawnerBaseSpawning = "m_bSpawning";
const char* const kSquadQuickSave = "QUICKSAVE_AISpawnerSquad";
const char* const kVehicleQuickSave = "QUICKSAVE_AISpawnerVehicle";

// One uniform draw in [0, 1).
float Uniform() {
    return float(double(RandomR250()) * (1.0 / 4294967296.0));
}

// An index in [0, count) from one draw.
size_t Pick(size_t count) {
    // The high 32 bits of the product are the index: with count 3 and a draw of 0x80000000, 3 *
    // 2^31 shifted right by 32 gives 1. A count of 0 also gives 0, which is no valid index, so
    // callers test for an empty list first.
    return size_t((uint64_t{RandomR250()} * count) >> 32);
}

// The start angles and their ranges use the same three member names; each group sits in a nested
// set of its own, which keeps them apart.
PQVariableSet* DeclareAngles(const char* name) {
    auto* set = new PQVariableSet(name);
    set->Add(new PQVariableFloat(kSpawnerBaseHeading));
    set->Add(new PQVariableFloat(kPitch));
    set->Add(new PQVariableFloat(kRoll));
    return set;
}

// (pitch, heading, roll) in radians from the degrees of the set.
void ReadAngles(PQVariableSet* set, Vec3& angles) {
    // A missing set or member leaves the matching angle as it was. A Heading of 90 becomes 90 *
    // 0.017452007, about 1.5707 radians, in angles.y.
    if (!set) return;
    if (auto* v = FindMember<PQVariableFloat>(set, kPitch)) angles.x = v->Get() * AISpawnerBase::kRadiansPerDegree;
    if (auto* v = FindMember<PQVariableFloat>(set, kSpawnerBaseHeading)) angles.y = v->Get() * AISpawnerBase::kRadiansPerDegree;
    if (auto* v = FindMember<PQVariableFloat>(set, kRoll)) angles.z = v->Get() * AISpawnerBase::kRadiansPerDegree;
}

void WriteAngles(PQVariableSet* set, const Vec3& angles) {
    if (!set) return;
    if (auto* v = FindMember<PQVariableFloat>(set, kPitch)) v->SetValue(angles.x * AISpawnerBase::kDegreesPerRadian);
    if (auto* v = FindMember<PQVariableFloat>(set, kSpawnerBaseHeading)) v->SetValue(angles.y * AISpawnerBase::kDegreesPerRadian);
    if (auto* v = FindMember<PQVariableFloat>(set, kRoll)) v->SetValue(angles.z * AISpawnerBase::kDegreesPerRadian);
}

// The group is locked once its member is in place, and WriteSwitch lifts the lock around its own
// write.
void DeclareSwitch(PQVariableSet* set, const char* groupName) {
    auto* group = new PQVariableSet(groupName);
    group->Add(new PQVariableBool(kSpawnerBaseSpawning, false));
    set->Add(group);
    group->SetLocked(kVariableValueLocked);
}

void ReadSwitch(PQVariableSet* set, const char* groupName, bool& spawning) {
    // Outside a quicksave load the caller's flag stays untouched, so an ordinary read of the
    // properties neither starts nor stops a spawner.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    if (auto* v = FindMember<PQVariableBool>(FindMember<PQVariableSet>(set, groupName), kSpawnerBaseSpawning)) spawning = v->Get();
}

void WriteSwitch(PQVariableSet* set, const char* groupName, bool spawning) {
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    auto* group = FindMember<PQVariableSet>(set, groupName);
    if (!group) return;
    // The lock has to come off before SetValue and go back on afterwards, so that the group is
    // left as DeclareSwitch made it.
    group->SetLocked(0);
    if (auto* v = FindMember<PQVariableBool>(group, kSpawnerBaseSpawning)) v->SetValue(spawning);
    group->SetLocked(kVariableValueLocked);
}

// The queue's time for a spawn after the delay, as a float.
double DueAfter(float delay) {
    // Narrowing to float makes due times coarser as the session grows: around a game time of
    // 100000 neighbouring floats are 1/128 apart.
    return double(float(GameTime::GetSessionGameTime() + double(delay)));
}

}  // namespace

// ---- SpawnReplayRecord ---------------------------------------------------------------------------

bool SpawnReplayRecord::Read(const uint8_t* bytes, size_t size) {
    // The size is tested before anything is stored, so a short buffer leaves the record unchanged.
    // Bytes beyond the 260 are ignored.
    if (!bytes || size < 4 + kNameBytes) return false;
    // Building the index byte by byte makes it independent of the machine's byte order and
    // alignment. Bytes 02 01 00 00 give 258, and four bytes of FF give -1, which CloneTemplate
    // refuses.
    templateIndex = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                            uint32_t(bytes[3]) << 24);
    // The name is copied as raw bytes and may lack a terminator, so read it through GetName and
    // not as a C string.
    std::memcpy(name.data(), bytes + 4, kNameBytes);
    return true;
}

bool SpawnReplayRecord::GetName(std::string& out) const {
    // memchr stays within the array and returns null when there is no terminator. On failure the
    // caller's string is not changed.
    const void* end = std::memchr(name.data(), 0, kNameBytes);
    if (!end || end == name.data()) return false;
    out.assign(name.data(), static_cast<const char*>(end));
    return true;
}

// ---- AISpawnerBase -------------------------------------------------------------------------------

AISpawnerBase::AISpawnerBase() {
    GetWorldBox().Set({-1, 0, -1}, {1, 1, 1});
}

AISpawnerBase::~AISpawnerBase() = default;

void AISpawnerBase::DeclareVariables() {
    WorldObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // Left out of a level file, a number reads as 0 and a reference as none.
    set->Add(new PQVariableListAbstractRef(kSpawnEntities));
    set->Add(new PQVariableInt(kTotalNumber));
    set->Add(new PQVariableFloat(kSpawnerBaseDelayMin));
    set->Add(new PQVariableFloat(kSpawnerBaseDelayMax));
    set->Add(DeclareAngles(kSpawnerBaseAngle));
    set->Add(DeclareAngles(kAngleRange));
    aibox::Declare(*set);
    set->Add(new PQVariableAbstractRef(kSpawnerBaseNextWaypoint));
}

void AISpawnerBase::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // Clearing first makes a second read replace the templates and not append to them.
    m_Templates.clear();
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kSpawnEntities))
        for (const PQVariableAbstractRef& element : list->GetElements()) {
            // An entry that cannot be resolved is reported and takes no place in the list, so
            // later ones move up: of A, unknown, C, the entity C gets index 1. That index is what
            // the network uses to name a template.
            if (auto* entity = element.GetTargetAs<AIEntity>())
                AddTemplate(entity);
            else
                ReportAIDiagnostic("Trying to set spawn entity for unknown object: " + element.ToString());
        }
    if (auto* v = FindMember<PQVariableInt>(set, kTotalNumber)) m_TotalNumber = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kSpawnerBaseDelayMin)) m_DelayMin = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kSpawnerBaseDelayMax)) m_DelayMax = v->Get();
    ReadAngles(FindMember<PQVariableSet>(set, kSpawnerBaseAngle), m_Angles);
    ReadAngles(FindMember<PQVariableSet>(set, kAngleRange), m_AngleRanges);
    aibox::Read(set, GetWorldBox());
    // The box was written directly through GetWorldBox, so the context has to be updated
    // afterwards, as SetBox does too.
    UpdateContext();
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kSpawnerBaseNextWaypoint))
        m_NextWaypoint.Set(ObjectRegistry::Instance().FindLive(v->GetTarget()));
}

void AISpawnerBase::WriteVariables() {
    WorldObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kSpawnEntities)) {
        // The list is rebuilt from the names of the living templates, so one that has died drops
        // out of the saved property.
        list->Clear();
        for (AIEntity* entity : GetTemplates()) list->AppendFromString(std::string(), entity->GetName(), true);
    }
    if (auto* v = FindMember<PQVariableInt>(set, kTotalNumber)) v->SetValue(m_TotalNumber);
    if (auto* v = FindMember<PQVariableFloat>(set, kSpawnerBaseDelayMin)) v->SetValue(m_DelayMin);
    if (auto* v = FindMember<PQVariableFloat>(set, kSpawnerBaseDelayMax)) v->SetValue(m_DelayMax);
    WriteAngles(FindMember<PQVariableSet>(set, kSpawnerBaseAngle), m_Angles);
    WriteAngles(FindMember<PQVariableSet>(set, kAngleRange), m_AngleRanges);
    aibox::Write(set, GetWorldBox());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kSpawnerBaseNextWaypoint)) {
        if (Abstract* waypoint = GetNextWaypoint())
            v->Set(waypoint, true);
        else
            v->FromString("_NULL_", true);
    }
}

Vec3 AISpawnerBase::GetPosition() const {
    return aibox::Centre(GetWorldBox());
}

void AISpawnerBase::SetPosition(const Vec3& position) {
    aibox::MoveTo(*this, position);
}

void AISpawnerBase::SetBox(const Vec3& minimum, const Vec3& maximum) {
    GetWorldBox().Set(minimum, maximum);
    UpdateContext();
}

// Dead templates are left out, so a position in this result can differ from the index in
// m_Templates. Use TemplateAt for an index that Spawn drew or the network sent.
std::vector<AIEntity*> AISpawnerBase::GetTemplates() const {
    std::vector<AIEntity*> live;
    for (const SerialPointer<AIEntity>& kept : m_Templates)
        if (AIEntity* entity = kept.Get()) live.push_back(entity);
    return live;
}

void AISpawnerBase::AddTemplate(AIEntity* entity) {
    // The registry lookup turns a dead or wrongly typed pointer into null before it is used.
    // Duplicates are kept and weigh the draw: with A, A, B, entity A is picked two times in three.
    entity = ObjectRegistry::Instance().FindLiveAs<AIEntity>(entity);
    if (!entity) return;
    entity->SetActive(false);
    entity->SetDummyEntity(true);
    m_Templates.emplace_back(entity);
}

AIEntity* AISpawnerBase::TemplateAt(size_t index) const {
    return index < m_Templates.size() ? m_Templates[index].Get() : nullptr;
}

AISpawnGroup* AISpawnerBase::GetSpawnGroup() const {
    return m_SpawnGroup.Get();
}

// This sets only the spawner's side of the link. The group's own list is changed separately, as
// AISpawner::ReadVariables does.
void AISpawnerBase::SetSpawnGroup(AISpawnGroup* group) {
    m_SpawnGroup.Set(ObjectRegistry::Instance().FindLive(group));
}

void AISpawnerBase::RegisterWithNetworkGame() {
    // With no game running the index keeps its value, initially -1, which Spawn on a host takes as
    // not numbered yet.
    if (MultiplayerGame* game = MultiplayerGame::GetRunning()) m_NetworkIndex = game->RegisterSpawner(this);
}

AIEntity* AISpawnerBase::CopyTemplate(AIEntity* entity) {
    entity = ObjectRegistry::Instance().FindLiveAs<AIEntity>(entity);
    if (!entity) return nullptr;
    if (AIEntity* copy = entity->Clone()) return copy;
    // An entity that has no variable set yet gets one filled from its current fields, otherwise
    // the new object would have nothing to copy. A set that already exists is used as it stands.
    if (!entity->FindVariableSet()) {
        entity->EnsureVariableSet();
        entity->WriteVariables();
    }
    Abstract* made = BuilderRegistry::Instance().CreateByName(entity->GetClassKey());
    auto* copy = dynamic_cast<AIEntity*>(made);
    if (!copy) {
        // The object was created but is no AIEntity, so it is still owned here and must be freed.
        // Deleting null is harmless when nothing was created.
        delete made;
        return nullptr;
    }
    // CopyInto fills only the property set of the copy; ReadVariables then carries the values into
    // its fields, so the two must run in this order.
    entity->GetVariableSet()->CopyInto(*copy->GetVariableSet(), true, false);
    copy->ReadVariables();
    return copy;
}

void AISpawnerBase::PickSpawnPoint(Vec3& position, Vec3& angles) {
    // The range is the full width, centred on the base angle: a heading of 1.0 with a range of 0.4
    // gives 0.8 to 1.2, and a range of 0 gives exactly 1.0.
    angles.x = m_Angles.x + (Uniform() - 0.5f) * m_AngleRanges.x;
    angles.y = m_Angles.y + (Uniform() - 0.5f) * m_AngleRanges.y;
    angles.z = m_Angles.z + (Uniform() - 0.5f) * m_AngleRanges.z;
    const Vec3& minimum = GetWorldBox().GetMin();
    const Vec3& maximum = GetWorldBox().GetMax();
    // The lower bound plus a random part of the shrunk width. For z from 10 to 20 the limits are
    // 11 and 19, and a draw of 0.25 gives 13. The default box shrinks to a single point at its
    // bottom centre. In y only the top is pulled in, so the floor itself can be chosen.
    position.z = (minimum.z + 1.0f) + Uniform() * ((maximum.z - 1.0f) - (minimum.z + 1.0f));
    position.y = minimum.y + Uniform() * ((maximum.y - 1.0f) - minimum.y);
    position.x = (minimum.x + 1.0f) + Uniform() * ((maximum.x - 1.0f) - (minimum.x + 1.0f));
}

void AISpawnerBase::PlaceCopy(AIEntity* copy) {
    if (AISpawnGroup* group = GetSpawnGroup()) group->AddMember(copy);
    Vec3 position, angles;
    PickSpawnPoint(position, angles);
    copy->SetPosition(position);
    copy->SetRotation(angles.x, angles.y, angles.z);
    copy->SetPrevWaypoint(nullptr);
    copy->SetNextWaypoint(ObjectRegistry::Instance().FindLiveAs<AIWaypoint>(GetNextWaypoint()));
    // Activation comes last, so that the entity starts with its group, place and waypoint already
    // set.
    copy->SetActive(true);
}

void AISpawnerBase::Spawn() {
    // Clients get their copies through CloneTemplate instead, so spawning here as well would
    // create entities the server does not know.
    if (GetMultiplayerMode() == MULTIPLAYER_CLIENT) return;
    if (m_TotalNumber <= 0) return;
    // A refusal queues nothing, so the chain ends here and needs a new call to Spawn to resume.
    if (!CanSpawn()) return;
    if (m_Templates.empty()) return;
    // The host spawns only once the lobby has readied the level and numbered its spawners: a
    // copy made before would name no spawner, and no client could make its own. It asks again
    // a moment later.
    if (MultiplayerServerGame::Get() && m_NetworkIndex < 0) {
        new EventAISpawn(this, DueAfter(kUnnumberedRetry));
        return;
    }
    // The draw covers the whole stored list, dead entries included, so that the index sent to
    // clients keeps its meaning. If the entry drawn is dead or cannot be copied, the attempt ends
    // without changing the count or queuing another.
    const size_t index = Pick(m_Templates.size());
    AIEntity* copy = CopyTemplate(TemplateAt(index));
    if (!copy) return;
    // PlaceCopy calls into the group and the new entity, which may end up destroying this spawner.
    // The serial pointer reveals that, and no field may be read after it turns null.
    const SerialPointer<AISpawnerBase> self(this);
    copy->SetDummyEntity(false);
    PlaceCopy(copy);
    if (!self.Get()) return;
    if (MultiplayerGame* server = MultiplayerServerGame::Get();
        server && ObjectRegistry::Instance().FindLive(copy) && !copy->IsA(AITYPEID_BOMBER)) {
        server->AddNetEntity(copy);
        copy->CreateNetObject(1, uint32_t(m_NetworkIndex), uint32_t(index), 1);
    }
    // The count must fall before ScheduleSpawn tests it: with one left it becomes 0 and nothing
    // more is scheduled, whereas the other order would start one extra attempt.
    DecrementTotalNumber();
    ScheduleSpawn();
}

void AISpawnerBase::RunSpawnLoop() {
    // Spawn ends in ScheduleSpawn, which comes back here: inside the loop it only asks for
    // one more round.
    if (m_InSpawnLoop) {
        m_SpawnAgain = true;
        return;
    }
    // A Spawn in the loop can destroy this object, in which case the loop must leave without even
    // resetting m_InSpawnLoop.
    const SerialPointer<AISpawnerBase> self(this);
    m_InSpawnLoop = true;
    // The creation that called this one counts as the first of the call.
    for (int made = 1;; ++made) {
        // With 1000 to create and zero delays, the first Spawn makes one and the loop 255 more,
        // then an event due now takes over. The batches are 256, 256, 256 and 232.
        if (made >= kMaxSpawnsPerCall) {
            new EventAISpawn(this, GameTime::GetSessionGameTime());
            break;
        }
        // Cleared before each round, so the loop goes on only if this Spawn got as far as
        // ScheduleSpawn with some count left. A refusal or a failed copy leaves it false and ends
        // the loop.
        m_SpawnAgain = false;
        Spawn();
        if (!self.Get()) return;
        if (!m_SpawnAgain) break;
    }
    m_InSpawnLoop = false;
}

void AISpawnerBase::ScheduleSpawn() {
    if (m_TotalNumber < 1) return;
    // Both limits must be zero or less to skip the queue; if only one is, the delay is still drawn
    // between them.
    if (m_DelayMin <= 0.0f && m_DelayMax <= 0.0f) {
        RunSpawnLoop();
        return;
    }
    // For limits 2 and 6 a draw of 0.25 gives a delay of 3.
    const float delay = m_DelayMin + Uniform() * (m_DelayMax - m_DelayMin);
    // The event schedules itself in its constructor, so the pointer is not kept here.
    new EventAISpawn(this, DueAfter(delay));
}

AIEntity* AISpawnerBase::CloneTemplate(int32_t templateIndex, const std::string& name) {
    // Negative indexes are refused before the cast to size_t, which would turn them into huge
    // values; TemplateAt handles those past the end.
    if (templateIndex < 0) return nullptr;
    AIEntity* copy = CopyTemplate(TemplateAt(size_t(templateIndex)));
    if (!copy) return nullptr;
    copy->SetDummyEntity(false);
    // The server's name is set before PlaceCopy, so the group and the activation already see the
    // entity under it.
    copy->SetName(name);
    const SerialPointer<AIEntity> kept(copy);
    PlaceCopy(copy);
    // The count drops here too, so that a client's count follows the spawns it replays.
    DecrementTotalNumber();
    // Null if the copy died while it was being placed, so the caller never receives a dangling
    // pointer.
    return kept.Get();
}

void AISpawnerBase::ReplaySpawns() {
    // The list is moved out first, so a record added while the replay runs goes into the emptied
    // member and waits for the next call, without disturbing this iteration.
    const std::vector<SpawnReplayRecord> records = std::move(m_ReplayList);
    m_ReplayList.clear();
    const SerialPointer<AISpawnerBase> self(this);
    for (const SpawnReplayRecord& record : records) {
        std::string name;
        if (!record.GetName(name)) continue;
        CloneTemplate(record.templateIndex, name);
        // Creating a copy may have destroyed the spawner; the records live in a local, but the
        // next CloneTemplate would need the object.
        if (!self.Get()) return;
    }
}

// ---- EventAISpawn --------------------------------------------------------------------------------

EventAISpawn::EventAISpawn(AISpawnerBase* spawner, double fireTime) {
    // The spawner is held by serial because it may be gone by the time the event fires; Execute
    // then does nothing.
    m_Spawner.Set(spawner);
    Schedule(fireTime);
}

void EventAISpawn::DeclareVariables() {
    Event::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kSpawner));
}

void EventAISpawn::ReadVariables() {
    Event::ReadVariables();
    // The reference is typed on reading, so a saved name that leads to something other than a
    // spawner leaves the event without one.
    if (auto* v = FindMember<PQVariableAbstractRef>(FindVariableSet(), kSpawner))
        m_Spawner.Set(v->GetTargetAs<AISpawnerBase>());
}

void EventAISpawn::WriteVariables() {
    Event::WriteVariables();
    if (auto* v = FindMember<PQVariableAbstractRef>(GetVariableSet(), kSpawner)) v->Set(m_Spawner.Get(), true);
}

void EventAISpawn::Execute() {
    if (AISpawnerBase* spawner = m_Spawner.Get()) spawner->Spawn();
}

// ---- AISpawner -----------------------------------------------------------------------------------

void AISpawner::DeclareVariables() {
    AISpawnerBase::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kSpawnGroup));
}

void AISpawner::ReadVariables() {
    AISpawnerBase::ReadVariables();
    auto* v = FindMember<PQVariableAbstractRef>(FindVariableSet(), kSpawnGroup);
    AISpawnGroup* named = v ? v->GetTargetAs<AISpawnGroup>() : nullptr;
    AISpawnGroup* current = GetSpawnGroup();
    // A missing or unresolved group name keeps the current group, and naming the same group again
    // does not enter the spawner in its list twice.
    if (!named || named == current) return;
    // Leaving the old group before joining the new one keeps the spawner out of two groups' lists
    // at once.
    if (current) current->RemoveSpawner(this);
    SetSpawnGroup(named);
    named->AddSpawner(this);
}

void AISpawner::WriteVariables() {
    AISpawnerBase::WriteVariables();
    if (auto* v = FindMember<PQVariableAbstractRef>(GetVariableSet(), kSpawnGroup)) {
        if (AISpawnGroup* group = GetSpawnGroup())
            v->Set(group, true);
        else
            v->FromString("_NULL_", true);
    }
}

bool AISpawner::CanSpawn() {
    // The group is asked anew at every attempt, so switching it off also stops spawns that were
    // already queued. Without a group nothing spawns.
    AISpawnGroup* group = GetSpawnGroup();
    return group && group->IsSpawning() && group->IsSpawnAllowed();
}

// ---- AISpawnerVehicle ----------------------------------------------------------------------------

void AISpawnerVehicle::DeclareVariables() {
    AISpawnerBase::DeclareVariables();
    DeclareSwitch(GetVariableSet(), kVehicleQuickSave);
}

void AISpawnerVehicle::ReadVariables() {
    AISpawnerBase::ReadVariables();
    ReadSwitch(FindVariableSet(), kVehicleQuickSave, m_Spawning);
}

void AISpawnerVehicle::WriteVariables() {
    AISpawnerBase::WriteVariables();
    WriteSwitch(GetVariableSet(), kVehicleQuickSave, m_Spawning);
}

void AISpawnerVehicle::StartSpawning() {
    if (m_Spawning) return;
    // The switch must be on before Spawn is called, because Spawn asks CanSpawn, which returns
    // this flag.
    m_Spawning = true;
    Spawn();
}

// ---- AISpawnerSquad ------------------------------------------------------------------------------

void AISpawnerSquad::DeclareVariables() {
    AISpawnerBase::DeclareVariables();
    GetVariableSet()->Add(new PQVariableListAbstractRef(kSpawnSquads));
    DeclareSwitch(GetVariableSet(), kSquadQuickSave);
}

void AISpawnerSquad::ReadVariables() {
    AISpawnerBase::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // As with the entity templates, a repeated read replaces the list.
    m_SquadTemplates.clear();
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kSpawnSquads))
        for (const PQVariableAbstractRef& element : list->GetElements())
            AddSquadTemplate(dynamic_cast<AISquadSpawnable*>(element.GetTargetAs<AIGroup>()));
    ReadSwitch(set, kSquadQuickSave, m_Spawning);
}

void AISpawnerSquad::WriteVariables() {
    AISpawnerBase::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kSpawnSquads)) {
        list->Clear();
        for (AISquadSpawnable* squad : GetSquadTemplates())
            list->AppendFromString(std::string(), squad->AsGroup()->GetName(), true);
    }
    WriteSwitch(set, kSquadQuickSave, m_Spawning);
}

void AISpawnerSquad::AddSquadTemplate(AISquadSpawnable* squad) {
    // The squad interface is not what the registry tracks, so the squad is checked and kept as its
    // AIGroup and cast back at each use. Null, which ReadVariables passes for a group that is no
    // squad, is ignored here.
    AIGroup* group = squad ? ObjectRegistry::Instance().FindLiveAs<AIGroup>(squad->AsGroup()) : nullptr;
    if (!group) return;
    squad->SetDummy(true);
    m_SquadTemplates.emplace_back(group);
}

std::vector<AISquadSpawnable*> AISpawnerSquad::GetSquadTemplates() const {
    std::vector<AISquadSpawnable*> live;
    for (const SerialPointer<AIGroup>& kept : m_SquadTemplates)
        if (auto* squad = dynamic_cast<AISquadSpawnable*>(kept.Get())) live.push_back(squad);
    return live;
}

void AISpawnerSquad::StartSpawning() {
    if (m_Spawning) return;
    m_Spawning = true;
    Spawn();
}

// This replaces the base version entirely and shares only the point, the count and the scheduling
// with it; the entity templates in SpawnEntities play no part.
void AISpawnerSquad::Spawn() {
    if (GetTotalNumber() <= 0) return;
    if (!CanSpawn()) return;
    if (m_SquadTemplates.empty()) return;
    const size_t index = Pick(m_SquadTemplates.size());
    // Null when the drawn squad has died; the attempt then ends with the count unchanged and
    // nothing queued.
    auto* squad = dynamic_cast<AISquadSpawnable*>(m_SquadTemplates[index].Get());
    AISquadSpawnable* copy = squad ? squad->CloneSquad() : nullptr;
    if (!copy) return;
    copy->SetDummy(false);
    Vec3 position, angles;
    PickSpawnPoint(position, angles);
    copy->AsGroup()->SetPosition(position);
    copy->SetRotation(angles.x, angles.y, angles.z);
    copy->SetPrevWaypoint(nullptr);
    copy->SetWaypoint(GetNextWaypoint());
    copy->SetSquadActive(true);
    // The slots are laid out around the squad, so its position and rotation must be final before
    // the members are moved.
    copy->PlaceMembersAtSlots();
    DecrementTotalNumber();
    ScheduleSpawn();
}
